// Viraz met in an ordinary stage: no health and no fight. In the one room
// where it starts awake it flies off once it is in view, and a player who
// runs into it knocks it into a tumbling fall and is thrown back. Elsewhere it
// idles: it sways while showing a flying pose and splashes into and out of
// water.
#include "game/assets/Assets.h"
#include "game/names/Names.h"

namespace {

namespace a = game::assets;

Val Spr(int32_t index) { return kwl::Frame::AssetRef(REF_SPRITE, index); }
Val Snd(int32_t index) { return kwl::Frame::AssetRef(REF_SOUND, index); }
Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }
Val Rm(int32_t index) { return kwl::Frame::AssetRef(REF_ROOM, index); }

// Modes in isActive.
constexpr double kIdle = 0;
constexpr double kWaiting = 1;
constexpr double kFlying = 2;
constexpr double kKnockedDown = 3;
// No water body, no instance.
constexpr double kNone = -4;
// The flight off, and where it happens once the stage has been cleared before.
constexpr double kFlightH = -2.175;
constexpr double kFlightV = 0.05;
constexpr double kOutOfSight = -9999;
// The knock: sideways speed away from the player, the hop, the fall cap.
constexpr double kKnockH = 1.5;
constexpr double kKnockV = -2.8;
constexpr double kMaxFall = 4;
// What the player gets from the knock.
constexpr double kDeflectFrames = 30;
constexpr double kDeflectV = -1.4;
constexpr double kDeflectAccel = -2.9;
constexpr double kWhite = 16777215;

// The poses it always sways in.
constexpr int32_t kSwaying[] = {a::kSpriteVirazFakeFly, a::kSpriteVirazFakeFlight, a::kSpriteVirazFakeHover2,
                                a::kSpriteVirazFakeHover1, a::kSpriteVirazFakeHover3};

class VirazFakeStep : public kwl::Frame {
public:
    void Run();

private:
    bool Sways();
    void Water();
    void WaitToBeSeen();
    void FlyOff();
    // The water type's splash colour, a tenth of the way to white.
    Val SplashColour(const Val& type) { return Call(fn::merge_color, global[g::waterType_Splash][type], kWhite, 0.1); }
};

void VirazFakeStep::Run() {
    if (IsTrue(global[g::pause_All]) || IsTrue(global[g::room_JustStarted])) return;
    Call(squish_Return);
    Call(emitter_Position);
    if (Sways()) Call(hover_Update, 0);
    const Val mode = self[isActive];
    if (Eq(mode, kIdle)) {
        Water();
    } else if (Eq(mode, kWaiting)) {
        WaitToBeSeen();
    } else if (Eq(mode, kFlying)) {
        FlyOff();
    } else if (Eq(mode, kKnockedDown)) {
        self[x] += self[speed_H];
        self[y] += self[speed_V];
        self[speed_V] = Clamp(self[speed_V] + global[g::gravity], -9999, kMaxFall);
    }
}

bool VirazFakeStep::Sways() {
    if (Eq(self[sprite_index], Spr(a::kSpriteVirazFakeWings))) return IsTrue(self[canFly]);
    for (int32_t pose : kSwaying) {
        if (Eq(self[sprite_index], Spr(pose))) return true;
    }
    return false;
}

// Entering the first water body it overlaps, or leaving the one it is in.
void VirazFakeStep::Water() {
    Val type = 0;
    if (Eq(self[state_SWIM_ID], kNone)) {
        bool entered = false;
        for (auto water : With(Obj(a::oWater))) {
            if (Not(Call(fn::place_meeting, self[x], self[y], other))) continue;
            other[state_SWIM_ID] = self[id];
            type = self[waterType];
            Call(effect, Obj(a::oEffect), Spr(a::kSpriteWaterSplash), other[x], self[bbox_top],
                 global[g::layer_Objects_Front], SplashColour(type));
            entered = true;
            break;
        }
        if (entered) Call(sound_Splash);
        return;
    }
    if (IsTrue(Call(fn::place_meeting, self[x], self[y], self[state_SWIM_ID]))) return;
    // Out of the water: the puff sits on the surface. A water body removed
    // meanwhile leaves no surface to measure: the puff stays at the Viraz.
    Val rise = 0;
    for (auto water : With(self[state_SWIM_ID])) {
        type = self[waterType];
        rise = self[bbox_top] - other[bbox_bottom];
    }
    Call(effect_Jump, global[g::layer_Objects_Front], self[id], SplashColour(type), undefined, rise);
    self[sfx_Action] = Call(sfx_Play, Snd(a::kSoundWaterExit), 80, 0, 0.5, self[sfx_Action]);
    self[state_SWIM_ID] = kNone;
}

// The first step its origin is in view it flies off, out of sight when the
// stage has been cleared before.
void VirazFakeStep::WaitToBeSeen() {
    if (Not(Call(inView, self[x], self[y], 0))) return;
    if (IsTrue(Call(cutscene_SkipCheck, undefined, 1))) self[x] = kOutOfSight;
    self[isActive] = kFlying;
    self[speed_H] = kFlightH;
    self[speed_V] = kFlightV;
}

// Every player that runs into it in this step knocks it down and is thrown back.
void VirazFakeStep::FlyOff() {
    self[x] += self[speed_H];
    self[y] += self[speed_V];
    for (auto hit : With(Obj(a::pPlayer))) {
        if (Not(self[isPlayer]) || IsTrue(self[state_DEFLECT_REMAINING])) continue;
        if (Not(Call(fn::place_meeting, self[x], self[y], other))) continue;
        Val side = Sign(other[x] - self[x]);
        if (Eq(side, 0)) side = self[object_Direction];
        Call(sfx_Play, Snd(a::kSoundDeflect), 100, 0, 0.3);
        Call(sfx_Play, Snd(a::kSoundVirazFakeHit), 100, 0, 0.8);
        for (auto viraz : With(other)) {
            self[speed_H] = kKnockH * side;
            Call(set_Direction, -side, -side);
            self[speed_V] = kKnockV;
            self[isActive] = kKnockedDown;
            self[sprite_index] = Spr(a::kSpriteVirazFakeTumble);
            Call(squish_Set, 1.5, 1.25);
        }
        Call(object_Deflected, self[id], kDeflectFrames, -other[speed_H], kDeflectV);
        self[accel_Deflect] = kDeflectAccel;
    }
}

}  // namespace

KWL_EVENT(kwl_Object_oViraz_Fake_Create_0) {
    EventInherited();
    self[move_Direction] = 1;
    Call(hover_Start, 0.2, undefined, 1);
    Call(emitter_Create);
    self[isActive] = kIdle;
    self[startY] = self[y];
    self[speed_H] = 0;
    self[speed_V] = 0;
    self[state_SWIM_ID] = kNone;
    self[canFly] = 0;
    // The one room where it starts awake, waiting to be seen.
    if (Eq(self[room], Rm(a::s25))) {
        self[isActive] = kWaiting;
        self[sprite_index] = Spr(a::kSpriteVirazFakeFlight);
        Call(set_Direction, -1, -1);
    }
}

KWL_EVENT_FRAME(kwl_Object_oViraz_Fake_Step_0, VirazFakeStep);

KWL_EVENT(kwl_Object_oViraz_Fake_Other_7) {
    bool hold = false;
    if (Eq(self[sprite_index], Spr(a::kSpriteVirazFakeIntro))) {
        self[image_index] = 2;
    } else if (Eq(self[sprite_index], Spr(a::kSpriteVirazFakeLand))) {
        self[sprite_index] = Spr(a::kSpriteVirazFakeFly);
    } else if (Eq(self[sprite_index], Spr(a::kSpriteVirazFakeTumble))) {
        hold = true;
    } else if (Eq(self[sprite_index], Spr(a::kSpriteStormSwoop))) {
        self[sprite_index] = Spr(a::kSpriteStormFloat);
    } else if (Eq(self[sprite_index], Spr(a::kSpriteStormHold))) {
        hold = true;
    } else if (Eq(self[sprite_index], Spr(a::kSpriteStormTurn))) {
        self[sprite_index] = Spr(a::kSpriteStormFloat);
        Call(set_Direction, -self[image_xscale], -self[image_xscale]);
        self[image_index] = 0;
    }
    if (hold) self[image_index] = self[image_number] - 1;
}

// The squash is drawn on top of the facing; the vertical scale is the squash alone.
KWL_EVENT(kwl_Object_oViraz_Fake_Draw_0) {
    Call(fn::draw_sprite_ext, self[sprite_index], self[image_index], self[x], self[y],
         self[image_xscale] * self[squish_XScale], self[squish_YScale], self[image_angle], self[image_blend],
         self[image_alpha]);
}
