// Screen-wrap zones, falling stars, the self-firing cannons and the cannon
// fill, and the no-randomize zone, on the stand-in stage, frame by frame.
#include <cmath>
#include <string>

#include "tests/game/StageDraw.h"

namespace {

// The falling star's object, as the batcher's star pass walks it.
constexpr int32_t kFallingStar = a::kAlwaysActiveC;

class Unlocks : public StageDraw {
protected:
    void SetUp() override {
        StageDraw::SetUp();
        if (HasFatalFailure()) return;
        global[g::pause_All] = 0;
        global[g::room_JustStarted] = 0;
        global[g::frameCount_Room] = 100;
        global[g::player_Warping] = 0;
        global[g::room_Wrap][1] = 0;
        global[g::room_Wrap][2] = 0;
        batcher = Of(Obj(a::oInstanceBatcher_Objects))[id];
        roomWidth = Real(Of(batcher)[room_width]);
    }
    // A zone of kBox scaled to w x h pixels at (x, y).
    Val Zone(double x, double y, double w, double h) {
        Val zone = Create(x, y, a::oEvent_ScreenWrap);
        Of(zone)[sprite_index] = Spr(kBox);
        Of(zone)[image_xscale] = w / 16;
        Of(zone)[image_yscale] = h / 16;
        return zone;
    }
    // A 16-pixel-wide instance with the variables the wrap reads.
    Val Wrapped(double x, double y, int32_t object) {
        Val inst = object == a::pEnemyDeath ? Create(x, y, object) : Actor(x, y, object);
        Of(inst)[sprite_index] = Spr(kBox);
        Of(inst)[object_Width] = 16;
        Of(inst)[actorType] = 0;
        Of(inst)[ignoreScreenWrap] = 0;
        Of(inst)[isDying] = 0;
        return inst;
    }
    // Steps one frame whose end step sees the wanted frame-count parity.
    void StepWithParity(bool even) {
        global[g::frameCount] = even ? 1000 : 1001;
        Step();
        ASSERT_EQ(std::fmod(Real(global[g::frameCount]), 2) == 0, even);
    }
    // A player with the variables the wrap reads.
    Val WrappedPlayer(double x, double y, int number) {
        Val p = Player(x, y, number);
        Of(p)[object_Width] = 16;
        Of(p)[actorType] = 5;
        Of(p)[ignoreScreenWrap] = 0;
        return p;
    }
    Val batcher;
    double roomWidth = 0;
};

// A zone as tall as it is wide or taller marks horizontal wrapping, a wider
// one vertical wrapping; both bind the wrap method.
TEST_F(Unlocks, ZoneCreateMarksItsAxis) {
    struct Case {
        double xscale, yscale;
        int dir;
    };
    for (const Case& c : {Case{1, 1, 1}, Case{1, 3, 1}, Case{3, 1, 2}}) {
        global[g::room_Wrap][1] = 0;
        global[g::room_Wrap][2] = 0;
        Val zone = Create(0, 0, a::oEvent_ScreenWrap);
        Of(zone)[image_xscale] = c.xscale;
        Of(zone)[image_yscale] = c.yscale;
        global[g::room_Wrap][1] = 0;
        global[g::room_Wrap][2] = 0;
        for (auto each : frame->With(zone)) frame->Call(fn::event_perform, 0, 0);
        EXPECT_EQ(Real(Of(zone)[dir]), c.dir) << c.xscale << "x" << c.yscale;
        EXPECT_EQ(Real(global[g::room_Wrap][c.dir]), 1);
        EXPECT_EQ(Real(global[g::room_Wrap][3 - c.dir]), 0);
        EXPECT_TRUE(IsTrue(frame->Call(fn::is_method, Of(zone)[screenWrap])));
        frame->Call(fn::instance_destroy, zone);
    }
}

// A player at the left edge goes to the right on an even frame, and back at
// the right edge on an odd frame; each edge is tested only on its parity.
TEST_F(Unlocks, PlayerWrapsAtBothEdges) {
    Zone(0, 0, 32, 320);
    Zone(roomWidth - 32, 0, 32, 320);
    Val p = WrappedPlayer(4, 50, 1);

    StepWithParity(false);  // the right edge is tested: nothing moves
    EXPECT_EQ(Real(Of(p)[x]), 4);
    StepWithParity(true);
    EXPECT_EQ(Real(Of(p)[x]), 4 + roomWidth);

    Of(p)[x] = roomWidth - 20;  // right edge at W - 4, within 16 of the edge
    StepWithParity(true);       // the left edge is tested: nothing moves
    EXPECT_EQ(Real(Of(p)[x]), roomWidth - 20);
    StepWithParity(false);
    EXPECT_EQ(Real(Of(p)[x]), -20);
}

// The left test is strict: an instance whose left edge is exactly its width
// from the edge stays, one pixel further left it wraps.
TEST_F(Unlocks, LeftEdgeTestIsStrict) {
    Zone(0, 0, 64, 320);
    Val stays = Wrapped(16, 40, a::pActor);
    Val moves = Wrapped(15, 100, a::pActor);
    StepWithParity(true);
    EXPECT_EQ(Real(Of(stays)[x]), 16);
    EXPECT_EQ(Real(Of(moves)[x]), 15 + roomWidth);
}

// Who is wrapped: actors unless of kind 5 or told to ignore the wrap, dying
// enemies, and players only while no warp runs and while not dying; nothing
// outside a zone. The wrap runs while paused too.
TEST_F(Unlocks, WhoIsWrapped) {
    Zone(0, 0, 32, 320);
    Val actor = Wrapped(4, 10, a::pActor);
    Val kind5 = Wrapped(4, 30, a::pActor);
    Of(kind5)[actorType] = 5;
    Val ignoring = Wrapped(4, 50, a::pActor);
    Of(ignoring)[ignoreScreenWrap] = 1;
    Val dead = Wrapped(4, 70, a::pEnemyDeath);
    Val player = WrappedPlayer(4, 90, 1);
    Val dying = WrappedPlayer(4, 110, 2);
    Of(dying)[isDying] = 1;
    Val outside = Wrapped(4, 400, a::pActor);  // below the zone
    Of(outside)[x] = 4;

    // Paused, so that the dying enemy holds still: the wrap runs all the same.
    global[g::pause_All] = 1;
    global[g::player_Warping] = 1;
    StepWithParity(true);
    EXPECT_EQ(Real(Of(player)[x]), 4) << "no player is wrapped during a warp";
    EXPECT_EQ(Real(Of(actor)[x]), 4 + roomWidth) << "actors still are";
    Of(actor)[x] = 4;

    global[g::player_Warping] = 0;
    StepWithParity(true);
    const std::pair<Val*, bool> cases[] = {{&actor, true},  {&kind5, false}, {&ignoring, false}, {&dead, true},
                                           {&player, true}, {&dying, false}, {&outside, false}};
    int n = 0;
    for (const auto& [inst, moves] : cases) {
        EXPECT_EQ(Real(Of(*inst)[x]), moves ? 4 + roomWidth : 4) << "case " << n;
        ++n;
    }
}

// A star falls with a wobble of its drawing position; at the destruction
// line (view bottom + 30) it is not yet below it, one pixel further it is
// destroyed in the frame it moves. Its trail pieces are marked destructible
// in that frame.
TEST_F(Unlocks, StarFallsAndIsDestroyedBelowTheView) {
    const double line = Real(global[g::view_Y2]) + 30;
    Val star = Create(40, line - 1, kFallingStar);
    Of(star)[speed_H] = 2;
    Of(star)[speed_V] = 1;
    Of(star)[depth] = 10;
    Val piece = Create(0, 0, a::oEffect);
    Of(piece)[loops] = 0;
    Of(piece)[isDestructible] = 0;
    for (int i = 0; i < 4; ++i) Of(star)[starObject][i] = i == 2 ? Val(piece) : Val(-4);

    Step();  // from line - 1 to the line itself
    ASSERT_TRUE(Active(star));
    EXPECT_EQ(Real(Of(star)[x]), 42);
    EXPECT_EQ(Real(Of(star)[y]), line);
    const double wobble = std::sin(40 * 0.5) * 0.5;
    EXPECT_NEAR(Real(Of(star)[drawOffset_X]), 42 + wobble, 1e-9);
    EXPECT_NEAR(Real(Of(star)[drawOffset_Y]), line - wobble * 0.5, 1e-9);

    Step();  // at the line: not below it, so it moves on
    ASSERT_TRUE(Active(star));
    EXPECT_EQ(Real(Of(piece)[isDestructible]), 0);
    Step();  // below it: moves and goes in the same frame
    EXPECT_FALSE(Active(star));
    EXPECT_EQ(Real(Of(piece)[isDestructible]), 4);
    EXPECT_TRUE(Active(piece)) << "the trail outlives its star";
}

// A trail piece with more than three loops is placed again around the star,
// drifting against the star at 15 % to 30 % of its speed; one with three
// loops is left alone.
TEST_F(Unlocks, StarReseedsPlayedOutTrailPieces) {
    Val star = Create(100, 50, kFallingStar);
    Of(star)[speed_H] = 10;
    Of(star)[speed_V] = 20;
    Of(star)[depth] = 10;
    Val pieces[4];
    for (int i = 0; i < 4; ++i) {
        pieces[i] = Create(-500, -500, a::oEffect);
        Of(pieces[i])[loops] = i == 0 ? 3 : 4;
        Of(pieces[i])[speed_H] = 0;
        Of(pieces[i])[speed_V] = 0;
        Of(star)[starObject][i] = pieces[i];
    }
    Step();
    EXPECT_EQ(Real(Of(pieces[0])[x]), -500);
    EXPECT_EQ(Real(Of(pieces[0])[loops]), 3);
    for (int i = 1; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Real(Of(pieces[i])[loops]), 0);
        EXPECT_LE(std::abs(Real(Of(pieces[i])[x]) - 100), 20);
        EXPECT_LE(std::abs(Real(Of(pieces[i])[y]) - 50), 20);
        const double h = Real(Of(pieces[i])[speed_H]), v = Real(Of(pieces[i])[speed_V]);
        EXPECT_TRUE(h <= -1.5 + 1e-9 && h >= -3 - 1e-9) << h;
        EXPECT_TRUE(v <= -3 + 1e-9 && v >= -6 - 1e-9) << v;
        EXPECT_LE(std::abs(Real(Of(pieces[i])[depth]) - 10), 5);
    }
}

// A star that does not fall is never destroyed, even below the view; while
// paused nothing moves.
TEST_F(Unlocks, StillOrPausedStarsStay) {
    const double line = Real(global[g::view_Y2]) + 30;
    Val still = Create(10, line + 50, kFallingStar);
    Of(still)[speed_H] = 3;
    Of(still)[speed_V] = 0;
    Val falling = Create(10, 20, kFallingStar);
    Of(falling)[speed_H] = 3;
    Of(falling)[speed_V] = 2;
    Of(falling)[drawOffset_X] = -1;
    for (const Val& star : {still, falling}) {
        for (int i = 0; i < 4; ++i) Of(star)[starObject][i] = -4;
    }
    global[g::pause_All] = 1;
    Step(2);
    EXPECT_EQ(Real(Of(falling)[y]), 20);
    EXPECT_EQ(Real(Of(falling)[drawOffset_X]), -1);
    global[g::pause_All] = 0;
    Step(2);
    EXPECT_TRUE(Active(still));
    EXPECT_EQ(Real(Of(still)[x]), 10);
    EXPECT_EQ(Real(Of(falling)[y]), 24);
}

// The self-firing cannons set their flags at room start; only the locked one
// locks the fired player to the ground.
TEST_F(Unlocks, SelfFiringCannonsSetTheirFlagsAtRoomStart) {
    struct Case {
        int32_t object;
        double groundLock;
    };
    for (const Case& c : {Case{a::oCannon_Auto_Locked, 1}, Case{a::oCannon_Auto_Unlocked, 0}}) {
        Val cannon = Create(100, 100, c.object);
        EXPECT_EQ(Real(Of(cannon)[fire_Auto]), 0);
        for (auto each : frame->With(cannon)) frame->Call(fn::event_perform, 7, 4);
        EXPECT_EQ(Real(Of(cannon)[fire_Auto]), 1);
        EXPECT_EQ(Real(Of(cannon)[groundLock]), c.groundLock);
        frame->Call(fn::instance_destroy, cannon);
    }
}

// The fill never animates by itself, whatever the game speed, and is drawn
// at the batcher's draw values with the chaos visibility as its alpha.
TEST_F(Unlocks, CannonFillDrawsAtItsDrawValues) {
    global[g::ImageGameSpeedMultiplier] = 2;
    Val fill = Create(100, 100, a::oCannon_Fill);
    EXPECT_EQ(Real(Of(fill)[image_speed]), 0);
    // A small sprite whose fill has a clear red, drawn at (20, 10) twice as
    // wide; its colour is read inside its border.
    int32_t sprite = 2;
    while (sprite < 200 && (FillRed(sprite) < 0.3 || Real(frame->Call(fn::sprite_get_width, Spr(sprite))) > 40 ||
                            Real(frame->Call(fn::sprite_get_width, Spr(sprite))) < 8 ||
                            Real(frame->Call(fn::sprite_get_height, Spr(sprite))) < 8)) {
        ++sprite;
    }
    ASSERT_LT(sprite, 200);
    const int w = int(Real(frame->Call(fn::sprite_get_width, Spr(sprite))));
    Of(fill)[sprite_index] = Spr(sprite);
    Of(fill)[image_index] = 0;
    Of(fill)[drawOffset_X] = 20;
    Of(fill)[drawOffset_Y] = 10;
    Of(fill)[drawSquish_X] = 2;
    Of(fill)[drawSquish_Y] = 1;
    Of(fill)[image_angle] = 0;
    Of(fill)[image_blend] = 16777215;
    Of(fill)[chaos_VISIBILITY] = 1;
    // The placeholder sprites have their origin at the top-left corner.
    const int top = 10 + 3, left = 20 + 3, right = 20 + 2 * w - 4;
    int32_t s = DrawnOn(fill, 8, 0, 160, 120);
    const double red = FillRed(sprite);
    EXPECT_NEAR(Red(s, left, top), red, 0.01);
    EXPECT_NEAR(Red(s, right, top), red, 0.01) << "stretched twice as wide";
    EXPECT_NEAR(Red(s, 20 + 2 * w + 2, top), 0, 0.01);
    EXPECT_NEAR(Red(s, 100 + 3, 100 + 3), 0, 0.01) << "not drawn at x, y";
    Surface_Free(s, true);
    Of(fill)[chaos_VISIBILITY] = 0;
    s = DrawnOn(fill, 8, 0, 160, 120);
    EXPECT_NEAR(Red(s, left, top), 0, 0.01) << "invisible under the chaos visibility";
    Surface_Free(s, true);
}

// Whatever overlaps the zone is kept from the randomizer; a player keeps
// every player, the one outside too; a crate in it goes only while the
// randomizer mode is on.
TEST_F(Unlocks, NoRandomizeZoneMarksWhatOverlapsIt) {
    Val zone = Create(0, 0, a::oCannotRandomize);
    Of(zone)[sprite_index] = Spr(kBox);
    Of(zone)[image_xscale] = 4;
    Of(zone)[image_yscale] = 4;
    Val inside = WrappedPlayer(10, 10, 1);
    Val outside = WrappedPlayer(300, 150, 2);
    Val enemy = Actor(30, 30, a::pActor);
    Of(enemy)[actorType] = 1;
    Val farEnemy = Actor(300, 100, a::pActor);
    Of(farEnemy)[actorType] = 1;
    Val collectible = Create(20, 40, a::pCollectible);
    Val warp = Create(40, 20, a::oWarpBack);
    for (const Val& inst : {collectible, warp}) Of(inst)[sprite_index] = Spr(kBox);
    Val crate = Create(40, 40, a::pCrate);
    Of(crate)[sprite_index] = Spr(kBox);
    for (const Val& inst : {inside, outside, enemy, farEnemy, collectible, warp}) Of(inst)[canRandomize] = 1;

    global[g::mode_Randomizer] = 0;
    Step();
    const std::pair<Val*, double> cases[] = {{&inside, 0},      {&outside, 0}, {&enemy, 0},
                                             {&farEnemy, 1},    {&collectible, 0}, {&warp, 0}};
    int n = 0;
    for (const auto& [inst, expected] : cases) EXPECT_EQ(Real(Of(*inst)[canRandomize]), expected) << "case " << n++;
    EXPECT_TRUE(Active(crate)) << "left alone while the randomizer is off";

    global[g::mode_Randomizer] = 1;
    Step();
    EXPECT_FALSE(Active(crate));
}

}  // namespace

namespace {

// The Vorido mount stays where it is placed; a kill bar placed mirrored (or
// with x scale 0) shows its second frame, one placed as drawn keeps its own.
TEST_F(Unlocks, StageObjectVariants) {
    Val vorido = Create(50, 50, a::oVorido);
    EXPECT_EQ(Real(Of(vorido)[falls]), 0);
    struct Case {
        double xscale, frame;
    };
    for (const Case& c : {Case{-1, 1}, Case{0, 1}, Case{1, 0}}) {
        Val bar = Create(0, 0, a::oCloud_KillBar);
        Of(bar)[image_xscale] = c.xscale;
        Of(bar)[image_index] = 0;
        for (auto each : frame->With(bar)) frame->Call(fn::event_perform, 0, 0);
        EXPECT_EQ(Real(Of(bar)[image_index]), c.frame) << c.xscale;
    }
}

// Each region's pillar makes its own platform when its alarm fires; only the
// factory's rings another bell, and the forest's is the parent's own choice.
TEST_F(Unlocks, AttackPillarVariantsMakeTheirRegionsPlatform) {
    struct Case {
        int32_t pillar, platform, bell;
    };
    const Case cases[] = {
        {a::pAttackPillar, a::kPillarPlatformForest, a::kSpritePillarBell},
        {a::oAttackPillar_Factory, a::oPlatform_AttackPillar_Factory, a::kSpritePillarBellFactory},
        {a::oAttackPillar_Floral, a::kPillarPlatformFloral, a::kSpritePillarBell},
        {a::oAttackPillar_Forest, a::kPillarPlatformForest, a::kSpritePillarBell},
        {a::oAttackPillar_Snow, a::oPlatform_AttackPillar_Snow, a::kSpritePillarBell},
    };
    for (const Case& c : cases) {
        Val made_by = Create(100, 100, c.pillar);
        EXPECT_TRUE(Eq(Of(made_by)[target_Object], Obj(c.platform))) << c.pillar;
        EXPECT_TRUE(Eq(Of(made_by)[bellSprite], Spr(c.bell))) << c.pillar;
        for (auto each : frame->With(made_by)) frame->Call(fn::event_perform, 2, 11);
        Val made = Of(made_by)[platform];
        EXPECT_TRUE(Eq(Of(made)[object_index], Obj(c.platform))) << c.pillar;
        EXPECT_TRUE(Eq(Of(made)[pillar], Of(made_by)[id])) << c.pillar;
    }
}

// Every moving platform's hit pause counts down each frame, paused or not; a
// pillar platform's own pass counts it once more while nothing is paused and
// no player is held, so its pause runs out twice as fast while it runs.
TEST_F(Unlocks, PillarPlatformsHitPauseCountsInBothPasses) {
    Val pillarPlatform = Create(100, 100, a::pPlatform_AttackPillar);
    Val moving = Create(200, 100, a::oPlatform_Move);
    struct Case {
        const char* what;
        double pauseAll, pausePlayer;
        int frames;
        double pillar, other;
    };
    const Case cases[] = {
        {"running", 0, 0, 5, 0, 5},
        {"paused", 1, 0, 3, 7, 7},
        {"a player held", 0, 1, 3, 7, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        global[g::pause_All] = c.pauseAll;
        global[g::pause_Player] = c.pausePlayer;
        Of(pillarPlatform)[collisionPause] = 10;
        Of(moving)[collisionPause] = 10;
        for (int i = 0; i < c.frames; ++i) {
            for (auto each : frame->With(batcher)) frame->Call(fn::event_perform, 3, 1);
        }
        EXPECT_EQ(Real(Of(pillarPlatform)[collisionPause]), c.pillar);
        EXPECT_EQ(Real(Of(moving)[collisionPause]), c.other);
    }
    global[g::pause_All] = 0;
    global[g::pause_Player] = 0;
}

}  // namespace

namespace {

// Cannon markers, applied by the attribute pass to the cannon under them:
// the shot distance of a diagonal power marker, the direction and speed of a
// circle rotation (flipped turns the other way), and the speed marker only in
// the room's frames 5 to 14 (else it waits).
TEST_F(Unlocks, CannonMarkersSetUpTheCannonUnderThem) {
    struct Case {
        int32_t marker;
        double sx, sy, roomFrame;
        const kwl::Var& name;
        double value;
        bool used;
    };
    const Case cases[] = {
        {a::kMarkerFireRange, 3, 1, 100, fire_Distance, 30, true},
        {a::kMarkerFireRangeV, 1, 2, 100, fire_Distance, 30, true},
        {a::kMarkerSpinContinuous, 2, 1, 100, angle_Direction, 1, true},
        {a::kMarkerSpinContinuous, -2, 1, 100, angle_Direction, -1, true},
        {a::kMarkerSpinContinuous, -2, 1, 100, angle_Speed, 2.4, true},
        {a::kMarkerSpeedScale, 2, 3, 5, move_Speed_H, 2, true},
        {a::kMarkerSpeedScale, 2, 3, 14, move_Speed_Multiplier, 2.5, true},
        {a::kMarkerSpeedScale, 2, 3, 15, move_Speed_H, 1, false},
        {a::kMarkerSpeedScale, 2, 3, 4, move_Speed_V, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name.text) + " at frame " + std::to_string(c.roomFrame));
        global[g::frameCount_Room] = c.roomFrame;
        Val cannon = Create(100, 50, a::kObjectFamily);
        Of(cannon)[sprite_index] = Spr(kBox);
        for (auto each : frame->With(cannon)) frame->Call(object_Variables);
        Of(cannon)[actorType] = 1;
        Of(cannon)[angle_Delay_Node_Amount] = 10;
        Of(cannon)[move_Speed_H] = 1;
        Of(cannon)[move_Speed_V] = 1;
        Of(cannon)[move_Speed_Multiplier] = 1;
        Val marker = Create(c.sx < 0 ? 110 : 100, 50, c.marker);
        Of(marker)[sprite_index] = Spr(kBox);
        Of(marker)[image_xscale] = c.sx;
        Of(marker)[image_yscale] = c.sy;
        Of(marker)[destroyDelay] = 0;
        Of(marker)[dontDestroy] = 0;
        Of(marker)[ignore] = -1;
        for (auto each : frame->With(batcher)) frame->Call(object_Attributes, undefined);
        EXPECT_NEAR(Real(Of(cannon)[c.name]), c.value, 1e-9);
        EXPECT_EQ(Active(marker), !c.used);
        frame->Call(fn::instance_destroy, cannon);
        if (Active(marker)) frame->Call(fn::instance_destroy, marker);
    }
}

}  // namespace
