// The chase trigger over whole frames: the chaser it picks at creation, the
// touch that starts it, the edge charger's cycle (countdown from the arrival
// frame, charge, re-arm, crossing preview, approach with the camera), the
// alternating charger's return from the other side, and the pause.
#include <string>
#include <vector>

#include "tests/game/TableCopy.h"
#include "tests/game/events/StageEventsFixture.h"
#include "tools/pack/Pack.h"

namespace {

using evtest::CallsOf;

// The chase's own work on its chasers: the chasers here are plain objects,
// without the enemy set-up that their parent gives them in the game (the
// walk-through runs the chase on the game's own chaser).
class Chase : public Events {
protected:
    std::vector<uint8_t> Package() override {
        static const std::vector<uint8_t> package = [] {
            gametest::TableCopy table;
            for (int32_t chaser : {a::kEdgeCharger, a::kAlternatingCharger, a::kBehindWaterActor}) {
                table.Object(chaser).parent = game::assets::noParent;
            }
            table.Bind();
            pack::Builder builder;
            game::WritePackage(builder, table.table, gametest::BarePlayers());
            return builder.Build();
        }();
        return package;
    }
    void SetUp() override {
        // The package differs from the game's table in the chasers' parents.
        m_check = Runner_SetPackageCheck(nullptr);
        Events::SetUp();
        if (HasFatalFailure()) return;
        SetView(0, 0);
        global[g::frameCount_Room] = 100;
    }
    void TearDown() override {
        Events::TearDown();
        Runner_SetPackageCheck(m_check);
    }
    Val Chaser(double x, double y, int32_t object) {
        Val c = Create(x, y, object);
        Of(c)[isInView] = 0;
        Of(c)[isAttacking] = 0;
        Of(c)[phasedOut] = 0;
        Of(c)[visible] = 0;
        return c;
    }
    // A chase event already running, as the first touch leaves it.
    Val Running(double x, double y) {
        Val e = Create(x, y, a::oEvent_VizivoZudoziChase);
        Of(e)[isActive] = 1;
        return e;
    }
    Runner_PackageCheck m_check = nullptr;
};

TEST_F(Chase, CreationPicksTheChaserTheRoomHolds) {
    struct Case {
        int32_t present;  // -1: none
        int32_t target;
        double direction;
    };
    const Case cases[] = {{a::kEdgeCharger, a::kEdgeCharger, 1},
                          {a::kBehindWaterActor, a::kBehindWaterActor, 1},
                          {-1, a::kAlternatingCharger, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.present));
        Val chaser;
        if (c.present >= 0) chaser = Chaser(0, 0, c.present);
        Val e = Create(0, 0, a::oEvent_VizivoZudoziChase);
        EXPECT_TRUE(Eq(Of(e)[target_Object], Obj(c.target)));
        EXPECT_EQ(V(e, direction_H), c.direction);
        EXPECT_EQ(V(e, isActive), 0);
        EXPECT_EQ(V(e, canDeactivate), 1);
        EXPECT_EQ(V(e, countdown), 1);
        EXPECT_EQ(V(e, target_Water), -4);
        EXPECT_EQ(V(e, bleed), 80);
        EXPECT_EQ(V(e, activationDistance), 210);
        frame->Call(fn::instance_destroy, e);
        if (c.present >= 0) frame->Call(fn::instance_destroy, chaser);
    }
}

TEST_F(Chase, FirstLiveTouchStartsTheChaseAndRemovesTheOtherEvents) {
    Val chaser = Chaser(500, 50, a::kEdgeCharger);
    Val first = Create(100, 100, a::oEvent_VizivoZudoziChase);
    Val second = Create(600, 100, a::oEvent_VizivoZudoziChase);
    Of(first)[sprite_index] = Spr(kBox);
    Of(second)[sprite_index] = Spr(kBox);
    Val dead = DoorPlayer(100, 100, 1);
    Of(dead)[isDead] = 1;
    Step();
    EXPECT_EQ(V(first, isActive), 0);
    EXPECT_TRUE(Exists(second));
    // Waiting, the chaser is parked out of sight on the start side.
    EXPECT_EQ(V(chaser, x), -40);
    EXPECT_EQ(V(chaser, isInView), 0);
    // A live companion counts as a touch.
    Val companion = DoorPlayer(100, 100, 2);
    Of(companion)[isPlayer] = 0;
    Step();
    EXPECT_EQ(V(first, isActive), 1);
    EXPECT_FALSE(Exists(second));
}

TEST_F(Chase, EdgeChargerCountsFromItsArrivalChargesAndCrossesBackAsAPreview) {
    Val p = DoorPlayer(200, 100, 1);
    Val camera = Create(0, 0, a::oCamera);
    Of(camera)[speed_H] = 0;
    Val chaser = Chaser(40, 100, a::kEdgeCharger);
    Val e = Running(600, 100);
    // Its preview has just passed the left edge: the next frame arrives.
    Of(e)[reappearing] = 1;
    Of(e)[drawOffset_X] = -1;
    int warningFrame = 0, chargeFrame = 0, moveFrame = 0;
    for (int n = 1; n <= 62; ++n) {
        Step();
        if (n == 1) {
            EXPECT_EQ(V(chaser, isInView), 1);
            EXPECT_EQ(V(e, reappearing), 0);
            EXPECT_EQ(V(chaser, phasedOut), 0);
        }
        if (warningFrame == 0 && !CallsOf("sfx_Play(" + std::to_string(a::kSoundChaseWarning)).empty()) warningFrame = n;
        if (chargeFrame == 0 && IsTrue(Of(e)[charging])) chargeFrame = n;
        if (moveFrame == 0 && V(chaser, x) != 40) moveFrame = n;
    }
    EXPECT_EQ(warningFrame, 16);
    EXPECT_EQ(chargeFrame, 60);
    EXPECT_EQ(moveFrame, 61);
    EXPECT_EQ(CallsOf("sfx_Play(" + std::to_string(a::kSoundChaseCharge)).size(), 1u);
    EXPECT_NEAR(V(chaser, x), 40 + 0.15 + 0.3, 1e-5);
    EXPECT_EQ(V(chaser, isAttacking), 1);

    // Gone from the view: the first frame out re-arms (canDeactivate 1).
    Of(chaser)[isInView] = 0;
    Step();
    EXPECT_EQ(V(e, reappearing), 1);
    EXPECT_EQ(V(e, canDeactivate), 0);
    EXPECT_EQ(V(chaser, x), -160);
    EXPECT_EQ(V(chaser, isAttacking), 0);
    EXPECT_EQ(CallsOf("enemy_Sprite").size(), 1u);
    EXPECT_EQ(V(e, drawOffset_X), 373);
    EXPECT_GE(V(e, drawOffset_Y), 90);
    EXPECT_LE(V(e, drawOffset_Y), 110);
    // The preview slides across the still view in 172 frames; the chaser
    // waits parked and phased out meanwhile.
    int crossing = 0;
    while (V(e, drawOffset_X) >= 0 && crossing < 400) {
        Step();
        ++crossing;
        if (V(e, drawOffset_X) >= 0) {
            EXPECT_EQ(V(chaser, x), -160);
            EXPECT_EQ(V(chaser, phasedOut), 1);
        }
    }
    EXPECT_EQ(crossing, 172);
    // Then it approaches with the camera, a tenth of its distance to the
    // start line (at most 2 px) per frame.
    const double before = V(chaser, x);
    Step();
    EXPECT_NEAR(V(chaser, x), before + 2, 1e-5);
    EXPECT_EQ(V(chaser, isInView), 0);
}

TEST_F(Chase, AlternatingChargerReturnsFromTheOtherSide) {
    Val p = DoorPlayer(100, 100, 1);
    Val chaser = Chaser(280, 100, a::kAlternatingCharger);
    Val e = Running(600, 100);
    EXPECT_EQ(V(e, direction_H), -1);
    Of(e)[canDeactivate] = 0;
    Step();
    EXPECT_EQ(V(chaser, isInView), 1);
    EXPECT_EQ(V(e, canDeactivate), 1);
    EXPECT_EQ(V(e, countdown), 59);
    Step(59);
    EXPECT_EQ(V(e, charging), 1);
    EXPECT_EQ(CallsOf("sfx_Play(" + std::to_string(a::kSoundChaseReturn)),
              std::vector<std::string>{"sfx_Play(" + std::to_string(a::kSoundChaseReturn) + ",90,0,1)"});
    Step();
    EXPECT_LT(V(chaser, x), 280);
    // Out of view: turned round and parked beyond the left edge.
    Of(chaser)[isInView] = 0;
    Step();
    EXPECT_EQ(V(e, direction_H), 1);
    EXPECT_EQ(V(e, canDeactivate), 0);
    EXPECT_EQ(V(chaser, x), -160);
    EXPECT_EQ(CallsOf("set_Direction"), std::vector<std::string>{"set_Direction(1,1)"});
    EXPECT_EQ(V(e, sinX), 0);
}

TEST_F(Chase, PauseGivesOnlyTheFirstChaserItsCommonStart) {
    Val chasers[] = {Chaser(280, 100, a::kAlternatingCharger), Chaser(280, 100, a::kAlternatingCharger)};
    Val e = Running(600, 100);
    Of(e)[canDeactivate] = 0;
    global[g::pause_All] = 1;
    Step();
    // The first in the runner's order is shown and spawned, and nothing more
    // happens to it; the other is not touched.
    int started = 0;
    for (const Val& c : chasers) {
        if (V(c, visible) == 1) {
            ++started;
            EXPECT_EQ(V(c, isSpawned), 1);
            EXPECT_EQ(V(c, despawns), 0);
            EXPECT_EQ(V(c, draw), 9999);
        }
        EXPECT_EQ(V(c, isInView), 0);
        EXPECT_EQ(V(c, x), 280);
    }
    EXPECT_EQ(started, 1);
    EXPECT_EQ(V(e, canDeactivate), 0);
}

}  // namespace
