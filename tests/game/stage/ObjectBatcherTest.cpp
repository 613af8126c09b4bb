// The object batcher on the stand-in stage, frame by frame: its lists and
// room-start set-back, the pause hand-off to the platforms and the
// pause-change pass, the wheels, pillars, cannons, scenery, covers, breakable
// walls and checkpoints of its step, and the draw values of its end step.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/game/CallRecord.h"
#include "tests/game/ScriptSwap.h"
#include "tests/game/StageFixture.h"
#include "tests/game/TableCopy.h"

namespace {

// Filled by batchertest_Record, which is a routine rather than a fixture member and so needs a log
// at file scope. SetUp empties it, so a test sees its own calls alone.
std::vector<std::string> g_calls;

}  // namespace

// Records in place of whatever it is installed for: the checkpoint's alarm 0 through the package,
// and the wall test's sound and debris scripts through ScriptSwap. The text keeps the argument
// list, so tests can compare the order of calls as well as their arguments.
KWL_ROUTINE_NAMED(batchertest_Record, "batchertest_Record", 4) { g_calls.push_back(gametest::DescribeCall("call", *this)); }

namespace {

// Sprites with frames of their own: the stingray's (the batcher keeps its
// last frame number) and one the wheels turn through.
constexpr int32_t kStingrayFrames = 5;
constexpr int32_t kCardFrames = 3;

// Fixture for the tests below. They place instances, set the variables a pass reads, advance with
// Step and read the results back. The helpers give neutral values, so a test writes only the
// variables it is about.
class ObjectBatcher : public Stage {
protected:
    // The package is built on the first call and kept for the whole run; later calls return the
    // same bytes.
    std::vector<uint8_t> Package() override {
        static const std::vector<uint8_t> package = [] {
            gametest::TableCopy table;
            // The table is handed a pointer and a length, so the rows live in a static vector that
            // outlasts the lambda. Both extra rows are pushed before data() is taken, because a
            // later push_back could move the storage.
            static std::vector<game::assets::SpriteRow> sprites(table.table.sprites.begin(), table.table.sprites.end());
            sprites.push_back({"sprite2236", a::kSpriteStingray, 16, 16, kStingrayFrames});
            sprites.push_back({"sprite2271", a::kSpriteCardFrames, 16, 16, kCardFrames});
            table.table.sprites = {sprites.data(), sprites.size()};
            // The checkpoint's save alarm, recorded.
            table.events.push_back({a::oCheckpoint, game::assets::ev::Alarm, 0, "batchertest_Record"});
            table.Bind();
            return table.Package(gametest::BarePlayers());
        }();
        return package;
    }
    void SetUp() override {
        Stage::SetUp();
        // A fatal assertion in the base SetUp returns from that function only, so it has to be
        // asked for here before the stage is touched.
        if (HasFatalFailure()) return;
        g_calls.clear();
        global[g::pause_All] = 0;
        global[g::pause_Player] = 0;
        global[g::room_JustStarted] = 0;
        // Well above 60, the count at which EarlyRoomHoldersAndWaterfalls sees an empty holder go,
        // so the other tests run outside the room's early frames.
        global[g::frameCount_Room] = 100;
        global[g::timer_Wave_3] = 0;
        global[g::timer_Wave_5] = 0;
        global[g::ImageGameSpeedMultiplier] = 1;
        // An unlikely depth, so that finding it on the struck wall shows it was copied from this
        // global.
        global[g::layer_Objects_Front] = -77;
        global[g::option_Assist_Checkpoint_Remove] = 0;
        global[g::option_Gameplay_Particles] = 1;
        // The size modifiers multiply the drawn scale, so 1 leaves it as the instance has it.
        global[g::modifier_Chaos_SIZE_X] = 1;
        global[g::modifier_Chaos_SIZE_Y] = 1;
        global[g::frame_Coin] = 0;
        // The boot makes the batcher and the file cards' icon holder.
        ASSERT_EQ(Real(frame->Call(instance_number, Obj(a::oInstanceBatcher_Objects))), 1);
        // Reading id here keeps the instance itself rather than the object index; the assertion
        // before it has made sure there is exactly one.
        batcher = Of(Obj(a::oInstanceBatcher_Objects))[id];
    }
    // An instance with the chaos values the draw passes read.
    Val Chaotic(double x, double y, int32_t object) {
        Val inst = Create(x, y, object);
        // The jiggle is added to the drawn position and the visibility multiplies the drawn alpha,
        // so 0, 0 and 1 change nothing.
        Of(inst)[chaos_JIGGLING_X] = 0;
        Of(inst)[chaos_JIGGLING_Y] = 0;
        Of(inst)[chaos_VISIBILITY] = 1;
        return inst;
    }
    // The sign of direction chooses which way the frame runs: 1 counts up, -1 counts down. The
    // sprite has five frames, which sets where the count wraps.
    Val Wheel(double direction) {
        Val wheel = Create(0, 0, a::pAttackWheel);
        Of(wheel)[sprite_index] = Spr(a::kSpriteStingray);
        Of(wheel)[object_Direction] = direction;
        return wheel;
    }
    Val Checkpoint(double x, double y) {
        Val checkpoint = Create(x, y, a::oCheckpoint);
        Of(checkpoint)[sprite_index] = Spr(kBox);
        // Twelve slots, one for each alarm, hold -1, the value of an alarm that is not running.
        // The checkpoint's first step takes this array in and leaves the single value -1 in its
        // place.
        for (int i = 11; i >= 0; --i) Of(checkpoint)[alarmArray][i] = -1;
        Of(checkpoint)[starFrame] = 0;
        // Four frames at a rate of 1 make the star count 1, 2, 3 and then 0, one frame a step.
        Of(checkpoint)[starFrames] = 4;
        Of(checkpoint)[starFrameRate] = 1;
        Of(checkpoint)[chaos_JIGGLING_X] = 0;
        Of(checkpoint)[chaos_JIGGLING_Y] = 0;
        Of(checkpoint)[chaos_VISIBILITY] = 1;
        // Its hover, still: the position stays where it was placed.
        for (kwl::Var* v : {&hover_Timer, &hover_Timer_Speed, &hover_Timer_Max, &visualOffset_X, &visualOffset_Y}) {
            Of(checkpoint)[*v] = 0;
        }
        Of(checkpoint)[move_Direction] = 0;
        return checkpoint;
    }
    // A cannon at rest: inactive, not moving, aim at 90 degrees.
    Val Cannon() {
        Val cannon = Create(100, 100, a::pCannon);
        // Zero here means no track, no turn under way and no pause at angles. Tests switch on one
        // of these behaviours at a time by overwriting its variables.
        for (kwl::Var* v : {&angle_Destination, &angle_Destination_Cooldown, &angle_Delay_Node, &angle_Delay_Amount,
                            &angle_Delay_Node_Amount, &move_WhenActive, &move_Distance_H, &move_Distance_V,
                            &move_Speed_H, &move_Speed_V, &move_Accel_H, &move_Accel_V, &isTurning_H, &isTurning_V,
                            &isTurning_H_Reset, &isTurning_V_Reset}) {
            Of(cannon)[*v] = 0;
        }
        Of(cannon)[squish_XScale] = 1;
        Of(cannon)[squish_YScale] = 1;
        Of(cannon)[chaos_JIGGLING_X] = 0;
        Of(cannon)[chaos_JIGGLING_Y] = 0;
        Of(cannon)[angle_Direction] = 1;
        Of(cannon)[angle_MoveDelay_Speed] = 1;
        Of(cannon)[angle_ResetRoom_Delay] = 1;
        Of(cannon)[move_Speed_Multiplier] = 1;
        Of(cannon)[origin_X] = 100;
        Of(cannon)[origin_Y] = 100;
        // Marks the fire direction as already handed out, so the cannon leaves its players' paths
        // alone until a test sets this back to 0.
        Of(cannon)[directionSet] = 1;
        // Aim, start and finish agree, so an idle cannon is already home and does not turn.
        Of(cannon)[angle_Current] = 90;
        Of(cannon)[angle_Start] = 90;
        Of(cannon)[angle_Finish] = 90;
        // Alarms 1, 10 and 11 are stopped, so one started while the cannon was created cannot go
        // off in the frames a test steps through.
        Of(cannon)[names::alarm][1] = -1;
        Of(cannon)[names::alarm][10] = -1;
        Of(cannon)[names::alarm][11] = -1;
        return cannon;
    }

    // Set by SetUp once the boot has made the instance; tests read the batcher's own variables
    // through it.
    Val batcher;
    // The package differs from the game's table in two sprites' frames.
    gametest::PackageCheckOff m_noCheck;
};

// ---- the batcher's own events ----

TEST_F(ObjectBatcher, CreateFillsTheListsItsPassesWalk) {
    // Neither 0 nor 1, so the first step counts as a pause change whatever the pause state is, and
    // the pause-change pass runs once at the start.
    EXPECT_EQ(V(batcher, pause_Last), -1);
    EXPECT_EQ(V(batcher, mountBlend), 150);
    EXPECT_EQ(V(batcher, leafThrottle), 35);
    // The last frame number counts from 0: five frames give 4. It comes from the row added in
    // Package.
    EXPECT_EQ(V(batcher, stingrayFrames), kStingrayFrames - 1);
    EXPECT_EQ(V(batcher, particles_ArrayLength), 6);
    EXPECT_EQ(V(batcher, unpauseObject_ArrayLength), 16);
    // Entries 12 to 15 of the sixteen, the last four, are the ones whose deactivated instances a
    // pause brings back.
    EXPECT_EQ(V(batcher, activateFrom), 12);
    EXPECT_EQ(V(batcher, collectibleTarget_ArrayLength), 13);
    // The first and last entries are checked together with the lengths, so a missing or shifted
    // entry shows: length 6 ends at index 5, length 13 at index 12.
    EXPECT_TRUE(Eq(Of(batcher)[particleObject][0], Obj(a::kParticleHolder)));
    EXPECT_TRUE(Eq(Of(batcher)[particleObject][5], Obj(a::oParticles_Water_Front)));
    EXPECT_TRUE(Eq(Of(batcher)[unpauseObject][12], Obj(a::kAlwaysActiveC)));
    EXPECT_TRUE(Eq(Of(batcher)[unpauseObject][15], Obj(a::oConveyor)));
    EXPECT_TRUE(Eq(Of(batcher)[collectibleTarget][0], Obj(a::oCoin)));
    EXPECT_TRUE(Eq(Of(batcher)[collectibleTarget][12], Obj(a::oRecord)));
}

TEST_F(ObjectBatcher, RoomStartSetsTheRoomsObjectsBackOnce) {
    // Event type 7 with number 4 is the room-start event. The loop makes the batcher the current
    // instance, which event_perform needs in order to run the event on it.
    for (auto each : frame->With(batcher)) frame->Call(fn::event_perform, 7, 4);
    EXPECT_EQ(V(batcher, pStart), 0);
    EXPECT_EQ(V(batcher, pCountdown_Last), -1);
    std::vector<Val> setBack;
    for (int32_t object : {a::pCrate, a::pBreakableWall, a::kStatues, a::oSalamancerPlatform}) {
        setBack.push_back(Create(0, 0, object));
        // Depth goes from 10 to 60. The test takes three steps, so a shift of 50 repeated each
        // frame would end at 160 instead.
        Of(setBack.back())[depth] = 10;
        Of(setBack.back())[isInView] = 0;
    }
    // Index 1 is the breakable wall, whose own pass also runs in these steps and reads whether it
    // was struck and its frame count.
    Of(setBack[1])[drawFlash] = 0;
    Of(setBack[1])[frames] = 0;
    // The conveyor is not among the objects set back, so its depth has to stay at 10.
    Val other = Create(0, 0, a::oConveyor);
    Of(other)[depth] = 10;
    // The pause-change pass sets the conveyor's animation from scrollSpeed over baseSpeed, so
    // baseSpeed must not be 0 even in a test about depth.
    Of(other)[scrollSpeed] = 1;
    Of(other)[baseSpeed] = 1;
    Step(3);
    for (const Val& inst : setBack) EXPECT_EQ(V(inst, depth), 60);
    EXPECT_EQ(V(other, depth), 10);
}

// ---- the pause hand-off ----

TEST_F(ObjectBatcher, PlatformsHearThePauseCauseEveryFrame) {
    Val falling = Create(0, 0, a::kReturnsToOrigin);
    Val timed = Create(0, 0, a::oPlatform_Move);
    Val targeted = Create(0, 0, a::kTargetedObject);
    Val moving = Create(0, 0, a::kMovingPlatforms);
    // Starts stopped, so the first row has to set it running for the check to pass.
    Of(moving)[image_speed] = 0;
    // Two frames of hit pause run out over the first two rows, the second of them with everything
    // paused.
    Of(moving)[collisionPause] = 2;
    Val carried = Player(0, 0, 0);
    Of(carried)[onMovingPlatform] = 1;
    // The cause is pauseAll, or pausePlayer together with a player standing on a moving platform.
    // Either half of the second condition alone is not enough.
    struct Case {
        const char* what;
        double pauseAll, pausePlayer, onPlatform;
        bool cause;
    };
    // The rows share their instances, so their order matters: the animation starts, stops, stays
    // stopped for the held player although pause_All has gone back to 0, and starts again.
    const Case cases[] = {
        {"running", 0, 0, 1, false},
        {"everything paused", 1, 0, 0, true},
        {"player on a platform held", 0, 1, 1, true},
        {"player held off any platform", 0, 1, 0, false},
    };
    double pauseLeft = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        global[g::pause_All] = c.pauseAll;
        global[g::pause_Player] = c.pausePlayer;
        Of(carried)[onMovingPlatform] = c.onPlatform;
        Step();
        for (const Val& platform : {falling, timed, targeted, moving}) {
            EXPECT_EQ(IsTrue(Of(platform)[pausePlatforms]), c.cause);
        }
        // The moving platforms' animation stops with the cause and starts
        // again at the scaled speed; their hit pause counts down regardless.
        EXPECT_EQ(V(moving, image_speed), c.cause ? 0 : 1);
        // Works out the expected countdown beside the game: 2 becomes 1, then 0, and stays at 0
        // for the last two rows.
        pauseLeft = std::max(pauseLeft - 1, 0.0);
        EXPECT_EQ(V(moving, collisionPause), pauseLeft);
    }
}

TEST_F(ObjectBatcher, PauseChangeStopsAndRestartsTheListedObjects) {
    // First step, not paused: every listed object's stopped animation starts.
    Val scenery = Create(0, 0, a::kSceneryFamily);
    Of(scenery)[image_speed] = 0;
    Of(scenery)[chaos_JIGGLING_X] = 0;
    Of(scenery)[chaos_JIGGLING_Y] = 0;
    Val sprites = Create(0, 0, a::kPausedSprites);
    Of(sprites)[image_speed] = 0;
    Val running = Create(0, 0, a::kPausedSprites);
    // Already running, so the restart has to leave it at 0.7; only an animation standing at 0 is
    // set going.
    Of(running)[image_speed] = 0.7;
    Val conveyor = Create(0, 0, a::oConveyor);
    Of(conveyor)[scrollSpeed] = 3;
    Of(conveyor)[baseSpeed] = 2;
    Step();
    EXPECT_EQ(V(scenery, image_speed), 1);
    EXPECT_EQ(V(sprites, image_speed), 1);
    EXPECT_NEAR(V(running, image_speed), 0.7, 1e-6);
    // The conveyor runs at scrollSpeed over baseSpeed, here 3 / 2 = 1.5, rather than at 1.
    EXPECT_DOUBLE_EQ(V(conveyor, image_speed), 1.5);
    EXPECT_EQ(V(batcher, pause_Last), 0);

    // Pausing stops them and brings back the deactivated instances of the
    // last four entries only.
    Val star = Create(0, 0, a::kAlwaysActiveC);
    // The star's object is entry 12, the first that a pause activates again. The paused sprites
    // stand earlier in the list, so their deactivated instance has to stay away.
    frame->Call(fn::instance_deactivate_object, star);
    frame->Call(fn::instance_deactivate_object, sprites);
    global[g::pause_All] = 1;
    Step();
    EXPECT_TRUE(Active(star));
    EXPECT_FALSE(Active(sprites));
    EXPECT_EQ(V(scenery, image_speed), 0);
    EXPECT_EQ(V(running, image_speed), 0);
    EXPECT_EQ(V(conveyor, image_speed), 0);
    // The new state is remembered, so the next paused step finds no change and skips the pass.
    EXPECT_EQ(V(batcher, pause_Last), 1);

    // Frames without a change leave what a paused object's own code set.
    Of(running)[image_speed] = 0.8;
    // Had the pass run again in this step, the 0.8 would have been put back to 0.
    Step();
    EXPECT_NEAR(V(running, image_speed), 0.8, 1e-6);
}

// ---- wheels and pillars ----

TEST_F(ObjectBatcher, AStruckWheelSlowsDownInThreeLevelsThenDrifts) {
    Val wheel = Wheel(1);
    // Going by the count at the start of a step, 90 to 55 gives speed 3, 54 to 37 gives 2, 36 to
    // 19 gives 1 and 18 to 1 gives 0: 36 + 18 + 18 + 18 = 90 steps.
    Of(wheel)[isSpinning] = 90;
    std::vector<double> levels;
    for (int n = 0; n < 90; ++n) {
        Step();
        levels.push_back(V(wheel, wheelSpeed));
    }
    auto count = [&](double level) { return std::count(levels.begin(), levels.end(), level); };
    EXPECT_EQ(count(3), 36);
    EXPECT_EQ(count(2), 18);
    EXPECT_EQ(count(1), 18);
    EXPECT_EQ(count(0), 18);
    // The edge between the last two levels: step 71 starts with 19 left and still turns, step 72
    // starts with 18 and does not.
    EXPECT_EQ(levels[71], 1);
    EXPECT_EQ(levels[72], 0);
    EXPECT_EQ(V(wheel, isSpinning), 0);
    // Resting: it drifts a quarter frame a frame until it is back at 0.
    for (int n = 0; n < 4 * kStingrayFrames && V(wheel, names::frame) != 0; ++n) Step();
    // Quarter frames over a five-frame turn need at most 20 steps, which is the loop's bound. One
    // step more shows that the wheel rests at 0 and does not begin another turn.
    EXPECT_EQ(V(wheel, names::frame), 0);
    Step();
    EXPECT_EQ(V(wheel, names::frame), 0);
}

TEST_F(ObjectBatcher, WheelFramesWrapBothWaysAndStopWhilePaused) {
    Val back = Wheel(-1);
    Of(back)[isSpinning] = 60;
    Val forward = Wheel(1);
    Of(forward)[isSpinning] = 60;
    // Half a frame short of the end, so one step at speed 3 carries it past.
    Of(forward)[names::frame] = kStingrayFrames - 0.5;
    Step();
    // Wrapping drops the part beyond the edge. Going down from 0 lands on the last frame, 4, and
    // going up from 4.5 lands on 0, not on the 2.5 that a remainder would give.
    EXPECT_EQ(V(back, names::frame), kStingrayFrames - 1);
    EXPECT_EQ(V(forward, names::frame), 0);
    EXPECT_EQ(V(back, wheelSpeed), 3);

    global[g::pause_All] = 1;
    // A wheel's hit pause waits while everything is paused, unlike the moving platforms', which
    // goes on counting.
    Of(back)[collisionPause] = 5;
    Step();
    EXPECT_EQ(V(back, wheelSpeed), 0);
    EXPECT_EQ(V(back, names::frame), kStingrayFrames - 1);
    // 60 lost one in the running step and nothing in the paused one, so the spin goes on from
    // where it was after the pause.
    EXPECT_EQ(V(back, isSpinning), 59);
    EXPECT_EQ(V(back, collisionPause), 5);
}

TEST_F(ObjectBatcher, APillarNotRingingShowsItsFirstFrameWhileRunning) {
    Val quiet = Create(0, 0, a::pAttackPillar);
    Val ringing = Create(0, 0, a::pAttackPillar);
    for (const Val& pillar : {quiet, ringing}) {
        Of(pillar)[sprite_index] = Spr(a::kSpriteStingray);
        Of(pillar)[image_speed] = 0;
        // Frame 3 exists because the sprite has five frames, and it differs from the 0 that the
        // pass writes.
        Of(pillar)[image_index] = 3;
        Of(pillar)[names::alarm][11] = -1;  // no platform: only the pillar's frame matters here
    }
    Of(quiet)[dingTime] = 0;
    Of(ringing)[dingTime] = 1;
    // Paused comes first: the quiet pillar has to keep frame 3 here and lose it only in the
    // running step that follows.
    global[g::pause_All] = 1;
    Step();
    EXPECT_EQ(V(quiet, image_index), 3);
    global[g::pause_All] = 0;
    Step();
    EXPECT_EQ(V(quiet, image_index), 0);
    EXPECT_EQ(V(ringing, image_index), 3);
}

// ---- cannons ----

TEST_F(ObjectBatcher, AnAlternatingCannonTurnsAtItsEndsAndPausesThere) {
    Val cannon = Cannon();
    Of(cannon)[isActive] = 1;
    Of(cannon)[angle_Alternates] = 1;
    Of(cannon)[angle_Destination] = 1;
    Of(cannon)[angle_Start] = 90;
    Of(cannon)[angle_Current] = 90;
    Of(cannon)[angle_Finish] = 45;
    Of(cannon)[angle_Speed] = 2;
    Of(cannon)[angle_Delay_Amount] = 1;
    Of(cannon)[angle_Delay_Node] = 1;
    Of(cannon)[angle_Delay_Node_Amount] = 3;
    // A lock of 50 cannot run out in a few steps, so a 0 soon after means it was cleared.
    Of(cannon)[fire_Lock] = 50;
    // At the start: the direction flips, the cool-down starts, the step is
    // taken toward the start (no step: already there) and the node pause set.
    Step();
    EXPECT_EQ(V(cannon, angle_Destination), -1);
    EXPECT_EQ(V(cannon, angle_Destination_Cooldown), 1);
    EXPECT_EQ(V(cannon, angle_Current), 90);
    // The node pause of 6 is three times the ordinary pause of 2 seen in the next test, as the two
    // amounts, 3 and 1, are to each other.
    EXPECT_EQ(V(cannon, angle_Delay), 6);
    EXPECT_EQ(V(cannon, fire_Lock), 0);
    // The pause counts down; while it lasts the aim stays.
    Step(5);
    // Five steps take 6 down to 1, so the aim is free again shortly after.
    EXPECT_EQ(V(cannon, angle_Delay), 1);
    EXPECT_EQ(V(cannon, angle_Current), 90);
    // Toward the finish instead once flipped back by the cool-down's end.
    Of(cannon)[angle_Destination] = 1;
    std::vector<double> aims;
    for (int n = 0; n < 12; ++n) {
        Step();
        aims.push_back(V(cannon, angle_Current));
    }
    // The aim moves by 22.5 a step: 90, 67.5, 45. These values are exact in binary floating point,
    // so an exact search finds them.
    EXPECT_NE(std::find(aims.begin(), aims.end(), 67.5), aims.end());
    EXPECT_NE(std::find(aims.begin(), aims.end(), 45), aims.end());
    for (double aim : aims) {
        // Turning at an end must not carry the aim past it, so all twelve values stay between
        // finish and start.
        EXPECT_GE(aim, 45);
        EXPECT_LE(aim, 90);
    }
}

TEST_F(ObjectBatcher, CannonPausesAfterAStepByWhereItLands) {
    struct Case {
        double from, expectDelay;
        bool clearsLock;
    };
    // 90 - 22.5 = 67.5 lands on a half angle: the ordinary pause; 67.5 -
    // 22.5 = 45 lands on a whole one: the node pause, which also frees the
    // trigger.
    for (const Case& c : {Case{90, 2, false}, Case{67.5, 6, true}}) {
        SCOPED_TRACE(c.from);
        Val cannon = Cannon();
        Of(cannon)[isActive] = 1;
        Of(cannon)[angle_Destination] = 1;
        Of(cannon)[angle_Current] = c.from;
        // Start and finish lie far from both rows' aims, so no end is reached and the pause
        // depends on the landing angle alone.
        Of(cannon)[angle_Start] = 180;
        Of(cannon)[angle_Finish] = 0;
        Of(cannon)[angle_Speed] = 2;
        Of(cannon)[angle_Delay_Amount] = 1;
        Of(cannon)[angle_Delay_Node] = 1;
        Of(cannon)[angle_Delay_Node_Amount] = 3;
        Of(cannon)[fire_Lock] = 50;
        Step();
        EXPECT_EQ(V(cannon, angle_Current), c.from - 22.5);
        EXPECT_EQ(V(cannon, angle_Delay), c.expectDelay);
        // On a half angle the lock only counts down, 50 to 49. On a whole one it is cleared at
        // once.
        EXPECT_EQ(V(cannon, fire_Lock), c.clearsLock ? 0 : 49);
        // Removes this row's cannon so that it does not run along with the next one.
        frame->Call(fn::instance_destroy, cannon);
    }
}

TEST_F(ObjectBatcher, AContinuousCannonSweepsOnPastItsFinish) {
    Val cannon = Cannon();
    Of(cannon)[isActive] = 1;
    Of(cannon)[angle_Continuous] = 1;
    // Begins on its finish, where an alternating cannon would turn round; this one goes on down to
    // 22.5.
    Of(cannon)[angle_Current] = 45;
    Of(cannon)[angle_Start] = 90;
    Of(cannon)[angle_Finish] = 45;
    Of(cannon)[fire_Lock] = 50;
    Step();
    EXPECT_EQ(V(cannon, angle_Current), 22.5);
    EXPECT_EQ(V(cannon, fire_Lock), 0);
    // 22.5 - 22.5 = 0 is kept as 360, so code comparing aims must expect 360 for that angle.
    Step();
    EXPECT_EQ(V(cannon, angle_Current), 360);  // the aim is kept within one turn
}

TEST_F(ObjectBatcher, AnIdleCannonWaitsThenTurnsBackToItsStart) {
    Val cannon = Cannon();
    Of(cannon)[angle_Current] = 45;
    Of(cannon)[angle_Start] = 90;
    Of(cannon)[angle_Direction] = 1;
    // Two steps use this up while the aim stays at 45. The turn home then takes 22.5 a step: 67.5
    // in the third step and 90 in the fourth.
    Of(cannon)[angle_ReturnPause] = 2;
    Of(cannon)[angle_MoveDelay] = 1;
    Of(cannon)[angle_Alternates] = 1;
    Of(cannon)[angle_Destination] = 1;
    Step(2);
    EXPECT_EQ(V(cannon, angle_ReturnPause), 0);
    EXPECT_EQ(V(cannon, angle_Current), 45);
    Step();
    EXPECT_EQ(V(cannon, angle_Current), 67.5);
    // The alternating direction is turned round on the way home as well, so it is not left as it
    // was when the cannon fell idle.
    EXPECT_EQ(V(cannon, angle_Destination), -1);
    Step();
    EXPECT_EQ(V(cannon, angle_Current), 90);
    // Once the aim equals the start it stays there; otherwise three more steps would carry it on
    // past 90.
    Step(3);
    EXPECT_EQ(V(cannon, angle_Current), 90);
}

TEST_F(ObjectBatcher, ACannonOnAVerticalTrackTurnsAtItsEnds) {
    Val cannon = Cannon();
    // With its origin at 100 the track's ends are 100 - 64 = 36 and 100 + 64 = 164.
    Of(cannon)[move_Distance_V] = 64;
    Of(cannon)[move_Speed_V] = 2;
    Of(cannon)[reFireDelay] = 0;
    double lowest = 100, highest = 100;
    for (int n = 0; n < 400; ++n) {
        Step();
        // There is no horizontal distance, so the vertical track must not move the cannon
        // sideways.
        EXPECT_EQ(V(cannon, x), 100);
        lowest = std::min(lowest, V(cannon, y));
        highest = std::max(highest, V(cannon, y));
        // Neither the turn counter nor the refire delay may run below 0, in any of the 400 frames.
        EXPECT_GE(V(cannon, isTurning_V), 0);
        EXPECT_EQ(V(cannon, reFireDelay), 0);
    }
    // It goes past each end a little, then comes back: both ends reached.
    EXPECT_GT(highest, 164);
    // The overshoot is bounded alike on both sides, to less than 31: 164 + 31 = 195 and 36 - 31 =
    // 5.
    EXPECT_LT(highest, 195);
    EXPECT_LT(lowest, 36);
    EXPECT_GT(lowest, 5);
}

TEST_F(ObjectBatcher, ACannonTellsThePlayersInsideItsFireDirectionOnce) {
    Val cannon = Cannon();
    Of(cannon)[angle_Current] = 45;
    Of(cannon)[angle_Start] = 45;
    // Cleared so that the next step works out the direction and hands it out.
    Of(cannon)[directionSet] = 0;
    Val inside = Player(0, 0, 0);
    Of(inside)[baseState] = 7;
    Of(inside)[state_CANNON_ID] = cannon;
    Val elsewhere = Player(0, 0, 1);
    Of(elsewhere)[baseState] = 7;
    // Both players are in state 7, so only the cannon id tells them apart; -4 is the engine's
    // noone.
    Of(elsewhere)[state_CANNON_ID] = -4;
    Of(elsewhere)[cannon_IntendedPath_H] = 9;
    Step();
    EXPECT_EQ(V(inside, cannon_IntendedPath_H), V(cannon, fire_Direction_H));
    // At 45 degrees the shot goes upward, and y grows downward in the room, hence -1.
    EXPECT_EQ(V(inside, cannon_IntendedPath_V), -1);
    EXPECT_EQ(V(elsewhere, cannon_IntendedPath_H), 9);
    EXPECT_TRUE(IsTrue(Of(cannon)[directionSet]));
    // A value the cannon would not write. It survives the next step because directionSet is now
    // true, so a path changed after loading is kept.
    Of(inside)[cannon_IntendedPath_V] = 5;
    Step();
    EXPECT_EQ(V(inside, cannon_IntendedPath_V), 5);
}

// ---- scenery, covers and walls ----

TEST_F(ObjectBatcher, SceneryAnimatesOnlyOnItsWaveWithTheWindObject) {
    Val piece = Create(10, 20, a::kSceneryFamily);
    Of(piece)[chaos_JIGGLING_X] = 2;
    Of(piece)[chaos_JIGGLING_Y] = -3;
    Of(piece)[frameCap] = 3;
    Step();  // the first step's pause change starts it; stop it again
    // From a standstill, with no pause change to come, a speed other than 0 can only come from the
    // wave.
    Of(piece)[image_speed] = 0;
    global[g::timer_Wave_5] = 1;
    Step();
    EXPECT_EQ(V(piece, image_speed), 0);  // no wind object
    // The drawn position is the place plus the jiggle, 10 + 2 = 12 and 20 - 3 = 17, and it is kept
    // up even while the piece stands still.
    EXPECT_EQ(V(piece, drawOffset_X), 12);
    EXPECT_EQ(V(piece, drawOffset_Y), 17);
    Create(0, 0, a::oBackground_5_Tornado_1);
    global[g::timer_Wave_5] = 2;
    Step();
    EXPECT_EQ(V(piece, image_speed), 0);  // not its wave
    global[g::timer_Wave_5] = 1;
    global[g::ImageGameSpeedMultiplier] = 0.5;
    // Both conditions hold for the first time here: the wind object exists and the wave timer is
    // at 1.
    Step();
    EXPECT_EQ(V(piece, image_speed), 1.25);
}

TEST_F(ObjectBatcher, CoversFadeWithThePlayerBehindThem) {
    Val cover = Create(0, 0, a::pScenery_Train_Front);
    Of(cover)[sprite_index] = Spr(kBox);
    Of(cover)[ignorePlayer] = 0;
    Of(cover)[player_ID] = -4;
    Of(cover)[image_alpha] = 0;
    Val fixed = Create(0, 0, a::pScenery_Train_Front);
    // With ignorePlayer set the cover takes no part in fading; its 0.4 is checked after all the
    // steps.
    Of(fixed)[ignorePlayer] = 1;
    Of(fixed)[image_alpha] = 0.4;
    // Fading in adds 0.1 a frame, so nine steps leave the cover short of 1 and the tenth completes
    // it.
    Step(9);
    EXPECT_LT(V(cover, image_alpha), 1);
    Step();
    EXPECT_NEAR(V(cover, image_alpha), 1, 1e-6);
    Val behind = Player(4, 4, 0);
    Of(cover)[player_ID] = behind;
    // Fading out is slower: thirteen steps still leave something to see and the fourteenth reaches
    // 0.
    Step(13);
    EXPECT_GT(V(cover, image_alpha), 0);
    Step();
    EXPECT_NEAR(V(cover, image_alpha), 0, 1e-6);
    // It walks off: the cover lets go, then fades in from the next frame.
    Of(behind)[x] = 200;
    // This step only lets go of the player. The alpha stays at 0 because the fade still went by
    // the player held when the step began.
    Step();
    EXPECT_EQ(V(cover, player_ID), -4);
    EXPECT_NEAR(V(cover, image_alpha), 0, 1e-6);
    Step();
    EXPECT_NEAR(V(cover, image_alpha), 0.1, 1e-6);
    EXPECT_NEAR(V(fixed, image_alpha), 0.4, 1e-6);
}

TEST_F(ObjectBatcher, AStruckWallIsRevealedOnce) {
    // The recorder takes the place of both scripts, so one log shows the order in which they run.
    gametest::ScriptSwap sound(sound_SecretFound, batchertest_Record);
    gametest::ScriptSwap debris(effect_Crate_Explode, batchertest_Record);
    Step();  // past the first step's pause change, which starts stopped animations
    Val wall = Create(30, 40, a::pBreakableWall);
    Of(wall)[sprite_index] = Spr(a::kSpriteStingray);
    Of(wall)[image_speed] = 0;
    Of(wall)[frames] = kStingrayFrames - 2;
    Of(wall)[drawFlash] = 0;
    Of(wall)[endLayerName] = ""_s;
    Of(wall)[breakMask] = Spr(kBox);
    Of(wall)[material] = 2;
    Of(wall)[depth] = 5;
    Step();
    // An unstruck wall makes no calls, yet its draw position is filled in.
    EXPECT_TRUE(g_calls.empty());
    EXPECT_EQ(V(wall, drawOffset_X), 30);
    EXPECT_EQ(V(wall, drawOffset_Y), 40);
    Of(wall)[drawFlash] = 1;
    // Three steps with the strike still set, but two calls in all: the reveal happens once, not in
    // each frame that drawFlash stays on.
    Step(3);
    // The sound comes first, without arguments, then the debris; its 2 matches the material given
    // above.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"call()", "call(u,u,2,s)"}));
    EXPECT_EQ(V(wall, depth), -77);
    // The wall now collides by its breakMask instead of its sprite.
    EXPECT_TRUE(Eq(Of(wall)[mask_index], Spr(kBox)));
}

// ---- checkpoints ----

TEST_F(ObjectBatcher, ACheckpointsAlarmsKeepTheirCountThroughAPause) {
    Val checkpoint = Checkpoint(200, 50);
    Val idle = Checkpoint(300, 50);
    // Six frames to run; the second checkpoint has no alarm, so it must come through the pause
    // without gaining one.
    Of(checkpoint)[names::alarm][0] = 6;
    Step();  // the first step turns the create's array into -1
    EXPECT_EQ(V(checkpoint, alarmArray), -1);
    EXPECT_EQ(ToReal(Of(checkpoint)[names::alarm][0]), 5);
    // The frame the pause begins still counts once; then the alarm is put
    // aside until the first running frame.
    global[g::pause_All] = 1;
    // The first of the six steps takes the alarm from 5 to 4. The other five find it put aside at
    // -1 and count nothing.
    Step(6);
    EXPECT_EQ(ToReal(Of(checkpoint)[names::alarm][0]), -1);
    EXPECT_EQ(ToReal(Of(checkpoint)[alarmArray][0]), 4);
    EXPECT_EQ(ToReal(Of(checkpoint)[alarmArray][1]), -1);
    EXPECT_TRUE(g_calls.empty());
    global[g::pause_All] = 0;
    Step();
    // The first running step puts the 4 back without counting it down. Alarms that were not
    // running come back as -1, which starts nothing.
    EXPECT_EQ(ToReal(Of(checkpoint)[names::alarm][0]), 4);
    EXPECT_EQ(ToReal(Of(checkpoint)[names::alarm][1]), -1);
    EXPECT_EQ(ToReal(Of(idle)[names::alarm][0]), -1);
    EXPECT_EQ(V(checkpoint, alarmArray), -1);
    // Six counted frames in all, as without the pause.
    Step(3);
    EXPECT_TRUE(g_calls.empty());
    Step();
    // After the restored 4, three steps lead to 1 and this one to 0, where the alarm goes off. A
    // single entry also shows that the idle checkpoint's did not.
    EXPECT_EQ(g_calls.size(), 1u);
}

TEST_F(ObjectBatcher, StackedCheckpointsKeepTheLastOneOnceTheRoomHasStarted) {
    global[g::room_JustStarted] = 1;
    // Four pixels apart, so these two overlap; the third, at 300, touches neither.
    Checkpoint(100, 50);
    Checkpoint(104, 50);
    Val apart = Checkpoint(300, 50);
    std::vector<Val> visited;
    // Which one survives depends on the order in which the engine visits them, not on creation
    // order, so that order is read here first.
    for (auto each : frame->With(Obj(a::oCheckpoint))) {
        if (ToReal(frame->self[x]) < 200) visited.push_back(frame->self[id]);
    }
    // Fatal, because the lines below index both entries.
    ASSERT_EQ(visited.size(), 2u);
    Step(2);
    EXPECT_TRUE(Active(visited[0]));
    EXPECT_TRUE(Active(visited[1]));
    global[g::room_JustStarted] = 0;
    Step();
    EXPECT_FALSE(Active(visited[0]));
    EXPECT_TRUE(Active(visited[1]));
    EXPECT_TRUE(Active(apart));
    // The star wraps when it reaches its frame count, not a frame later.
    EXPECT_EQ(V(apart, starFrame), 3);
    Step();
    EXPECT_EQ(V(apart, starFrame), 0);
}

// ---- draw values ----

TEST_F(ObjectBatcher, CollectiblesTakeTheCoinFrameOrSlowDownEvenWhilePaused) {
    // A placed shard has its number from its room; the coin's staggered
    // start frame is fixed before the test gives it its own.
    global[g::stageNumber] = 1;
    // Stage 1 reads row 0. The shards are marked as not taken, so the shard placed below is an
    // ordinary one.
    for (int n = 0; n < 5; ++n) global[g::array_CometShards][0][n] = 0;
    Val coin = Chaotic(10, 10, a::oCoin);
    // Alarm 11 is stopped so that the start frame given next is not replaced.
    Of(coin)[names::alarm][11] = -1;
    Of(coin)[startFrame] = 2;
    Of(coin)[chaos_JIGGLING_X] = 1;
    Of(coin)[image_xscale] = 2;
    Of(coin)[image_alpha] = 0.5;
    Of(coin)[chaos_VISIBILITY] = 0.5;
    Val shard = Chaotic(0, 0, a::oCometShard);
    Of(shard)[coinNumber] = 1;
    Step();
    // The pause stops every collectible's animation on the frame it starts;
    // a speed given after that still slows down while paused.
    global[g::pause_All] = 1;
    Step();
    EXPECT_EQ(V(shard, image_speed), 0);
    Of(shard)[image_speed] = 1;
    global[g::frame_Coin] = 3;
    global[g::modifier_Chaos_SIZE_X] = 1.5;
    global[g::ImageGameSpeedMultiplier] = 0.5;
    Step();
    // The start frame is added to the shared coin frame, 2 + 3 = 5, which keeps coins staggered
    // while they turn together. Scale and alpha are products: 2 * 1.5 = 3 and 0.5 * 0.5 = 0.25.
    EXPECT_EQ(V(coin, image_index), 5);
    EXPECT_EQ(V(coin, drawOffset_X), 11);
    EXPECT_EQ(V(coin, drawSquish_X), 3);
    EXPECT_EQ(V(coin, drawAlpha), 0.25);
    EXPECT_NEAR(V(shard, image_speed), 0.95, 1e-6);
    // The slowdown takes 0.05 a frame rather than a share of the speed: ten steps bring 1 to 0.5,
    // and three more leave it there.
    Step(9);
    EXPECT_NEAR(V(shard, image_speed), 0.5, 1e-6);
    Step(3);
    EXPECT_NEAR(V(shard, image_speed), 0.5, 1e-6);
}

// ---- special collectibles taken before, and the hidden coins ----

TEST_F(ObjectBatcher, TakenCollectiblesAreDrawnFadedAfterTheFirstFrame) {
    // A taken coin shows at 0.54, or at 0.30 once its sound has been heard, unless the
    // presentation option forces 1. The last two rows check that the pass holds off and leaves the
    // alpha alone.
    struct Case {
        const char* name;
        double entry, heard, presenting, justStarted, paused;
        double alpha;
    } cases[] = {
        {"open", 0, 0, 0, 0, 0, 1},
        {"taken", 1, 0, 0, 0, 0, 0.54},
        {"taken and heard", 1, 1, 0, 0, 0, 0.30},
        {"presentation shows it opaque", 1, 1, 1, 0, 0, 1},
        {"first frame leaves it", 1, 0, 0, 1, 0, 0.7},
        {"paused leaves it", 1, 0, 0, 0, 1, 0.7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        global[g::stageNumber] = 1;
        global[g::array_CloudCoins][0] = c.entry;
        global[g::option_Debug_Presentation] = 0;
        global[g::room_JustStarted] = 1;
        Val cloud = Chaotic(10, 10, a::oCloudCoin);
        Step();  // its own set-up, on the room's first frame
        global[g::option_Debug_Presentation] = c.presenting;
        global[g::room_JustStarted] = c.justStarted;
        global[g::pause_All] = c.paused;
        Of(cloud)[soundPlayed] = c.heard;
        // Matches none of the alphas the pass writes, so 0.7 afterwards means it was not touched.
        Of(cloud)[image_alpha] = 0.7;
        Step();
        EXPECT_NEAR(V(cloud, image_alpha), c.alpha, 1e-6);
        frame->Call(fn::instance_destroy, cloud);
        global[g::room_JustStarted] = 0;
        global[g::pause_All] = 0;
        // One running step with the flags cleared, so the next row does not begin inside this
        // row's pause or first frame.
        Step();
    }
}

TEST_F(ObjectBatcher, TheCometCoinShowsOnlyOnceAllFiveShardsInARowAreTaken) {
    SetView(0, 0);
    global[g::stageNumber] = 1;
    global[g::array_CometCoins][0] = 0;
    // Four of the five are taken; the gap at index 2 shows that the whole row counts, not just its
    // last entry.
    for (int n = 0; n < 5; ++n) global[g::array_CometShards][0][n] = n == 2 ? 0 : 1;
    global[g::room_JustStarted] = 1;
    Val coin = Chaotic(100, 100, a::oCometCoin);
    Step();  // its first-frame set-up
    global[g::room_JustStarted] = 0;
    Step(3);
    EXPECT_FALSE(IsTrue(Of(coin)[coin_CriteriaMet]));
    // Until the row is complete the coin cannot be touched, so it cannot be collected unseen.
    EXPECT_EQ(V(coin, intangible), 1);

    // The third shard completes the row: the coin is revealed, hidden until
    // its spawn countdown reaches 31, then shown opaque (not taken).
    global[g::array_CometShards][0][2] = 1;
    Step();
    EXPECT_TRUE(IsTrue(Of(coin)[coin_CriteriaMet]));
    EXPECT_EQ(V(coin, intangible), 0);
    EXPECT_EQ(Real(Of(coin)[sprite_index]), a::kSpriteCoinSlot5);
    EXPECT_EQ(Real(Of(coin)[startSprite]), a::kSpriteCoinSlot5);
    EXPECT_EQ(V(coin, image_alpha), 0);
    double countdown = V(coin, spawnAnimation);
    EXPECT_GT(countdown, 31);  // its alarm 1 ran at once and started the burst
    // A marker: it has to last while the coin is hidden and go back to 0 in the very step that
    // shows it.
    Of(coin)[image_index] = 3;
    // Stops with 32 left, one short of the reveal. A countdown of 40, for example, would take 8
    // steps to get there.
    Step(static_cast<int>(countdown) - 32);
    EXPECT_EQ(V(coin, image_alpha), 0);
    EXPECT_EQ(V(coin, image_index), 3);
    Step();
    EXPECT_EQ(V(coin, spawnAnimation), 31);
    EXPECT_EQ(V(coin, image_index), 0);
    EXPECT_EQ(V(coin, image_alpha), 1);
    // Revealed once: nothing more happens once the countdown is over.
    Step(40);
    // The countdown rests at 0 instead of running on below it.
    EXPECT_EQ(V(coin, spawnAnimation), 0);
    EXPECT_EQ(V(coin, image_alpha), 1);
}

TEST_F(ObjectBatcher, TheMoonCoinWakesOnTheBonusConditionAndFadesWhenTaken) {
    SetView(0, 0);
    global[g::stageNumber] = 1;
    global[g::bonusNumber] = 1;
    // Bonus number and stage number count from 1 and the array from 0. The entry marks this coin
    // as taken, which is why it ends up faded and not opaque.
    global[g::array_MoonCoins][0][0] = 1;
    global[g::Bonus_Condition] = 21;
    // Two are still to be collected, so the objective is not met; setting this to 0 wakes the coin
    // in the next step.
    global[g::Bonus_Collectibles] = 2;
    global[g::room_JustStarted] = 1;
    Val coin = Chaotic(100, 100, a::oMoonCoin);
    Step();  // its first-frame set-up
    global[g::room_JustStarted] = 0;
    Of(coin)[soundPlayed] = 1;
    Step(3);
    EXPECT_FALSE(IsTrue(Of(coin)[bonus_ObjectiveMet]));

    global[g::Bonus_Collectibles] = 0;
    Step();
    EXPECT_TRUE(IsTrue(Of(coin)[bonus_ObjectiveMet]));
    EXPECT_EQ(V(coin, intangible), 0);
    Step();  // alarm 1 starts the spawn burst
    double countdown = V(coin, spawnAnimation);
    // Fatal, because the step count below would otherwise be 0 or negative.
    ASSERT_GT(countdown, 30);
    Step(static_cast<int>(countdown) - 30);
    EXPECT_EQ(V(coin, spawnAnimation), 30);
    // Taken and with its sound already heard, it gets the same 0.30 as the cloud coin in that
    // state.
    EXPECT_NEAR(V(coin, image_alpha), 0.30, 1e-6);
    EXPECT_EQ(Real(Of(coin)[sprite_index]), a::kSpriteMoonCoinCollected);
}

TEST_F(ObjectBatcher, TheRemovalAssistHidesCheckpointsAndKeepsTheirValues) {
    Val checkpoint = Checkpoint(50, 60);
    Of(checkpoint)[chaos_JIGGLING_X] = 0;
    Of(checkpoint)[chaos_JIGGLING_Y] = 0;
    Of(checkpoint)[chaos_VISIBILITY] = 1;
    Step();
    EXPECT_TRUE(IsTrue(Of(checkpoint)[draw]));
    EXPECT_EQ(V(checkpoint, drawOffset_Y), 60);
    global[g::option_Assist_Checkpoint_Remove] = 1;
    // Moved after the option is switched on: the drawn position staying at 60 shows that a hidden
    // checkpoint's values are not refreshed.
    Of(checkpoint)[y] = 90;
    Step();
    EXPECT_FALSE(IsTrue(Of(checkpoint)[draw]));
    EXPECT_EQ(V(checkpoint, drawOffset_Y), 60);
}

TEST_F(ObjectBatcher, CratesOutOfViewKeepTheirValuesAndFacingShowsInTheSquish) {
    Val crate = Chaotic(20, 30, a::pCrate);
    Of(crate)[isInView] = 1;
    Of(crate)[object_Direction] = -1;
    Of(crate)[drawFlash] = 1;
    Of(crate)[noFlash] = 0;
    global[g::modifier_Chaos_SIZE_X] = 2;
    // Paused: a struck crate breaks in the next begin step that runs.
    global[g::pause_All] = 1;
    Step();
    EXPECT_TRUE(IsTrue(Of(crate)[visible]));
    // The facing supplies the sign, 1 * 2 * -1 = -2, and absDrawSquish_X keeps the size without
    // it.
    EXPECT_EQ(V(crate, drawSquish_X), -2);
    EXPECT_EQ(V(crate, absDrawSquish_X), 2);
    EXPECT_TRUE(IsTrue(Of(crate)[flash]));
    Of(crate)[isInView] = 0;
    Of(crate)[drawFlash] = 0;
    // Out of view only visible is updated. The drawn position stays at 20, and flash stays on
    // although drawFlash has been cleared.
    Of(crate)[x] = 99;
    Step();
    EXPECT_FALSE(IsTrue(Of(crate)[visible]));
    EXPECT_EQ(V(crate, drawOffset_X), 20);
    EXPECT_TRUE(IsTrue(Of(crate)[flash]));
}

TEST_F(ObjectBatcher, CannonsKeepTheirDrawValuesWhilePausedAndOnTheFirstFrame) {
    Val cannon = Cannon();
    Of(cannon)[chaos_JIGGLING_X] = 0;
    Of(cannon)[chaos_JIGGLING_Y] = 0;
    Of(cannon)[squish_XScale] = 1;
    Step();
    EXPECT_EQ(V(cannon, drawOffset_X), 100);
    EXPECT_EQ(V(cannon, drawSquish_X), 1);
    Of(cannon)[x] = 150;
    // Either flag alone holds the values back. It is cleared without a step in between, so no
    // running frame can refresh the position before the second one is tried.
    for (auto hold : {&g::pause_All, &g::room_JustStarted}) {
        global[*hold] = 1;
        Step();
        EXPECT_EQ(V(cannon, drawOffset_X), 100);
        global[*hold] = 0;
    }
    Step();
    EXPECT_EQ(V(cannon, drawOffset_X), 150);
}

TEST_F(ObjectBatcher, EarlyRoomHoldersAndWaterfalls) {
    Val empty = Create(0, 0, a::oMovement_SpawnLink);
    // A list with nothing in it is what makes this holder removable.
    Of(empty)[list_actors] = frame->Call(fn::ds_list_create);
    Val fall = Create(0, 0, a::kWaterfallB);
    Of(fall)[sprite_index] = Spr(a::kSpriteStingray);
    Of(fall)[image_speed] = 0;
    // The water type picks the entry of frame_Waterfall; the other entry is 0, so frame 3 can only
    // have come from index 1.
    Of(fall)[waterType] = 1;
    global[g::frame_Waterfall][0] = 0;
    global[g::frame_Waterfall][1] = 3;
    // 61 is just too late for the clean-up and 60 just early enough, which places the limit
    // between them.
    global[g::frameCount_Room] = 61;
    Step();
    EXPECT_TRUE(Active(empty));
    EXPECT_EQ(V(fall, image_index), 3);
    global[g::frameCount_Room] = 60;
    Step();
    EXPECT_FALSE(Active(empty));
}

TEST_F(ObjectBatcher, TheEndStepWaitsForThePortOnOneConsole) {
    Val coin = Chaotic(10, 10, a::oCoin);
    // With no stagger the coin's frame equals the shared one, so 2 shows directly whether the end
    // step ran.
    Of(coin)[startFrame] = 0;
    // The port controller started on the desktop and never set up the
    // Xbox's services: it goes before the platform is switched under it.
    frame->Call(fn::instance_destroy, Obj(a::portController));
    Val saved = global[g::_platform];
    global[g::_platform] = "XBOX"_s;
    global[g::frame_Coin] = 2;
    Step();
    EXPECT_NE(V(coin, image_index), 2);
    // On this platform the draw values wait for this flag; once it is set, the next step fills
    // them in.
    Of(batcher)[xblLOAD] = true;
    Step();
    EXPECT_EQ(V(coin, image_index), 2);
    // The EXPECT checks above do not leave the test when they fail, so the platform is put back
    // either way.
    global[g::_platform] = saved;
}

}  // namespace
