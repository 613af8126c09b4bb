// The stage exit and the bonus room's small objects. oExitStage leaves a
// stage for the overworld without clearing anything; oBonus_Background lays
// the bonus room's three faded background layers and goes; oBonus_Survive
// hands the room's reward to the player when the bonus countdown is about to
// run out; oBonusFail tells the countdown that an escorted enemy got away.
#include "game/objects/flow/oStage.h"
#include "game/assets/Assets.h"

using game::assets::kBonusBackgroundFar;
using game::assets::kBonusBackgroundSemiFar;
using game::assets::kBonusBackgroundStatic;
using game::assets::oGUI_Bonus_Countdown;
using game::assets::oMoonCoin;
using game::assets::pPlayer;

namespace {

// Frames from the touch of the stage exit to the warp.
constexpr double kExitWait = 60;
// The survival marker waits this many steps of the room, so the countdown
// has taken its time over in steps.
constexpr double kSurviveSettle = 60;

}  // namespace

// ---- stage exit ----

KWL_EVENT(kwl_Object_oExitStage_Create_0) { self[isActive] = 0; }

KWL_EVENT(kwl_Object_oExitStage_Collision_pPlayer) {
    if (IsTrue(self[isActive])) return;
    if (Not(other[isPlayer])) return;
    self[isActive] = 1;
    self[alarm][0] = kExitWait;
}

// The target is read now, so a change during the wait is followed.
KWL_EVENT(kwl_Object_oExitStage_Alarm_0) { Call(menu_Warp, global[g::overworldMode][1], undefined, undefined, 0); }

// ---- bonus-room background ----

namespace {

// One faded layer of the bonus room's background: at a random spot up to 100
// pixels left of and above the room's origin, scaled to cover three times
// the room.
void BackgroundLayer(kwl::Frame& f, const Val& layerName, int32_t object) {
    Val atX = -IRandomRange(0, 100);
    Val atY = -IRandomRange(0, 100);
    Val made = f.Call(fn::instance_create_layer, atX, atY, layerName, Obj(object));
    for (auto each : f.With(made)) {
        Val across = f.self[room_width] / f.Call(fn::sprite_get_width, f.self[sprite_index]);
        Val down = f.self[room_height] / f.Call(fn::sprite_get_height, f.self[sprite_index]);
        f.self[image_xscale] = f.Call(fn::ceil, across) * 3;
        f.self[image_yscale] = f.Call(fn::ceil, down) * 3;
        f.self[image_alpha] = 0.3;
    }
}

}  // namespace

KWL_EVENT(kwl_Object_oBonus_Background_Create_0) {
    BackgroundLayer(*this, "Background_Static_1"_s, kBonusBackgroundStatic);
    BackgroundLayer(*this, "Background_Far_1"_s, kBonusBackgroundFar);
    BackgroundLayer(*this, "Background_SemiFar_1"_s, kBonusBackgroundSemiFar);
    Call(fn::instance_destroy);
}

// ---- survival and escort fail ----

KWL_EVENT(kwl_Object_oBonus_Survive_Step_0) {
    if (Lt(global[g::frameCount_Room], kSurviveSettle)) return;
    if (Not(Call(fn::instance_exists, Obj(oGUI_Bonus_Countdown)))) return;
    if (Gt(Of(Obj(oGUI_Bonus_Countdown))[time_Remaining] / 60, 0.5)) return;
    // The first player's position, read through the object.
    Val toX = Of(Obj(pPlayer))[x];
    Val toY = Of(Obj(pPlayer))[y] - Of(Obj(pPlayer))[sprite_height] * 0.5;
    for (auto reward : With(Obj(oMoonCoin))) {
        self[x] = toX;
        self[y] = toY;
    }
    Call(object_Destroy);
}

KWL_EVENT(kwl_Object_oBonusFail_Collision_pEnemy_1_Collision) {
    for (auto countdown : With(Obj(oGUI_Bonus_Countdown))) self[escortFailed] = 1;
}
