// Stage 21's bonus trigger and comet crash. The trigger rides a placed
// carrier (keeping the bonus on it too) while the room starts or while a
// moving-target event has it follow; a player's touch switches the bonus on
// and removes the carrier. The comet crash is a one-shot scene: the comet
// falls and strikes, the screen shakes and flashes white, and under the
// flash the play area is moved sideways to a marker; then the flash fades.
#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "game/objects/events/PlacedInstance.h"

namespace {

using stage_events::Placed;

using game::assets::kCometFlash;
using game::assets::kSoundCometFall;
using game::assets::kSoundCometImpact;
using game::assets::kSplash;
using game::assets::oCamera;
using game::assets::oDayNight;
using game::assets::oEffect;
using game::assets::oPlayer_Multi;
using game::assets::oStage;
using game::assets::pPlayer;

Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }
Val Snd(int32_t index) { return kwl::Frame::AssetRef(REF_SOUND, index); }
Val Spr(int32_t index) { return kwl::Frame::AssetRef(REF_SPRITE, index); }

// The bonus, the carrier it sits on, and how far below the carrier the
// trigger rides.
constexpr int32_t kBonus = 131560;
constexpr int32_t kCarrier = 131473;
constexpr double kBelowCarrier = 20;
// Room frames during which the trigger keeps to its carrier by itself.
constexpr double kOpeningFrames = 60;
// The bonus's frame once switched on.
constexpr int kBonusFrame = 4;
// The trigger's follow state.
constexpr int kFollow = -1;

// The comet, the two lit backgrounds and the warp marker.
constexpr int32_t kComet = 132138;
constexpr int32_t kLitBackground = 132137;
constexpr int32_t kShiftedBackground = 132139;
constexpr int32_t kWarpMarker = 132003;

// The comet's phases.
constexpr int kHeld = 0;
constexpr int kFalling = 1;
constexpr int kStruck = 2;
constexpr int kWarped = 3;
// Comet frames: the strike, and where the flash starts to rise.
constexpr double kStrikeFrame = 15;
constexpr double kFlashFrame = 19;
// The flash's rise and fall per step.
constexpr double kFlashRise = 0.1;
constexpr double kFlashFall = 0.025;
// The scene frame on which the comet is released.
constexpr double kReleaseFrame = 2;
// Where the play area goes when the marker is missing.
constexpr double kFallbackX = 9500;
// The weather and time of day after the warp.
constexpr double kWarpWind = -20;
constexpr double kWarpTime = 13.0 / 34.0;
// The lit backgrounds' light, on impact and after the warp.
constexpr double kImpactLight = 1;
constexpr double kWarpLight = 0.5;
// How the shifted background moves at the warp.
constexpr double kShiftX = 300;
constexpr double kShiftY = 30;
// A player in this base state is put in state kWarpedState at the warp.
constexpr int kCarriedState = 7;
constexpr int kWarpedState = 8;
// The flash covers the GUI: one pixel scaled past its edges.
constexpr double kFlashWidth = 640;
constexpr double kFlashHeight = 360;
constexpr double kWhite = 16777215;

// The scene's sounds play through every stage manager.
void StageSound(kwl::Frame& f, int32_t sound) {
    for (auto manager : f.With(Obj(oStage))) f.Call(sfx_Play, Snd(sound), 100, 0);
}

}  // namespace

KWL_EVENT(kwl_Object_oEvent_s21_ActivateBonus_Create_0) {
    EventInherited();
    self[isActive] = 0;
}

KWL_EVENT(kwl_Object_oEvent_s21_ActivateBonus_Step_1) {
    if (IsTrue(global[g::mothMode][0])) return;
    if (Eq(self[isActive], kFollow) || Lt(global[g::frameCount_Room], kOpeningFrames)) {
        Call(fn::instance_activate_object, Placed(kBonus));
        Call(fn::instance_activate_object, Placed(kCarrier));
        for (auto carrier : With(Placed(kCarrier))) {
            other[x] = self[x];
            other[y] = self[y] + kBelowCarrier;
            Val atX = self[x];
            Val atY = self[y];
            for (auto bonus : With(Placed(kBonus))) {
                self[x] = atX;
                self[y] = atY;
            }
        }
    }
}

// A follow state of -1 does not count as used: the trigger still answers.
KWL_EVENT(kwl_Object_oEvent_s21_ActivateBonus_Collision_pPlayer) {
    if (IsTrue(global[g::pause_All]) || IsTrue(self[isActive])) return;
    if (Not(other[isPlayer])) return;
    Call(fn::instance_activate_object, Placed(kBonus));
    Call(fn::instance_activate_object, Placed(kCarrier));
    for (auto bonus : With(Placed(kBonus))) Call(bonus_Activate, kBonusFrame);
    for (auto carrier : With(Placed(kCarrier))) Call(object_Destroy);
    self[isActive] = 1;
}

KWL_EVENT(kwl_Object_oEvent_s21_CometCrash_Create_0) {
    EventInherited();
    self[isActive] = 0;
    self[scene_Time] = 0;
    self[scene_FadeDuration] = 60;
    self[scene_WarpTime] = 135;
    self[scene_WarpTime_FadeOut] = self[scene_WarpTime] + self[scene_FadeDuration];
    self[drawAlpha] = 0;
    self[cComet] = kHeld;
}

// Every touch by a player keeps the scene running; a finished scene starts
// counting again, past every scene frame.
KWL_EVENT(kwl_Object_oEvent_s21_CometCrash_Collision_pPlayer) {
    if (IsTrue(global[g::pause_All]) || Not(other[isPlayer])) return;
    self[isActive] = 1;
    self[depth] = global[g::layer_Screen];
}

namespace {

struct CometCrashStep : kwl::Frame {
    void Run();
    void Comet();
    void Warp();
};

}  // namespace

KWL_EVENT_FRAME(kwl_Object_oEvent_s21_CometCrash_Step_1, CometCrashStep);

void CometCrashStep::Run() {
    Comet();
    if (IsTrue(global[g::pause_All]) || !Eq(self[isActive], 1)) return;
    self[scene_Time] += 1;
    if (Eq(self[scene_Time], kReleaseFrame)) {
        self[cComet] = kFalling;
        StageSound(*this, kSoundCometFall);
    } else if (Eq(self[scene_Time], self[scene_WarpTime])) {
        Warp();
    } else if (Eq(self[scene_Time], self[scene_WarpTime_FadeOut])) {
        self[isActive] = 2;
    }
}

// The comet, the shake and the flash run paused too.
void CometCrashStep::Comet() {
    if (Not(self[cComet])) {
        for (auto comet : With(Placed(kComet))) self[image_index] = 0;
        return;
    }
    for (auto comet : With(Placed(kComet))) {
        if (Eq(other[cComet], kFalling)) {
            if (Ge(self[image_index], kStrikeFrame)) {
                other[cComet] = kStruck;
                StageSound(*this, kSoundCometImpact);
                self[bgBacklight] = kImpactLight;
                for (auto lit : With(Placed(kLitBackground))) self[bgBacklight] = kImpactLight;
            }
        } else if (Eq(other[cComet], kStruck)) {
            Val amount = IRandomRange(-10, 10);
            Val axis = IRandomRange(0, 2);
            Call(screenShake, amount, axis);
            if (Ge(self[image_index], kFlashFrame)) other[drawAlpha] = Clamp(other[drawAlpha] + kFlashRise, 0, 1);
        } else if (Eq(other[cComet], kWarped)) {
            other[drawAlpha] = Clamp(other[drawAlpha] - kFlashFall, 0, 9999);
        }
    }
}

// The play area moves to the marker's x: the players, the partner, the
// camera and the effects; the wind, the time of day and the backgrounds
// change with it, and the splashes go.
void CometCrashStep::Warp() {
    Val to = kFallbackX;
    Call(fn::instance_activate_object, Placed(kWarpMarker));
    Call(fn::instance_activate_object, Placed(kComet));
    Call(fn::instance_activate_object, Placed(kShiftedBackground));
    global[g::weather_Wind] = kWarpWind;
    for (auto marker : With(Placed(kWarpMarker))) to = self[x];
    for (auto player : With(Obj(pPlayer))) {
        self[x] += to - self[x];
        self[last_PosX] = self[x];
        self[camera_TravelDistance] = 0;
        if (Eq(self[baseState], kCarriedState)) Call(set_State, kWarpedState);
    }
    for (auto partner : With(Obj(oPlayer_Multi))) {
        self[x] = to;
        self[last_PosX] = self[x];
        self[camera_TravelDistance] = 0;
    }
    for (auto camera : With(Obj(oCamera))) {
        self[x] = to;
        self[camera_TravelDistance] = 0;
        self[snapX] = 0;
        self[snapY] = 0;
    }
    for (auto effect : With(Obj(oEffect))) self[x] = to;
    for (auto light : With(Obj(oDayNight))) {
        self[timeOfDay] = kWarpTime;
        self[newTime] = self[timeOfDay];
        global[g::dayNight_Time] = self[timeOfDay];
    }
    for (auto comet : With(Placed(kComet))) self[startX] = -to;
    for (auto shifted : With(Placed(kShiftedBackground))) {
        self[startX] += kShiftX;
        self[startY] += kShiftY;
    }
    for (auto lit : With(Placed(kLitBackground))) self[bgBacklight] = kWarpLight;
    for (auto splash : With(Obj(kSplash))) Call(fn::instance_destroy);
    self[cComet] = kWarped;
}

KWL_EVENT(kwl_Object_oEvent_s21_CometCrash_Draw_64) {
    Call(fn::draw_sprite_ext, Spr(kCometFlash), 0, -1, -1, kFlashWidth, kFlashHeight, 0, kWhite, self[drawAlpha]);
}
