// The video built-ins over the video player. video_draw keeps one rgba8unorm
// surface and one byte buffer of the video's frame size, remade whenever the
// size changes, and copies each new frame through the buffer into the surface.
#include "runner/run/VideoBuiltins.h"

#include <stdint.h>

#include "runner/code/Code_Array.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Value.h"
#include "runner/io/Buffer.h"
#include "runner/io/BufferGraphics.h"
#include "runner/io/FilePath.h"
#include "runner/sprite/SpriteDraw.h"
#include "runner/sprite/Surface.h"
#include "runner/sprite/VideoPlayer.h"
#include "runner/sprite/VideoReader.h"

namespace {

#define KW_BUILTIN(name) void name(RValue* result, ZBObjectBase* self, ZBObjectBase* other, int argc, RValue* args)
#define KW_UNUSED (void)self, (void)other, (void)argc, (void)args

// The longest absolute path a video in the game's folder may have.
constexpr size_t kVideoPathMax = 1024;
constexpr int32_t kNoSurface = -1;

struct VideoTarget {
    int32_t surface = kNoSurface;
    IBuffer* buffer = nullptr;  // width x height RGBA words; owned
    int32_t width = 0;
    int32_t height = 0;
};
VideoTarget g_target;

void FreeTarget() {
    if (g_target.surface != kNoSurface && Surface_Exists(g_target.surface)) Surface_Free(g_target.surface, false);
    delete g_target.buffer;
    g_target = VideoTarget();
}

// The surface and buffer of the size, made when missing or of another size
// (the game may have freed the surface, or a display reset released it).
bool PrepareTarget(int32_t width, int32_t height, bool sized) {
    if (g_target.buffer != nullptr && width == g_target.width && height == g_target.height &&
        Surface_Exists(g_target.surface)) {
        return true;
    }
    FreeTarget();
    // A frame surface of the video's own size never needs depth: the depth
    // setting is off for its creation only. The 1 x 1 stand-in made before
    // the size is known follows the setting.
    const bool depth = Surface_GetDepthBuffers();
    if (sized) Surface_SetDepthBuffers(false);
    g_target.surface = Surface_Create(width, height, -1, SURFACE_RGBA8UNORM);
    Surface_SetDepthBuffers(depth);
    if (g_target.surface < 0) {
        g_target.surface = kNoSurface;
        return false;
    }
    g_target.buffer = new Buffer_Standard(width * height * 4, eBuffer_Fixed, 1);
    g_target.width = width;
    g_target.height = height;
    return true;
}

// [status, frame surface, no surface]: the third element is always the
// surface reference -1.
void Answer(RValue* result, double status, int32_t surface) {
    const double reals[3] = {status, 0.0, 0.0};
    Array_CreateFromReals(result, 3, reals);
    RValue ref{};
    Value_InitRefTyped(&ref, REF_SURFACE, surface);
    Value_SetArrayElement(result, &ref, nullptr, 1);
    Value_InitRefTyped(&ref, REF_SURFACE, kNoSurface);
    Value_SetArrayElement(result, &ref, nullptr, 2);
}

KW_BUILTIN(F_VideoOpen) {
    KW_UNUSED;
    const char* name = Arg_GetString(args, 0);
    // A file of the game's folder opens by its full path; any other name
    // opens as it is given (the reader takes it as a file name unless it is
    // an http(s) address, so no other scheme is ever followed).
    char full[kVideoPathMax] = "";
    if (File_Exists(name) && Path_ResolveBundle(full, sizeof full, name) == 0 && full[0] != '\0') name = full;
    VideoPlayer_Open(name);
}

KW_BUILTIN(F_VideoDraw) {
    KW_UNUSED;
    if (VideoPlayer_IsPaused()) {
        // The player's error code, whether or not a frame was drawn yet.
        const bool shown = Surface_Exists(g_target.surface);
        Answer(result, VideoPlayer_IsClosed() == -1 ? -1.0 : 0.0, shown ? g_target.surface : kNoSurface);
        return;
    }
    if (VideoPlayer_IsClosed() == -1) {
        FreeTarget();
        Answer(result, -1.0, kNoSurface);
        return;
    }
    int32_t width = VideoPlayer_GetWidth();
    int32_t height = VideoPlayer_GetHeight();
    const bool sized = width > 0 && height > 0;
    if (!sized) width = height = 1;
    if (!PrepareTarget(width, height, sized)) {
        Answer(result, -1.0, kNoSurface);
        return;
    }
    const int32_t frame = VideoPlayer_GetFrame(g_target.buffer->data, width, height);
    if (frame == 0) {
        Answer(result, -1.0, kNoSurface);
        return;
    }
    if (frame == 1) Buffer_SetSurface(g_target.buffer, g_target.surface, 0);
    Answer(result, 0.0, g_target.surface);
}

KW_BUILTIN(F_VideoClose) { KW_UNUSED; VideoPlayer_Close(); }
KW_BUILTIN(F_VideoPause) { KW_UNUSED; VideoPlayer_Pause(); }
KW_BUILTIN(F_VideoResume) { KW_UNUSED; VideoPlayer_Resume(); }
KW_BUILTIN(F_VideoEnableLoop) { KW_UNUSED; VideoPlayer_SetLoop(Arg_GetReal(args, 0)); }
KW_BUILTIN(F_VideoIsLooping) { KW_UNUSED; Value_SetReal(result, VideoPlayer_IsLooping()); }
KW_BUILTIN(F_VideoSeekTo) { KW_UNUSED; VideoPlayer_SeekTo(Arg_GetReal(args, 0)); }
KW_BUILTIN(F_VideoSetVolume) { KW_UNUSED; VideoPlayer_SetVolume(Arg_GetReal(args, 0)); }
KW_BUILTIN(F_VideoGetVolume) { KW_UNUSED; Value_SetReal(result, VideoPlayer_GetVolume()); }
KW_BUILTIN(F_VideoGetDuration) { KW_UNUSED; Value_SetReal(result, VideoPlayer_GetDuration()); }
KW_BUILTIN(F_VideoGetPosition) { KW_UNUSED; Value_SetReal(result, VideoPlayer_GetPosition()); }
KW_BUILTIN(F_VideoGetStatus) { KW_UNUSED; Value_SetReal(result, VideoPlayer_GetStatus()); }
KW_BUILTIN(F_VideoGetFormat) { KW_UNUSED; Value_SetReal(result, VideoPlayer_GetFormat()); }

}  // namespace

void Video_RegisterBuiltins() {
    static const BuiltinRowSpec kRows[] = {
        {"video_open", F_VideoOpen, 1},
        {"video_close", F_VideoClose, 0},
        {"video_draw", F_VideoDraw, 0},
        {"video_set_volume", F_VideoSetVolume, 1},
        {"video_pause", F_VideoPause, 0},
        {"video_resume", F_VideoResume, 0},
        {"video_enable_loop", F_VideoEnableLoop, 1},
        {"video_seek_to", F_VideoSeekTo, 1},
        {"video_get_duration", F_VideoGetDuration, 0},
        {"video_get_position", F_VideoGetPosition, 0},
        {"video_get_status", F_VideoGetStatus, 0},
        {"video_get_format", F_VideoGetFormat, 0},
        {"video_is_looping", F_VideoIsLooping, 0},
        {"video_get_volume", F_VideoGetVolume, 0},
    };
    Builtin_RegisterRows(kRows);
}

void Video_Reset() {
    FreeTarget();
    VideoPlayer_Reset();
}
