// The Devidoza avatar that the players steer in the storm fight, on the
// stand-in package: its creation, its end step (controls of every living
// player, attack, dive, defeat), its two contacts, its pose chain and its
// drawing read back from the headless device. The scripts it hands work to
// are recorded.
#include <memory>
#include <string>
#include <vector>

#include "runner/object/Event_Dispatch.h"
#include "tests/game/CallRecord.h"
#include "tests/game/StageDraw.h"


namespace {

std::vector<std::string> g_davCalls;

void Note(const char* name, kwl::Frame& f) { g_davCalls.push_back(gametest::DescribeCall(name, f)); }

}  // namespace

#define DAV_RECORDER(name) \
    KWL_ROUTINE_NAMED(davtest_##name, "davtest_" #name, 0) { Note(#name, *this); }

DAV_RECORDER(squish_Set)
DAV_RECORDER(screenshake_Impact)
DAV_RECORDER(pause_Target)

// sfx_Play answers a voice id of 7.
KWL_ROUTINE_NAMED(davtest_sfx_Play, "davtest_sfx_Play", 0) {
    Note("sfx_Play", *this);
    Return(7);
}
// The rumble names the player whose pad it is.
KWL_ROUTINE_NAMED(davtest_gamepad_Vibrate, "davtest_gamepad_Vibrate", 0) {
    Note("gamepad_Vibrate", *this);
    g_davCalls.back() += "@" + std::to_string(int(ToReal(self[player])));
}
// The damaged enemy is named by its object.
KWL_ROUTINE_NAMED(davtest_enemy_Damage, "davtest_enemy_Damage", 0) {
    Note("enemy_Damage", *this);
    g_davCalls.back() += "@" + std::to_string(int(ToReal(self[object_index])));
}
// The shot: noted, and made as a plain instance of the object asked for.
KWL_ROUTINE_NAMED(davtest_action_Shoot, "davtest_action_Shoot", 0) {
    Note("action_Shoot", *this);
    Return(Call(fn::instance_create_depth, arg(3), arg(4), arg(5), arg(0)));
}

namespace {

constexpr int kStepEvent = 3, kEndStep = 2, kCollisionEvent = 4, kOtherEvent = 7, kAnimationEnd = 7, kDrawEvent = 8;
// The avatar's dive range in these tests: top and bottom.
constexpr double kTop = 120;
constexpr double kBottom = 150;

class DevidozaAvatar : public StageDraw {
protected:
    void SetUp() override {
        StageDraw::SetUp();
        if (HasFatalFailure()) return;
        g_davCalls.clear();
        const std::pair<kwl::Script*, KwlRoutine> swapped[] = {
            {&sfx_Play, davtest_sfx_Play},
            {&gamepad_Vibrate, davtest_gamepad_Vibrate},
            {&action_Shoot, davtest_action_Shoot},
            {&squish_Set, davtest_squish_Set},
            {&screenshake_Impact, davtest_screenshake_Impact},
            {&pause_Target, davtest_pause_Target},
            {&enemy_Damage, davtest_enemy_Damage},
        };
        for (const auto& [script, recorder] : swapped) swaps.push_back(std::make_unique<Swap>(*script, recorder));
        global[g::pause_All] = 0;
        global[g::option_Gameplay_Flashes] = 1;
        global[g::player_isDead][0] = 0;
        global[g::player_isDead][1] = 0;
    }
    void TearDown() override {
        swaps.clear();
        g_davCalls.clear();
        StageDraw::TearDown();
    }
    // The avatar made at the bottom of its range, then lifted to the top as
    // the director's entrance does, and activated. Its animation stands still
    // unless a test moves it.
    Val Avatar() {
        Val avatar = Create(100, kBottom, a::oPlayer_Devidoza);
        Of(avatar)[diveYTop] = kTop;
        Of(avatar)[diveYTarget] = kTop;
        Of(avatar)[y] = kTop;
        Of(avatar)[isActive] = 1;
        Of(avatar)[image_speed] = 0;
        return avatar;
    }
    // A player holding nothing.
    Val Rider(int number) {
        Val p = Player(10 + 20 * number, 10, number);
        for (kwl::Var* v : {&act_Left, &act_Right, &act_Up, &act_Down, &act_Attack, &hold_Attack_Lock,
                            &hold_Down_Lock, &hold_Up_Lock}) {
            Of(p)[*v] = 0;
        }
        return p;
    }
    Val Director() {
        Val director = Create(0, 0, a::oCutscene_Boss6);
        for (int row = 0; row < 4; ++row) {
            for (int col = 0; col < 2; ++col) Of(director)[healthBar][row][col] = 0;
        }
        Of(director)[healthBarFrames] = 28;
        return director;
    }
    Val Storm() {
        Val storm = Create(300, 60, a::oVirazStorm);
        Of(storm)[attackFrequency] = 150;
        Of(storm)[pause_Action] = 40;
        Of(storm)[isActive] = 2;
        return storm;
    }
    void EndStep(const Val& avatar, int frames = 1) {
        for (int i = 0; i < frames; ++i) Perform(avatar, kStepEvent, kEndStep);
    }
    void Perform(const Val& inst, int kind, int subtype) {
        for (auto each : frame->With(inst)) frame->Call(fn::event_perform, kind, subtype);
    }
    // The avatar's collision event with other, as the collision pass runs it.
    void Touch(const Val& avatar, const Val& other, int32_t object) {
        ASSERT_TRUE(Event_PerformOnInstance(Instance_FindById(ToInt(avatar)), Instance_FindById(ToInt(other)),
                                            kCollisionEvent, object));
    }
    int CallsOf(const std::string& prefix) {
        int n = 0;
        for (const std::string& c : g_davCalls) n += c.rfind(prefix, 0) == 0 ? 1 : 0;
        return n;
    }
    bool Shows(const Val& inst, int32_t sprite) { return Eq(Of(inst)[sprite_index], Spr(sprite)); }
    // The two riders in the order the runner visits the players.
    std::pair<Val, Val> Riders() {
        Rider(0);
        Rider(1);
        std::vector<Val> order;
        for (auto each : frame->With(Obj(a::pPlayer))) order.push_back(frame->self[id]);
        return {order[0], order[1]};
    }
    // A placeholder sprite's fill and a pixel of an 8-bit surface, as 0xRRGGBB.
    static uint32_t Fill(int32_t sprite) { return PlaceholderColour(sprite, 0) & 0xFFFFFF; }
    uint32_t Rgb(int32_t surface, int x, int y) {
        Val pixel = frame->Call(surface_getpixel_ext, kwl::Frame::AssetRef(REF_SURFACE, surface), x, y);
        const uint32_t v = uint32_t(Real(pixel));
        return (v & 0xFF) << 16 | (v & 0xFF00) | (v >> 16 & 0xFF);
    }

    std::vector<std::unique_ptr<Swap>> swaps;
};

// ---- creation ----

TEST_F(DevidozaAvatar, StartsWithFourHitPointsItsRangeAtItsHeightAndEmptyTentacles) {
    Val avatar = Create(100, 140, a::oPlayer_Devidoza);
    EXPECT_EQ(V(avatar, hp), 4);
    EXPECT_EQ(V(avatar, twister), 0);
    EXPECT_EQ(V(avatar, attackDelay), 36);
    EXPECT_EQ(V(avatar, diveDelay), 3);
    for (auto* v : {&diveYTop, &diveYBottom, &diveYTarget}) EXPECT_EQ(V(avatar, *v), 140);
    EXPECT_EQ(V(avatar, origin_X), 100);
    EXPECT_EQ(V(avatar, pause_Action), 0);
    EXPECT_EQ(V(avatar, pause_Action2), 0);
    EXPECT_EQ(V(avatar, isActive), 0);
    EXPECT_EQ(V(avatar, isEnemy), 1);
    EXPECT_DOUBLE_EQ(V(avatar, hover_Timer_Max), 0.1);
    EXPECT_EQ(V(avatar, hover_Timer_Speed), 1);
    EXPECT_EQ(V(avatar, hatSprite), a::kSpriteDevidozaHatBase);
    EXPECT_EQ(V(avatar, tentacleSprite_Back), a::kSpriteTentacleEmpty);
    EXPECT_EQ(V(avatar, tentacleSprite_Front), a::kSpriteTentacleEmpty);
    EXPECT_EQ(V(avatar, tentacleFrames), Real(frame->Call(fn::sprite_get_number, Spr(a::kSpriteTentacleEmpty))));
    EXPECT_TRUE(kwl::IsMethod(Of(avatar)[vibrateController]));
}

// ---- the end step ----

TEST_F(DevidozaAvatar, TheFirstLivingPlayerWithInputOnAnAxisSetsItAndTheSlideStaysNearTheStart) {
    struct Case {
        int first, second;  // -1 left, 1 right, 0 nothing
        bool firstDead;
        double dx;
    };
    const Case cases[] = {
        {1, -1, false, 1},   // the first visited wins
        {0, -1, false, -1},  // no input from the first: the second sets it
        {-1, 1, true, 1},    // a dead player's controls are ignored
    };
    for (const Case& c : cases) {
        Val avatar = Avatar();
        auto [first, second] = Riders();
        global[g::player_isDead][int(V(first, player))] = c.firstDead ? 1 : 0;
        Of(first)[c.first > 0 ? act_Right : act_Left] = c.first != 0 ? 1 : 0;
        Of(second)[c.second > 0 ? act_Right : act_Left] = c.second != 0 ? 1 : 0;
        EndStep(avatar);
        EXPECT_EQ(V(avatar, x), 100 + c.dx) << c.first << " " << c.second;
        for (const Val& inst : {avatar, first, second}) frame->Call(fn::instance_destroy, inst);
        global[g::player_isDead][0] = 0;
        global[g::player_isDead][1] = 0;
    }
    // Held right: 30 pixels from the start and no further.
    Val avatar = Avatar();
    Val p0 = Rider(0);
    Of(p0)[act_Right] = 1;
    EndStep(avatar, 40);
    EXPECT_EQ(V(avatar, x), 130);
}

TEST_F(DevidozaAvatar, AnAttackWindsUpAndFiresOnceAtItsThirdImageWhileTheButtonIsHeld) {
    Val avatar = Avatar();
    Val p0 = Rider(0);
    Val p1 = Rider(1);
    global[g::player_isDead][1] = 1;
    Of(p0)[act_Attack] = 1;
    EndStep(avatar);
    EXPECT_EQ(V(avatar, pause_Action), 9999);
    EXPECT_TRUE(Shows(avatar, a::kSpriteDevidozaAvatarAttack));
    EXPECT_EQ(V(avatar, hatSprite), a::kSpriteDevidozaHatAttack);
    EXPECT_EQ(V(avatar, sfx_Action), 7);
    EXPECT_EQ(V(p0, hold_Attack_Lock), 1);
    EXPECT_EQ(g_davCalls, std::vector<std::string>{"sfx_Play(130,100,0,0.4,-1)"});

    // No shot before the third image.
    EndStep(avatar, 2);
    EXPECT_EQ(CallsOf("action_Shoot"), 0);
    Of(avatar)[image_index] = 2;
    g_davCalls.clear();
    EndStep(avatar);
    // From 12 right of and 12 above the avatar, 10 in front; only the living
    // player's pad rumbles.
    EXPECT_EQ(g_davCalls, (std::vector<std::string>{"action_Shoot(480,1,2.9,112,108," +
                                                        std::to_string(int(V(avatar, depth) - 10)) + ",u,0)",
                                                    "gamepad_Vibrate(0.5,0.5,0.3)@0"}));
    EXPECT_EQ(V(avatar, pause_Action), 36);
    Val shot = frame->Call(fn::instance_find, Obj(a::kAvatarShot), 0);
    EXPECT_FALSE(frame->Has(shot, hover_Timer_Speed));  // no up held: no rising bob

    // Held through the cooldown: no second wind-up until the button is let go.
    Of(avatar)[sprite_index] = Spr(a::kSpriteDevidozaAvatarBase);
    EndStep(avatar, 40);
    EXPECT_EQ(V(avatar, pause_Action), 0);
    EXPECT_TRUE(Shows(avatar, a::kSpriteDevidozaAvatarBase));
    Of(p0)[act_Attack] = 0;
    EndStep(avatar);
    EXPECT_EQ(V(p0, hold_Attack_Lock), 0);
    Of(p0)[act_Attack] = 1;
    EndStep(avatar);
    EXPECT_EQ(V(avatar, pause_Action), 9999);
}

TEST_F(DevidozaAvatar, UpHeldAsTheShotLeavesSendsItRising) {
    Val avatar = Avatar();
    Val p0 = Rider(0);
    Of(avatar)[pause_Action] = 50;
    Of(avatar)[sprite_index] = Spr(a::kSpriteDevidozaAvatarAttack);
    Of(avatar)[image_index] = 2;
    Of(p0)[act_Up] = 1;
    Of(p0)[hold_Up_Lock] = 1;  // already at the top: up moves nothing
    EndStep(avatar);
    Val shot = frame->Call(fn::instance_find, Obj(a::kAvatarShot), 0);
    ASSERT_TRUE(Active(shot));
    EXPECT_EQ(V(shot, move_Direction), 1);
    EXPECT_EQ(V(shot, hover_Timer_Max), -1);
    EXPECT_DOUBLE_EQ(V(shot, hover_Timer_Speed), -0.8);
    EXPECT_EQ(Real(Of(shot)[names::alarm][0]), 12);
}

TEST_F(DevidozaAvatar, AnAttackIsRefusedWhileDivedOrHurtAndTheLockIsReleased) {
    struct Case {
        bool dived, hurt, up;
    };
    for (const Case c : {Case{true, false, false}, Case{false, true, false}, Case{true, false, true}}) {
        Val avatar = Avatar();
        Val p0 = Rider(0);
        if (c.dived) {
            Of(avatar)[y] = kBottom;
            Of(avatar)[diveYTarget] = kBottom;
        }
        if (c.hurt) Of(avatar)[sprite_index] = Spr(a::kSpriteDevidozaAvatarHurt);
        Of(p0)[act_Attack] = 1;
        Of(p0)[hold_Attack_Lock] = 1;
        Of(p0)[act_Up] = c.up ? 1 : 0;
        EndStep(avatar);
        EXPECT_EQ(V(avatar, pause_Action), 0) << c.dived << c.hurt;
        EXPECT_EQ(V(p0, hold_Attack_Lock), 0) << c.dived << c.hurt;
        // Up while dived starts the rise in the same step.
        EXPECT_EQ(V(avatar, diveYTarget), c.dived && !c.up ? kBottom : kTop);
        EXPECT_EQ(V(avatar, pause_Action2), c.up ? 9999 : 0);
        EXPECT_EQ(V(avatar, y), c.up ? kBottom - 2 : (c.dived ? kBottom : kTop));
        for (const Val& inst : {avatar, p0}) frame->Call(fn::instance_destroy, inst);
    }
}

TEST_F(DevidozaAvatar, ADiveGoesDownAtThreeAndUpAtTwoWithTheControlsLocked) {
    Val avatar = Avatar();
    // The attack of the player visited first is taken before the other's dive.
    auto [attacker, p0] = Riders();
    // An attack and a dive start in the same step; up and down together: down wins.
    Of(attacker)[act_Attack] = 1;
    Of(p0)[act_Down] = 1;
    Of(p0)[act_Up] = 1;
    EndStep(avatar);
    EXPECT_EQ(V(avatar, diveYTarget), kBottom);
    EXPECT_EQ(V(avatar, pause_Action2), 9999);
    EXPECT_EQ(V(p0, hold_Down_Lock), 1);
    EXPECT_EQ(V(p0, hold_Up_Lock), 0);
    EXPECT_EQ(V(avatar, y), kTop + 3);
    EXPECT_EQ(g_davCalls, (std::vector<std::string>{"sfx_Play(130,100,0,0.4,-1)", "sfx_Play(308,100,0,1.25)"}));
    // The wind-up is not followed here: the attack pose of the stand-in never
    // reaches its shot, which would hold every later press.
    Of(avatar)[pause_Action] = 0;

    // Travelling: no input, not even sideways; the dive locks are cleared.
    Of(p0)[act_Up] = 0;
    Of(p0)[act_Right] = 1;
    Of(attacker)[act_Attack] = 0;
    EndStep(avatar, 8);
    EXPECT_EQ(V(avatar, y), kTop + 27);
    EXPECT_EQ(V(avatar, x), 100);
    EXPECT_EQ(V(p0, hold_Down_Lock), 0);
    // Arrival: three locked steps, then input again.
    EndStep(avatar);
    EXPECT_EQ(V(avatar, y), kBottom);
    EXPECT_EQ(V(avatar, pause_Action2), 3);
    EndStep(avatar, 2);
    EXPECT_EQ(V(avatar, x), 100);
    EndStep(avatar);
    EXPECT_EQ(V(avatar, x), 101);
    // Down again at the bottom: nothing, and no lock.
    EXPECT_EQ(V(avatar, pause_Action2), 0);
    EXPECT_EQ(V(p0, hold_Down_Lock), 0);

    // The rise: 2 a step, and the sound of the top on arrival.
    Of(p0)[act_Down] = 0;
    Of(p0)[act_Right] = 0;
    Of(p0)[act_Up] = 1;
    g_davCalls.clear();
    EndStep(avatar, 15);
    EXPECT_EQ(V(avatar, y), kTop);
    EXPECT_EQ(V(p0, hold_Up_Lock), 0);  // cleared while travelling
    EXPECT_EQ(g_davCalls, (std::vector<std::string>{"sfx_Play(308,100,0,1.25)", "sfx_Play(309,100,0,1)"}));
}

TEST_F(DevidozaAvatar, TheLastHitPointCallsTheTwisterAndADefeatedAvatarSinksOutOfTheRoom) {
    for (double points : {2.0, 1.0}) {
        Val avatar = Avatar();
        Of(avatar)[hp] = points;
        EndStep(avatar);
        EXPECT_EQ(V(avatar, twister), points == 1 ? 1 : 0) << points;
        frame->Call(fn::instance_destroy, avatar);
    }
    const double floor = Real(Of(Avatar())[room_height]) + 60;
    struct Case {
        double hp, twister;
    };
    for (const Case c : {Case{0, 0}, Case{3, 2}}) {
        Val avatar = Avatar();
        Of(avatar)[hp] = c.hp;
        Of(avatar)[twister] = c.twister;
        Of(avatar)[y] = floor - 3;
        Of(avatar)[pause_Action] = 20;
        Of(avatar)[collisionPause] = 20;
        Of(avatar)[collisionPause2] = 2;
        EndStep(avatar);
        EXPECT_EQ(V(avatar, y), floor - 2);
        EXPECT_EQ(V(avatar, collisionPause2), 0);
        EndStep(avatar, 5);
        EXPECT_EQ(V(avatar, y), floor);
        EXPECT_EQ(V(avatar, pause_Action), 20);
        EXPECT_EQ(V(avatar, collisionPause), 20);
        frame->Call(fn::instance_destroy, avatar);
    }
}

TEST_F(DevidozaAvatar, TheMenuFreezesTheStepAndAPauseCountsOnlyAnActiveAvatarsHitStop) {
    Val avatar = Avatar();
    EndStep(avatar);
    const double tentacle = V(avatar, tentacleFrame);
    EXPECT_DOUBLE_EQ(tentacle, Real(global[g::FPS][12]));
    EXPECT_EQ(V(avatar, tBX), V(avatar, drawOffset_X) + 25);
    EXPECT_EQ(V(avatar, tFY), V(avatar, drawOffset_Y) - 2);
    Val menu = Create(0, 0, a::oMenu);
    Of(avatar)[x] = 90;
    EndStep(avatar);
    EXPECT_DOUBLE_EQ(V(avatar, tentacleFrame), tentacle);
    EXPECT_EQ(V(avatar, drawOffset_X), 100 + V(avatar, visualOffset_X));
    frame->Call(fn::instance_destroy, menu);

    global[g::pause_All] = 1;
    for (double active : {0.0, 1.0}) {
        Of(avatar)[isActive] = active;
        Of(avatar)[pause_Impact] = 3;
        EndStep(avatar);
        EXPECT_EQ(V(avatar, pause_Impact), 3 - active) << active;
    }
    EXPECT_DOUBLE_EQ(V(avatar, tentacleFrame), tentacle);
}

// ---- contacts ----

TEST_F(DevidozaAvatar, ADirtBallCostsAHitPointMarksEveryBarAndHoldsTheStorm) {
    Val directors[] = {Director(), Director()};
    Val storms[] = {Storm(), Storm()};
    Val avatar = Avatar();
    Rider(0);
    Val ball = Create(100, 120, a::oDirtBall);
    Touch(avatar, ball, a::oDirtBall);
    EXPECT_EQ(V(avatar, hp), 3);
    for (const Val& d : directors) EXPECT_EQ(Real(Of(d)[healthBar][1][0]), 7);
    for (const Val& s : storms) EXPECT_EQ(V(s, pause_Action), 70);
    EXPECT_EQ(V(avatar, collisionPause), 30);
    EXPECT_TRUE(Shows(avatar, a::kSpriteDevidozaAvatarHurt));
    EXPECT_EQ(V(avatar, pause_Action), 1);
    EXPECT_EQ(V(avatar, pause_Action2), 1);
    EXPECT_EQ(V(avatar, drawFlashes), 2);
    EXPECT_EQ(V(avatar, sfx_Action), 7);
    EXPECT_EQ(g_davCalls,
              (std::vector<std::string>{"gamepad_Vibrate(0.5,0.5,0.3)@0", "sfx_Play(131,100,0,1,-1)",
                                        "squish_Set(1.05,1.25)", "screenshake_Impact(2,-3)", "pause_Target(1,0,0,5)",
                                        "enemy_Damage(u,0,0)@" + std::to_string(a::oDirtBall)}));

    // Immune: neither the avatar nor the ball takes anything. The immunity
    // counts only in active end steps.
    g_davCalls.clear();
    Of(avatar)[isActive] = 0;
    EndStep(avatar, 40);
    Touch(avatar, ball, a::oDirtBall);
    EXPECT_EQ(V(avatar, hp), 3);
    EXPECT_TRUE(g_davCalls.empty());
    Of(avatar)[isActive] = 1;
    EndStep(avatar, 30);
    // Two more hits: the one that leaves a single point lets the storm attack at once.
    global[g::option_Gameplay_Flashes] = 0;
    Of(avatar)[hp] = 2;
    Touch(avatar, ball, a::oDirtBall);
    EXPECT_EQ(V(avatar, hp), 1);
    EXPECT_EQ(V(avatar, drawFlashes), 0);
    for (const Val& s : storms) EXPECT_EQ(V(s, pause_Action), 150);
    Of(avatar)[collisionPause] = 0;
    Touch(avatar, ball, a::oDirtBall);
    EXPECT_EQ(V(avatar, hp), 0);
    for (const Val& d : directors) EXPECT_EQ(Real(Of(d)[healthBar][1][0]), 28);
}

TEST_F(DevidozaAvatar, AHitDuringTheWindUpCancelsTheShot) {
    Val avatar = Avatar();
    Val p0 = Rider(0);
    Of(p0)[act_Attack] = 1;
    EndStep(avatar);
    ASSERT_EQ(V(avatar, pause_Action), 9999);
    Touch(avatar, Create(100, 120, a::oDirtBall), a::oDirtBall);
    Of(avatar)[sprite_index] = Spr(a::kSpriteDevidozaAvatarAttack);
    Of(avatar)[image_index] = 2;
    EndStep(avatar, 3);
    EXPECT_EQ(CallsOf("action_Shoot"), 0);
}

TEST_F(DevidozaAvatar, ATwisterPullsTheAvatarUpAndDefeatsItAtTheTop) {
    Val director = Director();
    Val storms[] = {Storm(), Storm()};
    Val avatar = Avatar();
    Val whirl = Create(100, 140, a::oTwister);
    g_davCalls.clear();  // the twister's own sound
    Of(avatar)[y] = kBottom;
    Of(avatar)[diveYTarget] = kBottom;
    // Below the top: the storms stop and the avatar is pulled up; the sound
    // plays only once for a continuing contact.
    Touch(avatar, whirl, a::oTwister);
    Touch(avatar, whirl, a::oTwister);
    for (const Val& s : storms) {
        EXPECT_EQ(V(s, isActive), 0);
        EXPECT_EQ(V(s, pause_Action), 9999);
    }
    EXPECT_EQ(g_davCalls, std::vector<std::string>{"sfx_Play(136,100,0,1,-1)"});
    EXPECT_EQ(V(avatar, diveYTarget), kTop);
    EXPECT_EQ(V(avatar, pause_Action2), 9999);
    EndStep(avatar, 15);
    ASSERT_EQ(V(avatar, y), kTop);

    // At the top it is caught, whatever its hit points.
    g_davCalls.clear();
    Touch(avatar, whirl, a::oTwister);
    EXPECT_EQ(V(avatar, twister), 2);
    EXPECT_EQ(V(avatar, hp), 4);
    EXPECT_EQ(V(avatar, collisionPause), 9999);
    EXPECT_TRUE(Shows(avatar, a::kSpriteDevidozaAvatarHurt));
    EXPECT_EQ(V(avatar, drawFlashes), 9);
    EXPECT_EQ(Real(Of(director)[healthBar][1][0]), 28);
    EXPECT_EQ(g_davCalls, (std::vector<std::string>{"sfx_Play(131,100,0,1,7)", "sfx_Play(174,100,0,1)",
                                                    "squish_Set(1.05,1.25)", "screenshake_Impact(4,-5)"}));
    // Caught for good: later contacts do nothing; nor does a twister touching
    // an avatar without hit points.
    g_davCalls.clear();
    Touch(avatar, whirl, a::oTwister);
    Val spent = Avatar();
    Of(spent)[hp] = 0;
    Of(storms[0])[isActive] = 2;
    Touch(spent, whirl, a::oTwister);
    EXPECT_TRUE(g_davCalls.empty());
    EXPECT_EQ(V(storms[0], isActive), 2);
    EXPECT_EQ(V(spent, twister), 0);
}

// ---- animation end ----

TEST_F(DevidozaAvatar, PosesFollowEachOtherAndTheHurtPosePlaysThreeTimes) {
    Val avatar = Avatar();
    const std::pair<int32_t, int32_t> chain[] = {
        {a::kSpriteDevidozaAvatarEnter1, a::kSpriteDevidozaAvatarEnter2},
        {a::kSpriteDevidozaAvatarEnter2, a::kSpriteDevidozaAvatarBase},
        {a::kSpriteDevidozaAvatarAttack, a::kSpriteDevidozaAvatarBase},
        {a::kSpriteDevidozaAvatarBase, a::kSpriteDevidozaAvatarBase},
    };
    for (const auto& [ended, next] : chain) {
        Of(avatar)[sprite_index] = Spr(ended);
        Perform(avatar, kOtherEvent, kAnimationEnd);
        EXPECT_TRUE(Shows(avatar, next)) << ended;
    }
    Of(avatar)[sprite_index] = Spr(a::kSpriteDevidozaAvatarHurt);
    Of(avatar)[collisionPause2] = 0;
    for (int n = 1; n <= 2; ++n) {
        Perform(avatar, kOtherEvent, kAnimationEnd);
        EXPECT_TRUE(Shows(avatar, a::kSpriteDevidozaAvatarHurt)) << n;
        EXPECT_EQ(V(avatar, collisionPause2), n);
    }
    Perform(avatar, kOtherEvent, kAnimationEnd);
    EXPECT_TRUE(Shows(avatar, a::kSpriteDevidozaAvatarBase));
    EXPECT_EQ(V(avatar, collisionPause2), 0);
}

// ---- drawing ----

TEST_F(DevidozaAvatar, DrawsBackTentacleBodyHatAndFrontTentacleThenAWhitePassWhileFlashing) {
    Val avatar = Avatar();
    const int32_t back = a::kSpriteDevidozaHatEnter1;
    const int32_t body = a::kSpriteDevidozaAvatarBase;
    const int32_t hat = a::kSpriteDevidozaHatBase;
    const int32_t front = a::kSpriteTentacleEmpty;
    for (int32_t s1 : {back, body, hat, front}) {
        for (int32_t s2 : {back, body, hat, front}) {
            if (s1 != s2) ASSERT_NE(Fill(s1), Fill(s2)) << s1 << " " << s2;
        }
    }
    Of(avatar)[tentacleSprite_Back] = Spr(back);
    Of(avatar)[tentacleSprite_Front] = Spr(front);
    Of(avatar)[hatSprite] = Spr(hat);
    Of(avatar)[sprite_index] = Spr(body);
    Of(avatar)[image_index] = 0;
    Of(avatar)[tentacleFrame] = 0;
    // The body stands centred over its origin, 48 px wide; the hat and the
    // tentacles are drawn from their top-left corners.
    Of(avatar)[drawOffset_X] = 40;
    Of(avatar)[drawOffset_Y] = 20;
    Of(avatar)[tBX] = 50;  // the body's right end, behind it
    Of(avatar)[tBY] = 20;
    Of(avatar)[tFX] = 4;  // the body's left end, in front of it
    Of(avatar)[tFY] = 20;
    Of(avatar)[drawSquish_X] = 1;
    Of(avatar)[drawSquish_Y] = 1;
    Of(avatar)[image_angle] = 0;
    Of(avatar)[image_blend] = 16777215;
    Of(avatar)[drawFlashes] = 0;
    int32_t s = DrawnOn(avatar, kDrawEvent, 0, 96, 64);
    EXPECT_EQ(Rgb(s, 64, 25), Fill(back));   // only the back tentacle
    EXPECT_EQ(Rgb(s, 60, 25), Fill(body));   // the body over the back tentacle
    EXPECT_EQ(Rgb(s, 52, 25), Fill(hat));    // the hat over body and back tentacle
    EXPECT_EQ(Rgb(s, 18, 25), Fill(front));  // the front tentacle over the body
    EXPECT_EQ(Rgb(s, 8, 25), Fill(front));
    EXPECT_EQ(Rgb(s, 80, 25), 0u);
    Surface_Free(s, true);

    // A flash: everything white, and plain again once it is over.
    Of(avatar)[drawFlashes] = 1;
    s = DrawnOn(avatar, kDrawEvent, 0, 96, 64);
    for (int px : {8, 18, 52, 60, 64}) EXPECT_EQ(Rgb(s, px, 25), 0xFFFFFFu) << px;
    EXPECT_EQ(Rgb(s, 80, 25), 0u);
    Surface_Free(s, true);
    Of(avatar)[drawFlashes] = 0;
    s = DrawnOn(avatar, kDrawEvent, 0, 96, 64);
    EXPECT_EQ(Rgb(s, 64, 25), Fill(back));
    Surface_Free(s, true);
    // The front tentacle over the hat as well.
    Of(avatar)[tFX] = 44;
    s = DrawnOn(avatar, kDrawEvent, 0, 96, 64);
    EXPECT_EQ(Rgb(s, 46, 25), Fill(front));
    Surface_Free(s, true);
}

}  // namespace
