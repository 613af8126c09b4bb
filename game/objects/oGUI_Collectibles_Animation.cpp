// The HUD coin, oGUI_Collectibles_Animation, in its least form: a collected
// coin's picture that waits out its flight to the counter, then counts the
// pickup by the coin's kind and goes. The flight's path and drawing come with
// the HUD.
#include "game/objects/oStage.h"
#include "game/assets/Assets.h"

using game::assets::oBonus_Collectible;
using game::assets::oCoin;
using game::assets::oGUI_Bonus_Countdown;
using game::assets::oMinigame_Collectible;
using game::assets::oStage;

namespace {

// Steps from the pickup to the counter.
constexpr double kFlightSteps = 30;
constexpr double kCoinCap = 99999;
constexpr double kCounterSquish = 1.33;

}  // namespace

KWL_EVENT(kwl_Object_oGUI_Collectibles_Animation_Step_2) {
    if (Ne(self[isActive], 1)) return;
    if (!Has(self, countdown)) self[countdown] = 0;
    self[countdown] += 1;
    if (Lt(self[countdown], kFlightSteps)) return;
    self[isActive] = 2;
    Val kind = self[collectible];
    if (Eq(kind, Obj(oCoin))) {
        global[g::coins] = Call(fn::clamp, Call(fn::floor, global[g::coins] + 1), 0, kCoinCap);
        for (auto stage : With(Obj(oStage))) self[squish_YScale] = kCounterSquish;
    } else if (Eq(kind, Obj(oBonus_Collectible))) {
        global[g::Bonus_Collectibles] -= 1;
        for (auto countdown : With(Obj(oGUI_Bonus_Countdown))) self[squish_YScale] = kCounterSquish;
    } else if (Eq(kind, Obj(oMinigame_Collectible))) {
        global[g::coins_Minigame] += 1;
        global[g::coins_Minigame_Collected] += 1;
    }
    Call(fn::instance_destroy);
}
