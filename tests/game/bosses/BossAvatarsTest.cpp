// The storm boss's layers, clouds, drawing and contacts with the boss-fight
// avatars; the avatars' contact methods, enemy contacts, animation ends and
// drawing; the Ruzova avatar's end step, star trail and wall contact. Run on
// the game's stand-in package with the boss room's floor and dropping
// instance placed in the stage room.
#include <cmath>
#include <string>
#include <vector>

#include "game/objects/bosses/AvatarShared.h"
#include "runner/code/Code_Call.h"
#include "runner/object/Event_Dispatch.h"
#include "tests/game/StageDraw.h"
#include "tests/game/TableCopy.h"

namespace {

// Turns whatever a script value holds into a double the expectations can compare. Undefined
// becomes NAN, and a reference becomes its index, so a sprite or instance reference read back from
// a variable equals the plain integer constant. The two checks come before ToReal, which handles
// the remaining kinds.
double Number(const kwl::In& v) {
    const RValue* r = v.ptr();
    if (Value_Kind(r) == VALUE_UNDEFINED) return NAN;
    if (Value_Kind(r) == VALUE_REF) return Value_RefIndex(r);
    return ToReal(v);
}

// Guards the raw argument array: an index at or past argc gives NAN and argv is not read. NAN
// equals nothing, itself included, so a recorded list with a missing argument cannot match an
// expected list.
double ArgOf(int argc, RValue** argv, int i) { return i < argc ? Number(kwl::In(argv[i])) : NAN; }

// What the recorders saw.
struct Heard {
    // Filled by position in avatartest_Sfx from arguments 0 to 3 and 6 to 8; arguments 4 and 5 are
    // not kept. A change in the order of these fields has to be made in that initializer as well.
    double sound, priority, loop, gain, randomPitch, altPitch, pitch;
};
struct Damaged {
    double who;
    double credit;  // the second argument: undefined (NAN) when defaulted
};
// The recorders are free routines with no access to a fixture, so what they see goes into globals.
// These outlive a test, so Avatars::SetUp empties each one before the next test body runs.
std::vector<Heard> g_heard;
std::vector<double> g_vibrated;                // the player number of each rumble
std::vector<std::vector<double>> g_pauses;     // pause_Target's arguments
std::vector<std::vector<double>> g_shakes;     // screenshake_Impact's arguments
std::vector<Damaged> g_damaged;                // enemy_Damage's self and credit
std::vector<double> g_crates;                  // effect_Crate_Explode's self
// Counts the calls to the replacement of pause_ImpactHandler, which is how a test sees that the
// hit-stop ran although the rest of the step did not.
int g_impactHandled = 0;
int g_fades = 0;

// The boss room's floor and the instance that drops at the defeat.
constexpr int32_t kFloor = 143907;
// Placed at y 0 by Package. The defeat test reads its y first and then expects it 180 lower, so it
// does not depend on that starting height.
constexpr int32_t kDropped = 143924;

}  // namespace

// Replaces sfx_Play: the call is noted and -1 handed back. The values are pushed in the field
// order of Heard, so the jump from argument 3 to argument 6 is intended.
KWL_ROUTINE_NAMED(avatartest_Sfx, "avatartest_Sfx", 9) {
    g_heard.push_back({Number(arg(0)), Number(arg(1)), Number(arg(2)), Number(arg(3)), Number(arg(6)),
                       Number(arg(7)), Number(arg(8))});
    Return(-1);
}
// Stores the player number of the instance that runs the call. One entry is one shaken pad, so the
// size of the list counts rumbles and its contents name the players.
KWL_ROUTINE_NAMED(avatartest_Vibrate, "avatartest_Vibrate", 4) { g_vibrated.push_back(Number(self[player])); }
// Written with the raw routine signature, so argc is at hand and ArgOf can mark an argument left
// out as NAN. The result is returned as it came in.
RValue* avatartest_Pause(ZBObjectBase*, ZBObjectBase*, RValue* result, int argc, RValue** argv) {
    g_pauses.push_back({ArgOf(argc, argv, 0), ArgOf(argc, argv, 1), ArgOf(argc, argv, 2), ArgOf(argc, argv, 3)});
    return result;
}
RValue* avatartest_Shake(ZBObjectBase*, ZBObjectBase*, RValue* result, int argc, RValue** argv) {
    g_shakes.push_back({ArgOf(argc, argv, 0), ArgOf(argc, argv, 1)});
    return result;
}
// The damaged enemy is the instance running the call, hence self's id; the second argument is
// stored as NAN when the caller leaves it to its default.
KWL_ROUTINE_NAMED(avatartest_EnemyDamage, "avatartest_EnemyDamage", 6) {
    g_damaged.push_back({Number(self[id]), Number(arg(1))});
}
KWL_ROUTINE_NAMED(avatartest_Crate, "avatartest_Crate", 2) { g_crates.push_back(Number(self[id])); }
KWL_ROUTINE_NAMED(avatartest_ImpactHandler, "avatartest_ImpactHandler", 0) { ++g_impactHandled; }
KWL_ROUTINE_NAMED(avatartest_Fade, "avatartest_Fade", 3) { ++g_fades; }
// Stands in for set_State, so a call to it changes nothing and the tests look at the fields the
// avatar code writes directly.
KWL_ROUTINE_NAMED(avatartest_Nothing, "avatartest_Nothing", 0) {}

namespace {

// These are the event kinds and subtypes passed to event_perform and the draw helper. kOther and
// kAnimationEnd share the value 7 but are not the same thing: the first is a kind, the second a
// subtype within it.
constexpr int kStep = 3;
constexpr int kEndStep = 2;
constexpr int kCollision = 4;
constexpr int kOther = 7;
constexpr int kAnimationEnd = 7;
constexpr int kDraw = 8;

// The common ground of the fixtures below: it builds the changed package, replaces the game
// routines with the recorders, sets neutral globals and offers helpers that make avatars and run
// their events. A derived SetUp must call this one first and stop if it failed fatally.
class Avatars : public StageDraw {
protected:
    // Built on the first call and then kept in a static, so the tests share one package. The table
    // only views its rows, which is why the extended row lists are statics too and not
    // temporaries.
    std::vector<uint8_t> Package() override {
        static const std::vector<uint8_t> package = [] {
            gametest::TableCopy copy;
            // The rows are copied into a vector so that two can be added. The table's view is set
            // after the last push_back, because growing the vector may move its storage and leave
            // an earlier pointer stale.
            static std::vector<a::InstanceRow> instances(copy.table.instances.begin(), copy.table.instances.end());
            instances.push_back({a::s1, kFloor, a::kStormTwisterCaller, a::noCode, true, 0, 200});
            instances.push_back({a::s1, kDropped, a::kStormTwisterCaller, a::noCode, true, 0, 0});
            copy.table.instances = {instances.data(), instances.size()};
            // Poses with frames to hold or loop over.
            static std::vector<a::SpriteRow> sprites(copy.table.sprites.begin(), copy.table.sprites.end());
            // The second number is the frame count. It has to cover the frames the tests expect:
            // the ram pose is sent to frame 18, which needs at least 19 frames, and the held poses
            // need more than one for their last frame to differ from frame 0.
            const std::pair<int32_t, int32_t> frames[] = {
                {a::kSpriteRuzovaAvatarRam, 24}, {a::kSpriteRuzovaAvatarRun, 10}, {a::kSpriteRuzovaAvatarImpact, 4},
                {a::kSpriteRuzovaAvatarFall, 4},  {a::kSpriteRuzovaAvatarDefeat, 4}, {a::kSpriteAvatarFall, 4},
                {a::kSpriteAvatarRise, 4},        {a::kSpriteAvatarLand, 4}};
            // The sprite rows hold bare pointers into these strings, so the strings are static.
            // The reserve before the loop matters as well: a reallocation would move the strings,
            // and the pointers already stored for short names would dangle.
            static std::vector<std::string> names;
            names.reserve(std::size(frames));
            for (auto [sprite, count] : frames) {
                names.push_back("sprite" + std::to_string(sprite));
                sprites.push_back({names.back().c_str(), sprite, 16, 16, count});
            }
            copy.table.sprites = {sprites.data(), sprites.size()};
            // Effect instances get their create and loop count: the star
            // trail tells its stars from other effects by what that create
            // gives them, and ends them through that count.
            game::PackageOptions options = gametest::BarePlayers();
            options.standIns.erase("kwl_Object_oEffect_Create_0");
            options.standIns.erase("kwl_Object_oEffect_Other_7");
            return copy.Package(options);
        }();
        return package;
    }
    // A fatal assertion in the base SetUp only returns from that function, so the failure is
    // tested before the frame is used. The recorders are emptied before the replacements go in.
    void SetUp() override {
        StageDraw::SetUp();
        if (HasFatalFailure()) return;
        g_heard.clear();
        g_vibrated.clear();
        g_pauses.clear();
        g_shakes.clear();
        g_damaged.clear();
        g_crates.clear();
        g_impactHandled = 0;
        g_fades = 0;
        // The replacements are kept in the fixture, so they stay in place for the whole test body
        // and are dropped together in TearDown. A test that needs one of these routines for real
        // cannot share this fixture unchanged.
        swaps.emplace_back(std::make_unique<Swap>(sfx_Play, avatartest_Sfx));
        swaps.emplace_back(std::make_unique<Swap>(gamepad_Vibrate, avatartest_Vibrate));
        swaps.emplace_back(std::make_unique<Swap>(pause_Target, avatartest_Pause));
        swaps.emplace_back(std::make_unique<Swap>(screenshake_Impact, avatartest_Shake));
        swaps.emplace_back(std::make_unique<Swap>(enemy_Damage, avatartest_EnemyDamage));
        swaps.emplace_back(std::make_unique<Swap>(effect_Crate_Explode, avatartest_Crate));
        swaps.emplace_back(std::make_unique<Swap>(pause_ImpactHandler, avatartest_ImpactHandler));
        swaps.emplace_back(std::make_unique<Swap>(music_Fade, avatartest_Fade));
        swaps.emplace_back(std::make_unique<Swap>(set_State, avatartest_Nothing));
        // The neutral state that single tests depart from: no cutscene, no pause, flashes and
        // particles on, both players alive. Gravity enters expected values directly, as in 0.27 *
        // 0.66 = 0.1782 per frame, and the kill plane at 1000 lies far below the floor at 200.
        global[g::cutscene] = 0;
        global[g::pause_All] = 0;
        global[g::mothMode][0] = 0;
        global[g::option_Gameplay_Flashes] = 1;
        global[g::option_Gameplay_Hasty] = 0;
        global[g::option_Gameplay_Particles] = 1;
        global[g::room_KillPlane] = 1000;
        global[g::gravity] = 0.27;
        for (int i = 0; i < 2; ++i) global[g::player_isDead][i] = 0;
        Of(Placed(kFloor))[sprite_index] = Spr(kBox);
        Of(Placed(kFloor))[image_xscale] = 40;  // 640 wide, its top at 200
    }
    // The replacements go before the stage is torn down. The method rule is a global that some
    // tests turn on, so it is reset here, where it is reached even if an assertion ended the test
    // early.
    void TearDown() override {
        swaps.clear();
        g_BoundMethodTakesCallerOther = false;
        StageDraw::TearDown();
    }
    // Wraps the id of an instance placed by the room in a reference, so that Of and V accept it
    // just like an instance the test created.
    static Val Placed(int32_t id) { return kwl::Frame::AssetRef(REF_INSTANCE, id); }
    // Reads one variable as a double through Number, so an undefined variable shows up as NAN and
    // a sprite reference as its index.
    double V(const Val& inst, kwl::Var& var) { return Number(Of(inst)[var]); }
    // Runs one event with inst as self. Nothing else of the frame runs with it, so a test decides
    // exactly which steps happen and how often.
    void Perform(const Val& inst, int kind, int subtype) {
        for (auto each : frame->With(inst)) frame->Call(fn::event_perform, kind, subtype);
    }
    // Runs the collision event directly, so the two boxes need not overlap for the handler to
    // start; positions matter only to what the handler itself tests. `object` picks the handler. A
    // missing handler fails the assertion, which leaves this helper but not the calling test.
    void Touch(const Val& self, const Val& touched, int32_t object) {
        ASSERT_TRUE(Event_PerformOnInstance(Instance_FindById(ToInt(self)), Instance_FindById(ToInt(touched)),
                                            kCollision, object));
    }
    // The avatars' hurts write into this health bar, so its four rows of two are filled with zeros
    // first. The scene is a parameter because the Ruzova avatar's contacts depend on it: 10 leaves
    // it alone and 11 lets it be hurt.
    Val Director(double scene = 0) {
        Val director = Create(0, 0, a::oCutscene_Boss6);
        for (int row = 0; row < 4; ++row) {
            for (int col = 0; col < 2; ++col) Of(director)[healthBar][row][col] = 0;
        }
        Of(director)[names::scene] = scene;
        return director;
    }
    // A Capt. Pipt avatar with its contact methods, standing still and facing right.
    Val CaptPipt(double x = 100, double y = 100) {
        Val avatar = Create(x, y, a::oPlayer_CaptPipt);
        Of(avatar)[sprite_index] = Spr(kBox);
        // Inside With, frame->self is the avatar, so the methods are made and stored on it.
        // Outcome and the rumble test call them through these two variables.
        for (auto each : frame->With(avatar)) {
            frame->self[attackOutcome] = frame->Method(avatar_CaptPipt_attackOutcome);
            frame->self[vibrateController] = frame->Method(avatar_CaptPipt_vibrateController);
        }
        // Four points match the bar's steps of 7: the first hurt sets it to 7 and the fourth to
        // 28.
        Of(avatar)[hp] = 4;
        Of(avatar)[collisionPause] = 0;
        // -4 is the engine's value for no instance, so no earlier source is on record and the
        // first contact cannot be taken for a repeat.
        Of(avatar)[collisionSuccess] = -4;
        Of(avatar)[object_Direction] = 1;
        Of(avatar)[speed_H] = 0;
        Of(avatar)[speed_V] = 0;
        Of(avatar)[pause_Impact] = 0;
        Of(avatar)[drawFlashes] = 0;
        return avatar;
    }
    // Unlike CaptPipt this sets neither hit points nor methods: the create event supplies seven
    // points and three methods, as StartsFallingWithSevenPointsEmptyLayersAndItsMethods checks.
    // Clearing the collision pause lets the first contact count.
    Val Ruzova(double x = 100, double y = 100) {
        Val avatar = Create(x, y, a::oPlayer_Ruzova);
        Of(avatar)[sprite_index] = Spr(kBox);
        Of(avatar)[collisionPause] = 0;
        Of(avatar)[drawFlashes] = 0;
        return avatar;
    }
    // The avatar's attack outcome for a contact with `touched`.
    template <typename... A>
    double Outcome(const Val& avatar, const Val& touched, A&&... args) {
        Val result;
        // The nesting order is the point. With the touched instance outside and the avatar inside,
        // the avatar is self and the touched one its other at the moment of the call. Whether the
        // method then sees that other is decided by g_BoundMethodTakesCallerOther.
        for (auto t : frame->With(touched)) {
            for (auto each : frame->With(avatar)) {
                result = frame->CallMethod(frame->self[attackOutcome], std::forward<A>(args)...);
            }
        }
        return Number(result);
    }
    // A living, riding player with no input.
    Val Rider(double x, int number) {
        Val p = Player(x, 100, number);
        // Every input is written so that the step code reads a number and not an unset variable.
        // isDuck is cleared here as well and gets its real value below, where number 0 becomes the
        // turtle and number 1 the duck.
        for (kwl::Var* v : {&act_Left, &act_Right, &act_Up, &act_Down, &act_Jump, &hold_Jump_Lock, &isDuck}) {
            Of(p)[*v] = 0;
        }
        Of(p)[isTurtle] = number == 0;
        Of(p)[isDuck] = number == 1;
        return p;
    }

    std::vector<std::unique_ptr<Swap>> swaps;
    // A member, so it is in force before SetUp loads the altered package and stays so until the
    // fixture is destroyed after TearDown.
    gametest::PackageCheckOff m_noCheck;
};

// ---- the storm boss's layers and clouds ----

class StormLayers : public Avatars {
protected:
    // The tests work from exact positions, such as 200 + 4 = 204 for the drawing offset, so the
    // storm is kept from hovering and must stay where it is put.
    void SetUp() override {
        Avatars::SetUp();
        if (HasFatalFailure()) return;
        storm = Create(200, 100, a::oVirazStorm);
        Of(storm)[canHover] = 0;
        Of(storm)[sprite_index] = Spr(kBox);
    }
    void EndStep(int times = 1) {
        for (int i = 0; i < times; ++i) Perform(storm, kStep, kEndStep);
    }
    // Counts effects of whatever sort, not clouds alone. A test that expects one new cloud has to
    // destroy the earlier one first.
    int Clouds() { return int(Number(frame->Call(instance_number, Obj(a::oEffect)))); }
    Val storm;
};

// One storm goes through the whole table, so the rows depend on each other. The float pose appears
// twice and has no entry of its own: after the hurt pose it keeps the hurt layers, after the enter
// pose it keeps the empty ones.
TEST_F(StormLayers, EachSpriteBringsItsBodyAndMouthAndOnlyAVisibleBodyMakesClouds) {
    struct Case {
        int32_t sprite, body, mouth;
        bool clouds;
    };
    // In this order: a sprite not in the table keeps the pair before it.
    const Case cases[] = {
        {a::kSpriteStormHurt, a::kSpriteStormHurtBody, a::kSpriteStormHurtMouth, true},
        {a::kSpriteStormFloat, a::kSpriteStormHurtBody, a::kSpriteStormHurtMouth, true},
        {a::kSpriteStormRoar, a::kSpriteStormRoarBody, a::kSpriteStormRoarMouth, true},
        {a::kSpriteStormRest, a::kSpriteStormBody, a::kSpriteStormMouth, true},
        {a::kSpriteStormStrike, a::kSpriteStormStrikeBody, a::kSpriteStormStrikeMouth, true},
        {a::kSpriteStormAlone, a::kSpriteStormNoLayer, a::kSpriteStormNoLayer, false},
        {a::kSpriteStormEnter, a::kSpriteStormNoLayer, a::kSpriteStormNoLayer, false},
        {a::kSpriteStormFloat, a::kSpriteStormNoLayer, a::kSpriteStormNoLayer, false},
    };
    for (const Case& c : cases) {
        Of(storm)[sprite_index] = Spr(c.sprite);
        // Set again for each row. From 5 one end step can only reach 4, so the countdown shows
        // whether it ran without a cloud being made.
        Of(storm)[particles_countdown] = 5;
        EndStep();
        EXPECT_EQ(V(storm, bodySprite), c.body) << c.sprite;
        EXPECT_EQ(V(storm, mouthSprite), c.mouth) << c.sprite;
        EXPECT_EQ(V(storm, particles), c.clouds ? 1 : 0) << c.sprite;
        // Without clouds the countdown stands still.
        EXPECT_EQ(V(storm, particles_countdown), c.clouds ? 4 : 5) << c.sprite;
    }
}

// The first half checks a cloud made at rest, the second one made after a move. In between the
// first is destroyed, so that index 0 finds the new one and the count is 1 again.
TEST_F(StormLayers, ACloudDriftsAgainstTheStormsLastMoveAndTheNextComesFifteenToThirtyStepsLater) {
    global[g::option_Gameplay_Particles] = 1;
    Of(storm)[depth] = 7;
    Of(storm)[sprite_index] = Spr(a::kSpriteStormRest);
    // Its first unpaused end step makes one at once; at rest it does not drift.
    EndStep();
    ASSERT_EQ(Clouds(), 1);
    Val first = frame->Call(fn::instance_find, Obj(a::oEffect), 0);
    EXPECT_EQ(V(first, sprite_index), a::kSpriteStormCloud);
    EXPECT_EQ(V(first, speed_H), 0);
    EXPECT_EQ(V(first, speed_V), 0);
    EXPECT_DOUBLE_EQ(V(first, deAlpha), 0.01);
    EXPECT_DOUBLE_EQ(V(first, image_alpha), 1.25);
    // The storm's depth of 7 plus 50: a greater depth is drawn earlier, which puts the cloud
    // behind the storm.
    EXPECT_EQ(V(first, depth), 57);
    // The wait is random, so only its bounds are checked, both ends included.
    const double countdown = V(storm, particles_countdown);
    EXPECT_GE(countdown, 15);
    EXPECT_LE(countdown, 30);
    frame->Call(fn::instance_destroy, first);

    // Moved 3 right and 2 down since the last end step.
    Of(storm)[particles_countdown] = 1;
    // With the countdown at 1 the next end step makes a cloud. The move is measured against the
    // position stored by the previous end step, 200 and 100.
    Of(storm)[x] = 203;
    Of(storm)[y] = 102;
    EndStep();
    ASSERT_EQ(Clouds(), 1);
    Val second = frame->Call(fn::instance_find, Obj(a::oEffect), 0);
    // The drift is opposite to the move and weaker vertically: 3 right gives -0.5, a sixth of the
    // distance, while 2 down gives -0.1, a twentieth.
    EXPECT_DOUBLE_EQ(V(second, speed_H), -0.5);
    EXPECT_DOUBLE_EQ(V(second, speed_V), -0.1);
    // The stored position has to follow on the end step, or the next cloud would count the same
    // move again.
    EXPECT_EQ(V(storm, last_PosX), 203);
    EXPECT_EQ(V(storm, last_PosY), 102);
}

// Covers both sources of the layers' places: the anchor instances while they exist, then the
// storm's own position once they are destroyed. The visual offset is added in both cases.
TEST_F(StormLayers, TheLayersSitOnTheirAnchorsShiftedByTheVisualOffsetOrOnTheStormWithoutThem) {
    Of(storm)[visualOffset_X] = 4;
    Of(storm)[visualOffset_Y] = -2;
    Of(storm)[image_xscale] = -1;
    Of(storm)[squish_XScale] = 1.5;
    EndStep();
    Val body = frame->Call(fn::instance_find, Obj(a::kStormBodyAnchor), 0);
    Val mouth = frame->Call(fn::instance_find, Obj(a::kStormMouthAnchor), 0);
    EXPECT_EQ(V(storm, drawOffset_X), 204);
    EXPECT_EQ(V(storm, drawOffset_Y), 98);
    // The facing is multiplied into the squish: with image_xscale -1 the drawn value is the
    // negated squish. It is compared with the squish after the step, not with the 1.5 set above,
    // because the step may change it.
    EXPECT_DOUBLE_EQ(V(storm, drawSquish_X), -V(storm, squish_XScale));
    EXPECT_GT(V(storm, squish_XScale), 1);
    EXPECT_DOUBLE_EQ(V(storm, bodyX), V(body, x) + 4);
    EXPECT_DOUBLE_EQ(V(storm, mouthY), V(mouth, y) - 2);

    frame->Call(fn::instance_destroy, body);
    frame->Call(fn::instance_destroy, mouth);
    // Moving the storm shows that the fallback follows it: 150 + 4 = 154 across and 100 - 2 = 98
    // down, the same for body and mouth.
    Of(storm)[x] = 150;
    EndStep();
    for (kwl::Var* v : {&bodyX, &mouthX}) EXPECT_EQ(V(storm, *v), 154);
    for (kwl::Var* v : {&bodyY, &mouthY}) EXPECT_EQ(V(storm, *v), 98);
}

// The three layers where the end step put them, flashed white after a hit.
TEST_F(StormLayers, DrawsBodyMouthAndItselfAndAWhiteSilhouetteWhileItFlashes) {
    for (kwl::Var* v : {&image_index, &image_angle}) Of(storm)[*v] = 0;
    Of(storm)[image_blend] = 16777215;
    Of(storm)[bodySprite] = Spr(a::kSpriteStormHurtBody);
    Of(storm)[mouthSprite] = Spr(a::kSpriteStormHurtMouth);
    Of(storm)[sprite_index] = Spr(a::kSpriteStormHurt);
    // The layers are spread 20 pixels apart, so that each can be sampled alone: the body at x 8,
    // the mouth at 28 and the storm itself at 48.
    Of(storm)[bodyX] = 0;
    Of(storm)[mouthX] = 20;
    // The storm's own hurt pose is a wide cloud about its centre: it is
    // drawn right of the two layers, its left edge at x 40.
    Of(storm)[drawOffset_X] = 72;
    for (kwl::Var* v : {&bodyY, &mouthY}) Of(storm)[*v] = 0;
    Of(storm)[drawOffset_Y] = 32;
    Of(storm)[drawSquish_X] = 1;
    Of(storm)[drawSquish_Y] = 1;
    Of(storm)[image_alpha] = 0;  // the storm's own alpha plays no part
    const int32_t sprites[] = {a::kSpriteStormHurtBody, a::kSpriteStormHurtMouth, a::kSpriteStormHurt};
    // The first pass expects each layer's own colour, the second full white. Both use the same
    // three sample points.
    for (double flashes : {0.0, 2.0}) {
        Of(storm)[drawFlashes] = flashes;
        const int32_t s = DrawnOn(storm, kDraw, 0, 128, 64);
        for (int i = 0; i < 3; ++i) {
            // A sprite that was already fully red could not show the difference between its normal
            // drawing and the white silhouette, so that is ruled out first.
            ASSERT_LT(FillRed(sprites[i]), 1);
            EXPECT_NEAR(Red(s, 20 * i + 8, 8), flashes > 0 ? 1 : FillRed(sprites[i]), 0.01) << i << " " << flashes;
        }
        // A point right of all three layers stays empty, which shows that the flash whitens the
        // shapes and not the surface.
        EXPECT_NEAR(Red(s, 120, 8), 0, 0.01);
    }
}

// ---- the storm boss's contacts with the avatars ----

class StormAndAvatars : public Avatars {
protected:
    // Exactly one player is made, so a contact that shakes the pads adds exactly one entry to
    // g_vibrated.
    void SetUp() override {
        Avatars::SetUp();
        if (HasFatalFailure()) return;
        storm = Create(200, 100, a::oVirazStorm);
        Of(storm)[sprite_index] = Spr(kBox);
        Player(0, 0, 0);
    }
    Val storm;
};

// The same collision event has two results, picked by the avatar's pose. Outside a strike the
// avatar loses a point, 4 to 3; in the strike-down pose the storm does, 28 to 27. The pads shake
// in both cases, but not for a refused contact.
TEST_F(StormAndAvatars, ALandedStrikeHurtsTheStormAndAHurtAvatarOnlyShakesThePads) {
    Val director = Director();
    Val pipt = CaptPipt(190, 100);
    // Not striking: the avatar is hurt and the pads shake; the storm is not hurt.
    Touch(storm, pipt, a::oPlayer_CaptPipt);
    EXPECT_EQ(V(pipt, hp), 3);
    EXPECT_EQ(V(storm, hp), 28);
    EXPECT_EQ(g_vibrated.size(), 1u);
    // The storm's contacts carry no source: the next is refused while the pause runs.
    Touch(storm, pipt, a::oPlayer_CaptPipt);
    EXPECT_EQ(V(pipt, hp), 3);
    EXPECT_EQ(g_vibrated.size(), 1u);
    // A strike that lands hurts the storm and shakes the pads.
    Of(pipt)[collisionPause] = 0;
    Of(pipt)[sprite_index] = Spr(a::kSpriteAvatarStrikeDown);
    Touch(storm, pipt, a::oPlayer_CaptPipt);
    EXPECT_EQ(V(storm, hp), 27);
    EXPECT_EQ(V(pipt, hp), 3);
    EXPECT_EQ(g_vibrated.size(), 2u);
}

// Three conditions are lifted one after the other: the scene must be past 10, no cutscene may run
// and the collision pause must be over. Hit points stay at 7 until the last of them is met.
TEST_F(StormAndAvatars, LateInTheFightEachFreshContactCostsTheRuzovaAvatarAPoint) {
    Val director = Director(10);
    Val avatar = Ruzova(190, 100);
    // Facing and vertical motion decide the shake's signs. Facing left and moving down give {4,
    // -4} here; facing right and moving up give {-4, 4} in the Capt. Pipt test.
    Of(avatar)[object_Direction] = -1;
    Of(avatar)[speed_V] = 2;
    Touch(storm, avatar, a::oPlayer_Ruzova);
    EXPECT_EQ(V(avatar, hp), 7);
    Of(director)[names::scene] = 11;
    global[g::cutscene] = 1;
    Touch(storm, avatar, a::oPlayer_Ruzova);
    EXPECT_EQ(V(avatar, hp), 7);
    global[g::cutscene] = 0;
    Touch(storm, avatar, a::oPlayer_Ruzova);
    EXPECT_EQ(V(avatar, hp), 6);
    EXPECT_EQ(V(avatar, collisionPause), 60);
    EXPECT_EQ(V(avatar, drawFlashes), 2);
    // Each of the seven points is worth 4 on the bar, so one hurt shows 4 and the loss of the last
    // shows 7 * 4 = 28.
    EXPECT_EQ(Number(Of(director)[healthBar][1][0]), 4);
    EXPECT_EQ(V(storm, hp), 28);
    ASSERT_EQ(g_heard.size(), 1u);
    EXPECT_EQ(g_heard[0].sound, a::kSoundBossHit);
    EXPECT_DOUBLE_EQ(g_heard[0].pitch, 1.1);
    EXPECT_EQ(g_shakes, (std::vector<std::vector<double>>{{4, -4}}));
    EXPECT_EQ(g_pauses, (std::vector<std::vector<double>>{{1, 0, 0, 10}}));
    EXPECT_EQ(g_vibrated.size(), 1u);
    // The cool-down protects it; its last point empties the bar.
    Touch(storm, avatar, a::oPlayer_Ruzova);
    EXPECT_EQ(V(avatar, hp), 6);
    Of(avatar)[collisionPause] = 0;
    Of(avatar)[hp] = 1;
    Touch(storm, avatar, a::oPlayer_Ruzova);
    EXPECT_EQ(V(avatar, hp), 0);
    EXPECT_EQ(Number(Of(director)[healthBar][1][0]), 28);
}

// ---- the avatars' attack outcome and rumble ----

class AttackOutcome : public Avatars {
protected:
    // The enemy lies exactly on the avatar. No player is created here, so the rumble test adds its
    // own two.
    void SetUp() override {
        Avatars::SetUp();
        if (HasFatalFailure()) return;
        director = Director();
        pipt = CaptPipt(100, 100);
        enemy = Create(100, 100, a::pEnemy_1_Collision);
        Of(enemy)[sprite_index] = Spr(kBox);
    }
    Val director, pipt, enemy;
};

// The pause refuses a contact only if its source equals the stored one. The steps follow that
// rule: first contact, same source, another source, no source at all, and finally hurts down to
// zero points.
TEST_F(AttackOutcome, TheSameContactCountsOnceAPauseButAnotherPassesAndAnyHurtIsDecidedByCanHurt) {
    Val source = Of(enemy)[id];
    // No strike, cannot hurt: nothing but the bookkeeping.
    EXPECT_EQ(Outcome(pipt, enemy, 0, source), 0);
    // A contact without a hurt holds its source off for 36 frames; a hurt raises this to 60.
    EXPECT_EQ(V(pipt, collisionPause), 36);
    EXPECT_EQ(V(pipt, collisionSuccess), Number(source));
    EXPECT_EQ(V(pipt, hp), 4);
    // The same source again is refused, even one that could hurt.
    EXPECT_EQ(Outcome(pipt, enemy, 1, source), 0);
    EXPECT_EQ(V(pipt, hp), 4);
    // Another source passes and hurts.
    Of(pipt)[collisionPause] = 20;
    Of(pipt)[speed_V] = -1;
    // The pause still stands at 20, so this contact gets through only because its source differs
    // from the stored enemy id. The result -1 reports a hurt.
    EXPECT_EQ(Outcome(pipt, enemy, 1, 999999), -1);
    EXPECT_EQ(V(pipt, hp), 3);
    EXPECT_EQ(V(pipt, collisionPause), 60);
    EXPECT_EQ(V(pipt, drawFlashes), 2);
    EXPECT_EQ(Number(Of(director)[healthBar][1][0]), 7);
    EXPECT_EQ(g_shakes, (std::vector<std::vector<double>>{{-4, 4}}));
    EXPECT_EQ(g_pauses, (std::vector<std::vector<double>>{{1, 0, 0, 10}}));
    ASSERT_EQ(g_heard.size(), 2u);
    EXPECT_EQ(g_heard[0].sound, a::kSoundBossHit);
    EXPECT_DOUBLE_EQ(g_heard[0].pitch, 1.1);
    EXPECT_EQ(g_heard[1].sound, a::kSoundAvatarHurt);
    EXPECT_DOUBLE_EQ(g_heard[1].pitch, 0.7);
    // A contact with no source (the storm's) stores undefined, which equals
    // the next one's; with flashes off a hurt does not flash.
    global[g::option_Gameplay_Flashes] = 0;
    Of(pipt)[collisionPause] = 0;
    EXPECT_EQ(Outcome(pipt, enemy), -1);
    EXPECT_TRUE(std::isnan(V(pipt, collisionSuccess)));
    EXPECT_EQ(V(pipt, drawFlashes), 0);
    // The pause from the call before still runs and both sources are undefined, so they compare
    // equal and the contact is refused.
    EXPECT_EQ(Outcome(pipt, enemy), 0);
    // Four hurts in all empty the bar step by step.
    for (double bar : {21.0, 28.0}) {
        Of(pipt)[collisionPause] = 0;
        // The source is the same in both rounds and still passes, because clearing the pause lifts
        // the refusal. Two points are already gone, so the bar goes on to 21 and 28.
        Outcome(pipt, enemy, 1, 5);
        EXPECT_EQ(Number(Of(director)[healthBar][1][0]), bar);
    }
    EXPECT_EQ(V(pipt, hp), 0);
}

// Vertical strikes keep the horizontal speed and throw the avatar back vertically; forward strikes
// set the vertical speed to 0 and push back horizontally. The pushes are 2.9 when moving right,
// half of that when moving left, and three quarters of it, 2.175, at a standstill.
TEST_F(AttackOutcome, AStrikeThatLandsRecoilsTheAvatarByItsPoseAndMotion) {
    struct Case {
        int32_t sprite;
        double speedH, direction;
        double recoilH, recoilV;  // NAN: unchanged
    };
    const Case cases[] = {
        {a::kSpriteAvatarStrikeDown, 1, 1, NAN, -4.199999999999999},
        {a::kSpriteAvatarStrikeUp, 0, 1, NAN, 4.199999999999999},
        {a::kSpriteAvatarStrikeUpAir, 0, 1, NAN, 4.199999999999999},
        {a::kSpriteAvatarStrikeForward, 1, 1, -2.9, 0},
        {a::kSpriteAvatarStrikeForwardAir, -1, 1, 1.4499999999999997, 0},  // not the mirror of moving right
        {a::kSpriteAvatarStrikeForward, 0, -1, 2.175, 0},
    };
    for (const Case& c : cases) {
        // The earlier row leaves a pause with source 7 and an impact pause of 5. Without these
        // resets the next contact would be refused, or the check for 5 would pass on an old value.
        Of(pipt)[collisionPause] = 0;
        Of(pipt)[pause_Impact] = 0;
        Of(pipt)[sprite_index] = Spr(c.sprite);
        Of(pipt)[speed_H] = c.speedH;
        // Not zero, so a forward row that expects 0 shows that the speed was really written.
        Of(pipt)[speed_V] = 0.5;
        Of(pipt)[object_Direction] = c.direction;
        // Under the default method rule the probe meets nothing: the strike lands.
        EXPECT_EQ(Outcome(pipt, enemy, 1, 7), 1) << c.sprite;
        EXPECT_EQ(V(pipt, pause_Impact), 5) << c.sprite;
        EXPECT_EQ(V(pipt, hp), 4) << c.sprite;
        // Compared exactly, so the constants carry the rounding of the game's own arithmetic, as
        // in -4.199999999999999. A NAN in the row means the speed must still be the one the row
        // started with.
        EXPECT_EQ(V(pipt, speed_H), std::isnan(c.recoilH) ? c.speedH : c.recoilH) << c.sprite;
        EXPECT_EQ(V(pipt, speed_V), c.recoilV) << c.sprite;
    }
}

// A strike recoils in any of these cases; the probe then decides whether it landed. If the avatar
// would still overlap, there is no impact pause, and a contact that may hurt costs a point and
// returns -1.
TEST_F(AttackOutcome, AStrikeThatStillOverlapsRecoilsAndThenHurtsWhenItMay) {
    // The method sees the touched enemy as its other, so the probe tests it.
    g_BoundMethodTakesCallerOther = true;
    Of(enemy)[image_xscale] = 4;  // 64 wide: moving back 30 still overlaps
    // Four times as wide and starting at 80, the enemy spans 80 to 144, which leaves it well to
    // the left of the avatar's x of 100.
    Of(enemy)[x] = 80;
    Of(pipt)[sprite_index] = Spr(a::kSpriteAvatarStrikeForward);
    Of(pipt)[speed_H] = 1;
    // The result is 1 although the strike did not come free: the recoil has happened and the
    // contact was not allowed to hurt. The missing impact pause tells this apart from a landed
    // strike.
    EXPECT_EQ(Outcome(pipt, enemy, 0, 1), 1);
    EXPECT_DOUBLE_EQ(V(pipt, speed_H), -2.9);
    EXPECT_EQ(V(pipt, pause_Impact), 0);
    EXPECT_EQ(V(pipt, hp), 4);
    Of(pipt)[collisionPause] = 0;
    EXPECT_EQ(Outcome(pipt, enemy, 1, 1), -1);
    EXPECT_EQ(V(pipt, pause_Impact), 0);
    EXPECT_EQ(V(pipt, hp), 3);
    // A narrow enemy is freed by the probe: the strike lands.
    Of(enemy)[image_xscale] = 1;
    // The enemy now spans 110 to 126, wholly right of the avatar's x, so a probe moved back to the
    // left is clear of it.
    Of(enemy)[x] = 110;
    Of(pipt)[collisionPause] = 0;
    EXPECT_EQ(Outcome(pipt, enemy, 1, 1), 1);
    EXPECT_EQ(V(pipt, pause_Impact), 5);
    EXPECT_EQ(V(pipt, hp), 3);
}

// Differs from the other avatar in two ways. The source plays no part in the refusal, and the
// result does not report a hurt: 0 comes back for a refused contact and also for one that costs a
// point.
TEST_F(AttackOutcome, TheRuzovaVariantRefusesEveryContactInItsPauseAndAHurtKeepsItsResult) {
    Val avatar = Ruzova(100, 100);
    Of(avatar)[collisionPause] = 3;
    EXPECT_EQ(Outcome(avatar, enemy, 1), 0);
    EXPECT_EQ(V(avatar, hp), 7);
    Of(avatar)[collisionPause] = 0;
    EXPECT_EQ(Outcome(avatar, enemy), 0);
    EXPECT_EQ(V(avatar, hp), 6);
    EXPECT_EQ(V(avatar, pause_Impact), 10);
    EXPECT_EQ(V(avatar, collisionPause), 36);
    EXPECT_EQ(V(avatar, drawFlashes), 2);
    // The method itself neither moves the bar nor plays a sound. In the tests of the collision
    // events the bar does reach 4, so that part belongs to the events.
    EXPECT_EQ(Number(Of(director)[healthBar][1][0]), 0);
    EXPECT_EQ(g_pauses.size(), 1u);
    EXPECT_TRUE(g_heard.empty());
    // A strike that still overlaps recoils and is hurt, yet returns 1.
    g_BoundMethodTakesCallerOther = true;
    // Eight times as wide and starting at 40, the enemy spans 40 to 168, enough to keep the probe
    // overlapping.
    Of(enemy)[image_xscale] = 8;
    Of(enemy)[x] = 40;
    Of(avatar)[collisionPause] = 0;
    Of(avatar)[sprite_index] = Spr(a::kSpriteAvatarStrikeForward);
    EXPECT_EQ(Outcome(avatar, enemy), 1);
    EXPECT_EQ(V(avatar, hp), 5);
}

TEST_F(AttackOutcome, OnlyTheLivingPlayersPadsShake) {
    Player(0, 0, 0);
    Player(0, 0, 1);
    global[g::player_isDead][0] = 1;
    // Both avatars carry a rumble method, so both are checked. The list is emptied for each,
    // otherwise the second would also show the first one's entry.
    for (const Val& avatar : {pipt, Ruzova()}) {
        g_vibrated.clear();
        for (auto each : frame->With(avatar)) frame->CallMethod(frame->self[vibrateController]);
        EXPECT_EQ(g_vibrated, std::vector<double>{1});
    }
}

// ---- the avatars' enemy contact, animation end and drawing ----

class AvatarEvents : public Avatars {
protected:
    // The enemy deals damage and is its own base object. The tests change one of these fields at a
    // time to see which contacts still count.
    void SetUp() override {
        Avatars::SetUp();
        if (HasFatalFailure()) return;
        Player(0, 0, 0);
        enemy = Create(100, 100, a::pEnemy_1_Collision);
        Of(enemy)[sprite_index] = Spr(kBox);
        Of(enemy)[dealsDamage] = 1;
        Of(enemy)[baseObject] = Obj(a::pEnemy_1_Collision);
    }
    Val enemy;
};

// Follows one avatar from a cutscene to a plain enemy, a shot and a landed strike. The enemy is
// damaged, and the pads shake, only when the attack outcome is not zero, whether that means a hurt
// or a landed strike.
TEST_F(AvatarEvents, CaptPiptIsHurtOnlyByShotsAndAnythingItMeetsNonZeroIsHit) {
    Val pipt = CaptPipt(100, 100);
    // A cutscene: nothing at all.
    global[g::cutscene] = 1;
    Touch(pipt, enemy, a::pEnemy_1_Collision);
    EXPECT_EQ(V(pipt, collisionPause), 0);
    global[g::cutscene] = 0;
    // Another enemy outside a strike: only the bookkeeping.
    Touch(pipt, enemy, a::pEnemy_1_Collision);
    EXPECT_EQ(V(pipt, collisionPause), 36);
    EXPECT_EQ(V(pipt, collisionSuccess), V(enemy, id));
    EXPECT_EQ(V(pipt, hp), 4);
    EXPECT_TRUE(g_damaged.empty());
    EXPECT_TRUE(g_vibrated.empty());
    // A shot outside a strike: the avatar is hurt, the shot hit with defaults.
    Val shot = Create(100, 100, a::pEnemy_1_Collision);
    Of(shot)[sprite_index] = Spr(kBox);
    // The base object decides here, not the object the instance was created from: both enemies are
    // created from the same one, yet only this one hurts the avatar. Its own id as source also
    // gets it past the pause left by the first enemy.
    Of(shot)[baseObject] = Obj(a::kNoBonusC);
    Touch(pipt, shot, a::pEnemy_1_Collision);
    EXPECT_EQ(V(pipt, hp), 3);
    ASSERT_EQ(g_damaged.size(), 1u);
    EXPECT_EQ(g_damaged[0].who, V(shot, id));
    EXPECT_TRUE(std::isnan(g_damaged[0].credit));
    EXPECT_EQ(g_vibrated.size(), 1u);
    // A landed strike hits the enemy without hurting the avatar.
    Of(pipt)[sprite_index] = Spr(a::kSpriteAvatarStrikeUp);
    Of(pipt)[collisionPause] = 0;
    Touch(pipt, enemy, a::pEnemy_1_Collision);
    EXPECT_EQ(V(pipt, hp), 3);
    EXPECT_EQ(g_damaged.size(), 2u);
    EXPECT_EQ(g_vibrated.size(), 2u);
}

// Needs scene 11 and an enemy that deals damage. With dealsDamage at 0 the contact does nothing in
// either direction.
TEST_F(AvatarEvents, RuzovaIsHurtByDamagingEnemiesLateInTheFightOnceAPause) {
    Val director = Director(10);
    Val avatar = Ruzova(100, 100);
    Of(avatar)[collisionPause] = 0;
    Touch(avatar, enemy, a::pEnemy_1_Collision);
    EXPECT_EQ(V(avatar, hp), 7);
    Of(director)[names::scene] = 11;
    Of(enemy)[dealsDamage] = 0;
    Touch(avatar, enemy, a::pEnemy_1_Collision);
    EXPECT_EQ(V(avatar, hp), 7);
    EXPECT_TRUE(g_damaged.empty());
    Of(enemy)[dealsDamage] = 1;
    // Three contacts in a row separate the two effects: the avatar loses one point because of its
    // pause, while the enemy is damaged all three times.
    for (int frameNo = 0; frameNo < 3; ++frameNo) Touch(avatar, enemy, a::pEnemy_1_Collision);
    EXPECT_EQ(V(avatar, hp), 6);
    EXPECT_EQ(V(avatar, collisionPause), 60);
    EXPECT_EQ(Number(Of(director)[healthBar][1][0]), 4);
    ASSERT_EQ(g_damaged.size(), 3u);
    // An explicit 0 is passed here, unlike the Capt. Pipt contact, which leaves the argument to
    // its default.
    EXPECT_EQ(g_damaged[0].credit, 0);
    EXPECT_EQ(g_vibrated.size(), 1u);
    EXPECT_EQ(g_pauses.size(), 1u);
    EXPECT_TRUE(g_heard.empty());
}

// Fall and land hold their last frame. A strike that ends goes to recover, rise or fall by its
// vertical speed, 0, -1 or 1, and sets an action pause of 9. Recover has no follower and stays as
// it was.
TEST_F(AvatarEvents, CaptPiptsPosesChainAtTheirEnds) {
    struct Case {
        int32_t ended;
        double speedV;
        int32_t next;
        bool held;
        double pause;
    };
    const Case cases[] = {
        {a::kSpriteAvatarFall, 0, a::kSpriteAvatarFall, true, 0},
        {a::kSpriteAvatarLand, 0, a::kSpriteAvatarLand, true, 0},
        {a::kSpriteAvatarStrikeForwardAir, 0, a::kSpriteAvatarRecover, false, 9},
        {a::kSpriteAvatarStrikeEnd, 0, a::kSpriteAvatarRecover, false, 9},
        {a::kSpriteAvatarStrikeForward, -1, a::kSpriteAvatarRise, true, 9},
        {a::kSpriteAvatarStrikeDown, 1, a::kSpriteAvatarFall, true, 9},
        {a::kSpriteAvatarRecover, 0, a::kSpriteAvatarRecover, false, 0},
    };
    Val pipt = CaptPipt();
    for (const Case& c : cases) {
        Of(pipt)[sprite_index] = Spr(c.ended);
        Of(pipt)[image_index] = 0;
        Of(pipt)[speed_V] = c.speedV;
        Of(pipt)[pause_Action] = 0;
        Perform(pipt, kOther, kAnimationEnd);
        EXPECT_EQ(V(pipt, sprite_index), c.next) << c.ended;
        // A held pose stands on its last frame, image_number - 1; the others must still be at the
        // frame 0 set above.
        EXPECT_EQ(V(pipt, image_index), c.held ? V(pipt, image_number) - 1 : 0) << c.ended;
        EXPECT_EQ(V(pipt, pause_Action), c.pause) << c.ended;
    }
}

// Ram and impact both continue at frame 18 of the ram pose. The state moves from 2 to 3 only when
// the action pause holds 9999, the value the end step leaves after hitting the storm; with 0 the
// ram goes on.
TEST_F(AvatarEvents, RuzovasPosesChainAtTheirEnds) {
    Val avatar = Ruzova();
    struct Case {
        int32_t ended;
        double isActive, pause;
        int32_t next;
        double frame, nextActive;  // from frame 2
    };
    const Case cases[] = {
        {a::kSpriteRuzovaAvatarRun, 4, 0, a::kSpriteRuzovaAvatarFly, 0, 4},
        {a::kSpriteRuzovaAvatarImpact, 2, 0, a::kSpriteRuzovaAvatarRam, 18, 2},
        {a::kSpriteRuzovaAvatarImpact, 2, 9999, a::kSpriteRuzovaAvatarRam, 18, 3},
        {a::kSpriteRuzovaAvatarRam, 2, 9999, a::kSpriteRuzovaAvatarRam, 18, 3},
        {a::kSpriteRuzovaAvatarFall, 1, 9999, a::kSpriteRuzovaAvatarFall, 2, 1},
    };
    for (const Case& c : cases) {
        Of(avatar)[sprite_index] = Spr(c.ended);
        // Starting from frame 2 tells the three outcomes apart: a restart gives 0, the ram's loop
        // 18, and a pose left alone keeps 2.
        Of(avatar)[image_index] = 2;
        Of(avatar)[isActive] = c.isActive;
        Of(avatar)[pause_Action] = c.pause;
        Perform(avatar, kOther, kAnimationEnd);
        EXPECT_EQ(V(avatar, sprite_index), c.next) << c.ended;
        EXPECT_EQ(V(avatar, image_index), c.frame) << c.ended;
        EXPECT_EQ(V(avatar, isActive), c.nextActive) << c.ended;
    }
    // The flying pose's end sounds the wing beat unless the players steer.
    for (double state : {1.0, 4.0}) {
        Of(avatar)[sprite_index] = Spr(a::kSpriteRuzovaAvatarFly);
        Of(avatar)[isActive] = state;
        Perform(avatar, kOther, kAnimationEnd);
    }
    // Two ends of the flying pose and one sound: the pass in state 1, where the players steer, is
    // silent. The table above played nothing either, or the count would be higher.
    ASSERT_EQ(g_heard.size(), 1u);
    EXPECT_EQ(g_heard[0].sound, a::kSoundRuzovaAvatarJump);
    EXPECT_DOUBLE_EQ(g_heard[0].gain, 0.7);
    EXPECT_EQ(g_heard[0].altPitch, 1);
    // The defeat holds its last frame.
    Of(avatar)[sprite_index] = Spr(a::kSpriteRuzovaAvatarDefeat);
    Perform(avatar, kOther, kAnimationEnd);
    EXPECT_EQ(V(avatar, image_index), V(avatar, image_number) - 1);
}

TEST_F(AvatarEvents, AnAvatarIsDrawnAtItsDrawingValuesWhiteWhileItFlashesAndNotAtAllBelowZero) {
    Val pipt = CaptPipt(500, 500);  // far from where it is drawn
    Val ruzova = Ruzova(500, 500);
    for (const Val& avatar : {pipt, ruzova}) {
        Of(avatar)[sprite_index] = Spr(a::kSpriteAvatarFall);
        Of(avatar)[image_index] = 0;
        Of(avatar)[image_angle] = 0;
        Of(avatar)[image_blend] = 16777215;
        Of(avatar)[drawOffset_X] = 16;
        Of(avatar)[drawOffset_Y] = 0;
        // Drawn from x 16 at double width the sprite ends at 48, so a sample at x 40 is inside
        // only if the squish is applied, and one at x 8 shows nothing lies left of the offset.
        Of(avatar)[drawSquish_X] = 2;  // 32 wide
        Of(avatar)[drawSquish_Y] = 1;
    }
    // What shows on top: Capt. Pipt's body, Ruzova's empty turtle layer.
    const std::pair<Val, int32_t> tops[] = {{pipt, a::kSpriteAvatarFall}, {ruzova, a::kSpriteRuzovaAvatarNoLayer}};
    for (const auto& [avatar, top] : tops) {
        ASSERT_LT(FillRed(top), 1);
        for (double flashes : {-1.0, 0.0, 3.0}) {
            Of(avatar)[drawFlashes] = flashes;
            const int32_t s = DrawnOn(avatar, kDraw, 0, 64, 16);
            // Below zero nothing is drawn, above zero the shape is white, and at zero the topmost
            // layer shows its own colour.
            const double expected = flashes < 0 ? 0 : flashes > 0 ? 1 : FillRed(top);
            EXPECT_NEAR(Red(s, 40, 8), expected, 0.01) << flashes;
            EXPECT_NEAR(Red(s, 8, 8), 0, 0.01) << flashes;
        }
    }
    // Ruzova's riders lie on its body, the turtle's layer last.
    Of(ruzova)[drawFlashes] = 0;
    Of(ruzova)[duckSprite][1] = Spr(a::kSpriteRuzovaAvatarDuckRun);
    Of(ruzova)[turtleSprite][1] = Spr(a::kSpriteRuzovaAvatarTurtleRun);
    const int32_t s = DrawnOn(ruzova, kDraw, 0, 64, 16);
    EXPECT_NEAR(Red(s, 40, 8), FillRed(a::kSpriteRuzovaAvatarTurtleRun), 0.01);
}

// ---- the Ruzova avatar's end step ----

class RuzovaEndStep : public Avatars {
protected:
    // Builds the steered state: a manager whose alarm is off, so that the defeat's 90 can be
    // noticed, the duck as player 1, the turtle as player 0, and the avatar in state 1. Tests of
    // the other states overwrite isActive.
    void SetUp() override {
        Avatars::SetUp();
        if (HasFatalFailure()) return;
        global[g::frameCount_Room] = 100;
        manager = Create(0, 0, a::oStage);
        Of(manager)[names::alarm][0] = -1;
        duck = Rider(40, 1);
        turtle = Rider(60, 0);
        avatar = Ruzova(100, 100);
        Of(avatar)[isActive] = 1;
    }
    void EndStep(int times = 1) {
        for (int i = 0; i < times; ++i) Perform(avatar, kStep, kEndStep);
    }
    Val manager, duck, turtle, avatar;
};

TEST_F(RuzovaEndStep, StartsFallingWithSevenPointsEmptyLayersAndItsMethods) {
    // A second avatar is needed because SetUp has already changed the first one's state from 0 to
    // 1.
    Val fresh = Ruzova(100, 100);
    EXPECT_EQ(V(fresh, hp), 7);
    EXPECT_EQ(V(fresh, isActive), 0);
    EXPECT_EQ(V(fresh, pause_Action), 0);
    for (kwl::Var* layer : {&duckSprite, &turtleSprite}) {
        EXPECT_EQ(Number(Of(fresh)[*layer][0]), 0);
        EXPECT_EQ(Number(Of(fresh)[*layer][1]), a::kSpriteRuzovaAvatarNoLayer);
    }
    for (kwl::Var* method : {&attackOutcome, &starParticles, &vibrateController}) {
        EXPECT_TRUE(kwl::IsMethod(Of(fresh)[*method]));
    }
    // State 0 falls at 2 at most and the floor does not catch it.
    Of(fresh)[y] = 195;
    Of(fresh)[speed_V] = 1.9;
    // Ten frames at about 2 pixels each carry it from 195 to about 215, clear of the 204 where the
    // floor would have held it.
    for (int i = 0; i < 10; ++i) Perform(fresh, kStep, kEndStep);
    EXPECT_EQ(V(fresh, speed_V), 2);
    EXPECT_GT(V(fresh, y), 204);
    EXPECT_EQ(V(fresh, drawOffset_Y), V(fresh, y));
}

TEST_F(RuzovaEndStep, TheMenuStopsItAndAPauseRunsOnlyTheHitStopOfAnActiveAvatar) {
    // A speed is set so that a step which did run would show as a change of x.
    Of(avatar)[speed_H] = 2;
    Val menu = Create(0, 0, a::oMenu);
    EndStep();
    EXPECT_EQ(V(avatar, x), 100);
    frame->Call(fn::instance_destroy, menu);
    global[g::pause_All] = 1;
    EndStep();
    EXPECT_EQ(V(avatar, x), 100);
    EXPECT_EQ(g_impactHandled, 1);
    Of(avatar)[isActive] = 0;
    EndStep();
    EXPECT_EQ(g_impactHandled, 1);
}

// Each row lists the speed after successive frames. From rest the first push gives 0.3 and later
// ones 0.1 each; letting go takes off 0.1 until 0.25 drops straight to 0; steering against the
// motion brakes by 0.3; and 3.63 is the limit.
TEST_F(RuzovaEndStep, SteeringSpeedsUpSlowsDownAndTurnsByTheFirstLivingPlayersInput) {
    struct Case {
        double start;
        double right, left;  // the first player's input
        std::vector<double> speeds;
    };
    const Case cases[] = {
        {0, 1, 0, {0.3, 0.4, 0.5}},
        {3.63, 0, 0, {3.53, 3.43}},
        {0.35, 0, 0, {0.25, 0}},
        {2.0, 0, 1, {1.7, 1.4}},
        {-0.1, 0, 1, {-0.2, -0.3}},
        {3.6, 1, 0, {3.63}},
    };
    for (const Case& c : cases) {
        Of(avatar)[speed_H] = c.start;
        Of(avatar)[x] = 100;
        Of(turtle)[act_Right] = c.right;
        Of(turtle)[act_Left] = c.left;
        Of(duck)[act_Left] = 1;  // the second player never decides once the first has an input
        global[g::player_isDead][1] = 1;  // and a dead player never does
        for (double expected : c.speeds) {
            EndStep();
            EXPECT_NEAR(V(avatar, speed_H), expected, 1e-9) << c.start;
        }
    }
    // The view's edges hold it 10 pixels inside.
    Of(turtle)[act_Right] = 0;
    Of(turtle)[act_Left] = 1;
    // At full speed to the left one frame would take it from 12 to about 8.4, so the clamp at 10
    // has to act.
    Of(avatar)[speed_H] = -3.63;
    Of(avatar)[x] = 12;
    EndStep();
    EXPECT_EQ(V(avatar, x), 10);
}

// The jump sets the speed to -2.8 and gives fifteen frames of boost, each -0.15 while the button
// is held. Gravity is still added in every frame, so a boosted frame changes the speed by -0.15 +
// 0.1782 = 0.0282.
TEST_F(RuzovaEndStep, AFreshJumpLiftsItAndHoldingBoostsItFifteenFramesAtMost) {
    Of(turtle)[act_Jump] = 1;
    EndStep();
    EXPECT_EQ(V(avatar, sprite_index), a::kSpriteRuzovaAvatarFly);
    EXPECT_EQ(V(avatar, speed_Jump_Add), 15);
    EXPECT_EQ(V(avatar, pause_Action), 6);
    ASSERT_EQ(g_heard.size(), 1u);
    EXPECT_EQ(g_heard[0].sound, a::kSoundRuzovaAvatarJump);
    // The pull of this frame comes after the jump's speed.
    EXPECT_NEAR(V(avatar, speed_V), -2.8 + 0.27 * 0.66, 1e-9);
    double before = V(avatar, speed_V);
    EndStep();
    EXPECT_NEAR(V(avatar, speed_V), before - 0.15 + 0.27 * 0.66, 1e-9);
    // Twenty more frames outlast the fifteen of boost, so the counter must stop at 0 and not go
    // below.
    EndStep(20);
    EXPECT_EQ(V(avatar, speed_Jump_Add), 0);
    // Letting go and pressing again within six frames of a jump does nothing.
    Of(avatar)[speed_V] = 0;
    Of(turtle)[act_Jump] = 1;
    // Clearing the lock makes the button count as newly pressed, and with no action pause left the
    // jump is accepted once more.
    Of(turtle)[hold_Jump_Lock] = 0;
    Of(avatar)[pause_Action] = 0;
    g_heard.clear();
    EndStep();
    ASSERT_EQ(g_heard.size(), 1u);
    Of(turtle)[act_Jump] = 0;
    EndStep();
    Of(turtle)[act_Jump] = 1;
    // One frame with the button up and three with it down stay inside the six-frame pause of the
    // last jump, so no second sound follows.
    EndStep(3);
    EXPECT_EQ(g_heard.size(), 1u);
}

TEST_F(RuzovaEndStep, InTheirHandsTheFloorCatchesItOnlyWhileItIsNotRising) {
    Of(avatar)[y] = 203.5;
    Of(avatar)[speed_V] = 1;
    EndStep();
    EXPECT_EQ(V(avatar, y), 204);  // the floor's top + 4
    // Rising: the room's kill plane, the floor lets it pass.
    Of(avatar)[speed_V] = -1;
    // Below the line and still rising: with a catch that ignored the direction it would be pulled
    // back up to 204 at once.
    Of(avatar)[y] = 210;
    EndStep();
    EXPECT_GT(V(avatar, y), 204);
    // The riders are held above the line; the camera stays at the top.
    Of(turtle)[y] = 260;
    Val camera = Create(0, 50, a::oCamera);
    Of(avatar)[speed_V] = 0;
    EndStep();
    EXPECT_EQ(V(turtle, y), 200);
    EXPECT_EQ(V(camera, y), 0);
    // Steered up it stops 25 below the view's top.
    Of(avatar)[y] = 26;
    // From 26 the speed of -5 would reach about 21, so the upper limit is what leaves it at 25.
    Of(avatar)[speed_V] = -5;
    EndStep();
    EXPECT_EQ(V(avatar, y), 25);
    // Outside the boss room there is no floor: the room's kill plane holds.
    frame->Call(fn::instance_destroy, Placed(kFloor));
    // The same start as the first catch in this test, 203.5 and falling at 1, so the missing floor
    // is the only reason it now passes 204.
    Of(avatar)[y] = 203.5;
    Of(avatar)[speed_V] = 1;
    EndStep();
    EXPECT_GT(V(avatar, y), 204);
}

// Setting the points to 0 is enough to start the defeat on the next end step. It clears the rider
// layers, throws both riders off and marks them dead, starts the manager's alarm and the fade, and
// lowers the placed instance.
TEST_F(RuzovaEndStep, TheLastPointDropsTheRidersFadesTheMusicAndLetsItFallThroughTheFloor) {
    const double droppedY = V(Placed(kDropped), y);
    Of(avatar)[hp] = 0;
    Of(avatar)[y] = 150;
    Of(avatar)[duckSprite][1] = Spr(a::kSpriteRuzovaAvatarDuckRun);
    EndStep();
    EXPECT_EQ(V(avatar, sprite_index), a::kSpriteRuzovaAvatarDefeat);
    EXPECT_EQ(Number(Of(avatar)[duckSprite][1]), a::kSpriteRuzovaAvatarNoLayer);
    EXPECT_EQ(V(avatar, speed_H), 1);
    // The turtle ahead of it facing its way, the duck behind facing back.
    EXPECT_EQ(V(turtle, x), 95);
    // The riders part around the avatar's x of 100, five pixels to each side and five below its y
    // of 150.
    EXPECT_EQ(V(turtle, object_Direction), -1);
    EXPECT_EQ(V(duck, x), 105);
    EXPECT_EQ(V(duck, object_Direction), 1);
    for (const Val& rider : {duck, turtle}) {
        EXPECT_EQ(V(rider, y), 155);
        EXPECT_EQ(V(rider, speed_V), -2.8);
        EXPECT_EQ(V(rider, isDead), 1);
        EXPECT_EQ(V(rider, state_SWIM_ID), -4);
    }
    EXPECT_EQ(Number(Of(manager)[names::alarm][0]), 90);
    EXPECT_EQ(g_fades, 1);
    EXPECT_EQ(V(Placed(kDropped), y), droppedY + 180);
    // The next frames fall at up to 4 through the floor.
    Of(avatar)[y] = 203;
    Of(avatar)[speed_V] = 3.9;
    // At 4 pixels a frame, twenty frames lead from 203 to about 283, far past the floor. The fade
    // count is still 1 afterwards, so the defeat's start is not repeated.
    EndStep(20);
    EXPECT_EQ(V(avatar, speed_V), 4);
    EXPECT_GT(V(avatar, y), 260);
    EXPECT_EQ(g_fades, 1);
}

TEST_F(RuzovaEndStep, TheRunSmashesEachTargetItsCentreIsInsideAndEndsWhenNoneIsLeft) {
    Of(avatar)[isActive] = 4;
    Of(avatar)[sprite_index] = Spr(a::kSpriteRuzovaAvatarRun);
    // Element 0 switches the rider's layer and element 1 holds its sprite. Only the duck's is set,
    // so the turtle's layer must stay empty.
    Of(avatar)[duckSprite][0] = 1;
    Val inside = Create(90, 50, a::kAlwaysActiveE);  // its span holds the avatar's x
    Val atEdge = Create(100, 50, a::kAlwaysActiveE);  // its left edge exactly at the avatar's x
    // With the 16-pixel box the targets span 90 to 106 and 100 to 116. The avatar's x of 100 lies
    // inside the first and on the border of the second, which does not count as inside.
    for (const Val& t : {inside, atEdge}) Of(t)[sprite_index] = Spr(kBox);
    EndStep();
    EXPECT_EQ(Number(Of(avatar)[duckSprite][1]), a::kSpriteRuzovaAvatarDuckRun);
    EXPECT_EQ(Number(Of(avatar)[turtleSprite][1]), a::kSpriteRuzovaAvatarNoLayer);
    EXPECT_FALSE(Active(inside));
    EXPECT_TRUE(Active(atEdge));
    EXPECT_EQ(g_pauses, (std::vector<std::vector<double>>{{1, 0, 0, 3}}));
    EXPECT_EQ(g_crates.size(), 1u);
    // One target is still active, so the run may not end yet; 9999 appears once that one is gone
    // too.
    EXPECT_NE(V(avatar, pause_Action), 9999);
    frame->Call(fn::instance_destroy, atEdge);
    EndStep();
    EXPECT_EQ(V(avatar, pause_Action), 9999);
}

// The storm is created only after the first end step, so the landing on the floor and the impact
// are seen separately. The landing sends the ram pose to frame 18, switches the other avatar off,
// damages the waiting enemy and throws the avatar up again.
TEST_F(RuzovaEndStep, TheRamHitsTheStormOnceAndSwitchesTheOtherAvatarOffOnTheFloor) {
    Of(avatar)[isActive] = 2;
    Of(avatar)[sprite_index] = Spr(a::kSpriteRuzovaAvatarRam);
    Of(avatar)[image_index] = 3;
    Of(avatar)[y] = 195;  // on the floor
    Val pipt = CaptPipt(0, 0);
    Of(pipt)[isActive] = 1;
    Val hitOnFloor = Create(0, 0, a::kTrackReplacement);
    EndStep();
    EXPECT_EQ(V(avatar, image_index), 18);
    EXPECT_EQ(V(pipt, isActive), 0);
    ASSERT_EQ(g_damaged.size(), 1u);
    EXPECT_EQ(g_damaged[0].who, V(hitOnFloor, id));
    // The rebound of -5.6 is set before gravity acts in the same frame, as with the jump.
    EXPECT_EQ(V(avatar, speed_V), -5.6 + 0.27 * 0.66);
    // Up against the storm: the impact, once.
    Val storm = Create(0, 0, a::oVirazStorm);
    Of(storm)[sprite_index] = Spr(kBox);
    Of(storm)[x] = V(avatar, x) - 8;  // the avatar faces left: its box lies left of x
    Of(storm)[y] = V(avatar, y);
    EndStep();
    EXPECT_EQ(V(avatar, sprite_index), a::kSpriteRuzovaAvatarImpact);
    EXPECT_EQ(V(avatar, pause_Action), 9999);
    EXPECT_EQ(V(storm, drawFlashes), 9);
    ASSERT_EQ(g_heard.size(), 1u);
    EXPECT_EQ(g_heard[0].sound, a::kSoundBossHit);
    // The ram pose is put back and the storm brought level again, so pose and position alone would
    // allow another impact; the sound count shows that none comes.
    Of(avatar)[sprite_index] = Spr(a::kSpriteRuzovaAvatarRam);
    Of(storm)[y] = V(avatar, y);
    EndStep();
    EXPECT_EQ(V(avatar, sprite_index), a::kSpriteRuzovaAvatarRam);
    EXPECT_EQ(g_heard.size(), 1u);
}

TEST_F(RuzovaEndStep, AfterTheRamItFallsAndLandsOnTheFloor) {
    Of(avatar)[isActive] = 3;
    Of(avatar)[y] = 190;
    // Already moving down from 190, it reaches the floor within the ten frames below and is held
    // at 204. It drifts 0.1 to the left in the first frame.
    Of(avatar)[speed_V] = 2;
    EndStep();
    EXPECT_EQ(V(avatar, sprite_index), a::kSpriteRuzovaAvatarFall);
    EXPECT_NEAR(V(avatar, x), 99.9, 1e-5);
    EndStep(10);
    EXPECT_EQ(V(avatar, y), 204);
    EXPECT_EQ(V(avatar, sprite_index), a::kSpriteRuzovaAvatarLanded);
}

// ---- the star trail and the wall contact ----

TEST_F(RuzovaEndStep, EveryTenthCallDropsAStarAndOldStarsEndAfterTheirFifthLoop) {
    // Counts effects of whatever sort, so it is used only while the stars are the only ones.
    auto stars = [&] { return int(Number(frame->Call(instance_number, Obj(a::oEffect)))); };
    for (int i = 0; i < 9; ++i) {
        for (auto each : frame->With(avatar)) frame->CallMethod(frame->self[starParticles]);
    }
    EXPECT_EQ(stars(), 0);
    for (auto each : frame->With(avatar)) frame->CallMethod(frame->self[starParticles]);
    ASSERT_EQ(stars(), 1);
    // The counter starts again with each star. The seven calls made further down therefore stay
    // below ten and add no second star.
    EXPECT_EQ(V(avatar, starFrames), 0);
    Val star = frame->Call(fn::instance_find, Obj(a::oEffect), 0);
    const double look = V(star, sprite_index);
    EXPECT_GE(look, a::kSpriteStarEffect0);
    EXPECT_LE(look, a::kSpriteStarEffect3);
    EXPECT_EQ(V(star, sprite_Loop), 1);
    EXPECT_EQ(V(star, isStart), 1);
    EXPECT_NEAR(V(star, image_alpha), 0.6, 1e-6);
    // Past its fourth loop it is marked to go; before, and any other effect, not.
    Val plain = Create(0, 0, a::oEffect);
    // This effect is far past the loop limit, so if it stays unmarked, the loop count alone is not
    // what the trail goes by.
    Of(plain)[loops] = 9;
    Of(plain)[isDestructible] = 0;
    for (double loopsDone : {2.0, 4.0}) {
        Of(star)[loops] = loopsDone;
        for (auto each : frame->With(avatar)) frame->CallMethod(frame->self[starParticles]);
        EXPECT_EQ(V(star, isDestructible), loopsDone > 3 ? 2 : 0);
    }
    EXPECT_EQ(V(plain, isDestructible), 0);
    // With the effect's own loop count, a star kept up by the trail ends with its fifth loop.
    Of(star)[loops] = 0;
    Of(star)[isDestructible] = 0;
    // The trail's call comes before each animation end, as it would in play. It keeps the star up
    // through four loops; at the next call the count is past three, the star is marked, and the
    // fifth end removes it. The limit of ten stops a star that never ends.
    int ends = 0;
    while (Active(star) && ends < 10) {
        for (auto each : frame->With(avatar)) frame->CallMethod(frame->self[starParticles]);
        Perform(star, kOther, kAnimationEnd);
        ++ends;
    }
    EXPECT_EQ(ends, 5);
}

TEST_F(RuzovaEndStep, ARamThatMeetsAWallBaresItsPiecesAndHitsTheEnemiesForEachPieceOfTheSecondKind) {
    Val wall = Create(100, 100, a::oSolid_Wall);
    Of(wall)[sprite_index] = Spr(kBox);
    Val enemyA = Create(0, 0, a::kTrackReplacement);
    Val shot = Create(0, 0, a::kNoBonusC);
    Val pieceA = Create(105, 100, a::kWallPieceHidden);
    Val shown = Create(105, 100, a::kWallPieceHidden);
    Val far = Create(400, 100, a::kWallPieceEnemyHit);
    std::vector<Val> pieces = {Create(104, 100, a::kWallPieceEnemyHit), Create(100, 104, a::kWallPieceEnemyHit)};
    // Three pieces near the wall start hidden and are to be bared. One near it is already visible
    // and one at x 400 is out of reach; these two must not burst.
    for (const Val& p : {pieceA, shown, far, pieces[0], pieces[1]}) {
        Of(p)[sprite_index] = Spr(kBox);
        Of(p)[image_alpha] = 0;
    }
    Of(shown)[image_alpha] = 1;
    // Not ramming, or already in the impact: nothing.
    for (auto [state, sprite] : {std::pair{1.0, a::kSpriteRuzovaAvatarRam}, {2.0, a::kSpriteRuzovaAvatarImpact}}) {
        Of(avatar)[isActive] = state;
        Of(avatar)[sprite_index] = Spr(sprite);
        Touch(avatar, wall, a::oSolid_Wall);
        EXPECT_EQ(V(avatar, sprite_index), sprite);
    }
    // Neither pass may leave a trace. The loop's second pass also leaves the avatar in state 2, so
    // restoring the ram pose is all the real contact still needs.
    EXPECT_TRUE(g_shakes.empty());
    Of(avatar)[sprite_index] = Spr(a::kSpriteRuzovaAvatarRam);
    Touch(avatar, wall, a::oSolid_Wall);
    EXPECT_EQ(V(avatar, sprite_index), a::kSpriteRuzovaAvatarImpact);
    EXPECT_EQ(V(avatar, image_index), 0);
    EXPECT_EQ(g_shakes, (std::vector<std::vector<double>>{{-3, 4}}));
    ASSERT_EQ(g_heard.size(), 1u);
    EXPECT_EQ(g_heard[0].sound, a::kSoundRuzovaAvatarSmash);
    EXPECT_EQ(g_heard[0].randomPitch, 1);
    EXPECT_EQ(V(pieceA, image_alpha), 1);
    EXPECT_EQ(V(far, image_alpha), 0);
    for (const Val& p : pieces) EXPECT_EQ(V(p, image_alpha), 1);
    // Three bared pieces burst; the one already shown does not.
    EXPECT_EQ(g_crates.size(), 3u);
    // Both enemies are hit once for each bared piece of the second kind.
    std::vector<double> hits;
    // The order is checked as well: both enemies for the first bared piece, then both for the
    // second, which makes four hits. The bared piece of the first kind adds none.
    for (const Damaged& d : g_damaged) hits.push_back(d.who);
    EXPECT_EQ(hits, (std::vector<double>{V(enemyA, id), V(shot, id), V(enemyA, id), V(shot, id)}));
}

}  // namespace
