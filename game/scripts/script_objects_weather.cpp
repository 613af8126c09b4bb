// The stage scripts of the script file script_objects that restore the weather
// and emit the particles around a player: the weather after a respawn, the
// rain splash, and the speed, glide and petal trails of a fast or gliding
// player.
#include "game/names/Names.h"
#include "game/assets/Assets.h"

namespace {

Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }

// The holders of the player's particle systems and types.
using game::assets::kSpeedParticles;  // the speed particles' system and four types
using game::assets::kParticles;  // the glide and petal particles' system and types
// Kinds of instance a rain splash tells apart.
using game::assets::kGroundSecond;
using game::assets::kOneWaySlope;
using game::assets::oWater;
using game::assets::kPsychicParent;
using game::assets::pActor;
// The rain splash: one light-blue pixel thrown up, falling back.
constexpr double kSplashColour = 15178059;
// Multiples of the top attack speed: above the first a player trails speed
// particles; the next two raise the chance of the brighter ones.
constexpr double kSpeedThreshold = 2;
constexpr double kSpeedLevel2 = 2.5;
constexpr double kSpeedLevel3 = 2.75;
// The glide and the petals drift down-left of straight down, turned by the wind.
constexpr double kDriftDirection = 245;
constexpr double kGlideState = 20;

// One call of a particle count-down: false while it is off (tests false) or
// still running; true when it has just run out, and the caller then emits and
// sets it again.
bool CountdownRunsOut(kwl::Frame& f, const kwl::Var& countdown) {
    if (Not(f.self[countdown])) return false;
    f.self[countdown] -= 1;
    return Not(f.self[countdown]);
}

// The caller's speed is above its speed threshold, a value within the
// runtime's tolerance of it counting as not above.
bool AboveThreshold(kwl::Frame& f, const In& speed) {
    return Gt(speed, f.self[accel_Attack_Max] * kSpeedThreshold);
}

// The speed count alone: while enabled, one more call above the threshold,
// or back to 0 below it.
void CountSpeed(kwl::Frame& f, const In& enabled, const In& speed) {
    if (Not(enabled)) return;
    if (AboveThreshold(f, speed)) {
        f.self[challenge_StarSpeed] += 1;
    } else {
        f.self[challenge_StarSpeed] = 0;
    }
}

// A drifting glide or petal particle from the holder of the air particles:
// its speed and direction turned by the wind, then created at (px, py).
void EmitDrifting(kwl::Frame& f, const Val& type, const Val& px, const Val& py) {
    Val wind = f.global[g::weather_Wind];
    Val direction = kDriftDirection + IRandomRange(-8, 8) - 10 * f.self[speed_V] + wind;
    Val jitter = IRandomRange(-12, 12);
    Val boost = Abs(0.03 * wind);
    f.Call(fn::part_type_speed, type, 0.3 + boost, 1 + boost, -0.05, 0.25);
    f.Call(fn::part_type_direction, type, direction, direction, 0, jitter);
    f.Call(fn::part_particles_create, f.Of(Obj(kParticles))[particle_System], px + jitter, py + jitter, type, 1);
}

}  // namespace

// function reset_Weather(backgroundColour, backlightIntensity, darkness, fog,
// lightning, rain, snow, wind, spotlight): the stage's weather; a missing
// value takes the checkpoint's snapshot. A bonus stage keeps its weather.
KWL_ROUTINE(kwl_Script_reset_Weather, 9) {
    kwl::Global* const snapshots[] = {&g::player_Checkpoint_BackgroundColour, &g::player_Checkpoint_BacklightIntensity,
                                      &g::player_Checkpoint_Darkness, &g::player_Checkpoint_Fog,
                                      &g::player_Checkpoint_Lightning, &g::player_Checkpoint_Rain,
                                      &g::player_Checkpoint_Snow, &g::player_Checkpoint_Wind,
                                      &g::player_Checkpoint_Spotlight};
    kwl::Global* const weather[] = {&g::weather_BackgroundColour, &g::weather_BacklightIntensity, &g::weather_Darkness,
                                    &g::weather_Fog, &g::weather_Lightning, &g::weather_Rain, &g::weather_Snow,
                                    &g::weather_Wind, &g::weather_Spotlight};
    Val values[9];
    for (int i = 0; i < 9; ++i) {
        values[i] = arg(i);
        if (IsUndefined(values[i])) values[i] = global[*snapshots[i]];
    }
    if (IsTrue(global[g::isBonus])) return;
    for (int i = 0; i < 9; ++i) global[*weather[i]] = values[i];
}

// function particles_Rain_Create(): the caller's rain-splash particle type,
// and what kind of instance the rain lands on.
KWL_ROUTINE(kwl_Script_particles_Rain_Create, 0) {
    self[splashFrequency] = 0;
    self[splash] = Call(fn::part_type_create);
    Val type = self[splash];
    Call(fn::part_type_shape, type, 0);
    Call(fn::part_type_size, type, 1, 1, 0, 0);
    Call(fn::part_type_scale, type, 1, 1);
    Call(fn::part_type_orientation, type, 0, 0, 0, 0, 0);
    Call(fn::part_type_color3, type, kSplashColour, kSplashColour, kSplashColour);
    Call(fn::part_type_blend, type, 0);
    Call(fn::part_type_life, type, 10, 20);
    Call(fn::part_type_gravity, type, 0.3, 270);
    Call(fn::part_type_speed, type, 1, 1.75, 0, 0);
    Val object = self[object_index];
    self[isSlope] = Eq(object, Obj(kGroundSecond)) || Eq(object, Obj(kOneWaySlope)) ? 1 : 0;
    self[isWater] = Eq(object, Obj(oWater)) ? 1 : 0;
    self[isPsychic] = IsTrue(Call(fn::object_is_ancestor, object, Obj(kPsychicParent))) ? 1 : 0;
    self[isActor] = IsTrue(Call(fn::object_is_ancestor, object, Obj(pActor))) ? 1 : 0;
    self[last_Rain] = 0;
    self[last_Wind] = 0;
}

// function particles_Warp_Create(): nothing; a warp has no particles.
KWL_ROUTINE(kwl_Script_particles_Warp_Create, 0) {}

// function particles_StarSpeed(enabled, speed, offsetX = 0, offsetY = 0,
// counterOnly = 0): counts the calls the caller spends above twice its top
// attack speed and, every few of them, throws one speed particle out behind
// it in the colour wheel's colours; the faster it goes, the likelier a
// brighter particle. counterOnly keeps the count and emits nothing.
KWL_ROUTINE(kwl_Script_particles_StarSpeed, 5) {
    Val enabled = arg(0);
    Val speed = arg(1);
    Val offsetX = arg(2, 0);
    Val offsetY = arg(3, 0);
    Val counterOnly = arg(4, 0);
    if (IsTrue(counterOnly)) return CountSpeed(*this, enabled, speed);
    if (Not(enabled)) return;
    if (!AboveThreshold(*this, speed)) {
        self[challenge_StarSpeed] = 0;
        return;
    }
    self[challenge_StarSpeed] += 1;
    if (!CountdownRunsOut(*this, particle_Countdown_MaxSpeed)) return;
    self[particle_Countdown_MaxSpeed] = IRandomRange(1, 4);
    Val facing = self[object_Direction];
    Val direction = 270 - 90 * facing + IRandomRange(-20, 20) - 10 * self[speed_V];
    Val jitter = IRandomRange(-5, 5);
    Val top = self[accel_Attack_Max];
    Val level = 1;
    if (Gt(speed, top * kSpeedLevel3)) {
        level = 3;
    } else if (Gt(speed, top * kSpeedLevel2)) {
        level = 2;
    }
    Val pick = IRandomRange(1, 6);
    if (Gt(pick, level)) pick = 0;
    Val holder = Obj(kSpeedParticles);
    Val type;
    if (Eq(pick, 1)) {
        type = Of(holder)[particle_MaxSpeed1];
    } else if (Eq(pick, 2)) {
        type = Of(holder)[particle_MaxSpeed2];
    } else if (Eq(pick, 3)) {
        type = Of(holder)[particle_MaxSpeed3];
    } else {
        type = Of(holder)[particle_MaxSpeed0];
    }
    Val i = global[g::frameCount_ColourWheel];
    Call(fn::part_type_color3, type, global[g::colourWheel][i], global[g::colourWheel][i + 1],
         global[g::colourWheel][i + 2]);
    Call(fn::part_type_direction, type, direction, direction, 0, jitter);
    Call(fn::part_particles_create, Of(holder)[particle_System], self[x] + jitter - 10 * facing + offsetX,
         self[y] - self[object_Height] * 0.5 - 5 + jitter + offsetY, type, 1);
}

// function particles_Glide(): every six to twelve calls while the caller
// glides, one particle from the top of it, drifting with the wind.
KWL_ROUTINE(kwl_Script_particles_Glide, 0) {
    if (Ne(self[baseState], kGlideState)) return;
    if (!CountdownRunsOut(*this, particle_Countdown_Gliding)) return;
    self[particle_Countdown_Gliding] = IRandom(6) + 6;
    Val type = Of(Obj(kParticles))[particle_Gliding];
    EmitDrifting(*this, type, self[x], self[y] - self[object_Height]);
}

// function particles_RosePetals(enabled = 1, speed = 0, counterOnly = 0): like
// the speed particles, rose petals that drift with the wind; two petals in
// three are of the second kind.
KWL_ROUTINE(kwl_Script_particles_RosePetals, 3) {
    Val enabled = arg(0, 1);
    Val speed = arg(1, 0);
    Val counterOnly = arg(2, 0);
    if (IsTrue(counterOnly)) return CountSpeed(*this, enabled, speed);
    if (Not(enabled) || !AboveThreshold(*this, speed)) return;
    self[challenge_StarSpeed] += 1;
    if (!CountdownRunsOut(*this, particle_Countdown_MaxSpeed)) return;
    self[particle_Countdown_MaxSpeed] = IRandomRange(2, 6);
    Val petal = Sign(IRandomRange(0, 2));
    Val type = Of(Obj(kParticles))[particle_Rose][petal];
    EmitDrifting(*this, type, self[x] - 2 * self[speed_H], self[y] - self[object_Height] - self[speed_V]);
}
