// The audio front end over a loaded package: sounds and groups from the
// package's sound chunks, play requests through the built-ins, the per-frame
// tick that turns ended voices and loaded groups into asynchronous events,
// group files loaded and unloaded, "-noaudio", and package records that do not
// fit their file refused at load.
#include <gtest/gtest.h>
#include <math.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "runner/audio/AudioFrontEnd.h"
#include "runner/room/Asset.h"
#include "runner/audio/AudioPackage.h"
#include "runner/audio/AudioPlayParams.h"
#include "runner/audio/AudioRuntimeSounds.h"
#include "runner/audio/AudioStructs.h"
#include "runner/audio/zbal/AudioGroup.h"
#include "runner/audio/zbal/AudioMain.h"
#include "runner/audio/zbal/AudioPlatform.h"
#include "runner/base/MemoryManager.h"
#include "runner/code/Code_Accessor.h"
#include "runner/code/Code_Array.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_GC.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Value.h"
#include "runner/code/Variable_BuiltIn.h"
#include "runner/code/Kwl.h"
#include "runner/function/Ds.h"
#include "runner/function/DsContainers.h"
#include "runner/function/Function_Debug.h"
#include "runner/io/Buffer.h"
#include "runner/io/BufferManager.h"
#include "runner/io/FilePath.h"
#include "runner/io/SaveArea.h"
#include "runner/net/AsyncEvent.h"
#include "runner/run/CommandLine.h"
#include "runner/room/Room.h"
#include "runner/run/RoomLife.h"
#include "tests/audio/ZbalLibraryFixture.h"
#include "tests/io/BufferAsyncTestGame.h"
#include "tests/io/FileStateReset.h"
#include "tests/object/ObjectFixture.h"
#include "tools/pack/Chunks_Sound.h"
#include "tests/support/InProcessRunner.h"

using objtest::Log;

namespace {

constexpr uint32_t kOtherEvent = 7;

void LogEvent(const char* what, std::initializer_list<const char*> keys) {
    std::string line = what;
    for (const char* key : keys) line += std::string(" ") + key + "=" + asynctest::MapText(AsyncLoadMapId, key);
    Log().push_back(line);
}

// Runs a built-in by name; gives its result as a number (strings, arrays and
// undefined: NaN) and
// its text in *text when asked.
double Call(const char* name, std::initializer_list<double> arguments = {}, std::string* text = nullptr,
            uint32_t* resultKind = nullptr, uint32_t* firstElementKind = nullptr) {
    int32_t id = -1;
    EXPECT_TRUE(Function_FindIdByName(name, &id)) << name;
    BuiltinRoutine routine = nullptr;
    Builtin_GetEntry(id, nullptr, &routine, nullptr);
    std::vector<RValue> args;
    for (double a : arguments) {
        RValue v{};
        Value_InitReal(&v, a);
        args.push_back(v);
    }
    TempValue result;
    routine(&result.v, nullptr, nullptr, int(args.size()), args.data());
    if (text && Value_Kind(&result.v) == VALUE_STRING) *text = result.v.str->text;
    const uint32_t kind = Value_Kind(&result.v);
    if (resultKind) *resultKind = kind;
    if (firstElementKind && kind == VALUE_ARRAY) {
        const RValue* first = Value_ArrayElementOrNull(&result.v, 0);
        *firstElementKind = first ? Value_Kind(first) : VALUE_UNDEFINED;
    }
    return kind == VALUE_STRING || kind == VALUE_UNDEFINED || kind == VALUE_ARRAY ? NAN : Value_ToReal(&result.v);
}

const char* LastError() { return Error_LastText() ? Error_LastText() : ""; }

// The audio emitter table of debug_event's silent resource report.
std::map<std::string, double> EmitterCounts() {
    int32_t id = -1;
    EXPECT_TRUE(Function_FindIdByName("debug_event", &id));
    BuiltinRoutine routine = nullptr;
    Builtin_GetEntry(id, nullptr, &routine, nullptr);
    RValue args[2]{};
    Value_InitString(&args[0], "ResourceCounts");
    Value_InitBool(&args[1], true);
    TempValue result;
    routine(&result.v, nullptr, nullptr, 2, args);
    Value_Free(&args[0]);
    std::map<std::string, double> out;
    for (const char* name : {"audioEmitterCount", "audioEmitterMaxIndex", "audioEmitterArrayAllocatedSize"}) {
        RValue* member = result.v.obj != nullptr ? result.v.obj->FindVarByName(name) : nullptr;
        out[name] = member != nullptr ? Value_ToReal(member) : -100;
    }
    return out;
}

std::vector<uint8_t> ShortTone() { return WavImage(1, 48000, 2400); }  // 50 ms
// Long enough that a case reading a voice just started still finds it
// playing when the test thread has lost the processor for a moment (the
// mixer's thread plays on meanwhile).
std::vector<uint8_t> BeepTone() { return WavImage(1, 48000, 24000); }  // 500 ms

// The four bytes of a little-endian u32 at `at`.
void Patch32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = uint8_t(value >> (8 * i));
}

size_t Find(const std::vector<uint8_t>& bytes, const char* tag) {
    for (size_t i = 0; i + 4 <= bytes.size(); ++i)
        if (memcmp(bytes.data() + i, tag, 4) == 0) return i;
    return std::string::npos;
}

}  // namespace

KWL_EVENT(kwl_Object_oAudio_Other_80) { LogEvent("ended", {"sound_id", "asset_id", "was_stopped"}); }
KWL_EVENT(kwl_Object_oAudio_Other_72) { LogEvent("group", {"type", "group_id"}); }
KWL_EVENT(kwl_Object_oAudio_Other_74) { LogEvent("queue", {"queue_id", "buffer_id", "queue_shutdown"}); }
KWL_EVENT(kwl_Object_oAudio_Other_75) { LogEvent("status", {"event_type", "status"}); }

namespace {

// A game with sound 0 "snd_beep" in group 0 (from AUDO), sound 1 "snd_music"
// in group 1 (from the group file), a placeholder at 2 and sound 3
// "snd_last", and an instance that logs the audio events.
class AudioGame : public objtest::Game {
protected:
    void SetUp() override {
        objtest::Game::SetUp();
        char pattern[] = "/tmp/kw_audio_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_folder = pattern;
        SaveArea_SetGameFile((m_folder + "/data.win").c_str());
    }
    void TearDown() override {
        AsyncEvent_FreeAll();
        objtest::Game::TearDown();
        g_CommandLine.noAudio = false;
        iotest::ClearSaveArea();
        std::error_code error;
        std::filesystem::remove_all(m_folder, error);
    }

    bool LoadAudioGame() {
        auto chunks = [](pack::Builder& b) {
            std::vector<pack::SoundInfo> sounds(4);
            sounds[0].name = "snd_beep";
            sounds[0].duration = 0.5f;
            sounds[1].name = "snd_music";
            sounds[1].group = 1;
            sounds[1].groupIndex = 0;
            sounds[2].present = false;
            sounds[3].name = "snd_last";
            sounds[3].groupIndex = 1;
            pack::WriteSounds(b, sounds);
            pack::WriteAudioData(b, {BeepTone(), ShortTone()});
            pack::WriteAudioGroups(b, {"audiogroup_default", "music"});
        };
        bool ok = Load({{"oAudio",
                         -1,
                         {{kOtherEvent, 80, "kwl_Object_oAudio_Other_80"},
                          {kOtherEvent, 72, "kwl_Object_oAudio_Other_72"},
                          {kOtherEvent, 74, "kwl_Object_oAudio_Other_74"},
                          {kOtherEvent, 75, "kwl_Object_oAudio_Other_75"}}}},
                       1, {}, chunks);
        if (ok) Create(0);
        return ok;
    }

    // Ticks the front end and delivers the events until the condition holds.
    static bool TickUntil(const std::function<bool()>& condition, int32_t milliseconds = 3000) {
        for (int32_t waited = 0; waited < milliseconds; waited += 5) {
            Audio_Tick();
            Events_HttpResults();
            if (condition()) return true;
            AudioThread_Sleep(5);
        }
        return false;
    }

    static bool Logged(const std::string& line) {
        for (const std::string& l : Log())
            if (l == line) return true;
        return false;
    }

    void WriteGroupFile(int32_t group, const std::vector<uint8_t>& bytes) {
        std::ofstream out(m_folder + "/audiogroup" + std::to_string(group) + ".dat", std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

    static RValue ReadMainBus() {
        RValue bus;
        Value_InitUnset(&bus);
        EXPECT_TRUE(BuiltinVar_Get(nullptr, Variable_FindIdByName("audio_bus_main"),
                                    static_cast<int32_t>(kIndexWholeValue), &bus));
        return bus;
    }

    std::string m_folder;
};

// The end of the run lets go of the package's sound names with the package.
TEST_F(AudioGame, TheRunsEndForgetsThePackagesSoundNames) {
    ASSERT_TRUE(LoadAudioGame());
    EXPECT_EQ(Sound_PackageCount(), 4);
    EXPECT_STREQ(Sound_PackageName(3), "snd_last");
    Runner_Finalise();
    EXPECT_EQ(Sound_PackageCount(), 0);
    EXPECT_EQ(Sound_PackageName(0), nullptr);
}

// The end of the run leaves sound as a process starts it, for a next game in
// the process: the front end not started (so the next start-up starts the
// library again) and the falloff model a game chose back at 0.
TEST_F(AudioGame, TheRunsEndLeavesSoundAsAProcessStartsIt) {
    ASSERT_TRUE(LoadAudioGame());
    ASSERT_EQ(Audio_GetState(), kAudioRunning);
    Call("audio_falloff_set_model", {3});
    ASSERT_EQ(Audio_GetFalloffModel(), 3);
    Runner_Finalise();
    EXPECT_EQ(Audio_GetState(), kAudioNotInitialised);
    EXPECT_EQ(Audio_GetFalloffModel(), 0);
}

TEST_F(AudioGame, SoundsFromThePackagePlayAndTheirEndReachesGameCode) {
    ASSERT_TRUE(LoadAudioGame());
    EXPECT_EQ(Audio_GetState(), kAudioRunning);
    std::string name;
    Call("audio_get_name", {0}, &name);
    EXPECT_EQ(name, "snd_beep");
    Call("audio_get_name", {2}, &name);
    EXPECT_EQ(name, "unused");  // the placeholder keeps later indices
    Call("audio_get_name", {3}, &name);
    EXPECT_EQ(name, "snd_last");
    Call("audio_group_name", {1}, &name);
    EXPECT_EQ(name, "music");
    EXPECT_EQ(Call("audio_sound_get_audio_group", {1}), 1);

    // Group 0 is loaded with the library; its event comes with the first tick.
    ASSERT_TRUE(TickUntil([] { return Logged("group type=audiogroup_load group_id=0"); }));
    Log().clear();

    const double voice = Call("audio_play_sound", {0, 0, 0});
    ASSERT_GE(voice, 400000);
    EXPECT_EQ(Call("audio_is_playing", {voice}), 1);
    char expected[96];
    snprintf(expected, sizeof expected, "ended sound_id=%g asset_id=0 was_stopped=0", voice);
    ASSERT_TRUE(TickUntil([&] { return Logged(expected); })) << (Log().empty() ? "" : Log()[0]);

    // A stopped voice reports it was stopped.
    Log().clear();
    const double looping = Call("audio_play_sound", {3, 0, 1});
    ASSERT_GE(looping, 400000);
    Call("audio_stop_sound", {looping});
    snprintf(expected, sizeof expected, "ended sound_id=%g asset_id=3 was_stopped=1", looping);
    ASSERT_TRUE(TickUntil([&] { return Logged(expected); }));
}

// Ending the game (game_end, or the window closing) leaves the sounds playing
// until the game's end stops them, after its room-end and game-end events.
TEST_F(AudioGame, SoundsPlayOnUntilTheGamesEndStopsThem) {
    ASSERT_TRUE(LoadAudioGame());
    for (const int32_t code : {kRoomChangeEndGame, kRoomChangeEndAfterError}) {
        SCOPED_TRACE(code);
        const double looping = Call("audio_play_sound", {3, 0, 1});
        ASSERT_GE(looping, 400000);
        RoomChangeCode = code;
        EXPECT_TRUE(MainLoop_HandleRoomChange());
        RoomChangeCode = kRoomChangeNone;
        EXPECT_EQ(Call("audio_is_playing", {looping}), 1);
        Audio_SoundStopAll(true);
        EXPECT_EQ(Call("audio_is_playing", {looping}), 0);
    }
}

TEST_F(AudioGame, SoundsAreFoundAndListedByTheirAssetIds) {
    ASSERT_TRUE(LoadAudioGame());
    console.text.clear();
    EXPECT_EQ(Audio_Find("snd_last"), 3);
    EXPECT_EQ(Audio_Find("snd_none"), -1);
    EXPECT_EQ(console.text, "");  // an unknown name prints nothing
    std::vector<int32_t> list(6, 9);
    Audio_SoundList(&list);
    EXPECT_EQ(list, (std::vector<int32_t>{0, 1, 2, 3, 9, 9}));
    EXPECT_STREQ(Audio_SoundGetName(77), "<undefined>");
    // Asset lookup finds sounds through the front end, after sprites.
    int32_t kind = -1;
    EXPECT_EQ(Asset_FindByName("snd_last", &kind), 3);
    EXPECT_EQ(kind, ASSET_SOUND);
    EXPECT_STREQ(Asset_GetName(3, ASSET_SOUND), "snd_last");
    std::vector<int32_t> ids;
    Asset_CollectIds(ASSET_SOUND, &ids);
    EXPECT_EQ(ids, (std::vector<int32_t>{0, 1, 2, 3}));
}

// The package's groups and sounds are made while its chunks are read, before
// the library starts; they are made by the runner's allocator, which frees
// them when the library ends (a block made by another allocator would be
// read outside its bounds there and could be freed a second time).
TEST_F(AudioGame, GroupsAndSoundsMadeAtLoadComeFromTheAllocatorThatFreesThem) {
    // The library's own allocator, as at the start of the process.
    ASSERT_EQ(ZBAL_SetAllocatorFunctions(nullptr), kZBALOk);
    ASSERT_TRUE(LoadAudioGame());
    for (int32_t group : {0, 1}) {
        ASSERT_NE(AudioGroup_Find(group), nullptr);
        EXPECT_TRUE(Memory_IsValidBlock(AudioGroup_Find(group))) << "group " << group;
    }
    for (int32_t sound : {0, 1, 3}) {
        ASSERT_NE(Audio_GetAsset(sound), nullptr);
        EXPECT_TRUE(Memory_IsValidBlock(Audio_GetAsset(sound))) << "sound " << sound;
    }
}

// A bus struct the game dropped ends its engine bus once, in the collection
// that finds it dead (main thread); the collector's thread, which deletes the
// struct afterwards, leaves the library and the bus table alone.
TEST_F(AudioGame, ADeadBusEndsItsEngineBusOnceOnTheMainThread) {
    ASSERT_TRUE(LoadAudioGame());
    ASSERT_TRUE(GC_ThreadInUse());
    AudioBusStruct* bus = AudioBus_Create();
    ASSERT_NE(bus, nullptr);
    const int32_t handle = bus->GetHandle();
    ASSERT_NE(handle, 0);
    ZBAL_ReportError(kZBALOk, "");
    console.text.clear();
    // The steps come a little apart, as frames do: a collection cannot end
    // while the thread still works on an earlier batch.
    for (int i = 0; i < 20000 && AudioBus_FindByHandle(handle) != nullptr; ++i) {
        GC_CollectStep(-1);
        if (AudioBus_FindByHandle(handle) != nullptr) AudioThread_Sleep(1);
    }
    ASSERT_EQ(AudioBus_FindByHandle(handle), nullptr);
    GC_WaitForThread();
    GC_ProcessDecrefLists();
    // Ending it again would ask the library to end the main bus.
    const char kAgain[] = "Cannot free main audio bus";
    EXPECT_EQ(std::string(ZBAL_GetLastErrorText()).find(kAgain), std::string::npos) << ZBAL_GetLastErrorText();
    EXPECT_EQ(console.text.find(kAgain), std::string::npos) << console.text;
}

TEST_F(AudioGame, StartingTheGameTellsGameCodeWhetherSoundIsAvailable) {
    ASSERT_TRUE(LoadAudioGame());
    Run_Start();
    Events_HttpResults();
    EXPECT_TRUE(Logged("status event_type=audio_system_status status=available"));
}

// audio_bus_main answers the main bus's struct while sound runs, and
// undefined when sound is off.
TEST_F(AudioGame, TheMainBusVariableAnswersTheMainBusStruct) {
    ASSERT_TRUE(LoadAudioGame());
    RValue bus = ReadMainBus();
    ASSERT_EQ(Value_Kind(&bus), VALUE_OBJECT);
    ASSERT_NE(AudioBus_GetMain(), nullptr);
    EXPECT_EQ(bus.obj, AudioBus_GetMain());
    Value_Free(&bus);
}
TEST_F(AudioGame, TheMainBusVariableIsUndefinedWithoutSound) {
    g_CommandLine.noAudio = true;
    ASSERT_TRUE(LoadAudioGame());
    RValue bus = ReadMainBus();
    EXPECT_EQ(Value_Kind(&bus), VALUE_UNDEFINED);
}

TEST_F(AudioGame, PlayBuiltinsCheckTheirArgumentCount) {
    ASSERT_TRUE(LoadAudioGame());
    Error_ClearLast();
    Call("audio_play_sound", {0, 0});
    ASSERT_NE(Error_LastText(), nullptr);
    EXPECT_STREQ(Error_LastText(), "audio_play_sound requires at least 3 arguments");
    Error_ClearLast();
    Call("audio_play_sound_at", {0, 0, 0, 0, 0, 0, 0, 0});
    ASSERT_NE(Error_LastText(), nullptr);
    EXPECT_STREQ(Error_LastText(), "audio_play_sound_at requires at least 9 arguments");
}

// The rows that answer ids, masks and counts give 32-bit integers; the
// others numbers or bools, as each row says.
TEST_F(AudioGame, BuiltinResultsHaveTheKindsOfTheirRows) {
    ASSERT_TRUE(LoadAudioGame());
    const double emitter = Call("audio_emitter_create");
    const struct {
        const char* name;
        std::initializer_list<double> arguments;
        uint32_t kind;
    } cases[] = {
        {"audio_system", {}, VALUE_INT32},
        {"audio_emitter_create", {}, VALUE_INT32},
        {"audio_emitter_get_listener_mask", {emitter}, VALUE_INT32},
        {"audio_listener_get_data", {0}, VALUE_INT32},
        {"audio_get_listener_info", {0}, VALUE_REAL},
        {"audio_get_listener_count", {}, VALUE_REAL},
        {"audio_get_listener_mask", {}, VALUE_INT32},
        {"audio_sound_get_audio_group", {0}, VALUE_INT32},
        {"audio_sound_get_listener_mask", {0}, VALUE_INT32},
        {"audio_create_play_queue", {4, 48000, 0}, VALUE_INT32},
        {"audio_get_recorder_count", {}, VALUE_INT32},
        {"audio_create_sync_group", {1}, VALUE_INT32},
        {"audio_play_in_sync_group", {0, 0}, VALUE_INT32},
        {"audio_is_playing", {0}, VALUE_REAL},
        {"audio_emitter_exists", {emitter}, VALUE_BOOL},
        {"audio_system_is_available", {}, VALUE_BOOL},
    };
    for (const auto& c : cases) {
        uint32_t kind = 99;
        Call(c.name, c.arguments, nullptr, &kind);
        EXPECT_EQ(kind, c.kind) << c.name;
    }
    uint32_t kind = 99, element = 99;
    Call("audio_group_get_assets", {0}, nullptr, &kind, &element);
    EXPECT_EQ(kind, uint32_t(VALUE_ARRAY));
    EXPECT_EQ(element, uint32_t(VALUE_INT32));
}

TEST_F(AudioGame, AudioGroupsLoadFromTheirFileAndUnload) {
    WriteGroupFile(1, pack::BuildAudioGroupFile({ShortTone()}));
    ASSERT_TRUE(LoadAudioGame());
    Error_ClearLast();
    EXPECT_EQ(Call("audio_group_load", {0}), 0);  // group 0 is always loaded
    EXPECT_EQ(Call("audio_group_load", {2}), 0);  // no such group
    EXPECT_STREQ(LastError(), "");
    // A negative id reaches the library's state query, which says why.
    EXPECT_EQ(Call("audio_group_load", {-1}), 0);
    EXPECT_STREQ(LastError(), "Index did not map to an existing audio group\n");
    EXPECT_EQ(Call("audio_play_sound", {1, 0, 0}), -1);  // its group is not loaded
    // The asset list of a group that does not exist is empty, and says why.
    uint32_t kind = 99, element = 99;
    Error_ClearLast();
    Call("audio_group_get_assets", {2}, nullptr, &kind, &element);
    EXPECT_EQ(kind, uint32_t(VALUE_ARRAY));
    EXPECT_EQ(element, uint32_t(VALUE_UNDEFINED));
    EXPECT_STREQ(LastError(), "Index did not map to an existing audio group\n");
    Error_ClearLast();
    Call("audio_group_get_assets", {1}, nullptr, &kind, &element);
    EXPECT_EQ(element, uint32_t(VALUE_INT32));
    EXPECT_STREQ(LastError(), "");

    EXPECT_EQ(Call("audio_group_load", {1}), 1);
    EXPECT_EQ(Call("audio_group_load", {1}), 0);
    EXPECT_TRUE(console.Has("audio_group_load() -> Group 'music' is currently loading\n") ||
                console.Has("audio_group_load() -> Group 'music' is already loaded\n"));
    ASSERT_TRUE(TickUntil([] { return Logged("group type=audiogroup_load group_id=1"); }));
    EXPECT_EQ(Call("audio_group_is_loaded", {1}), 1);
    const double voice = Call("audio_play_sound", {1, 0, 0});
    EXPECT_GE(voice, 400000);

    EXPECT_EQ(Call("audio_group_unload", {1}), 1);
    ASSERT_TRUE(TickUntil([] { return Call("audio_group_is_loaded", {1}) == 0 && Call("audio_group_load", {1}) == 1; }));
    // Loaded again from its file.
    ASSERT_TRUE(TickUntil([] { return Call("audio_group_is_loaded", {1}) == 1; }));
}

TEST_F(AudioGame, GroupFilesThatDoNotHoldTheirBlocksAreNotHandedOver) {
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> corrupt;
        const char* message;
    } cases[] = {
        {"tag", [](std::vector<uint8_t>& f) { memcpy(f.data() + 8, "WAVE", 4); },
         "Format error loading audiogroup1.dat, id=45564157"},
        {"block count", [](std::vector<uint8_t>& f) { Patch32(f, 16, 0x40000000); },
         "Format error loading audiogroup1.dat: the data block table runs past the end of the file"},
        {"byte count", [](std::vector<uint8_t>& f) { Patch32(f, 24, 0x7FFFFFF0); },
         "Format error loading audiogroup1.dat: a data block runs past the end of the file"},
        {"block offset", [](std::vector<uint8_t>& f) { Patch32(f, 20, uint32_t(f.size() - 2)); },
         "Format error loading audiogroup1.dat: a data block runs past the end of the file"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> file = pack::BuildAudioGroupFile({ShortTone()});
        c.corrupt(file);
        WriteGroupFile(1, file);
        ASSERT_TRUE(LoadAudioGame()) << c.what;
        testing::internal::CaptureStdout();
        EXPECT_EQ(Call("audio_group_load", {1}), 1) << c.what;
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find(c.message), std::string::npos) << c.what << ": " << out;
        TickUntil([] { return false; }, 50);
        EXPECT_EQ(Call("audio_group_is_loaded", {1}), 0) << c.what;
    }
}

// A group file that the library refuses to load (its group has no sounds) is
// not kept anywhere: its contents are freed at once.
TEST_F(AudioGame, AGroupFileTheLibraryRefusesIsFreed) {
    WriteGroupFile(1, pack::BuildAudioGroupFile({std::vector<uint8_t>(size_t(4) << 20, 0x80)}));
    ASSERT_TRUE(Load({}, 1, {}, [](pack::Builder& b) {
        std::vector<pack::SoundInfo> sounds(1);
        sounds[0].name = "snd_beep";
        pack::WriteSounds(b, sounds);
        pack::WriteAudioData(b, {ShortTone()});
        pack::WriteAudioGroups(b, {"audiogroup_default", "empty"});
    }));
    int64_t before = 0, after = 0, freeBytes = 0, peak = 0;
    Memory_GetUsage(&before, &freeBytes, &peak);
    Error_ClearLast();
    EXPECT_EQ(Call("audio_group_load", {1}), 1);  // the file was read and handed over
    EXPECT_STREQ(LastError(), "Failed to load audio group\n");
    Memory_GetUsage(&after, &freeBytes, &peak);
    EXPECT_LT(after - before, int64_t(1) << 20);
    EXPECT_EQ(Call("audio_group_is_loaded", {1}), 0);
}

TEST_F(AudioGame, AMissingGroupFileIsReported) {
    ASSERT_TRUE(LoadAudioGame());
    testing::internal::CaptureStdout();
    EXPECT_EQ(Call("audio_group_load", {1}), 0);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Failed to load audiogroup1.dat\n"), std::string::npos);
}

TEST_F(AudioGame, NoAudioGivesTheDefaultsAndOnlyTheSystemEvent) {
    g_CommandLine.noAudio = true;
    ASSERT_TRUE(LoadAudioGame());
    console.text.clear();
    EXPECT_EQ(Audio_GetState(), kAudioNotInitialised);
    EXPECT_EQ(Call("audio_play_sound", {0, 0, 0}), -1);
    EXPECT_EQ(Call("audio_sound_get_pitch", {0}), 1.0);
    EXPECT_EQ(Call("audio_sound_length", {0}), -1.0);
    EXPECT_EQ(Call("lin_to_db", {0.5}), -INFINITY);
    EXPECT_EQ(Call("audio_group_load", {1}), 0);
    std::string name;
    Call("audio_get_name", {0}, &name);
    EXPECT_EQ(name, "<undefined>");
    Audio_PostSystemStatusEvent();
    TickUntil([] { return false; }, 30);
    ASSERT_EQ(Log().size(), 1u);
    EXPECT_EQ(Log()[0], "status event_type=audio_system_status status=unavailable");
    EXPECT_FALSE(console.Has("Prevented"));
}

// A built-in reads its arguments before it asks the front end, so a wrong
// argument is reported also when sound is off and the call gives its default.
TEST_F(AudioGame, WrongArgumentsAreReportedAlsoWithoutSound) {
    g_CommandLine.noAudio = true;
    ASSERT_TRUE(LoadAudioGame());
    for (const char* name : {"audio_emitter_get_x", "audio_emitter_get_y", "audio_emitter_get_z",
                             "audio_emitter_get_vx", "audio_emitter_get_vy", "audio_emitter_get_vz",
                             "audio_emitter_get_bus", "audio_listener_get_data", "audio_get_listener_info",
                             "audio_effect_create", "audio_emitter_get_gain"}) {
        int32_t id = -1;
        ASSERT_TRUE(Function_FindIdByName(name, &id)) << name;
        BuiltinRoutine routine = nullptr;
        Builtin_GetEntry(id, nullptr, &routine, nullptr);
        RValue argument{};
        Value_InitUndefined(&argument);
        TempValue result;
        Error_ClearLast();
        routine(&result.v, nullptr, nullptr, 1, &argument);
        EXPECT_NE(std::string(LastError()).find("incorrect type (undefined)"), std::string::npos) << name;
    }
}

TEST_F(AudioGame, CallsBeforeStartUpWarnAndGiveTheirDefaults) {
    ASSERT_TRUE(LoadAudioGame());
    Audio_Quit();
    console.text.clear();
    AudioPlayParams params;
    params.sound = 0;
    EXPECT_EQ(Audio_SoundPlay(&params), -1);
    EXPECT_TRUE(console.Has("Warning: Prevented call into an uninitialised zbal from Audio_SoundPlay\n"));
    Audio_PostSystemStatusEvent();
    Events_HttpResults();
    EXPECT_TRUE(Logged("status event_type=audio_system_status status=unavailable"));
}

// The bus wrappers go through the guard: after shutdown a read gives 0, a
// write never reaches the library and destroying a bus is silent; outside a
// running library destroying warns, and the struct is forgotten either way.
TEST_F(AudioGame, BusWrappersGoThroughTheGuard) {
    ASSERT_TRUE(LoadAudioGame());
    AudioBusStruct* bus = AudioBus_Create();
    ASSERT_NE(bus, nullptr);
    const int32_t handle = bus->GetHandle();
    Audio_BusSetParameter(handle, 1, 0.5);
    EXPECT_EQ(Audio_BusGetParameter(handle, 1), 0.5);

    Audio_Quit();
    console.text.clear();
    Audio_BusSetParameter(handle, 1, 0.25);
    EXPECT_TRUE(console.Has("Warning: Prevented call into an uninitialised zbal from Audio_BusSetParameter\n"));
    EXPECT_EQ(Audio_BusGetParameter(handle, 1), 0.0);
    EXPECT_TRUE(console.Has("Warning: Prevented call into an uninitialised zbal from Audio_BusGetParameter\n"));
    EXPECT_FALSE(console.Has("Error"));
    console.text.clear();
    Audio_BusDestroy(bus);
    EXPECT_EQ(console.text, "");
    EXPECT_EQ(AudioBus_FindByHandle(handle), nullptr);

    AudioFrontEnd_Reset();
    console.text.clear();
    Audio_BusDestroy(bus);
    EXPECT_TRUE(console.Has("Warning: Prevented call into an uninitialised zbal from Audio_BusDestroy\n"));
    EXPECT_FALSE(console.Has("Error"));
}

// The overlay's audio window reads the engine through the front end:
// audio_debug sets the window word, the mix signal is there only in debug
// mode (without it no error is raised), the sources are listed while the
// library runs and nothing is asked of it after it ended.
TEST_F(AudioGame, TheOverlaysViewOfTheEngineGoesThroughTheGuard) {
    ASSERT_TRUE(LoadAudioGame());
    DebugOverlay_OpenWindows = kOverlayShown | kOverlayFps | kOverlayLog;
    Call("audio_debug", {1});
    EXPECT_EQ(DebugOverlay_OpenWindows, kOverlayShown | kOverlayAudio);
    // The window draws in the frame that opened it, before the mixer has
    // made a block in debug mode: it finds no signal then, lets go of what it
    // took only when there was one (as the overlay does), and still gets the
    // mix once there is one.
    const AudioDebugSignal early = Audio_EngineAcquireDebugSignal();
    if (early.samples != nullptr) Audio_EngineReleaseDebugSignal();
    const double voice = Call("audio_play_sound", {3, 0, 1});
    ASSERT_GE(voice, 400000);
    EXPECT_TRUE(TickUntil([] {
        for (const AudioSourceDebugInfo& s : Audio_EngineGetDebugInfo())
            if (s.state == 2) return true;
        return false;
    }));
    // The mixer hands over the mix it made last.
    EXPECT_TRUE(TickUntil([] {
        const AudioDebugSignal on = Audio_EngineAcquireDebugSignal();
        if (on.samples != nullptr) Audio_EngineReleaseDebugSignal();
        return on.samples != nullptr && on.channels > 0 && on.frames > 0;
    }));

    Call("audio_debug", {0});
    EXPECT_EQ(DebugOverlay_OpenWindows, 0u);
    Error_ClearLast();
    console.text.clear();
    const AudioDebugSignal off = Audio_EngineAcquireDebugSignal();
    EXPECT_EQ(off.samples, nullptr);
    EXPECT_EQ(off.frames, 0);
    EXPECT_EQ(off.channels, 0);
    EXPECT_STREQ(LastError(), "");
    EXPECT_FALSE(console.Has("Error"));

    // debug_event's resource report counts the emitters through it too.
    const double emitter = Call("audio_emitter_create");
    std::map<std::string, double> counts = EmitterCounts();
    EXPECT_EQ(counts["audioEmitterCount"], 1);
    EXPECT_EQ(counts["audioEmitterMaxIndex"], emitter);
    EXPECT_GE(counts["audioEmitterArrayAllocatedSize"], emitter + 1);

    Audio_Quit();
    console.text.clear();
    EXPECT_TRUE(Audio_EngineGetDebugInfo().empty());
    EXPECT_TRUE(console.Has("Warning: Prevented call into an uninitialised zbal from Audio_EngineGetDebugInfo"));
    // The report reads an empty table then, and stays silent.
    console.text.clear();
    counts = EmitterCounts();
    EXPECT_EQ(counts["audioEmitterCount"], 0);
    EXPECT_EQ(counts["audioEmitterMaxIndex"], -1);
    EXPECT_EQ(counts["audioEmitterArrayAllocatedSize"], 0);
    EXPECT_EQ(console.text, "");
}

// Each case breaks one record of the built package so that it points outside
// the file; the load is refused.
TEST_F(AudioGame, SoundRecordsOutsideTheFileAreRefusedAtLoad) {
    ASSERT_TRUE(LoadAudioGame());
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> corrupt;
    } cases[] = {
        {"SOND entry", [](std::vector<uint8_t>& p) { Patch32(p, Find(p, "SOND") + 12, uint32_t(p.size() - 8)); }},
        {"SOND count", [](std::vector<uint8_t>& p) { Patch32(p, Find(p, "SOND") + 8, 0x10000000); }},
        {"SOND name", [](std::vector<uint8_t>& p) {
             uint32_t entry = 0;
             memcpy(&entry, p.data() + Find(p, "SOND") + 12, 4);
             Patch32(p, entry, 0xFFFFFF00u);
         }},
        {"AUDO byte count", [](std::vector<uint8_t>& p) { Patch32(p, Find(p, "RIFF") - 4, 0x7FFFFFF0); }},
        {"AUDO entry", [](std::vector<uint8_t>& p) { Patch32(p, Find(p, "AUDO") + 12, uint32_t(p.size() - 2)); }},
        {"AGRP entry", [](std::vector<uint8_t>& p) { Patch32(p, Find(p, "AGRP") + 12, uint32_t(p.size() - 2)); }},
    };
    for (const Case& c : cases) {
        pack::Builder b;
        pack::GeneralInfo general;
        general.roomOrder.push_back(0);
        pack::WriteGeneral(b, general);
        pack::WriteCode(b, {});
        pack::WriteObjects(b, {});
        std::vector<pack::SoundInfo> sounds(1);
        sounds[0].name = "snd_beep";
        pack::WriteSounds(b, sounds);
        pack::WriteAudioData(b, {ShortTone()});
        pack::WriteAudioGroups(b, {"audiogroup_default"});
        std::vector<uint8_t> package = b.Build();
        c.corrupt(package);
        Runner_Reset();
        console.text.clear();
        EXPECT_FALSE(Runner_LoadPackage(package.data(), package.size())) << c.what;
        EXPECT_TRUE(console.Has("runs past the end of the game file") || console.Has("does not fit the chunk") ||
                    console.Has("inside the game file"))
            << c.what << ": ";
    }
}

// A sound record whose name offset is 0 has no name, and a streamed sound
// whose file-name offset is 0 has no file: the package still loads and every
// later sound keeps its index.
TEST_F(AudioGame, SoundsWithoutANameOrAFileNameStillLoad) {
    ASSERT_TRUE(LoadAudioGame());
    pack::Builder b;
    pack::GeneralInfo general;
    general.roomOrder.push_back(0);
    pack::WriteGeneral(b, general);
    pack::WriteCode(b, {});
    pack::WriteObjects(b, {});
    std::vector<pack::SoundInfo> sounds(3);
    sounds[0].name = "snd_nameless";
    sounds[1].name = "snd_stream";
    sounds[1].type = 100;  // written without a file name
    sounds[2].name = "snd_after";
    pack::WriteSounds(b, sounds);
    pack::WriteAudioData(b, {ShortTone()});
    pack::WriteAudioGroups(b, {"audiogroup_default"});
    std::vector<uint8_t> package = b.Build();
    uint32_t entry = 0;
    memcpy(&entry, package.data() + Find(package, "SOND") + 12, 4);
    Patch32(package, entry, 0);
    Runner_Reset();
    console.text.clear();
    ASSERT_TRUE(Runner_LoadPackage(package.data(), package.size())) << console.text;
    EXPECT_FALSE(console.Has("SOND")) << console.text;
    uint32_t index = 99;
    EXPECT_EQ(ZBAL_AudioFind("snd_after", &index), kZBALOk);
    EXPECT_EQ(index, 2u);
    EXPECT_EQ(Sound_PackageName(0), nullptr);
    EXPECT_STREQ(Sound_PackageName(1), "snd_stream");
    const char* path = "unset";
    EXPECT_EQ(ZBAL_AudioGetPath(1, &path), kZBALOk);
    EXPECT_EQ(path, nullptr);
}

// A fixed-size buffer of n bytes, all written.
int32_t FilledBuffer(int32_t n, int32_t type = 0) {
    const int32_t index = Buffer_Create(n, type, 1);
    IBuffer* buffer = Buffer_GetByIndex(index);
    memset(buffer->data, 0x80, size_t(n));
    buffer->usedSize = n;
    return index;
}

TEST_F(AudioGame, BufferSoundArgumentsAreCheckedInOrder) {
    ASSERT_TRUE(LoadAudioGame());
    const int32_t buffer = FilledBuffer(109);
    const int32_t grow = FilledBuffer(16, 1);
    const int32_t empty = Buffer_Create(16, 0, 1);
    struct Case {
        int32_t buffer, format, rate, offset, length, channels;
        const char* error;  // null: accepted
    } cases[] = {
        {999, 1, 8000, 0, 10, 0, "audio_create_buffer_sound: invalid buffer id: 999\n"},
        {grow, 7, 1, -1, 0, 9, "audio_create_buffer_sound: unsupported buffer type (buffer_grow)\n"},
        {empty, 1, 8000, 0, 10, 0, nullptr},  // replaced below by its own index
        {buffer, 2, 8000, 0, 10, 0, "audio_create_buffer_sound: unsupported format (use buffer_u8 or buffer_s16)\n"},
        {buffer, 1, 7999, 0, 10, 0,
         "audio_create_buffer_sound: unsupported sample rate (use a value between 8kHz and 48kHz)\n"},
        {buffer, 1, 48001, 0, 10, 0,
         "audio_create_buffer_sound: unsupported sample rate (use a value between 8kHz and 48kHz)\n"},
        {buffer, 1, 8000, -1, 10, 0, "audio_create_buffer_sound: offset cannot be a negative value\n"},
        {buffer, 1, 8000, 10, 100, 0,
         "audio_create_buffer_sound: not enough data in buffer to create sound with offset 10 length 100"},
        {buffer, 1, 8000, 2147483000, 2147483000, 0,
         "audio_create_buffer_sound: not enough data in buffer to create sound with offset 2147483000 length 2147483000"},
        {buffer, 1, 8000, 0, 10, 3, "audio_create_buffer_sound: channels should be audio_mono, audio_stereo, or audio_3d"},
        {buffer, 1, 8000, 0, 0, 0, "audio_create_buffer_sound: length must be greater than zero"},
        {buffer, 1, 8000, 0, 109, 2, nullptr},
        {buffer, 4, 48000, 12, 96, 1, nullptr},
    };
    for (const Case& c : cases) {
        if (c.buffer == empty) {
            Error_ClearLast();
            EXPECT_EQ(Audio_BufferSoundCreate(empty, 1, 8000, 0, 10, 0), -1);
            char text[96];
            snprintf(text, sizeof text, "audio_create_buffer_sound: buffer with index %d is empty\n", empty);
            EXPECT_STREQ(Error_LastText(), text);
            continue;
        }
        Error_ClearLast();
        const int32_t id = Audio_BufferSoundCreate(c.buffer, c.format, c.rate, c.offset, c.length, c.channels);
        if (c.error) {
            EXPECT_EQ(id, -1) << c.error;
            EXPECT_STREQ(Error_LastText(), c.error);
        } else {
            EXPECT_GE(id, 100000) << c.rate << " " << console.text;
            EXPECT_STREQ(LastError(), "");
        }
    }
    // Two sounds play from the buffer: it cannot be deleted until both are freed.
    EXPECT_EQ(Buffer_GetByIndex(buffer)->audioRefCount, 2);
    Error_ClearLast();
    Call("buffer_delete", {double(buffer)});
    EXPECT_STREQ(Error_LastText(), "Cannot delete buffer, it's in use by 2 others");
    EXPECT_NE(Buffer_GetByIndex(buffer), nullptr);
    EXPECT_TRUE(Audio_BufferSoundFree(100000));
    EXPECT_TRUE(Audio_BufferSoundFree(100001));
    EXPECT_FALSE(Audio_BufferSoundFree(100001));
    Call("buffer_delete", {double(buffer)});
    EXPECT_EQ(Buffer_GetByIndex(buffer), nullptr);
}

// Only layouts above 2 are refused: a negative one plays as mono, for buffer
// sounds and play queues alike.
TEST_F(AudioGame, NegativeChannelLayoutsPlayAsMono) {
    ASSERT_TRUE(LoadAudioGame());
    const int32_t buffer = FilledBuffer(800);
    Error_ClearLast();
    const int32_t sound = Audio_BufferSoundCreate(buffer, 1, 8000, 0, 800, -1);
    ASSERT_GE(sound, 100000) << LastError();
    EXPECT_NEAR(Call("audio_sound_length", {double(sound)}), 0.1, 1e-6);  // 800 one-byte mono frames
    const int32_t queue = Audio_QueueCreate(1, 8000, -1, true);
    ASSERT_GE(queue, 200000) << LastError();
    EXPECT_GE(Audio_QueueBuffer(queue, buffer, 0, 800), 400000);
    EXPECT_STREQ(LastError(), "");
    EXPECT_TRUE(Audio_QueueFree(queue));
    EXPECT_TRUE(Audio_BufferSoundFree(sound));
}

TEST_F(AudioGame, FreeingAPlayQueuePostsItsRemainingChunksAtOnce) {
    ASSERT_TRUE(LoadAudioGame());
    const int32_t buffer = FilledBuffer(48000);
    const int32_t queue = Audio_QueueCreate(4, 48000, 0, true);
    ASSERT_GE(queue, 200000);
    EXPECT_GE(Audio_QueueBuffer(queue, buffer, 0, 24000), 400000);
    EXPECT_GE(Audio_QueueBuffer(queue, buffer, 24000, 24000), 400000);
    EXPECT_EQ(Buffer_GetByIndex(buffer)->audioRefCount, 2);
    Error_ClearLast();
    EXPECT_EQ(Audio_QueueBuffer(queue, buffer, 24000, 24001), -1);
    EXPECT_STREQ(Error_LastText(),
                 "audio_queue_sound: not enough data in buffer to queue sound with offset 24000 and length 24001");
    Log().clear();
    EXPECT_TRUE(Audio_QueueFree(queue));
    Events_HttpResults();
    char expected[96];
    snprintf(expected, sizeof expected, "queue queue_id=%d buffer_id=%d queue_shutdown=1", queue, buffer);
    ASSERT_EQ(Log().size(), 2u);
    EXPECT_EQ(Log()[0], expected);
    EXPECT_EQ(Log()[1], expected);
    EXPECT_EQ(Buffer_GetByIndex(buffer)->audioRefCount, 0);
    Error_ClearLast();
    EXPECT_EQ(Audio_QueueCreate(4, 48000, 3, true), -1);
    EXPECT_STREQ(Error_LastText(), "audio_create_play_queue: channels should be audio_mono, audio_stereo, or audio_3d");
}

TEST_F(AudioGame, StreamsPlayFromFilesOfTheSaveAreaOrTheBundleFolder) {
    ASSERT_TRUE(LoadAudioGame());
    const std::vector<uint8_t> ogg = OggImage(1, 22050, 4410);
    std::ofstream(m_folder + "/theme.ogg", std::ios::binary)
        .write(reinterpret_cast<const char*>(ogg.data()), std::streamsize(ogg.size()));
    Error_ClearLast();
    EXPECT_EQ(Audio_StreamCreate("missing.ogg"), -1);
    EXPECT_STREQ(LastError(), "audio_create_stream: could not find file 'missing.ogg'\n");
    const int32_t stream = Audio_StreamCreate("theme.ogg");
    ASSERT_GE(stream, 300000);
    const char* path = nullptr;
    EXPECT_EQ(ZBAL_AudioGetPath(stream, &path), kZBALOk);
    EXPECT_EQ(std::string(path ? path : ""), m_folder + "/theme.ogg");
    const double voice = Call("audio_play_sound", {double(stream), 0, 0});
    EXPECT_GE(voice, 400000);
    EXPECT_EQ(Audio_StreamFree(stream), 1);
    EXPECT_EQ(Audio_StreamFree(stream), -1);

    // A file of the same name in the save area is preferred.
    struct DataHome {
        std::string previous;
        bool had = false;
        explicit DataHome(const std::string& folder) {
            if (const char* old = getenv("XDG_DATA_HOME")) previous = old, had = true;
            setenv("XDG_DATA_HOME", folder.c_str(), 1);
        }
        ~DataHome() {
            if (had) setenv("XDG_DATA_HOME", previous.c_str(), 1);
            else unsetenv("XDG_DATA_HOME");
        }
    } dataHome(m_folder + "/data");
    iotest::SetSaveProject("AudioStreams", false);
    ASSERT_FALSE(Save_GetPrePend().empty());
    std::filesystem::create_directories(Save_GetPrePend());
    const std::string saved = Path_ResolveSave("theme.ogg");
    std::ofstream(saved, std::ios::binary).write(reinterpret_cast<const char*>(ogg.data()), std::streamsize(ogg.size()));
    const int32_t fromSave = Audio_StreamCreate("theme.ogg");
    ASSERT_GE(fromSave, 300000);
    path = nullptr;
    EXPECT_EQ(ZBAL_AudioGetPath(fromSave, &path), kZBALOk);
    EXPECT_EQ(std::string(path ? path : ""), saved);
    EXPECT_NE(saved, m_folder + "/theme.ogg");
    EXPECT_EQ(Audio_StreamFree(fromSave), 1);
}

TEST_F(AudioGame, LibraryErrorsAreRaisedOrPrintedByTheThrowOnErrorFlag) {
    ASSERT_TRUE(LoadAudioGame());
    Error_ClearLast();
    EXPECT_EQ(Call("audio_emitter_get_gain", {77}), 0);
    EXPECT_STREQ(Error_LastText(), "Index did not map to an existing audio emitter\n");
    Call("audio_throw_on_error", {0});
    Error_ClearLast();
    console.text.clear();
    EXPECT_EQ(Call("audio_emitter_get_gain", {77}), 0);
    EXPECT_STREQ(LastError(), "");
    EXPECT_TRUE(console.Has("Error: Index did not map to an existing audio emitter\n"));
}

// The emitter list of a bus names the live emitters routed to it: a freed
// emitter, which goes back to the main bus's own list, is not among them.
TEST_F(AudioGame, ABussEmitterListNamesOnlyLiveEmitters) {
    ASSERT_TRUE(LoadAudioGame());
    const double kept = Call("audio_emitter_create");
    const double freed = Call("audio_emitter_create");
    ASSERT_GE(kept, 0);
    ASSERT_GE(freed, 0);
    Call("audio_emitter_free", {freed});
    int32_t id = -1;
    ASSERT_TRUE(Function_FindIdByName("audio_bus_get_emitters", &id));
    BuiltinRoutine routine = nullptr;
    Builtin_GetEntry(id, nullptr, &routine, nullptr);
    RValue bus = ReadMainBus();
    TempValue result;
    routine(&result.v, nullptr, nullptr, 1, &bus);
    ASSERT_EQ(Value_Kind(&result.v), uint32_t(VALUE_ARRAY));
    std::vector<double> ids;
    for (int32_t i = 0; const RValue* element = Value_ArrayElementOrNull(&result.v, i); ++i)
        ids.push_back(Value_ToReal(element));
    EXPECT_EQ(ids, std::vector<double>{kept});
    Value_Free(&bus);
}

TEST_F(AudioGame, PlayingOnAnEmitterTakesItsListenerMaskUnlessOneIsGiven) {
    ASSERT_TRUE(LoadAudioGame());
    const double emitter = Call("audio_emitter_create");
    ASSERT_GE(emitter, 0);
    Call("audio_emitter_set_listener_mask", {emitter, 2});
    const double onEmitter = Call("audio_play_sound_on", {emitter, 0, 1, 0});
    EXPECT_EQ(Call("audio_sound_get_listener_mask", {onEmitter}), 2);
    const double given = Call("audio_play_sound_on", {emitter, 0, 1, 0, 1, 0, 1, 4});
    EXPECT_EQ(Call("audio_sound_get_listener_mask", {given}), 4);
}

TEST(AudioGroupFile, CheckAcceptsWellFormedFiles) {
    std::vector<uint8_t> file = pack::BuildAudioGroupFile({ShortTone(), {}, ShortTone()});
    const char* reason = nullptr;
    EXPECT_TRUE(AudioGroupFile_Check(file.data(), file.size(), &reason));
    EXPECT_FALSE(AudioGroupFile_Check(file.data(), 10, &reason));
    EXPECT_FALSE(AudioGroupFile_Check(file.data(), file.size() - 1, &reason));
}

}  // namespace
