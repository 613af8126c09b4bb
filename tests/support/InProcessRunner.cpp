// Starting games inside a test program (tests/support/InProcessRunner.h).
#include "tests/support/InProcessRunner.h"

#include "runner/audio/AudioFrontEnd.h"
#include "runner/audio/AudioStructs.h"
#include "runner/base/Base64.h"
#include "runner/base/Console.h"
#include "runner/base/JobManager.h"
#include "runner/base/MemoryManager.h"
#include "runner/base/Thread.h"
#include "runner/base/Timing.h"
#include "runner/code/Code_Call.h"
#include "runner/code/Code_Code.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_Exception.h"
#include "runner/code/Code_GC.h"
#include "runner/code/Code_Object.h"
#include "runner/code/Code_Save.h"
#include "runner/code/Code_Script.h"
#include "runner/code/Code_Text.h"
#include "runner/code/Kwl.h"
#include "runner/code/VM_Exec.h"
#include "runner/code/Variable_BuiltIn.h"
#include "runner/debug/Debug_NetworkInterface.h"
#include "runner/debug/Error_Report.h"
#include "runner/debug/Profiler.h"
#include "runner/font/Font.h"
#include "runner/font/UILayer.h"
#include "runner/function/DsSecure.h"
#include "runner/function/Function_Debug.h"
#include "runner/function/Gif.h"
#include "runner/gfx/Camera.h"
#include "runner/gfx/Effects.h"
#include "runner/gfx/Graphics.h"
#include "runner/gfx/Shader.h"
#include "runner/gfx/Texture.h"
#include "runner/gfx/VertexFormat.h"
#include "runner/input/IO_Main.h"
#include "runner/io/Buffer.h"
#include "runner/io/BufferAsync.h"
#include "runner/io/BufferManager.h"
#include "runner/io/FileBuiltins.h"
#include "runner/io/FilePath.h"
#include "runner/io/GameSave.h"
#include "runner/io/SaveArea.h"
#include "runner/net/AsyncEvent.h"
#include "runner/net/Wallpaper.h"
#include "runner/object/Event_Dispatch.h"
#include "runner/object/Instance.h"
#include "runner/object/Instance_Setup.h"
#include "runner/object/MPGrid.h"
#include "runner/object/Object_Class.h"
#include "runner/object/Path.h"
#include "runner/object/TimeSource.h"
#include "runner/object/Timeline.h"
#include "runner/room/Asset.h"
#include "runner/room/Background.h"
#include "runner/room/Room.h"
#include "runner/room/Room_Draw.h"
#include "runner/run/CodeLoad.h"
#include "runner/run/CommandLine.h"
#include "runner/run/DataPackage.h"
#include "runner/run/DebugSymbols.h"
#include "runner/run/Dialogs.h"
#include "runner/run/MainLoop.h"
#include "runner/run/OsPause.h"
#include "runner/run/Random.h"
#include "runner/run/RoomLife.h"
#include "runner/run/Startup.h"
#include "runner/run/VideoBuiltins.h"
#include "runner/run/Window.h"
#include "runner/sequence/Particle.h"
#include "runner/sequence/Sequence.h"
#include "runner/sequence/Skeleton.h"
#include "runner/sprite/Draw.h"
#include "runner/sprite/Sprite.h"
#include "runner/sprite/Surface.h"
#include "runner/run/Startup.h"

bool Runner_LoadPackage(uint8_t* data, size_t size) {
    if (!Runner_LoadCode(data, size)) return false;
    // Between the two, once the device is up, the start-up makes the
    // particle textures (nothing while there is no device).
    ParticleShapes_CreateTextures();
    return Runner_LoadGameData(data, size) && Runner_PrepareGame(false);
}

void Runner_StartGame() {
    ObjectLists_Build();
    Console_Printf("Done ObjectLists\n");
    EffectsManager::Init();
}

void Runner_Reset() {
    // No game is loaded until the next load ends.
    g_ErrorsThrow = false;
    // A new start draws its frames, whatever the last game switched off.
    g_DrawEventsEnabled = true;
    // Time sources, undelivered asynchronous results and the wallpaper
    // link's structs hold the game's methods, structs and maps: they go
    // first, as at the end of a run, so that none of them reaches the next
    // game.
    TimeSource_DestroyAll();
    AsyncEvent_FreeAll();
    Wallpaper_Reset();
    // GIF captures that were never saved go with their buffers.
    Gif_CloseAll();
    Buffer_DeleteAll();
    VertexFormat_DeleteAll();
    AsyncBuffer_Reset();
    GameSave_Reset();
    // A playing video lets its audio queue and buffers go with the audio.
    Video_Reset();
    // The rooms' effect layers let their effects go while the rooms exist.
    EffectsManager::Shutdown();
    RoomLife_Shutdown();
    // The cameras' script instance leaves its object before the objects go.
    Camera_FreeAll();
    Instances_Shutdown();
    // The asset tables and the textures they own, as at the end of a run.
    Sprite_FreeAll();
    Background_FreeAll();
    Surface_ReleaseAllTextures();
    // The application surface went with the surface table: the next frame
    // drawn makes it again at the window's size, and until then the game's
    // application_surface names no surface, as at the first start.
    AppSurface_ResetForRun();
    g_RoomDraw.appSurfaceOnThisFrame = false;
    // The built-in font keeps a texture of the table: it is made again on
    // its next use.
    Text_Finalise();
    // The package's fonts and the textures they own.
    Font_Finalise();
    GR_Texture_FreeAll();
    TimeLine_FreeAll();
    Particles_Shutdown();
    Sequence_FreeAll();
    UILayer_Clear();
    Effects_Clear();
    // The package's shaders and their device objects: the records name the
    // package's texts, and the device outlives the package.
    Shader_FreeAll();
    // The script table names entries of the code table: it goes first, so
    // that a case that loads no package meets no script of a freed entry.
    Script_Free();
    Code_FreeTable();
    // push.s read the package's texts, which go with it.
    VM_SetStringTable(nullptr, 0);
    // Constructors' statics are kept by code index and name their classes
    // with the package's texts: they go with the code table.
    Call_ResetStatics();
    Path_FreeAll();
    MotionGrid_FreeAll();
    AudioFrontEnd_Reset();
    AudioStructs_Reset();
    // A new start draws the random numbers a new process draws: the
    // generator stands where seeding with 0 puts it, whatever the cases
    // before it drew, so a case plays alike in every order.
    Random_SetSeed(0);
    // Last, as at the end of a run: the collector's roots and caches let go
    // and a full collection frees every struct, array and method the game
    // made. A load makes a new global object without freeing the old one,
    // which would otherwise keep all it reaches alive for the rest of the
    // program: the heap and the allocator's set of live blocks would then
    // grow with every case.
    Runner_ReleaseScriptObjects();
}

void MainLoop_SetClock(MainLoopClock clock, MainLoopSleep sleep) {
    g_MainLoopClock = clock != nullptr ? clock : Timing_Time;
    g_MainLoopSleep = sleep != nullptr ? sleep : MainLoop_PreciseSleep;
    g_MainLoopPlainSleep = sleep != nullptr ? sleep : MainLoop_PlainSleep;
}

void OsPause_RunOut() {
    OsPause_Update();
    OsPause_Update();
}
