// The stage scripts run in the runner on the stand-in package: room entry in
// each kind of room, the stage's state, parameters and layers, collectible
// counting and saving, the water's colours and settings, destroying objects
// and freeing what they own, the view test and the camera helpers, and the
// script file's top level.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "game/package/GamePackage.h"
#include "runner/code/Code_Error.h"
#include "runner/io/SaveArea.h"
#include "runner/object/Event_Dispatch.h"
#include "runner/object/Instance.h"
#include "runner/room/Function_Layer.h"
#include "runner/room/Room.h"
#include "runner/room/Room_Layers.h"
#include "runner/run/RoomLife.h"
#include "runner/run/Startup.h"
#include "tests/game/BarePlayers.h"
#include "tests/game/ScriptSwap.h"
#include "tests/game/TableCopy.h"
#include "tools/pack/Pack.h"
#include "tests/io/FileStateReset.h"
#include "tests/run/ConsoleCapture.h"
#include "tests/support/ReportsReturn.h"
#include "tests/support/InProcessRunner.h"

using namespace game;
namespace a = game::assets;

// The tests call these builtins by their bare names; the others they use are reached through fn::.
KWL_BUILTIN(instance_number);
KWL_BUILTIN(layer_create);
KWL_BUILTIN(layer_get_visible);
KWL_BUILTIN(layer_background_create);
KWL_BUILTIN(ds_list_create);
KWL_BUILTIN(ds_queue_create);
KWL_BUILTIN(variable_global_get);

KWL_BUILTIN(layer_destroy);

namespace {

// What the recorders saw.
struct Seen {
    int saves = 0;
    // An entry of -1 stands for an absent third argument, so a test can tell game_Save(…) without
    // the flag from a call that passes 0.
    std::vector<double> saveForce;     // game_Save's third argument (-1: missing)
    std::vector<double> achievements;  // achievement_Update's numbers
    std::vector<double> tracks;        // music_setTrack: the caller's object
    std::vector<double> sounds;        // sfx_Play's sounds
    std::vector<std::pair<double, double>> pauses;  // pauseSet's arguments
    int despawns = 0;
    int dismounts = 0;  // set_Mount(-4, undefined, 1) calls
};
// The recorders are free routines that cannot reach the fixture, so they write through this
// pointer. SetUp points it at the fixture's seen before a recorder can run, and TearDown clears it
// only after the recorders have been taken out. A test may assign seen = Seen() to start its
// counts afresh, because the address stays the same.
Seen* g_seen = nullptr;


}  // namespace

// Boot runs with this in place of input_global_. It hands back a new struct whose one field,
// on_steam_deck_, is false, so boot does not depend on the machine that runs the test.
KWL_ROUTINE_NAMED(stagescripttest_InputGlobal, "stagescripttest_InputGlobal", 0) {
    Val state = Struct();
    state[on_steam_deck_] = false;
    Return(state);
}
KWL_ROUTINE_NAMED(stagescripttest_ApplySetting, "stagescripttest_ApplySetting", 3) {}
// Stands in for every room's creation code: the tests enter rooms themselves.
KWL_EVENT_NAMED(stagescripttest_NoRoomCode, "stagescripttest_NoRoomCode") {}
KWL_ROUTINE_NAMED(stagescripttest_Save, "stagescripttest_Save", 3) {
    g_seen->saves += 1;
    g_seen->saveForce.push_back(IsUndefined(arg(2)) ? -1 : ToReal(arg(2)));
}
KWL_ROUTINE_NAMED(stagescripttest_Achievement, "stagescripttest_Achievement", 2) {
    g_seen->achievements.push_back(ToReal(arg(0)));
}
// Records which object made the call rather than the track it asked for. The boss test uses this
// to prove that the change was run on oMusic and not on the stage's own caller.
KWL_ROUTINE_NAMED(stagescripttest_Track, "stagescripttest_Track", 5) {
    g_seen->tracks.push_back(ToReal(self[object_index]));
}
// Starts no sound and answers -1, so a caller that uses the result receives a number.
KWL_ROUTINE_NAMED(stagescripttest_Sfx, "stagescripttest_Sfx", 9) {
    g_seen->sounds.push_back(ToReal(arg(0)));
    Return(-1);
}
KWL_ROUTINE_NAMED(stagescripttest_PauseSet, "stagescripttest_PauseSet", 2) {
    g_seen->pauses.push_back({ToReal(arg(0)), ToReal(arg(1))});
}
// The mount transformation acts on full player characters; the players here
// are bare stand-ins, so room entry's call to it is left out.
KWL_ROUTINE_NAMED(stagescripttest_MountTransformation, "stagescripttest_MountTransformation", 2) {}

// Counts a call only when all three arguments match the dismount form. Other uses of set_Mount are
// swallowed without being counted, so they neither change the player nor disturb the expected
// totals.
KWL_ROUTINE_NAMED(stagescripttest_SetMount, "stagescripttest_SetMount", 3) {
    if (Eq(arg(0), -4) && IsUndefined(arg(1)) && Eq(arg(2), 1)) g_seen->dismounts += 1;
}
KWL_ROUTINE_NAMED(stagescripttest_SpawnOut, "stagescripttest_SpawnOut", 1) {
    g_seen->despawns += 1;
}

namespace {

using Swap = gametest::ScriptSwap;

// These three wrap a bare index in a reference of the right kind, so that an object, a sprite and
// a room with the same number stay different values to the scripts.
Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }
Val Spr(int32_t index) { return kwl::Frame::AssetRef(REF_SPRITE, index); }
Val Rm(int32_t index) { return kwl::Frame::AssetRef(REF_ROOM, index); }

// A 16 x 16 sprite with a full mask, for instances that must collide.
constexpr int32_t kBox = 1;

// An object with no events of its own.
constexpr int32_t kPlain = 481;

// Rooms of the test's package that take other names.
struct Renamed {
    int32_t room;
    const char* name;
};
// Only the name changes; the index stays. A test that goes to a::s2b1 therefore enters a room
// called "sb2", and one that goes to a::s1b3 enters "s14bx". Any new test that uses one of these
// five rooms and depends on its name must expect the name given here.
constexpr Renamed kRenamed[] = {{a::s1b3, "s14bx"}, {a::s1b1, "s"}, {a::s2b1, "sb2"}, {a::s2b2, "s14b"}, {a::s3b1, "s14"}};

class StageScript : public ::testing::Test {
protected:
    void SetUp() override {
        // The fixture object is rebuilt for each test, but the runner's subsystems are set up once
        // per process, so the flag has to be static. Between tests Runner_Reset does the clearing.
        static bool initialised = false;
        if (!initialised) {
            Runner_InitSubsystems();
            initialised = true;
        }
        g_seen = &seen;
        // mkdtemp writes the chosen name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/kw_stagescript_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_root = pattern;
        // The old value is copied into a string before setenv, since the pointer getenv returned
        // may not survive the change. The separate flag tells an unset variable from an empty one,
        // so TearDown can put back exactly what was there.
        const char* old = getenv("XDG_DATA_HOME");
        m_hadData = old != nullptr;
        if (m_hadData) m_oldData = old;
        setenv("XDG_DATA_HOME", m_root.c_str(), 1);
        // The package is the same in every case: it is written once.
        static const std::vector<uint8_t> package = [] {
            // Four bonus rooms answer to names that do not spell their numbers.
            gametest::TableCopy table;
            // Works on the copy's own rows, taken by reference, so the renaming reaches the
            // package without altering the game's tables. Bind follows once the names are final,
            // and WritePackage then reads table.table.
            for (game::assets::RoomRow& row : table.rooms) {
                for (const Renamed& r : kRenamed) {
                    if (row.index == r.room) row.name = r.name;
                }
            }
            table.Bind();
            game::PackageOptions options = gametest::BarePlayers();
            for (const game::assets::RoomRow& row : table.rooms) {
                // The key is built from the name after renaming: the row for a::s1b3 gives
                // "kwl_Room_s14bx_Create". Building it from the old name would miss the renamed
                // rooms.
                options.standIns[std::string("kwl_Room_") + row.name + "_Create"] = "stagescripttest_NoRoomCode";
            }
            pack::Builder builder;
            WritePackage(builder, table.table, options);
            return builder.Build();
        }();
        m_package = package;
        // The package check is taken off for the load and the game's start, because this package
        // is built by the test. The previous check is kept and set again once the game has
        // started.
        Runner_PackageCheck check = Runner_SetPackageCheck(nullptr);
        Runner_Reset();
        ASSERT_TRUE(LoadPackageReportsReturn(m_package.data(), m_package.size())) << console.text;
        // Between the load and the boot script (which the boot splash runs
        // as the game starts) the global cutscene holds the bound script.
        m_cutsceneBeforeBoot = IsMethod(global[g::cutscene]);
        Runner_StartGame();
        Runner_SetPackageCheck(check);
        // Starting the game may leave no room current. The frame below reads
        // CurrentRoom->activeHead, so a room must exist before it is made.
        if (CurrentRoom == nullptr) Room_Start(a::rmBoot, true);
        ASSERT_NE(CurrentRoom, nullptr);
        frame = std::make_unique<kwl::Frame>("stagescripttest", CurrentRoom->activeHead, CurrentRoom->activeHead);
        {
            // These two replacements last only for this block: they cover the boot call and are
            // undone when the block ends, leaving the original scripts in place for the tests.
            Swap input(input_global_, stagescripttest_InputGlobal);
            Swap settings(menu_ApplySetting, stagescripttest_ApplySetting);
            frame->Call(boot);
        }
        // The recorders go in after boot, so whatever boot itself saves, plays or awards is not in
        // the counts a test starts with.
        saves = std::make_unique<Swap>(game_Save, stagescripttest_Save);
        achievements = std::make_unique<Swap>(achievement_Update, stagescripttest_Achievement);
        tracks = std::make_unique<Swap>(music_setTrack, stagescripttest_Track);
        sounds = std::make_unique<Swap>(sfx_Play, stagescripttest_Sfx);
        mounts = std::make_unique<Swap>(set_Mount, stagescripttest_SetMount);
        transformation = std::make_unique<Swap>(set_MountTransformation, stagescripttest_MountTransformation);
        // The minigame coins' count, as the title's stage manager leaves it
        // at its room's end: the minigame rooms' coins count themselves into it.
        global[g::coins_Minigame_Total] = 0;
        // Errors reported while loading and booting are left out by taking the count here.
        // TearDown then requires that the count has not risen, so any script error fails the test
        // even if none of its own checks noticed.
        Error_ClearLast();
        m_errors = Error_ReportCount();
    }
    void TearDown() override {
        EXPECT_EQ(Error_ReportCount() - m_errors, 0) << Error_LastText();
        // Prints at most the last 3000 characters of console text. The size is tested first
        // because the subtraction is unsigned: a text of 100 characters would otherwise give an
        // enormous start position.
        if (::testing::Test::HasFailure()) std::cerr << console.text.substr(console.text.size() > 3000 ? console.text.size() - 3000 : 0);
        // The order matters. The replacements are removed first, while the runner is still up,
        // then the frame goes before the room whose instance it was made with. Only after the room
        // has ended and the runner is reset are g_seen cleared and the save directory deleted.
        saves.reset();
        achievements.reset();
        tracks.reset();
        sounds.reset();
        mounts.reset();
        transformation.reset();
        frame.reset();
        if (CurrentRoom != nullptr) Room_End(false);
        Runner_Reset();
        Error_ClearLast();
        iotest::ClearSaveArea();
        g_seen = nullptr;
        if (m_hadData) {
            setenv("XDG_DATA_HOME", m_oldData.c_str(), 1);
        } else {
            unsetenv("XDG_DATA_HOME");
        }
        std::filesystem::remove_all(m_root);
    }

    // The room starts (its placed instances made, no creation code).
    void Go(int32_t room) {
        // Ends the current room before starting the next, so a handle to an instance that does not
        // persist must not be used after this call. A failed assertion here returns from Go only,
        // not from the test that called it.
        Room_End(false);
        Room_Start(room, false);
        ASSERT_NE(CurrentRoom, nullptr);
    }
    // The type selects the branch of room entry: the tests use 0 for the title, 3 for an overworld
    // room, 5 for a stage and 6 for a bonus room, while 4 is resolved from the room's shape. A
    // bonus time above 0 makes the countdown.
    void Enter(double type, double bonusTime) { frame->Call(room_Enter, type, bonusTime); }
    Val Create(int32_t object, double x = 0, double y = 0, double depth = 0) {
        return frame->Call(fn::instance_create_depth, x, y, depth, Obj(object));
    }
    // The raw string is released before returning, so the returned value must hold the text on its
    // own by then. Releasing raw is this function's job, as nothing else frees it.
    static Val Text(const char* text) {
        RValue raw;
        Value_InitString(&raw, text);
        Val value(&raw);
        Value_Free(&raw);
        return value;
    }
    double Count(int32_t object) { return Real(frame->Call(instance_number, Obj(object))); }
    double Real(const In& v) { return ToReal(v); }
    double G(const kwl::GlobalAt& name) { return ToReal(global[name]); }
    // Accepts an instance or an object reference. With an object reference the tests make sure
    // that one instance exists, since otherwise it would be unclear whose variable is read.
    double V(const Val& inst, const kwl::VarAt& name) { return ToReal(frame->Of(inst)[name]); }
    template <class T>
    kwl::Target Of(const T& target) {
        return frame->Of(target);
    }

    kwl::GlobalScope global;
    ConsoleCapture console;
    Seen seen;
    std::unique_ptr<kwl::Frame> frame;
    std::unique_ptr<Swap> saves, achievements, tracks, sounds, mounts, transformation;
    bool m_cutsceneBeforeBoot = false;

    int m_errors = 0;

private:
    std::vector<uint8_t> m_package;
    std::string m_root, m_oldData;
    bool m_hadData = false;
};

// ---- room entry ----

TEST_F(StageScript, EnteringABonusRoomStartsItsCountdownAndSetsTheStageGlobals) {
    Go(a::s14b3);
    // Each global is first given a value that differs from the expected result, so a check passes
    // only if room entry wrote it. The fog and the return type are the opposite case: they are set
    // here to show that a bonus room leaves them alone.
    global[g::isBonus] = 1;
    global[g::weather_Fog] = 3;
    global[g::player_Return_StageType] = 5;
    global[g::keepActive] = 7;
    global[g::multiplier_Minigame] = 4;
    global[g::modifier_Chaos_SIZE] = 3;
    global[g::water_Alpha] = 0.3;
    Enter(6, 30);
    // The per-entry globals.
    EXPECT_EQ(G(g::timer_Stop), 0);
    EXPECT_EQ(G(g::player_MagnetID), -4);
    EXPECT_EQ(G(g::keepActive), -1);
    EXPECT_EQ(G(g::multiplier_Minigame), 1);
    EXPECT_EQ(G(g::room_KillPlane), 720 + 40);
    EXPECT_EQ(G(g::modifier_Chaos_SIZE), 1);
    // This holds the room's index, whereas stageNumber below is 14, read from the name "s14b3"
    // along with the bonus number 3.
    EXPECT_EQ(G(g::stageObject), a::s14b3);
    // The bonus number, the stage number and the countdown.
    EXPECT_EQ(G(g::bonusNumber), 3);
    EXPECT_EQ(G(g::stageNumber), 14);
    ASSERT_EQ(Count(a::oGUI_Bonus_Countdown), 1);
    EXPECT_EQ(V(Obj(a::oGUI_Bonus_Countdown), time_Remaining), 30);
    EXPECT_EQ(V(Obj(a::oGUI_Bonus_Countdown), depth), G(g::layer_Screen) + 2);
    // A bonus room keeps its stage's weather and return type; the game saves
    // (the save itself skips bonus rooms).
    EXPECT_EQ(G(g::weather_Fog), 3);
    EXPECT_EQ(G(g::stageType), 6);
    EXPECT_EQ(G(g::stageType_OnEntry), 6);
    EXPECT_EQ(G(g::player_Return_StageType), 5);
    EXPECT_EQ(seen.saves, 1);
    // Its background takes the bonus colour; the water its defaults.
    EXPECT_EQ(G(g::water_Alpha), 0.85);
    EXPECT_EQ(G(g::water_Colour_Fill), 8535825);
}

// The room's "Background_Static_4" background: a bonus or title room blends
// it in the bonus colour; the weather's background colour follows it.
TEST_F(StageScript, TheBackgroundColourComesFromTheRoomsBackground) {
    struct {
        double type, bonusTime;
        double colour;
    } cases[] = {{6, 20, 3808542}, {0, 0, 3808542}, {5, 0, 0x123456}};
    // Types 6 and 0 replace the blend with 3808542. Type 5 keeps the 0x123456 set below and copies
    // it to the weather colour, so the two values agree in all three cases even though the copying
    // runs in opposite directions.
    for (const auto& c : cases) {
        Go(a::s14);
        Val layer = frame->Call(layer_create, 700, Text("Background_Static_4"));
        Val element = frame->Call(layer_background_create, layer, Spr(kBox));
        CLayer* record = CurrentRoom->FindLayerByName("Background_Static_4");
        ASSERT_NE(record, nullptr);
        // The element is given the layer's name too, so a search by element name finds it as well
        // as a search by layer name. Without this the new background might not be recognised as
        // the room's own.
        Layer_FindElementOnLayer(record, ToInt(element))->name = record->name;
        frame->Call(fn::layer_background_blend, element, 0x123456);
        Enter(c.type, c.bonusTime);
        EXPECT_EQ(G(g::weather_BackgroundColour), c.colour) << c.type;
        EXPECT_EQ(Real(frame->Call(fn::layer_background_get_blend, element)), c.colour) << c.type;
    }
}

TEST_F(StageScript, TwoPlayersDoubleTheBonusTimeAndMinigamesDoubleTheSetting) {
    struct {
        double multiplayer, minigame;
        double setting, time;
    } cases[] = {{1, 0, 1, 40}, {0, 0, 0, 20}, {-3, 0, -1, 20}, {1, 2, 2, 20}, {-1, 4, -2, 20}, {1, 5, 1, 40}};
    for (const auto& c : cases) {
        Go(a::s2b1);
        global[g::isBonus] = 1;
        global[g::option_Controls_Multiplayer] = c.multiplayer;
        global[g::mode_Minigame] = c.minigame;
        Enter(6, 20);
        EXPECT_EQ(G(g::option_Controls_Multiplayer), c.setting) << c.multiplayer << " " << c.minigame;
        EXPECT_EQ(V(Obj(a::oGUI_Bonus_Countdown), time_Remaining), c.time) << c.multiplayer << " " << c.minigame;
    }
}

TEST_F(StageScript, TheTitleRoomResetsTheRun) {
    Go(a::sTitle);
    // The room's own placed player goes: the test counts the one it makes.
    frame->Call(fn::instance_destroy, Obj(a::pPlayer));
    Create(a::pPlayer);
    // All of these carry values from a run in progress. The expected results are not all zero: the
    // seed returns to 10000 and the checkpoint's stage to -4, so clearing them uniformly would
    // fail the test.
    global[g::mode_Chaos] = 1;
    global[g::fileSeed] = 5;
    global[g::player_Return_Room] = 9;
    global[g::isSoulLinked] = 1;
    global[g::player_Checkpoint_Stage][0] = 3;
    global[g::overworldMode][0] = 1;
    global[g::stageNumber] = 12;
    Enter(0, 0);
    EXPECT_EQ(G(g::mode_Chaos), 0);
    EXPECT_EQ(G(g::fileSeed), 10000);
    EXPECT_EQ(G(g::player_Return_Room), 0);
    EXPECT_EQ(G(g::isSoulLinked), 0);
    EXPECT_EQ(Real(global[g::player_Checkpoint_Stage][0]), -4);
    EXPECT_EQ(Real(global[g::overworldMode][0]), 0);
    EXPECT_EQ(Count(200), 1);
    EXPECT_EQ(seen.dismounts, 1);
    EXPECT_EQ(G(g::stageObject), -1);
    EXPECT_EQ(G(g::stageType), 0);
    // A name starting with "s" reads no stage number outside the stage branch.
    EXPECT_EQ(G(g::stageNumber), 12);
    EXPECT_EQ(seen.saves, 0);
}

TEST_F(StageScript, AnOverworldRoomPutsThePlayerAtTheStagesDoorAndSaves) {
    Go(a::s14);
    // This first entry leaves stageObject at s14. The overworld entry further down uses it to pick
    // the door whose target_Room matches, then sets it to -1.
    Enter(5, 0);
    EXPECT_EQ(G(g::stageObject), a::s14);
    Go(a::w1);
    Val player = Create(a::pPlayer, 10, 10);
    // A decoy, made before the right door and leading elsewhere. Taking the first door found would
    // put the player at 300 instead of 500.
    Val other = Create(203, 300, 400);
    Of(other)[target_Room] = Rm(a::s2);
    Val door = Create(203, 500, 200);
    Of(door)[target_Room] = Rm(a::s14);
    global[g::player_Return_StageType] = 5;
    global[g::isBoss] = 1;
    global[g::player_Checkpoint] = 4;
    int savesBefore = seen.saves;
    Enter(3, 0);
    EXPECT_EQ(V(player, x), 500);
    // The player stands 25 above the door's origin: 200 - 25 = 175.
    EXPECT_EQ(V(player, y), 175);
    EXPECT_EQ(seen.dismounts, 1);
    EXPECT_EQ(G(g::stageObject), -1);
    EXPECT_TRUE(IsTrue(global[g::overworldMode][0]));
    EXPECT_EQ(G(g::isBoss), 0);
    EXPECT_EQ(G(g::player_Checkpoint), 0);
    EXPECT_EQ(G(g::player_Return_StageType), 3);
    EXPECT_EQ(G(g::stageType), 3);
    EXPECT_EQ(seen.saves, savesBefore + 1);
    // Without a door to the stage, the player stays where it was.
    Go(a::s2);
    Enter(5, 0);
    Go(a::w2);
    Val again = Create(a::pPlayer, 10, 10);
    Enter(3, 0);
    EXPECT_EQ(V(again, x), 10);
    EXPECT_EQ(G(g::stageObject), -1);
}

TEST_F(StageScript, TypeFourFollowsTheRoomsShape) {
    struct {
        int32_t height;
        bool player;
        double playerY;
        double type;
    } cases[] = {{720, false, 0, 5}, {1280, false, 0, 5}, {2000, true, 1200, 7}, {2000, true, 900, 8}, {2000, false, 0, 8}};
    for (const auto& c : cases) {
        Go(a::s14);
        // This must be cleared for each case. A return type left by the case before would be kept
        // by a stage entry, as the next test shows, and hide the type worked out from the shape.
        global[g::player_Return_StageType] = 0;
        CurrentRoom->height = c.height;
        if (c.player) Create(a::pPlayer, 10, c.playerY);
        Enter(4, 0);
        EXPECT_EQ(G(g::stageType), c.type) << c.height;
        EXPECT_EQ(G(g::player_Return_StageType), c.type) << c.height;
    }
}

TEST_F(StageScript, ReturningFromABonusRoomKeepsTheStagesType) {
    Go(a::s14);
    // Both values say that the stage was of type 7 when it was left. Entry is asked for type 5 and
    // must still end at 7, so the remembered type wins over the argument.
    global[g::player_Return_StageType] = 7;
    global[g::stageType_OnEntry] = 7;
    Enter(5, 0);
    EXPECT_EQ(G(g::stageType), 7);
    EXPECT_EQ(G(g::stageType_OnEntry), 7);
    EXPECT_EQ(G(g::player_Return_StageType), 7);
}

TEST_F(StageScript, BossStagesTurnToTheBossTrackExceptInTheirOwnRooms) {
    // The run's music controller, made at boot, comes along.
    Go(a::s8);
    ASSERT_EQ(Real(frame->Call(fn::instance_number, Obj(a::oMusic))), 1);
    seen.tracks.clear();  // the controller's own choice at the room start
    Enter(5, 0);
    EXPECT_EQ(G(g::stageNumber), 8);
    EXPECT_EQ(G(g::isBoss), 1);
    EXPECT_EQ(seen.tracks, (std::vector<double>{a::oMusic}));
    // Room 79 is a boss stage's room that keeps its music.
    global[g::isBoss] = 0;
    Go(79);
    seen.tracks.clear();
    Enter(5, 0);
    EXPECT_EQ(G(g::isBoss), 1);
    EXPECT_TRUE(seen.tracks.empty());
}

TEST_F(StageScript, SoulLinkComesFromTheStageUnlessPlayingSolo) {
    // The array counts from 0 while stages count from 1, so stage 23 uses slot 22. The room "s23x"
    // also shows that letters after the digits do not spoil the stage number.
    global[g::array_IsSoulLinked][22] = 1;
    global[g::SoulLinkTransition] = 1;
    Go(a::s23x);
    Enter(5, 0);
    EXPECT_EQ(G(g::stageNumber), 23);
    EXPECT_EQ(G(g::isSoulLinked), 1);
    EXPECT_EQ(G(g::SoulLinkTransition), 1);
    // The slot for stage 23 still holds 1 here, so the 0 that follows can only come from solo play
    // overriding it. The transition flag is cleared along with the link.
    global[g::mode_Solo] = 1;
    Go(a::s23);
    Enter(5, 0);
    EXPECT_EQ(G(g::isSoulLinked), 0);
    EXPECT_EQ(G(g::SoulLinkTransition), 0);
}

// A room whose name does not spell its numbers gets defined values where the
// name's parts would be read as numbers: no bonus number, no stage number.
TEST_F(StageScript, NamesWithoutNumbersGiveDefinedResults) {
    struct {
        int32_t room;
        const char* name;
        double bonusTime;
        double bonusNumber, stageNumber;
    } cases[] = {
        {a::s3b1, "s14", 30, 0, 14},                 // a bonus time, no "b"
        {a::s1b3, "s14bx", 30, 0, 14},               // a bonus part that is no number
        {a::s2b2, "s14b", 30, 0, 14},                // an empty bonus part
        {a::sLevelSelect, "sLevelSelect", 0, 9, 5},  // a stage part that is no number
        {a::s1b1, "s", 0, 9, 5},                     // an empty stage part
        {a::s2b1, "sb2", 25, 2, 5},
    };
    for (const auto& c : cases) {
        // 9 and 5 are markers for "not written". With no bonus time the bonus number stays 9, and
        // where the name gives no usable stage part the stage number stays 5. For "sb2" with 25
        // seconds the bonus number becomes 2 while the stage stays 5. A bonus time with no
        // readable number writes 0.
        global[g::bonusNumber] = 9;
        global[g::stageNumber] = 5;
        Go(c.room);
        // Confirms that the renaming reached the running game. If it had not, the cases would be
        // testing the ordinary names and could pass or fail for the wrong reason.
        ASSERT_EQ(std::string(Value_GetText(frame->Call(fn::room_get_name, Rm(c.room)).get())), c.name);
        Enter(2, c.bonusTime);
        EXPECT_EQ(G(g::bonusNumber), c.bonusNumber) << c.name;
        EXPECT_EQ(G(g::stageNumber), c.stageNumber) << c.name;
        EXPECT_EQ(Count(a::oGUI_Bonus_Countdown), c.bonusTime > 0 ? 1 : 0) << c.name;
        EXPECT_EQ(Error_ReportCount() - m_errors, 0) << c.name << ": " << Error_LastText();
    }
}

TEST_F(StageScript, RoomFlagsSetTheOverworldMothHutAndStageTimer) {
    // Entering room 107 copies slot 5 into slot 1. The value 77 is used because an ordinary flag
    // of 0 or 1 could match by chance.
    global[g::overworldMode][5] = 77;
    Go(107);
    Val timer = Create(a::oGUI_BehindTransition);
    Enter(2, 0);
    EXPECT_EQ(V(timer, stageTimer), 0);
    EXPECT_EQ(G(g::mothHut), 107);
    EXPECT_EQ(Real(global[g::overworldMode][1]), 77);
    Go(52);
    Val timer2 = Create(a::oGUI_BehindTransition);
    Enter(2, 0);
    EXPECT_EQ(V(timer2, stageTimer), 1);
    EXPECT_EQ(G(g::timer_Stop), 1);
    // Room 52 leaves the value from room 107 in place, so the check is about what is not changed.
    // A stage entry afterwards sets 37, unless mothMode is on.
    EXPECT_EQ(G(g::mothHut), 107);
    Go(a::s14);
    Enter(5, 0);
    EXPECT_EQ(G(g::mothHut), 37);
    global[g::mothMode][0] = 1;
    // 38 differs from the 37 that a stage entry would write, so finding it afterwards shows that
    // the moth mode kept entry from touching it.
    global[g::mothHut] = 38;
    Go(a::s14);
    Enter(5, 0);
    EXPECT_EQ(G(g::mothHut), 38);
}

TEST_F(StageScript, TheEntryTransitionSlidesFromThePlayersSide) {
    // A bonus room: the sliding sprite, across a wide room.
    Go(a::s14b3);
    global[g::isBonus] = 1;
    Val transition = Create(a::oGUI_ScreenTransition);
    Create(a::pPlayer, 1000, 100);
    Enter(6, 30);
    EXPECT_EQ(V(transition, drawOffset), 1);
    EXPECT_EQ(V(transition, transitionPause), 9999);
    // The qualifier is needed because the local variable transition hides the variable name of the
    // same spelling.
    EXPECT_EQ(Real(Of(transition)[names::transition][1]), 2304);
    EXPECT_EQ(Real(Of(transition)[transitionDir][1]), 1);
    // The player at x 1000 gives a move of -1. At the end of the test a player at x 10 gives 1
    // with the same sprite, so the sign follows the side the player is on.
    EXPECT_EQ(Real(Of(transition)[transitionMove][1]), -1);
    EXPECT_EQ(Count(200), 1);
    frame->Call(fn::instance_destroy, transition);
    // A square room slides vertically; a retried bonus room restarts its music.
    Go(a::s14b2);
    CurrentRoom->height = 1280;
    Val square = Create(a::oGUI_ScreenTransition);
    // Starts at 30 so that the 6 expected after entry is seen to be written by it, not left from
    // the creation default.
    Of(square)[transitionPause] = 30;
    Create(a::pPlayer, 10, 100);
    Enter(6, 30);
    EXPECT_EQ(V(square, transitionPause), 6);
    EXPECT_EQ(Real(Of(square)[transitionDir][1]), 2);
    EXPECT_EQ(Real(Of(square)[transitionMove][1]), 1);
    frame->Call(fn::instance_destroy, square);
    Go(a::s14b1);
    global[g::isBonus_TryAgain] = 1;
    Val retry = Create(a::oGUI_ScreenTransition);
    Enter(6, 30);
    EXPECT_EQ(V(retry, tPause), 1);
    EXPECT_EQ(Real(Of(retry)[names::transition][1]), 2301);
    // A retry gets no slide: the sprite stays 2301 and the direction 0, with tPause set instead.
    // The flag is used up by this entry, so the following one is an ordinary entry again.
    EXPECT_EQ(Real(Of(retry)[transitionDir][1]), 0);
    EXPECT_EQ(G(g::isBonus_TryAgain), 0);
    frame->Call(fn::instance_destroy, retry);
    // Outside bonus rooms only a minigame gets a slide.
    global[g::isBonus] = 0;
    global[g::isBonus_TryAgain] = 1;
    Go(a::s14);
    Val plain = Create(a::oGUI_ScreenTransition);
    Enter(5, 0);
    EXPECT_EQ(G(g::isBonus_TryAgain), 0);
    EXPECT_EQ(Real(Of(plain)[names::transition][1]), 2301);  // the creation default, untouched
    global[g::mode_Minigame] = 3;
    Go(a::s14);
    Create(a::pPlayer, 10, 100);
    Enter(5, 0);
    // The transition was made before the second Go and is read here after it, so this relies on
    // the object surviving a change of room.
    EXPECT_EQ(Real(Of(plain)[names::transition][1]), 2304);
    EXPECT_EQ(Real(Of(plain)[transitionMove][1]), 1);
    EXPECT_EQ(Count(200), 0);
}

TEST_F(StageScript, CollectiblesTakenButNotSavedAreDroppedOnEntry) {
    // In these arrays 1 means taken but not yet saved and 2 means saved. Entry turns each 1 into 0
    // and leaves each 2, which is why the two totals below come out at 1 each.
    global[g::array_CloudCoins][3] = 1;
    global[g::array_CloudCoins][4] = 2;
    global[g::array_CometShards][2][1] = 1;
    global[g::array_MoonCoins][5][4] = 1;
    global[g::array_MoonCoins][6][0] = 2;
    Go(a::s14);
    Enter(5, 0);
    EXPECT_EQ(Real(global[g::array_CloudCoins][3]), 0);
    EXPECT_EQ(Real(global[g::array_CometShards][2][1]), 0);
    EXPECT_EQ(Real(global[g::array_MoonCoins][5][4]), 0);
    EXPECT_EQ(G(g::collected_CloudCoins), 1);
    EXPECT_EQ(G(g::collected_MoonCoins), 1);
    EXPECT_TRUE(seen.achievements.empty());
}

// ---- stage state and parameters ----

TEST_F(StageScript, ResettingTheStageStateClearsTheCheckpointUnlessKept) {
    // The first pass calls the script with no argument at all, so it checks the default as well as
    // the result. The checkpoint then becomes 9999, a value distinct from both 5 and 0, while the
    // other globals are cleared in both passes.
    for (double keep : {0.0, 1.0}) {
        global[g::player_Checkpoint] = 5;
        global[g::isBonus] = 1;
        global[g::stageEvent] = 2;
        global[g::weather_Darkness] = 3;
        if (keep > 0) {
            frame->Call(reset_StageState, keep);
        } else {
            frame->Call(reset_StageState);
        }
        EXPECT_EQ(G(g::player_Checkpoint), keep > 0 ? 5 : 9999);
        EXPECT_EQ(G(g::isBonus), 0);
        EXPECT_EQ(G(g::stageEvent), 0);
        EXPECT_EQ(G(g::weather_Darkness), 0);
    }
}

TEST_F(StageScript, StageParametersCreateEachMissingControllerOnce) {
    Go(a::s14);
    // Object 697 is the first player. It must exist before the stage manager is created, since the
    // second player, 698, is made only if it does, and is placed at the same position, 40, 50.
    Val first = Create(697, 40, 50);
    Val marker = Create(485);
    Val timer = Create(a::oGUI_BehindTransition);
    Val manager = Create(a::oStage);  // its create event runs set_StageParameters
    for (int32_t object : {1122, 436, 645, 641, 227, 643, 644, 481, 642, 295, 646, 698, 695, 1293, 1470}) {
        EXPECT_EQ(Count(object), 1) << object;
    }
    EXPECT_EQ(Count(701), 2);
    EXPECT_EQ(V(Obj(698), x), 40);
    EXPECT_EQ(V(Obj(698), y), 50);
    EXPECT_EQ(G(g::layer_Screen), -10000);
    EXPECT_EQ(V(timer, depth), -10000 + 5);
    EXPECT_EQ(V(manager, depth), -10000 + 2);
    EXPECT_EQ(V(marker, depth), -200);  // the stage room's "Player" layer
    EXPECT_EQ(V(Obj(436), depth), -10000 - 1000);
    EXPECT_EQ(V(manager, kill_Target), -4);
    EXPECT_EQ(G(g::boss_ID), -4);
    int fronts = 0;
    // There are two instances of 701 with different roles, so counting them is not enough: exactly
    // one must be marked as the front one.
    for (auto rain : frame->With(Obj(701))) fronts += IsTrue(frame->self[isFront]) ? 1 : 0;
    EXPECT_EQ(fronts, 1);
    // Again: nothing new, the depths set again.
    Of(timer)[depth] = 3;
    for (auto again : frame->With(manager)) frame->Call(set_StageParameters);
    EXPECT_EQ(Count(701), 2);
    for (int32_t object : {227, 1293, 1470}) EXPECT_EQ(Count(object), 1) << object;
    EXPECT_EQ(V(timer, depth), -10000 + 5);
}

TEST_F(StageScript, WithoutTheFirstPlayerNoSecondPlayerIsMade) {
    Go(a::s14);
    Create(a::oStage);
    EXPECT_EQ(Count(698), 0);
    EXPECT_EQ(Count(695), 0);
}

TEST_F(StageScript, LayersAreReadHiddenAndShown) {
    Go(a::s14);
    // The room's own stage layers go: this test lays out layers of its own.
    for (const char* name : {"Water_Front", "Objects_Front", "Player", "Enemies", "Objects", "Effects", "Collision",
                             "Water", "Ground"}) {
        frame->Call(layer_destroy, frame->Call(fn::layer_get_id, Text(name)));
    }
    struct {
        const char* name;
        double depth;
    } layers[] = {{"Randomizer", 50},         {"FG_Ice", 60},          {"Water_Front", 70},
                  {"Player", 100},            {"Movements", 110},      {"Enemies", 120},
                  {"Water", 130},             {"Background_Near_1", 500}, {"Background_Static_1", 600},
                  {"Background_Static_4", 700}, {"Hide", 800},          {"Shown", 900}};
    std::vector<Val> ids;
    for (const auto& l : layers) {
        ids.push_back(frame->Call(layer_create, l.depth, Text(l.name)));
        // Every layer starts hidden, so a true in the list checked below means set_Layers showed
        // it. The list follows the table's order: "Randomizer", "FG_Ice", "Movements" and "Hide"
        // remain hidden and the other eight are shown.
        frame->Call(fn::layer_set_visible, ids.back(), false);
    }
    frame->Call(set_Layers);
    EXPECT_EQ(G(g::layer_Randomizer), 50);
    EXPECT_EQ(G(g::layer_Foreground_Ice), 60);
    EXPECT_EQ(G(g::layer_Player), 100);
    EXPECT_EQ(G(g::layer_Movements), 110);
    EXPECT_EQ(G(g::layer_Background_Colour), 700);
    EXPECT_EQ(G(g::layer_Screen), -10000);
    // No layer named "Objects" or "Effects" is laid out here, and a missing layer is reported as
    // -1. The screen depth is -10000 without any layer of that kind in the table.
    EXPECT_EQ(G(g::layer_Objects), -1);
    EXPECT_EQ(G(g::layer_Effects), -1);
    std::vector<bool> visible;
    for (const Val& id : ids) visible.push_back(IsTrue(frame->Call(layer_get_visible, id)));
    EXPECT_EQ(visible, (std::vector<bool>{false, false, true, true, false, true, true, true, true, true, false, true}));
    // Both background layers: the two background objects.
    EXPECT_EQ(Count(409), 1);
    EXPECT_EQ(Count(408), 1);
    // Each background object sits one step in front of its layer: 700 - 1 = 699 and 500 - 1 = 499.
    EXPECT_EQ(V(Obj(409), depth), 699);
    EXPECT_EQ(V(Obj(408), depth), 499);
    // With collision debugging the movements layer keeps its visibility.
    global[g::option_Debug_Collision] = 1;
    // Index 4 is "Movements", which the run above left hidden. It has to be shown here first, or
    // keeping its visibility could not be told from hiding it.
    frame->Call(fn::layer_set_visible, ids[4], true);
    frame->Call(set_Layers);
    EXPECT_TRUE(IsTrue(frame->Call(layer_get_visible, ids[4])));
}

// ---- collectibles ----

TEST_F(StageScript, CountsAwardTheirAchievementsAtTheThresholds) {
    struct {
        int cloud, comet, moon;
        std::vector<double> awarded;
    } cases[] = {{59, 54, 99, {}}, {60, 55, 100, {2, 8, 14}}, {100, 0, 0, {2}}};
    for (const auto& c : cases) {
        seen.achievements.clear();
        for (int i = 0; i < 100; ++i) {
            global[g::array_CloudCoins][i] = i < c.cloud ? 2 : 0;
            global[g::array_CometCoins][i] = i < c.comet ? 2 : 0;
            // The moon coins are numbered row by row, five to a stage. For 99 coins, rows 0 to 18
            // are full and row 19 holds four, since 19 * 5 + 4 = 99. Writing zeros to the rest
            // removes what the case before left.
            for (int j = 0; j < 5; ++j) global[g::array_MoonCoins][i][j] = i * 5 + j < c.moon ? 2 : 0;
        }
        frame->Call(collectibles_Count, 0, 1, 1, 1, 1);
        EXPECT_EQ(G(g::collected_CloudCoins), c.cloud);
        EXPECT_EQ(G(g::collected_CometCoins), c.comet);
        EXPECT_EQ(G(g::collected_MoonCoins), c.moon);
        EXPECT_EQ(seen.achievements, c.awarded) << c.cloud;
        // Without the flag nothing is awarded.
        seen.achievements.clear();
        frame->Call(collectibles_Count);
        EXPECT_TRUE(seen.achievements.empty());
    }
}

TEST_F(StageScript, SavingACollectibleRecordsItOnceAndSaves) {
    // Stage 4 selects row 3 in the arrays that are kept per stage, which is where the shard and
    // moon coin checks at the end look.
    global[g::stageNumber] = 4;
    Val holder = Create(a::oStage);
    struct {
        int32_t type;
        double number;
        std::vector<double> awarded;
    } kinds[] = {{242, 2, {9}}, {256, 7, {}}, {266, 3, {}}, {264, 1, {}}, {525, 5, {}}, {1134, 0, {26}}, {707, 0, {}},
                 {a::oCassette, 5, {}}};
    for (const auto& k : kinds) {
        seen = Seen();
        Of(holder)[guiCollectible_Type] = Obj(k.type);
        Of(holder)[guiCollectible_Number] = k.number;
        // The script reads the collectible's type and number from the instance that runs it, so it
        // has to run on the holder and not on the frame's own self.
        for (auto h : frame->With(holder)) frame->Call(collectible_Save);
        EXPECT_EQ(seen.saves, 1) << k.type;
        EXPECT_EQ(seen.saveForce, (std::vector<double>{1})) << k.type;
        EXPECT_EQ(seen.sounds, (std::vector<double>{365})) << k.type;
        // The awards are left unchecked for the two kinds that write to the jukebox array.
        if (k.type != 707 && k.type != a::oCassette) {
            EXPECT_EQ(seen.achievements, k.awarded) << k.type;
        }
        // The second time nothing new is recorded.
        seen = Seen();
        for (auto h : frame->With(holder)) frame->Call(collectible_Save);
        EXPECT_EQ(seen.saves, 0) << k.type;
        EXPECT_TRUE(seen.sounds.empty()) << k.type;
    }
    // Numbers shown to the player count from 1 and the slots from 0: cloud coin 7 goes to slot 6,
    // and shard 3 of stage 4 goes to [3][2]. The cassette's number is the slot itself, so 5 stays
    // 5.
    EXPECT_EQ(Real(global[g::array_Minigame][1][0]), 2);
    EXPECT_EQ(Real(global[g::array_CloudCoins][6]), 2);
    EXPECT_EQ(Real(global[g::array_CometShards][3][2]), 2);
    EXPECT_EQ(Real(global[g::array_CometCoins][0]), 2);
    EXPECT_EQ(Real(global[g::array_MoonCoins][3][4]), 2);
    EXPECT_EQ(G(g::collected_SunCoin), 1);
    EXPECT_EQ(Real(global[g::array_Jukebox][0]), 2);
    EXPECT_EQ(Real(global[g::array_Jukebox][5]), 2) << "the cassette was not written as its record";
    EXPECT_EQ(G(g::collected_CloudCoins), 1);
    // No collectible shown: nothing.
    seen = Seen();
    Of(holder)[guiCollectible_Type] = -4;
    for (auto h : frame->With(holder)) frame->Call(collectible_Save);
    EXPECT_EQ(seen.saves, 0);
}

TEST_F(StageScript, TheJukeboxIsGoldWithEveryRecord) {
    Val holder = Create(a::oStage);
    for (auto h : frame->With(holder)) {
        // Slot 7 is the one gap, giving 39 of 40 and the plain colour 16777215, which is white.
        for (int i = 0; i < 40; ++i) global[g::array_Jukebox][i] = i == 7 ? 0 : 2;
        EXPECT_EQ(Real(frame->Call(jukebox_Count)), 16777215);
        EXPECT_EQ(V(holder, jukeboxSongsTotal), 40);
        EXPECT_EQ(V(holder, jukeboxSongs), 39);
        EXPECT_TRUE(seen.achievements.empty());
        // The gap is filled with 1, not 2, so a record counts as owned before it has been saved.
        // That completes the 40, changes the returned colour and awards number 27.
        global[g::array_Jukebox][7] = 1;
        EXPECT_EQ(Real(frame->Call(jukebox_Count)), 5752309);
        EXPECT_EQ(seen.achievements, (std::vector<double>{27}));
    }
}

TEST_F(StageScript, RecordNumbersFollowTheStageTable) {
    struct {
        double stage;
        double record;  // -1: undefined
    } cases[] = {{2, 3}, {98, 0}, {985, 1}, {59, 39}, {285, 28}, {3, -1}, {12, -1}};
    for (const auto& c : cases) {
        Val record = frame->Call(record_Number, c.stage);
        if (c.record < 0) {
            EXPECT_TRUE(IsUndefined(record)) << c.stage;
        } else {
            EXPECT_EQ(Real(record), c.record) << c.stage;
        }
    }
}

// ---- water ----

TEST_F(StageScript, WaterColoursDefaultBlendAndFillTheTypeTable) {
    // The last argument asks for the defaults, so the zeros before it are not taken as colours.
    // The call also fills water_StartValues, from which later blends begin: slot 0 is the alpha
    // and slot 1 the fill.
    frame->Call(water_Colour, 0, 0, 0, 0, 0, 1);
    EXPECT_EQ(G(g::water_Alpha), 0.85);
    EXPECT_EQ(G(g::water_Colour_Outline), 6500623);
    EXPECT_EQ(G(g::water_Colour_Splash), 11560500);
    EXPECT_EQ(Real(global[g::water_StartValues][1]), 8535825);
    EXPECT_EQ(Real(global[g::waterType_Alpha][1]), 0.85);
    EXPECT_EQ(Real(global[g::waterType_Alpha][2]), 1);
    EXPECT_EQ(Real(global[g::waterType_Fill][1]), 7480401);
    EXPECT_EQ(Real(global[g::waterType_Fill][2]), 1453738);
    EXPECT_EQ(Real(global[g::waterType_Splash][2]), 2055116);
    // A blend with fade 0 (taken as 1) reaches the targets; the start stays.
    frame->Call(water_Colour, 0.92, 3943528, 3023439, 4469366, 0);
    EXPECT_EQ(G(g::water_Colour_Fill), 3943528);
    // The alpha is blended on a scale of 0 to 255 and loses its fraction there: 0.92 * 255 = 234.6
    // becomes 234. The result is therefore 234 / 255, about 0.918, and not 0.92.
    EXPECT_DOUBLE_EQ(G(g::water_Alpha), 234.0 / 255);
    EXPECT_EQ(Real(global[g::water_StartValues][1]), 8535825);
    EXPECT_EQ(Real(global[g::waterType_Fill][0]), 3943528);
    EXPECT_DOUBLE_EQ(Real(global[g::waterType_Alpha][1]), 234.0 / 255);
    // Half way; an alpha above 1 is 1.
    frame->Call(water_Colour, 2, 0x0000FF, 6500623, 11560500, 0.5);
    // The blend runs from the start value 8535825, not from the 3943528 reached by the call
    // before. Blending from the current colour would make repeated calls drift with each step of a
    // fade.
    EXPECT_EQ(G(g::water_Colour_Fill), Real(frame->Call(fn::merge_colour, 8535825, 0x0000FF, 0.5)));
    EXPECT_DOUBLE_EQ(G(g::water_Alpha), Real(frame->Call(fn::merge_colour, 0.85 * 255, 255, 0.5)) / 255);
}

TEST_F(StageScript, WaterSettingsColourTypeAndGo) {
    Go(a::s14);
    Val settings = Create(1163, 100, 100);
    // The overlap with the water depends on a sprite with a mask. The water at 104, 104 then
    // touches this 16 x 16 box at 100, 100, while the one at 400, 400 does not.
    Of(settings)[sprite_index] = Spr(kBox);
    Of(settings)[water_Alpha] = 0.92;
    Of(settings)[water_Fill] = 3943528;
    Of(settings)[water_Outline] = 3023439;
    Of(settings)[water_Splash] = 4469366;
    Of(settings)[water_Fade] = 1;
    Of(settings)[waterType] = 2;
    // The argument picks the step: none applies the colours, 1 lets the calling body of water take
    // the type of the settings it touches, and 2 removes the settings object. Step 2 must come
    // last, because step 1 needs that object. An argument of 7 leaves it in place.
    frame->Call(water_Settings);
    EXPECT_EQ(G(g::water_Colour_Fill), 3943528);
    EXPECT_EQ(Real(global[g::water_StartValues][0]), 0.92);
    Val water = Create(1249, 104, 104);
    Of(water)[sprite_index] = Spr(kBox);
    Val far = Create(1249, 400, 400);
    Of(far)[sprite_index] = Spr(kBox);
    Of(far)[waterType] = 0;
    for (auto w : frame->With(water)) frame->Call(water_Settings, 1);
    for (auto w : frame->With(far)) frame->Call(water_Settings, 1);
    EXPECT_EQ(V(water, waterType), 2);
    EXPECT_EQ(V(water, returnWaterType), 2);
    EXPECT_EQ(V(water, customSettings), 1);
    EXPECT_EQ(V(far, waterType), 0);
    EXPECT_EQ(V(far, customSettings), 0);  // the body's own default, untouched
    frame->Call(water_Settings, 7);
    EXPECT_EQ(Count(1163), 1);
    frame->Call(water_Settings, 2);
    EXPECT_EQ(Count(1163), 0);
}

TEST_F(StageScript, WaterSpeedAppliesWithinTheBandAboveTheLevel) {
    Val body = Create(a::oStage);
    struct {
        double y;
        double result;
    } cases[] = {{90, 1}, {100, 1}, {89.9, 0}, {100.1, 0}};
    for (const auto& c : cases) {
        Of(body)[setSpeed_V] = 7;
        Of(body)[y] = c.y;
        Val result;
        for (auto b : frame->With(body)) result = frame->Call(water_Speed, 100);
        EXPECT_EQ(Real(result), c.result) << c.y;
        EXPECT_EQ(V(body, setSpeed_V), c.result > 0 ? 0 : 7) << c.y;
    }
}

// ---- destroying objects ----

TEST_F(StageScript, DestroyKeepsPersistentAndPlayerObjectsUnlessTold) {
    Val kept = Create(kPlain);
    Of(kept)[persistent] = true;
    for (auto k : frame->With(kept)) frame->Call(object_Destroy);
    EXPECT_EQ(Count(kPlain), 1);
    // The persistent instance goes only when told to by both arguments here, after the plain call
    // has left it. For the player below, a first argument of false is enough.
    for (auto k : frame->With(kept)) frame->Call(object_Destroy, true, true);
    EXPECT_EQ(Count(kPlain), 0);
    Val player = Create(697);
    for (auto p : frame->With(player)) frame->Call(object_Destroy);
    EXPECT_EQ(Count(697), 1);
    for (auto p : frame->With(player)) frame->Call(object_Destroy, false);
    EXPECT_EQ(Count(697), 0);
}

TEST_F(StageScript, DestroyingTheDamageActorOrMenuEndsTheCutsceneAndMayLiftThePause) {
    // Swapped in for this test only. The fixture leaves pauseSet as it is, so other tests run the
    // real one.
    Swap pause(pauseSet, stagescripttest_PauseSet);
    struct {
        int32_t object;
        bool menu;
        double transitionActive;  // -1: no transition
        bool lifted;
    } cases[] = {{693, true, -1, false}, {511, false, 0, false}, {511, false, 1, true}, {693, false, -1, true}};
    for (const auto& c : cases) {
        global[g::pause_All] = 1;
        global[g::cutscene_Animation] = 1;
        Val menu = c.menu ? Create(a::oMenu) : Val(-4);
        Val transition = c.transitionActive >= 0 ? Create(a::oGUI_ScreenTransition) : Val(-4);
        if (c.transitionActive >= 0) Of(transition)[isActive] = c.transitionActive;
        Val inst = Create(c.object);
        // A menu pauses the world as it is made: only the destroy's calls count.
        seen.pauses.clear();
        // Set a second time because making the menu, transition or object may have changed it
        // since the line at the top of the loop. The check below is then about the destroy alone.
        global[g::cutscene_Animation] = 1;
        for (auto i : frame->With(inst)) frame->Call(object_Destroy);
        EXPECT_EQ(G(g::cutscene_Animation), 0) << c.object;
        EXPECT_EQ(seen.pauses.size(), c.lifted ? 1u : 0u) << c.object;
        // The helpers must go before the next case, which would otherwise find a menu or
        // transition that its row says is absent.
        if (c.menu) frame->Call(fn::instance_destroy, menu);
        if (c.transitionActive >= 0) frame->Call(fn::instance_destroy, transition);
    }
}

TEST_F(StageScript, TheRoomEndFreesWhatAnInstanceOwnsBeforeItGoes) {
    Val inst = Create(kPlain);
    Val list = frame->Call(ds_list_create);
    Val queue = frame->Call(ds_queue_create);
    Of(inst)[list_actors] = list;
    Of(inst)[queue_Saved] = queue;
    // A list freed elsewhere keeps its id.
    Val stale = frame->Call(ds_list_create);
    frame->Call(fn::ds_list_destroy, stale);
    Of(inst)[list_collisions] = stale;
    for (auto i : frame->With(inst)) {
        frame->Call(object_GarbageCollect);
        EXPECT_EQ(V(inst, list_actors), -1);
        EXPECT_EQ(V(inst, queue_Saved), -1);
        EXPECT_EQ(V(inst, list_collisions), Real(stale));
        EXPECT_FALSE(IsTrue(frame->Call(fn::ds_exists, list, 2)));
        EXPECT_FALSE(IsTrue(frame->Call(fn::ds_exists, queue, 4)));
        // Again: nothing more to free.
        frame->Call(object_GarbageCollect);
    }
    // object_Destroy frees them first in a room-end event only.
    Val ending = Create(kPlain);
    Val endingList = frame->Call(ds_list_create);
    Of(ending)[list_instances] = endingList;
    Val stepping = Create(kPlain);
    Val steppingList = frame->Call(ds_list_create);
    Of(stepping)[list_instances] = steppingList;
    // 5 is the event subtype that object_Destroy takes as the room's end. It is put back to 0
    // before the second instance is destroyed, so the two calls differ only in this, and only the
    // first frees its list.
    g_EventSubtype = 5;
    for (auto i : frame->With(ending)) frame->Call(object_Destroy);
    g_EventSubtype = 0;
    for (auto i : frame->With(stepping)) frame->Call(object_Destroy);
    EXPECT_EQ(Count(kPlain), 1);  // the first instance, not destroyed here
    EXPECT_FALSE(IsTrue(frame->Call(fn::ds_exists, endingList, 2)));
    EXPECT_TRUE(IsTrue(frame->Call(fn::ds_exists, steppingList, 2)));
}

TEST_F(StageScript, GloballyLoadingSetsTheSpawnFlagsAndMayDespawn) {
    Swap spawnOut(spawn_out, stagescripttest_SpawnOut);
    Val inst = Create(a::oStage);
    for (auto i : frame->With(inst)) {
        // With 0 and no second argument the despawn runs. Passing false suppresses it and so does
        // loading with 1, so the count stays at 1 through the next two calls.
        frame->Call(object_GloballyLoad, 0);
        EXPECT_EQ(seen.despawns, 1);
        frame->Call(object_GloballyLoad, 0, false);
        frame->Call(object_GloballyLoad, 1);
        EXPECT_EQ(seen.despawns, 1);
    }
    EXPECT_EQ(V(inst, globallyLoaded), 1);
    EXPECT_EQ(V(inst, isSpawned), 1);
    EXPECT_EQ(V(inst, despawns), 1);
}

// ---- view and camera ----

TEST_F(StageScript, InViewTestsTheBoxOrThePointAgainstTheGrownView) {
    global[g::view_X] = 100;
    global[g::view_X2] = 420;
    global[g::view_Y] = 100;
    global[g::view_Y2] = 280;
    Val inst = Create(a::oStage, 0, 0);
    Of(inst)[sprite_index] = Spr(kBox);
    // Measured while the instance is at x 0, so these are the box's offsets from its origin.
    // Adding one to a position gives that edge's place in the room.
    const double left = V(inst, bbox_left), right = V(inst, bbox_right);
    // The box touching the view grown by 50 on the left and on the right,
    // then one pixel further out.
    struct {
        double x;
        bool inView;
    } boxes[] = {{50 - right, true}, {49 - right, false}, {470 - left, true}, {471 - left, false}};
    for (const auto& b : boxes) {
        Of(inst)[x] = b.x;
        Of(inst)[y] = 150;
        for (auto i : frame->With(inst)) EXPECT_EQ(Real(frame->Call(inView)), b.inView ? 1 : 0) << b.x;
    }
    for (auto i : frame->With(inst)) {
        // Only pointX given: the box is tested (the box is out of view).
        Of(inst)[x] = 0;
        EXPECT_EQ(Real(frame->Call(inView, 200)), 0);
        // The third argument replaces the margin of 50 with 0. The point 420, 280 lies on the
        // view's corner and counts as inside, while half a pixel further right is out.
        EXPECT_EQ(Real(frame->Call(inView, 420, 280, 0)), 1);
        EXPECT_EQ(Real(frame->Call(inView, 420.5, 280, 0)), 0);
        // A box as wide as the room is in view with spanCounts.
        Of(inst)[image_xscale] = 200;
        Of(inst)[x] = -100;
        global[g::view_Y] = 2000;
        global[g::view_Y2] = 2180;
        EXPECT_EQ(Real(frame->Call(inView)), 0);
        EXPECT_EQ(Real(frame->Call(inView, undefined, undefined, 50, true)), 1);
    }
}

TEST_F(StageScript, CameraHelpersActOnTheCamera) {
    Go(a::s14);
    Val camera = Create(a::oCamera, 300, 0);
    Val caller = Create(a::oStage, 50, 60);
    Of(camera)[snapX] = 5;
    Of(camera)[snapY] = 6;
    Of(camera)[speed_H] = 4;
    global[g::gameplay_Player_Solo] = 1;
    for (auto c : frame->With(caller)) {
        // Without arguments the snap changes nothing. The first two arguments choose the axes, and
        // the target defaults to the caller's position, 50, 60.
        frame->Call(camera_SnapToPlayer);
        EXPECT_EQ(V(camera, snapX), 5);
        frame->Call(camera_SnapToPlayer, 1, 1);
        EXPECT_EQ(V(camera, snapX), 50);
        EXPECT_EQ(V(camera, snapY), 60);
        frame->Call(camera_SnapToPlayer, 1, 0, undefined, undefined, 1);
        EXPECT_EQ(V(camera, snapX), 0);
        global[g::gameplay_Player_Solo] = 0;
        // With the solo setting off, the request for 9, 9 is ignored and 60 stays from before. The
        // sixth argument forces it through, which is what the next call shows.
        frame->Call(camera_SnapToPlayer, 1, 1, 9, 9);
        EXPECT_EQ(V(camera, snapY), 60);
        frame->Call(camera_SnapToPlayer, 1, 1, 9, 9, 0, 1);
        EXPECT_EQ(V(camera, snapY), 9);
        global[g::room_JustStarted] = 0;
        frame->Call(camera_Demagnetise);
        EXPECT_EQ(V(camera, wasMagnetised), 60);
        EXPECT_EQ(V(camera, ignoreX), 0);
        global[g::room_JustStarted] = 1;
        frame->Call(camera_Demagnetise);
        EXPECT_EQ(V(camera, wasMagnetised), 0);
        frame->Call(camera_UndoMovement);
        // The camera stood at 300 with a speed_H of 4, and this adds the speed once to reach 304.
        EXPECT_EQ(V(camera, x), 304);
    }
}

TEST_F(StageScript, CameraUnlockMakesOneZoneAroundTheFirstLivePlayer) {
    Go(a::s14);
    Val caller = Create(a::oStage);
    Of(caller)[cameraStop] = false;
    // A dead first player must be passed over. With nobody alive no zone is made and cameraStop
    // stays as it was.
    Val dead = Create(697, 10, 10);
    Of(dead)[isPlayer] = 1;
    Of(dead)[isDead] = 1;
    for (auto c : frame->With(caller)) frame->Call(camera_Unlock);
    EXPECT_EQ(Count(1130), 0);
    EXPECT_FALSE(IsTrue(Of(caller)[cameraStop]));
    Val live = Create(698, 200, 300);
    Of(live)[isPlayer] = 1;
    Of(live)[isDead] = 0;
    // Called twice in a row because a caller may ask on every step: the second call has to notice
    // the zone that exists and add none.
    for (auto c : frame->With(caller)) frame->Call(camera_Unlock);
    for (auto c : frame->With(caller)) frame->Call(camera_Unlock);
    ASSERT_EQ(Count(1130), 1);
    // The zone starts 20 to the left of and above the live player: 200 - 20 = 180 and 300 - 20 =
    // 280.
    EXPECT_EQ(V(Obj(1130), x), 180);
    EXPECT_EQ(V(Obj(1130), y), 280);
    EXPECT_EQ(V(Obj(1130), image_xscale), 10);
    EXPECT_FALSE(IsTrue(Of(Obj(1130))[visible]));
}

TEST_F(StageScript, CameraComesToAPlayerNearASideEdgeOfAWideRoom) {
    Go(a::s14);
    Val camera = Create(a::oCamera, 600, 0);
    Val player = Create(697, 100, 0);
    Of(player)[isPlayer] = 1;
    struct {
        int32_t width;
        double playerX;
        double cameraX;
    } cases[] = {{640, 100, 600}, {1280, 106, 600}, {1280, 105, 105}, {1280, 1175, 1175}, {1280, 1174, 600}};
    for (const auto& c : cases) {
        CurrentRoom->width = c.width;
        // Put back for each row, since a row that moves the camera would otherwise leave the next
        // one starting from the player's position.
        Of(camera)[x] = 600;
        Of(player)[x] = c.playerX;
        frame->Call(camera_BringOnScreen);
        EXPECT_EQ(V(camera, x), c.cameraX) << c.width << " " << c.playerX;
    }
}

// ---- the file's top level ----

TEST_F(StageScript, TheTopLevelBindsEachFunctionAsAGlobalMethod) {
    EXPECT_TRUE(m_cutsceneBeforeBoot);
    EXPECT_EQ(G(g::cutscene), 0);
    for (const kwl::Global* name : {&g::room_Enter, &g::inView, &g::object_Destroy, &g::set_Layers, &g::object_Variables}) {
        EXPECT_TRUE(IsMethod(global[*name])) << name->text;
    }
    // Guards against all names being bound to one and the same method, which the loop above would
    // not notice.
    EXPECT_FALSE(Eq(global[g::room_Enter], global[g::inView]));
    // Called through its value, a script runs on the global object: the
    // caller's own variables stay as they were.
    Val caller = Create(kPlain);
    // This runs inside the caller's With block on purpose. A plain call would set globallyLoaded
    // on the caller, as the loading test shows; going through the method value puts it on the
    // global object instead, so the caller must not have the variable at all.
    for (auto c : frame->With(caller)) frame->CallMethod(global[g::object_GloballyLoad], 1, 0, 0);
    EXPECT_FALSE(frame->Has(caller, globallyLoaded));
    EXPECT_EQ(Real(frame->Call(variable_global_get, Text("globallyLoaded"))), 1);
}

}  // namespace
