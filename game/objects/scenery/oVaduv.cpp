// The lamp creature, oVaduv: a small flying lamp that lives in two kinds of
// place. In a moth hut (location 0) it waits at its spot while the players
// collect the hut's coins, shaking harder as the count nears the threshold,
// hops when the threshold is reached, waits for the door and then circles its
// home point for ever in a figure of eight, passing behind and in front of the
// hut. In the path room (location 1) it rests at one end of a five-point
// path and, when sent to the other end, flies there point by point with
// acceleration, darkening with the flight's length; a long flight tires it
// for good.
//
// isActive is the phase; other objects drive the lamp by writing its
// variables. While idle and watching it unlocks two kinds of object, which
// its step locks again on every other frame.
#include "game/objects/flow/oStage.h"
#include "game/assets/Assets.h"

namespace {

namespace a = game::assets;

constexpr double kMothHut = 0;
constexpr double kPath = 1;

// Frames to wait after creation before acting.
constexpr double kPathDelay = 18;
constexpr double kHutDelay = 27;

// The path room's flight path, from the resting end at the left.
constexpr double kFlyPoints[][2] = {{85, 175}, {220, 175}, {240, 300}, {475, 325}, {485, 330}};
constexpr int kPathPoints = 5;
constexpr double kLeftEnd = 85;
constexpr double kRightEnd = 485;

// The default state of an actor in water, in which the lamp flies slower and
// fainter.
constexpr double kSwimming = 34;

// Waiting for the coins: how far the lamp is pushed left and how much it
// jitters at a full count; the hop.
constexpr double kCoinShift = 5;
constexpr double kCoinJitter = 0.5;
constexpr double kHopSpeed = -2.8;
// The music's seconds in which the waiting lamp shows its music pose.
constexpr double kMusicWindows[][2] = {{3.8, 4.9}, {13.9, 15}, {24.3, 25.1}};

// The hut's door: the lamp faces out below kDoorReady frames and starts
// circling below kDoorOpen.
constexpr double kDoorReady = 150;
constexpr double kDoorOpen = 90;
// The circling's home point lies this far from the bonus object.
constexpr double kHomeOffsetX = 5, kHomeOffsetY = 15;
// The lamp rises this far before circling.
constexpr double kRise = 15;
// The hut's flight: speed per axis, and how near a waypoint counts as reached.
constexpr double kFlySpeedX = 5.8, kFlySpeedY = 1.45;
constexpr double kReachX = 8.7, kReachY = 2.175;
// The path flight reaches a point vertically from a little further.
constexpr double kPathReachY = 4.35;
// Path acceleration per frame, its caps per axis, and what an intermediate
// point leaves of the speed.
constexpr double kAccel = 0.25;
constexpr double kAccelCapX = 5.8, kAccelCapY = 2.175;
constexpr double kKeepAtPoint = 0.25;
// Flight frames after which the lamp tires, and its achievement.
constexpr double kTiringFrames = 360;
constexpr double kTiredAchievement = 30;
// Darkening: the deeper and the lighter level at the full flight time, and
// how fast the darkness fades at rest.
constexpr double kDarkDeep = 150, kDarkLight = 75;
constexpr double kBlendRecovery = 6;
// Depths against the object layers.
constexpr double kBehind = 50;
// A turn shows the turning sprite for this many calls and flips on kTurnFlip.
constexpr double kTurnCalls = 6;
constexpr double kTurnFlip = 3;
// Bobbing rates.
constexpr double kBobX = 0.1, kBobY = 0.2;

// The circling's waypoints after the home point, relative to the last one.
struct Waypoint {
    double phase, dx, dy;
    int depth;  // 1 front, -1 behind, 0 unchanged
    bool home;  // to the home point itself
};
constexpr Waypoint kLoop[] = {
    {3, 45, -10, 0, false}, {4, -90, 20, -1, false}, {5, 0, 0, 1, true},
    {6, 50, 10, 0, false},  {7, -100, -20, -1, false}, {8, 0, 0, 1, true},
};

// Wing flaps.
constexpr double kFlapPriority = 100;
constexpr double kFlapGain = 0.7, kTiredGainDrop = 0.2;
// Bubbles under water.
constexpr double kBubbleMin = 30, kBubbleMax = 60;

}  // namespace

// Idle watching: face the first player, turning over six calls; unlock.
KWL_ROUTINE_NAMED(kwl_Script_watchPlayer_oVaduv, "kwl_Script_watchPlayer@kwl_Object_oVaduv_Step_0", 0) {
    for (auto player : With(Obj(a::pPlayer))) {
        if (IsTrue(self[isPlayer])) {
            other[object_Direction] = Sign(self[x] - other[x]);
            break;
        }
    }
    if (Not(self[isTurning]) && !Eq(self[object_Direction], 0) &&
        !Eq(self[object_Direction], Sign(self[image_xscale]))) {
        self[isTurning] = kTurnCalls;
    } else if (IsTrue(self[isTurning])) {
        self[isHappy] = 0;
        self[sprite_index] = Spr(IsTrue(self[isTired]) ? a::kSpriteLampTurnTired : a::kSpriteLampTurn);
        self[isTurning] -= 1;
        if (Eq(self[isTurning], kTurnFlip)) {
            self[image_xscale] = -self[image_xscale];
        } else if (Eq(self[isTurning], 0)) {
            self[sprite_index] = Spr(IsTrue(self[isTired]) ? a::kSpriteLampIdleTired : a::kSpriteLampIdle);
        }
    }
    for (auto each : With(Obj(a::kLampLockA))) self[isUnlocked] = 1;
    for (auto each : With(Obj(a::kLampLockB))) self[isUnlocked] = 1;
    self[image_speed] = Call(imageSpeed_Scale);
}

namespace {

struct LampStep : kwl::Frame {
    Val fc;     // the unpaused frame counter at the start of the step
    Val music;  // the music's position in seconds

    void Run();
    void MothHut();
    void Waiting();
    void Hop();
    void Circle();
    void Path();
    void PathFlight();
    void Lock(double unlocked);
    void WatchPlayer();
    void Depth(int where);
    Val Sprite(int32_t tired, int32_t fresh) { return Spr(IsTrue(self[isTired]) ? tired : fresh); }
};

void LampStep::Lock(double unlocked) {
    for (auto each : With(Obj(a::kLampLockA))) self[isUnlocked] = unlocked;
    for (auto each : With(Obj(a::kLampLockB))) self[isUnlocked] = unlocked;
}

void LampStep::Run() {
    self[watchPlayer] = Method(kwl_Script_watchPlayer_oVaduv);
    fc = global[g::frameCount_WithoutPauses];
    music = Call(music_GetPosition);
    Lock(0);
    if (IsTrue(global[g::pause_All])) return;
    Call(squish_Return);
    self[drawSquish_X] = self[squish_XScale] * self[image_xscale];
    self[drawSquish_Y] = self[squish_YScale] * self[image_yscale];
    if (IsTrue(self[flyDelay])) {
        self[flyDelay] -= 1;
    } else if (Eq(self[location], kMothHut)) {
        MothHut();
    } else if (Eq(self[location], kPath)) {
        Path();
    }
    self[drawOffset_X] = self[x] + self[sinX];
    self[drawOffset_Y] = self[y] + self[sinY];
}

void LampStep::MothHut() {
    if (Not(self[switchMusic])) {
        Call(music_FocusLayer, 0, 0);
        self[switchMusic] = 1;
    }
    Val phase = self[isActive];
    if (Eq(phase, 0)) {
        Waiting();
    } else if (Eq(phase, 1)) {
        Hop();
    } else if (Ge(phase, 2) && Le(phase, 8)) {
        Circle();
    }
}

void LampStep::Waiting() {
    Val ratio = 0;
    for (auto hut : With(Obj(a::pScenery_MothHut))) ratio = self[coins] / self[threshold];
    self[x] = self[origin_X] - Call(fn::floor, ratio * kCoinShift);
    self[sinX] = Call(fn::sin, fc) * ratio * kCoinJitter;
    if (Ge(ratio, 1) && Not(Call(fn::instance_exists, Obj(a::oMothHut_Coin)))) {
        self[sprite_index] = Spr(a::kSpriteLampHop);
        self[isActive] = 1;
        self[speed_V] = kHopSpeed;
        return;
    }
    for (const auto& window : kMusicWindows) {
        if (Ge(music, window[0]) && Le(music, window[1])) {
            self[sprite_index] = Spr(a::kSpriteLampMusic);
            return;
        }
    }
    self[sprite_index] = Spr(a::kSpriteLampIdle);
    WatchPlayer();
}

void LampStep::Hop() {
    self[speed_V] += self[gravity_Strength];
    self[y] += self[speed_V];
    if (Gt(self[y], self[origin_Y])) {
        self[speed_V] = 0;
        self[y] = self[origin_Y];
    }
    bool open = false;
    for (auto hut : With(Obj(a::pScenery_MothHut))) {
        if (IsTrue(self[isActive]) && Ge(self[image_index], 1)) open = true;
    }
    if (!open) return;
    self[sprite_index] = Spr(a::kSpriteLampFly);
    self[isHappy] = 0;
    self[flyPointX] = self[x];
    self[flyPointY] = self[y] - kRise;
    self[isActive] = 2;
}

void LampStep::Depth(int where) {
    if (where == 0 || IsTrue(self[depthLock])) return;
    self[depth] = where > 0 ? Val(global[g::layer_Objects_Front]) : global[g::layer_Objects] + kBehind;
}

void LampStep::Circle() {
    // In water the lamp flies at half speed and a little faded.
    const double slow = Eq(self[state], kSwimming) ? 1 : 0;
    const double k = 1 - 0.5 * slow;
    self[image_speed] = Call(imageSpeed_Scale, 2 - slow);
    self[image_alpha] = 1 - 0.15 * slow;
    Val dx = self[flyPointX] - self[x];
    Val dy = self[flyPointY] - self[y];
    if (Le(Abs(dx), kReachX * k)) dx = 0;
    if (Le(Abs(dy), kReachY * k)) dy = 0;
    self[x] += Sign(dx) * kFlySpeedX * k;
    self[y] += Sign(dy) * kFlySpeedY * k;
    self[sinX] = Call(fn::sin, fc * kBobX);
    self[sinY] = Call(fn::sin, fc * kBobY);

    Val phase = self[isActive];
    if (Eq(phase, 2)) {
        self[image_speed] = Call(imageSpeed_Scale);
        Val door = undefined;
        for (auto hut : With(Obj(a::pScenery_MothHut))) {
            if (!Lt(self[doorDelay], kDoorReady)) continue;
            other[image_xscale] = 1;
            other[image_speed] = Call(imageSpeed_Scale, 1.5);
            if (Lt(self[doorDelay], kDoorOpen)) door = 1;
        }
        if (IsTrue(door)) {
            Depth(1);
            for (auto bonus : With(Obj(a::kBonusWarp))) {
                other[flyPointX] = self[x] + kHomeOffsetX;
                other[flyPointY] = self[y] + kHomeOffsetY;
            }
            self[flyPointX_Start] = self[flyPointX];
            self[flyPointY_Start] = self[flyPointY];
            self[isActive] = 3;
        }
    } else if (Eq(dx, 0)) {
        for (const Waypoint& w : kLoop) {
            if (!Eq(phase, w.phase)) continue;
            if (w.home) {
                self[flyPointX] = self[flyPointX_Start];
                self[flyPointY] = self[flyPointY_Start];
            } else {
                self[flyPointX] += w.dx;
                self[flyPointY] += w.dy;
            }
            Depth(w.depth);
            self[isActive] = Eq(phase, 8) ? 3 : w.phase + 1;
            break;
        }
    }
    if (Gt(self[flyPointX], self[x])) self[image_xscale] = 1;
    if (Lt(self[flyPointX], self[x])) self[image_xscale] = -1;
}

void LampStep::Path() {
    if (Not(self[switchMusic])) {
        Call(music_FocusLayer, 1, 0);
        self[switchMusic] = 1;
    }
    if (Not(self[isActive])) {
        if (Gt(self[blendBack], 0)) {
            self[blendBack] -= Sign(self[blendBack]) * kBlendRecovery;
            self[image_blend] = Call(fn::make_colour_hsv, 0, 0, 255 - kDarkDeep * self[blendBack] / kTiringFrames);
        } else {
            self[image_blend] = Call(fn::make_colour_hsv, 0, 0, 255);
        }
        WatchPlayer();
    } else if (Eq(self[isActive], 9999)) {
        self[sprite_index] = Sprite(a::kSpriteLampFlyTired, a::kSpriteLampFly);
        self[sinX] = Call(fn::sin, fc * kBobX);
        self[sinY] = Call(fn::sin, fc * kBobY);
        self[isHappy] = 0;
    } else {
        PathFlight();
    }
}

void LampStep::PathFlight() {
    Val points = self[flyPoints];
    const int count = int(ToReal(self[aLength]));
    if (Eq(self[flyPointX_Start], kLeftEnd)) {
        for (int i = 0; i < count; ++i) {
            if (Gt(self[x], points[i][0])) self[flyTarget] = i;
        }
    } else if (Eq(self[flyPointX_Start], kRightEnd)) {
        for (int i = count - 1; i >= 0; --i) {
            if (Lt(self[x], points[i][0])) self[flyTarget] = i;
        }
    }
    Val target = IsTrue(self[onFlightPath]) ? Val(self[flyTarget]) : Val(1);
    self[flyPointX] = points[target][0];
    self[flyPointY] = points[target][1];
    const bool atEnd = Eq(self[flyTarget], 0) || Eq(self[flyTarget], kPathPoints - 1);
    self[depth] = IsTrue(self[onFlightPath]) && atEnd ? global[g::layer_Objects] + kBehind
                                                      : global[g::layer_Objects_Front] - kBehind;
    Val dx = self[flyPointX] - self[x];
    Val dy = self[flyPointY] - self[y];
    if (Le(Abs(dx), kReachX)) dx = 0;
    if (Le(Abs(dy), kPathReachY)) dy = 0;
    if (Eq(dx, 0) && Eq(dy, 0)) {
        self[onFlightPath] = 1;
        if (Eq(self[flyPointX], self[flyPointX_Start])) {
            self[isActive] = 0;
            self[sprite_index] = Sprite(a::kSpriteLampIdleTired, a::kSpriteLampIdle);
            self[image_speed] = Call(imageSpeed_Scale);
            self[sinX] = 0;
            self[sinY] = 0;
            self[flyTime] = 0;
        } else {
            self[accel_X] *= kKeepAtPoint;
            self[accel_Y] *= kKeepAtPoint;
        }
        self[x] = self[flyPointX];
        self[y] = self[flyPointY];
        return;
    }
    Val sx = Sign(dx), sy = Sign(dy);
    self[accel_X] += kAccel;
    self[accel_Y] += kAccel;
    if (Gt(self[accel_X], kAccelCapX)) self[accel_X] = kAccelCapX;
    if (Gt(self[accel_Y], kAccelCapY)) self[accel_Y] = kAccelCapY;
    self[x] += self[accel_X] * sx;
    self[y] += self[accel_Y] * sy;
    self[sinX] = Call(fn::sin, fc * kBobX);
    self[sinY] = Call(fn::sin, fc * kBobY);
    if (Ge(self[flyTime], kTiringFrames)) {
        self[isTired] = 1;
        Call(achievement_Update, kTiredAchievement);
    } else {
        self[flyTime] += 1;
    }
    // With flashes on the darkness alternates every two frames between two
    // levels; with them off it holds the deeper one.
    Val n = Call(fn::floor, fc * 0.5) * global[g::option_Gameplay_Flashes];
    Val darkness = kDarkDeep * Call(isEven, n) + kDarkLight * Call(isOdd, n);
    self[image_blend] = Call(fn::make_colour_hsv, 0, 0, 255 - darkness * self[flyTime] / kTiringFrames);
    self[blendBack] = self[flyTime];
    if (Gt(self[flyPointX], self[x])) self[image_xscale] = 1;
    if (Lt(self[flyPointX], self[x])) self[image_xscale] = -1;
}

// Through the method value bound at the start of the step.
void LampStep::WatchPlayer() { CallMethod(Val(self[watchPlayer])); }

}  // namespace

KWL_EVENT(kwl_Object_oVaduv_Create_0) {
    EventInherited();
    const bool pathRoom = Eq(self[room], Rm(a::m0));
    self[switchMusic] = 0;
    self[hutNumber] = 0;
    self[sinX] = 0;
    self[sinY] = 0;
    self[flyPointX_Start] = self[x];
    self[flyPointY_Start] = self[y];
    self[flyPointX] = self[x];
    self[flyPointY] = self[y];
    self[flyPoints] = -1;
    if (pathRoom) {
        for (int i = 0; i < kPathPoints; ++i) {
            self[flyPoints][i][0] = kFlyPoints[i][0];
            self[flyPoints][i][1] = kFlyPoints[i][1];
        }
        self[aLength] = Call(fn::array_length, self[flyPoints]);
    }
    self[flyTarget] = 1;
    self[flyTime] = 0;
    self[isTired] = 0;
    self[accel_X] = 0;
    self[accel_Y] = 0;
    self[onFlightPath] = 0;
    self[blendBack] = 0;
    self[depthLock] = 0;
    self[countdown_Bubble] = 1;
    self[isHappy] = 0;
    if (pathRoom) {
        self[flyDelay] = kPathDelay;
        self[location] = kPath;
    } else {
        self[flyDelay] = IsTrue(global[g::mothMode][0]) ? 0 : kHutDelay;
        self[location] = kMothHut;
    }
    Call(emitter_Create);
}

KWL_EVENT_FRAME(kwl_Object_oVaduv_Step_0, LampStep);

// A wing flap on the frame the wings come down, while flying.
KWL_EVENT(kwl_Object_oVaduv_Step_2) {
    Val sprite = self[sprite_index];
    if (!Eq(sprite, Spr(a::kSpriteLampFly)) && !Eq(sprite, Spr(a::kSpriteLampFlap)) &&
        !Eq(sprite, Spr(a::kSpriteLampFlyTired))) {
        return;
    }
    Val frameNow = Call(fn::floor, self[image_index]);
    if (Eq(frameNow, self[last_Frame])) return;
    self[last_Frame] = frameNow;
    if (!Eq(self[last_Frame], 1)) return;
    Val sound = Snd(a::kSoundLampFlap);
    if (Eq(self[state], kSwimming)) {
        const int32_t inWater[] = {a::kSoundLampFlapWaterA, a::kSoundLampFlapWaterB, a::kSoundLampFlapWaterC};
        sound = Snd(inWater[int(ToReal(IRandomRange(1, 3))) - 1]);
    }
    Call(sfx_Play, sound, kFlapPriority, 0, kFlapGain - kTiredGainDrop * self[isTired], undefined, undefined, undefined,
         1);
}

KWL_EVENT(kwl_Object_oVaduv_Collision_oWater) {
    if (IsTrue(self[countdown_Bubble])) {
        self[countdown_Bubble] -= 1;
        if (Not(self[countdown_Bubble])) {
            self[countdown_Bubble] = IRandomRange(kBubbleMin, kBubbleMax);
            Call(effect_Bubble, undefined, undefined, 0, 0);
        }
    }
}

KWL_EVENT(kwl_Object_oVaduv_Draw_0) {
    Call(fn::draw_sprite_ext, self[sprite_index], self[image_index], self[drawOffset_X], self[drawOffset_Y],
         self[drawSquish_X], self[drawSquish_Y], self[image_angle], self[image_blend], self[image_alpha]);
}
