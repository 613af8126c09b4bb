// The stage manager's test fixture: the game booted in the runner on the
// stand-in package, a stage room with the view at its top-left corner, and
// whole frames stepped in the runner's pass order.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "game/package/GamePackage.h"
#include "runner/code/Code_Error.h"
#include "runner/gfx/Graphics.h"
#include "runner/io/SaveArea.h"
#include "runner/object/Instance.h"
#include "runner/room/Room.h"
#include "runner/run/MainLoop.h"
#include "runner/run/RoomLife.h"
#include "runner/run/Startup.h"
#include "tests/game/BarePlayers.h"
#include "tests/io/FileStateReset.h"
#include "tests/run/ConsoleCapture.h"
#include "tests/support/ReportsReturn.h"
#include "tests/support/InProcessRunner.h"

using namespace game;
namespace a = game::assets;

KWL_BUILTIN(ds_list_find_index);
KWL_BUILTIN(instance_number);

// The input library's state and the settings, left out of the boot (in
// StageFixture.cpp).
RValue* stagetest_InputGlobal(ZBObjectBase* self, ZBObjectBase* other, RValue* result, int argc, RValue** argv);
RValue* stagetest_ApplySetting(ZBObjectBase* self, ZBObjectBase* other, RValue* result, int argc, RValue** argv);

namespace {

// A script's code entry swapped for another while this lives.
struct Swap {
    Swap(kwl::Script& script, KwlRoutine routine) : m_script(script), m_saved(script.routine) {
        script.routine = routine;
    }
    ~Swap() { m_script.routine = m_saved; }
    kwl::Script& m_script;
    KwlRoutine m_saved;
};

Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }
Val Spr(int32_t index) { return kwl::Frame::AssetRef(REF_SPRITE, index); }

// A 16 x 16 sprite with a full mask, for instances that must collide.
constexpr int32_t kBox = 1;

class Stage : public ::testing::Test {
protected:
    void SetUp() override {
        static bool initialised = false;
        if (!initialised) {
            Runner_InitSubsystems();
            initialised = true;
        }
        // A test that ran the game as its executable does lets the device go
        // at its end: the draws of this one need it made again.
        if (GR_D3D_Device() == nullptr) InitDevice();
        char pattern[] = "/tmp/kw_stage_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_root = pattern;
        const char* old = getenv("XDG_DATA_HOME");
        m_hadData = old != nullptr;
        if (m_hadData) m_oldData = old;
        setenv("XDG_DATA_HOME", m_root.c_str(), 1);
        m_package = Package();
        Runner_Reset();
        ASSERT_TRUE(LoadPackageReportsReturn(m_package.data(), m_package.size())) << console.text;
        Runner_StartGame();
        if (CurrentRoom == nullptr) Room_Start(a::rmBoot, true);
        ASSERT_NE(CurrentRoom, nullptr);
        frame = std::make_unique<kwl::Frame>("stagetest", CurrentRoom->activeHead, CurrentRoom->activeHead);
        // The game boots (the input library's state and the settings left
        // out); the stage starts in a room of its own with the view at the
        // room's top-left corner.
        {
            Swap input(input_global_, stagetest_InputGlobal);
            Swap settings(menu_ApplySetting, stagetest_ApplySetting);
            frame->Call(boot);
        }
        Room_End(false);
        Room_Start(a::s1, false);
        ASSERT_NE(CurrentRoom, nullptr);
        SetView(0, 0);
        // The minigame coins' count, as the title's stage manager leaves it
        // at its room's end before the game enters any other room: the
        // minigame rooms' coins count themselves into it.
        global[g::coins_Minigame_Total] = 0;
        global[g::frameCount_Room] = 0;
        global[g::room_JustStarted] = 1;
        global[g::weather_Wind] = 0;
        Error_ClearLast();
        m_errors = Error_ReportCount();
    }
    // After the runner's subsystems, while there is no graphics device: the
    // device of the tests that draw.
    virtual void InitDevice() {}
    // The package's options: bare players (Player() gives them what the
    // scripts read), unless a fixture runs the player parent's own events.
    virtual game::PackageOptions Options() { return gametest::BarePlayers(); }
    // The package the runner is started on: the game's own, unless a test
    // writes one from a changed copy of the asset table.
    virtual std::vector<uint8_t> Package() { return BuildPackage(Options()); }
    void TearDown() override {
        EXPECT_EQ(Error_ReportCount() - m_errors, 0) << Error_LastText() << (console.text.size() > 2500 ? console.text.substr(console.text.size() - 2500) : console.text);
        frame.reset();
        if (CurrentRoom != nullptr) Room_End(false);
        Runner_Reset();
        Error_ClearLast();
        iotest::ClearSaveArea();
        if (m_hadData) {
            setenv("XDG_DATA_HOME", m_oldData.c_str(), 1);
        } else {
            unsetenv("XDG_DATA_HOME");
        }
        std::filesystem::remove_all(m_root);
    }

    void SetView(double x, double y) {
        global[g::view_X] = x;
        global[g::view_Y] = y;
        global[g::view_X1] = x + 160;
        global[g::view_Y1] = y + 90;
        global[g::view_X2] = x + 320;
        global[g::view_Y2] = y + 180;
    }
    Val Create(double x, double y, int32_t object) {
        return frame->Call(fn::instance_create_depth, x, y, 0, Obj(object));
    }
    // An instance with a collision box and the shared actor variables.
    Val Actor(double x, double y, int32_t object) {
        Val inst = Create(x, y, object);
        Of(inst)[sprite_index] = Spr(kBox);
        for (auto each : frame->With(inst)) {
            frame->Call(object_Variables);
            frame->Call(object_GloballyLoad, 0, 0, 0);  // not loaded and not despawning until a test says so
        }
        Of(inst)[spawningEffect] = 0;  // the spawn-in delay the manager reads; no actor here has one
        return inst;
    }
    // A player character with the variables the begin step reads of it.
    Val Player(double x, double y, int32_t number) {
        Val inst = Actor(x, y, 697);
        Of(inst)[player] = number;
        Of(inst)[isPlayer] = 1;
        Of(inst)[isDying] = 0;
        Of(inst)[state] = 0;
        Of(inst)[act_Pause] = 0;
        Of(inst)[buffer_Pause] = 0;
        Of(inst)[hold_Pause_Lock] = 0;
        Of(inst)[isAnimating] = 0;
        Of(inst)[pause_Piggyback_Throw] = 0;
        Of(inst)[isMultiplayer_Tag] = 0;
        Of(inst)[hasCompanion] = 0;
        Of(inst)[isCompanion] = 0;
        Of(inst)[baseState] = 0;
        Of(inst)[hasControl] = 1;
        Of(inst)[otherPlayer] = -4;
        // What the player resets and the state setter read at rest.
        for (kwl::Var* v : {&accel_Move, &accel_Run, &accel_Attack, &accel_DropDash, &accel_Deflect,
                            &state_ATTACK_SPIN_REMAINING, &state_CALLBACK_REMAINING, &state_DROPDASH_REMAINING,
                            &substate_CANNON_GROUNDLOCK, &state_SWIM_DIVING, &onIce, &fire_Distance,
                            &fire_Direction_H, &fire_Direction_V, &isTurning, &isMultiplayer_FreeRoam, &buffer_DropDash,
                            &speed_H, &speed_V, &drawOffset_X, &drawOffset_Y, &buffer_Rebound, &act_Attack,
                            &act_Jump, &act_Piggyback, &act_TagTeam, &substate_ATTACK, &isMagnetised,
                            &buffer_GroundPound, &substate_CANNON_POUNDLOCK, &onMovingPlatform_TimeOut, &isConveyor,
                            &wasHook, &lock_Pose, &drawSmear, &camera_TravelDistance, &act_Menu_Left,
                            &act_Menu_Right, &act_Menu_Up, &act_Menu_Down, &act_Confirm, &act_Cancel,
                            &act_ClearBinding, &act_Confirm_Hold, &isTurtle}) {
            if (!frame->Has(inst, *v)) Of(inst)[*v] = 0;
        }
        for (kwl::Var* v : {&state_CANNON_ID, &state_SWIM_ID}) {
            if (!frame->Has(inst, *v)) Of(inst)[*v] = -4;
        }
        // The trail particles' count-downs off: the package has no particle
        // holders unless a test makes them.
        for (kwl::Var* v : {&particle_Countdown_MaxSpeed, &particle_Countdown_Gliding, &challenge_StarSpeed}) {
            if (!frame->Has(inst, *v)) Of(inst)[*v] = 0;
        }
        if (!frame->Has(inst, fire_Distance_Max)) Of(inst)[fire_Distance_Max] = 40;
        // Where the respawn leaves it: the two-player camera target copies these.
        if (!frame->Has(inst, last_PosX)) Of(inst)[last_PosX] = x;
        if (!frame->Has(inst, last_PosY)) Of(inst)[last_PosY] = y;
        // The draw state the end step gives a player: no copies, no silhouette.
        if (!frame->Has(inst, drawDoubleLength)) Of(inst)[drawDoubleLength] = -1;
        if (!frame->Has(inst, draw)) Of(inst)[draw] = 0;
        if (!frame->Has(inst, accel_Attack_Max)) Of(inst)[accel_Attack_Max] = 1;
        return inst;
    }
    Val Manager() {
        manager = Create(0, 0, a::oStage);
        // The camera the stage parameters create has no create event in the
        // test package: it gets the magnet state the scripts read of it.
        for (auto camera : frame->With(Obj(227))) {
            frame->self[isMagnetised] = 0;
            frame->self[ignoreX] = 0;
            frame->self[ignoreY] = 0;
        }
        return manager;
    }
    // A plain frame of the player batcher: nothing paused, no cutscene, past
    // the room's first frame, no work wave for either player, both players
    // alive and active on the keyboard; the sound manager whose emitter
    // position the begin step reads.
    void PlainPlayerFrame() {
        global[g::frameCount_Room] = 10;
        global[g::room_JustStarted] = 0;
        global[g::timer_Wave_2] = 0;
        global[g::mode_Minigame] = 0;
        global[g::water_Speed_H] = 0;
        global[g::activeBucket] = 0;
        global[g::layer_Player] = 0;
        global[g::room_KillPlane] = 1000;
        global[g::gravity] = 0.27;
        for (int i = 1; i >= 0; --i) {
            global[g::player_isDead][i] = 0;
            global[g::player_Active][i] = 1;
            global[g::controls_Gamepad][i] = -1;
            global[g::controls_Gamepad_Rumble][i] = 0;
            global[g::player_PauseFrames][i] = 0;
        }
        global[g::mothMode][0] = 0;
        global[g::overworldMode][0] = 0;
        global[g::isSoulLinked] = 0;
        global[g::roomWarp] = 0;
        for (kwl::Global* flag : {&g::pause_All, &g::pause_Player, &g::cutscene, &g::cutscene_Cinematic,
                                  &g::option_Assist_Invincibility_Player, &g::option_Assist_Infinite_Jump,
                                  &g::option_Assist_Checkpoint_Create, &g::option_Assist_Heal_Create,
                                  &g::player_Warping}) {
            global[*flag] = 0;
        }
        Val sound = Create(0, 0, 1117);
        Of(sound)[xx] = 0;
        Of(sound)[zb] = 0;
    }
    // Whole frames in the runner's pass order.
    void Step(int frames = 1) {
        for (int n = 0; n < frames; ++n) DoAStep();
    }
    // Frames while holds() answers true, at most limit; the frames taken.
    template <class F>
    int StepWhile(F holds, int limit) {
        int n = 0;
        while (n < limit && holds()) {
            Step();
            ++n;
        }
        return n;
    }
    // Frames up to and including the next one whose end step runs the job of
    // the given work wave.
    void NextWave(int wave) {
        do Step();
        while (Real(global[g::timer_Wave_4]) != wave);
    }
    // Frames until the room has left its opening frames.
    void PastOpening() {
        while (IsTrue(global[g::room_JustStarted])) Step();
    }
    // A script run with the instance as self.
    template <class... A>
    Val On(const Val& inst, kwl::Script& script, A&&... args) {
        Val result;
        for (auto each : frame->With(inst)) result = frame->Call(script, std::forward<A>(args)...);
        return result;
    }
    bool Active(const Val& inst) { return IsTrue(frame->Call(fn::instance_exists, inst)); }
    double Real(const Val& v) { return ToReal(v); }
    double Length(const Val& v) { return ToReal(frame->Call(fn::array_length, v)); }
    double G(const kwl::GlobalAt& name) { return ToReal(global[name]); }
    double M(const kwl::VarAt& name) { return ToReal(Of(manager)[name]); }
    double V(const Val& inst, const kwl::VarAt& name) { return ToReal(Of(inst)[name]); }
    bool InList(const kwl::VarAt& list, const Val& inst) {
        return ToReal(frame->Call(ds_list_find_index, Of(manager)[list], inst)) >= 0;
    }

    kwl::GlobalScope global;
    ConsoleCapture console;
    std::vector<uint8_t> m_package;
    std::unique_ptr<kwl::Frame> frame;
    Val manager;
    std::string m_root, m_oldData;
    bool m_hadData = false;
    int m_errors = 0;

    template <class T>
    kwl::Target Of(const T& target) {
        return frame->Of(target);
    }
};

}  // namespace
