// The stage manager's moth-mode pieces of its begin step: the moth coin
// search, which sends the moth to the hunted coin (or to whatever hides it)
// in the opening frames of the hunted stage, and the moth-room exit, which
// ends the mode and puts the players at the moth room's fixed spot.
#include "game/objects/flow/oStage.h"
#include "game/assets/Assets.h"

namespace {

using game::assets::oAnemometer_Targets;
using game::assets::oCometShard;
using game::assets::kBonusWarp;
using game::assets::oCutscene_Boss3;
using game::assets::oMoonCoin;
using game::assets::kStatues;
using game::assets::pPlayer;
using game::assets::oCamera;
using game::assets::m0;
// The placed instance of the moth room where the players are put: the low
// 24 bits of its packed handle.
constexpr int32_t kMothRoomSpot = 234996190 & 0xFFFFFF;
// Where a bonus warp stands relative to its anchor's bounding box.
constexpr double kWarpFromAnchorX = 160;
constexpr double kWarpFromAnchorY = 140;

}  // namespace

void StageBeginStep::MothCoinSearch() {
    if (Not(global[g::mothMode][0]) || Ne(self[room], global[g::mothMode][1])) return;
    Val coin = global[g::mothMode][2];
    Val number = global[g::mothMode][3];
    bool shard = Eq(coin, Obj(oCometShard));
    bool found = false;
    if (!(IsTrue(global[g::mode_Randomizer]) && IsTrue(global[g::option_Randomizer_Position_Collectibles]))) {
        Call(fn::instance_activate_object, Obj(oAnemometer_Targets));
        for (auto container : With(Obj(oAnemometer_Targets))) {
            if (Ne(self[coinType], coin) || (shard && Ne(self[coinNumber], number))) continue;
            found = IsTrue(Call(moth_Position, self[x], self[y]));
            break;
        }
    }
    if (!found) {
        Call(fn::instance_activate_object, coin);
        for (auto each : With(coin)) {
            if (IsTrue(self[ignoreMoth]) || (shard && Ne(self[coinNumber], number))) continue;
            found = IsTrue(Call(moth_Position, self[x], self[y]));
            break;
        }
    }
    if (!found) {
        Call(fn::instance_activate_object, Obj(kBonusWarp));
        for (auto warp : With(Obj(kBonusWarp))) {
            for (auto anchor : With(Obj(oCutscene_Boss3))) {
                other[x] = self[bbox_left] + kWarpFromAnchorX;
                other[y] = self[bbox_top] + kWarpFromAnchorY;
            }
            bool holds = (Eq(coin, Obj(oMoonCoin)) && Eq(self[coinNumber], number)) ||
                         (shard && Eq(self[hasCoin], coin) && Eq(self[hasCoinNumber], number)) ||
                         (!shard && Eq(self[hasCoin], coin));
            if (!holds) continue;
            found = IsTrue(Call(moth_Position, self[x], self[y]));
            break;
        }
    }
    if (!found) {
        Call(fn::instance_activate_object, Obj(kStatues));
        for (auto each : With(Obj(kStatues))) {
            if (Ne(self[coinObject], coin) || Ne(self[statue], -1)) continue;
            if (!Eq(self[coinObject], Obj(oCometShard)) || Eq(self[coinNumber], number)) {
                Call(moth_Position, self[x], self[y]);
            }
            break;
        }
    }
}

void StageBeginStep::MothRoomExit() {
    if (Ne(self[room], Rm(m0)) || Not(global[g::mothMode][0])) return;
    global[g::mothMode][0] = 0;
    for (auto each : With(Obj(pPlayer))) {
        Call(set_Direction, -1, -1);
        for (auto spot : With(kMothRoomSpot)) {
            other[x] = self[x];
            other[y] = self[y] - 5;
            Val spotX = self[x];
            Val spotY = self[y] - 5;
            for (auto camera : With(Obj(oCamera))) {
                self[x] = spotX;
                self[y] = spotY;
            }
        }
    }
}
