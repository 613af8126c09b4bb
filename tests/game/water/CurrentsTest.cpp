// Torrents and whirlpools over whole frames: the torrent's set-up and bubble
// stream, its push on players by kind of player and direction, and the
// whirlpool's fading under buckets and players.
#include <optional>

#include "tests/game/ScriptSwap.h"
#include "tests/game/StageDraw.h"

namespace {

// modifier_Check with chaos modifier 76 (inverted controls) on.
RValue* InvertedControlsOn(ZBObjectBase*, ZBObjectBase*, RValue* result, int argc, RValue** argv) {
    Value_InitReal(result, argc > 0 && Value_AsReal(argv[0]) == 76 ? 1 : -1);
    return result;
}

class Currents : public StageDraw {
protected:
    void SetUp() override {
        StageDraw::SetUp();
        // The stage's practice target is left out: the cases look at the
        // torrents and a player only.
        frame->Call(fn::instance_destroy, Obj(a::oTarget));
        PlainPlayerFrame();
        global[g::layer_Objects] = 0;
        global[g::layer_Water_Front] = -400;
    }
    // A torrent over w x h pixels at (x, y), turned to the angle.
    Val Torrent(double x, double y, double w, double h, double angle) {
        Val t = Create(x, y, a::oTorrent);
        Of(t)[sprite_index] = Spr(kBox);
        Of(t)[image_xscale] = w / 16;
        Of(t)[image_yscale] = h / 16;
        Of(t)[image_angle] = angle;
        return t;
    }
    // A player in the middle of a torrent (rotation turns its box about its
    // origin).
    Val Inside(const Val& t) {
        return Player(std::floor((V(t, bbox_left) + V(t, bbox_right)) / 2) - 8,
                      std::floor((V(t, bbox_top) + V(t, bbox_bottom)) / 2) - 8, 0);
    }
    // A placeholder colour 0xRRGGBB as a pixel reads it, 0xBBGGRR.
    static uint32_t Bgr(uint32_t rgb) { return (rgb >> 16 & 0xFF) | (rgb & 0xFF00) | (rgb & 0xFF) << 16; }
    // The edge of a placeholder frame: its fill at half each channel.
    static uint32_t Edge(uint32_t rgb) {
        uint32_t edge = 0;
        for (int shift = 0; shift < 24; shift += 8) edge |= uint32_t(double(rgb >> shift & 0xFF) * 0.5) << shift;
        return edge;
    }
    // A pixel's colour, 0xBBGGRR.
    uint32_t Pixel(int32_t surface, int px, int py) {
        Val v = frame->Call(surface_getpixel_ext, kwl::Frame::AssetRef(REF_SURFACE, surface), px, py);
        return uint32_t(ToReal(v)) & 0xFFFFFF;
    }
    // A torrent past its set-up.
    Val ActiveTorrent(double x, double y, double angle) {
        Val t = Torrent(x, y, 64, 64, angle);
        Step(5);
        EXPECT_EQ(V(t, isActive), 1);
        return t;
    }
};

TEST_F(Currents, ATorrentSetsItselfUpFiveFramesAfterCreationWithAnEvenlySpacedStream) {
    // Inner box 90 by 25: ceil((90 + 25) / 2 * 0.1) = 6 bubbles, 15 apart.
    Val t = Torrent(100, 200, 100, 40, 0);
    Val hero = Player(150, 210, 0);
    Step(4);
    EXPECT_EQ(V(t, isActive), 0);
    EXPECT_EQ(V(hero, accel_Move), 0);  // nobody is pushed before the set-up
    EXPECT_EQ(Real(frame->Call(fn::instance_number, Obj(a::oParticle_Bubble))), 0);
    Step();
    EXPECT_EQ(V(t, isActive), 1);
    EXPECT_EQ(V(t, hide), 1);
    EXPECT_EQ(V(t, isInView), 0);
    EXPECT_EQ(V(t, aLength), 6);
    const double x1 = V(t, bbox_left) + 5, y1 = V(t, bbox_top) + 10, y2 = V(t, bbox_bottom) - 5;
    ASSERT_EQ(V(t, bbox_right) - 5 - x1, 90);
    ASSERT_EQ(y2 - y1, 25);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        Val b = Of(t)[bubbles][i];
        EXPECT_EQ(V(b, x), x1 + 15 * i);
        EXPECT_GE(V(b, y), y1);
        EXPECT_LE(V(b, y), y2);
        EXPECT_EQ(V(b, y), std::floor(V(b, y)));
        EXPECT_EQ(V(b, depth), i % 2 == 0 ? -400 + 25 : 0);  // weaving in front of and behind the water
        EXPECT_EQ(V(b, speed_H), 1.5);
        EXPECT_EQ(V(b, object_Direction), 1);  // the torrent's axis
    }
}

TEST_F(Currents, TheFlowFollowsTheAngleBroughtIntoATurn) {
    struct Case {
        double angle;
        double axis, sign;
    };
    const Case cases[] = {{0, 1, 1},   {360, 1, 1},  {180, 1, -1}, {-90, 2, 1},
                          {270, 2, 1}, {450, 2, -1}, {90, 2, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        Val t = Torrent(100, 100, 64, 64, c.angle);
        Step(5);
        EXPECT_EQ(Real(Of(t)[object_Direction][0]), c.axis);
        EXPECT_EQ(Real(Of(t)[object_Direction][1]), c.sign);
        // The stream starts at the upstream edge and follows the flow.
        Val first = Of(t)[bubbles][0];
        Val second = Of(t)[bubbles][1];
        const kwl::Var& along = c.axis == 1 ? x : y;
        const kwl::Var& speed = c.axis == 1 ? speed_H : speed_V;
        EXPECT_EQ((V(second, along) - V(first, along)) * c.sign > 0, true);
        EXPECT_EQ(V(first, speed), 1.5 * c.sign);
        frame->Call(fn::instance_destroy, t);
        for (auto b : frame->With(Obj(a::oParticle_Bubble))) frame->Call(fn::instance_destroy);
    }
}

TEST_F(Currents, ATorrentAtAnOddAngleHasNoStreamAndPushesNobody) {
    Val t = Torrent(100, 100, 64, 64, 45);
    Val hero = Player(120, 120, 0);
    Of(hero)[speed_V] = 1;
    Step(6);
    EXPECT_EQ(V(t, isActive), 1);
    EXPECT_EQ(V(t, aLength), 0);
    EXPECT_EQ(V(t, object_Direction), -1);
    EXPECT_EQ(V(hero, accel_Move), 0);
    EXPECT_EQ(V(hero, speed_V), 1);
}

TEST_F(Currents, TheTorrentPushesAPlayerByKindAndDirection) {
    struct Case {
        const char* name;
        double angle;
        double accelMove, speedV;  // before the step
        double wantAccel, wantSpeedV, wantConveyor;
        bool rider = false;
        double attack = 0, facing = 1, right = 0;
        bool inverted = false, blocked = false, animating = false, paused = false;
    };
    const double damp = 0.925;
    const Case cases[] = {
        {"with the flow", 0, 1, 2, 1.375, 2 * damp, 9999},
        {"against the flow", 180, 1, 0, 0.625, 0, 9999},
        {"blocked one flow step ahead", 0, 1, 2, 1, 2 * damp, 9999, false, 0, 1, 0, false, true},
        {"rising, held to 2", 90, 1, -1.8, damp, -2, -9999},
        {"sinking", 270, 0, 1, 0, 1.375, -9999},
        {"rider against the flow, not steering", 0, -3, 0, 1.5, 0, 9999, true},
        {"rider attacking against the flow", 0, 0, 0, -2, 0, 9999, true, 36, -1},
        {"rider attacking with the flow", 0, 0, 0, 6, 0, 9999, true, 36, 1},
        {"rider steering with the flow", 0, 1.9, 0, 2, 0, 9999, true, 0, 1, 1},
        {"rider steering with inverted controls", 0, 1.9, 0, 1, 0, 9999, true, 0, 1, 1, true},
        {"in a scripted animation", 0, 1, 2, 1, 2, 0, false, 0, 1, 0, false, false, true},
        {"paused", 0, 1, 2, 1, 2, 0, false, 0, 1, 0, false, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Val t = ActiveTorrent(100, 100, c.angle);
        Val hero = Inside(t);
        // One flow step (1.5 pixels) ahead of the player's right edge.
        Val wall = c.blocked ? Actor(V(hero, x) + 16, V(hero, y), a::pCollision) : Val(-4);
        Of(hero)[accel_Move] = c.accelMove;
        Of(hero)[speed_V] = c.speedV;
        Of(hero)[state_MOUNT_ID] = c.rider ? Obj(a::oVorido) : Val(-4);
        Of(hero)[substate_ATTACK] = c.attack;
        Of(hero)[object_Direction] = c.facing;
        Of(hero)[act_Right] = c.right;
        Of(hero)[act_Left] = 0;
        Of(hero)[act_Up] = 0;
        Of(hero)[act_Down] = 0;
        Of(hero)[isAnimating] = c.animating;
        global[g::pause_All] = c.paused;
        std::optional<gametest::ScriptSwap> chaos;
        if (c.inverted) chaos.emplace(modifier_Check, InvertedControlsOn);
        Step();
        EXPECT_NEAR(V(hero, accel_Move), c.wantAccel, 1e-9);
        EXPECT_NEAR(V(hero, speed_V), c.wantSpeedV, 1e-9);
        EXPECT_EQ(V(hero, isConveyor), c.wantConveyor);
        global[g::pause_All] = 0;
        for (const Val& inst : {t, hero}) frame->Call(fn::instance_destroy, inst);
        if (c.blocked) frame->Call(fn::instance_destroy, wall);
        for (auto b : frame->With(Obj(a::oParticle_Bubble))) frame->Call(fn::instance_destroy);
    }
}

TEST_F(Currents, OnlyAThrownCompanionIsPushed) {
    Val t = ActiveTorrent(100, 100, 0);
    Val lead = Player(300, 300, 0);
    Val buddy = Player(120, 120, 1);
    Of(buddy)[isPlayer] = 0;
    Of(buddy)[isCompanion] = 1;
    Of(buddy)[otherPlayer] = lead;
    Of(lead)[substate_THROW_PLAYER] = 0;
    Step();
    EXPECT_EQ(V(buddy, accel_Move), 0);
    Of(lead)[substate_THROW_PLAYER] = 1;
    Step();
    EXPECT_EQ(V(buddy, accel_Move), 0.375);
}

TEST_F(Currents, APlayerInTwoTorrentsKeepsWhatTheLastPushLeaves) {
    // The later torrent's event runs first: horizontal then vertical doubles
    // the mark; vertical then horizontal leaves the horizontal one's.
    struct Case {
        double first, second, want;
    };
    for (Case c : {Case{270, 0, 19998}, Case{0, 270, 9999}}) {
        SCOPED_TRACE(c.want);
        Val a1 = Torrent(100, 100, 64, 64, c.first);
        Val a2 = Torrent(100, 100, 64, 64, c.second);
        // Both over the same middle, whatever their rotation.
        Of(a2)[x] = V(a2, x) + (V(a1, bbox_left) + V(a1, bbox_right) - V(a2, bbox_left) - V(a2, bbox_right)) / 2;
        Of(a2)[y] = V(a2, y) + (V(a1, bbox_top) + V(a1, bbox_bottom) - V(a2, bbox_top) - V(a2, bbox_bottom)) / 2;
        Step(5);
        Val hero = Inside(a1);
        Step();
        EXPECT_EQ(V(hero, isConveyor), c.want);
        for (const Val& inst : {a1, a2, hero}) frame->Call(fn::instance_destroy, inst);
    }
}

// ---- the whirlpool ----

TEST_F(Currents, AWhirlpoolFadesUnderBucketsAndPlayersToAFifthAndComesBack) {
    Val pool = Create(100, 100, a::oWhirlpool);
    Of(pool)[sprite_index] = Spr(kBox);
    Of(pool)[drawAlpha] = 1;
    Step(2);
    EXPECT_EQ(V(pool, drawAlpha), 1);  // at rest at full strength
    EXPECT_EQ(V(pool, drawAlpha2), 0.5);
    // A bucket carrying a player: two collisions, 0.1 a step; the side
    // frames keep the value from before the frame's collisions.
    Val bucket = Actor(104, 104, a::oBucket);
    Val hero = Player(106, 106, 0);
    Step();
    EXPECT_NEAR(V(pool, drawAlpha), 0.9, 1e-9);
    EXPECT_NEAR(V(pool, drawAlpha2), 0.5, 1e-9);
    Step(20);
    EXPECT_NEAR(V(pool, drawAlpha), 0.2, 1e-9);  // never below a fifth
    EXPECT_NEAR(V(pool, drawAlpha2), 0.1, 1e-9);
    frame->Call(fn::instance_destroy, bucket);
    Step(4);
    EXPECT_NEAR(V(pool, drawAlpha), 0.2, 1e-9);  // the player alone holds it down
    Of(hero)[x] = 300;
    Step(4);
    EXPECT_NEAR(V(pool, drawAlpha), 0.4, 1e-9);
    Step(30);
    EXPECT_NEAR(V(pool, drawAlpha), 1, 1e-9);
}

TEST_F(Currents, AWhirlpoolDrawsThreeFramesSideBySide) {
    // A three-frame sprite: the main frame at x, the next at x - 1 and the
    // one after at x + 1, at half the alpha.
    Val pool = Create(8, 8, a::oWhirlpool);
    Of(pool)[sprite_index] = Spr(kBox);
    Of(pool)[image_speed] = 0;
    Of(pool)[drawAlpha] = 1;
    Of(pool)[drawAlpha2] = 0.5;
    const int32_t s = DrawnOn(pool, 8, 0, 40, 40);
    // The main frame covers 8 to 23, the left one 7 to 22, the right one 9
    // to 24; the main frame's own pixel under the half-alpha ones.
    EXPECT_NE(Pixel(s, 15, 15), 0u);
    EXPECT_NE(Pixel(s, 7, 15), 0u);
    EXPECT_NE(Pixel(s, 24, 15), 0u);
    EXPECT_EQ(Pixel(s, 6, 15), 0u);
    EXPECT_EQ(Pixel(s, 25, 15), 0u);
    Surface_Free(s, true);

    // The side copies show the next two frames, wrapping past the last: with
    // the side alpha at 1, the left column is the left copy's edge, the right
    // column the right copy's edge, and the middle the right copy's fill.
    struct Case {
        double frame;
        int left, right;  // the frames the side copies show
    };
    const int32_t sprite = a::sCheckpoint_Star;  // four frames of their own lightness
    for (Case c : {Case{0, 1, 2}, Case{2, 3, 0}, Case{3, 0, 1}}) {
        SCOPED_TRACE(c.frame);
        Of(pool)[sprite_index] = Spr(sprite);
        Of(pool)[image_index] = c.frame;
        Of(pool)[drawAlpha2] = 1;
        const int32_t drawn = DrawnOn(pool, 8, 0, 40, 40);
        EXPECT_EQ(Pixel(drawn, 7, 15), Bgr(Edge(PlaceholderColour(sprite, c.left))));
        EXPECT_EQ(Pixel(drawn, 24, 15), Bgr(Edge(PlaceholderColour(sprite, c.right))));
        EXPECT_EQ(Pixel(drawn, 16, 15), Bgr(PlaceholderColour(sprite, c.right)));
        Surface_Free(drawn, true);
    }
}

}  // namespace
