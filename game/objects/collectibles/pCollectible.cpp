// The collectible parent, pCollectible: the variables every pickup carries
// (the checkpoint runs its Create first), the staggered start frame, the
// flight of a burst coin into its collector and the drawing from the values
// the object batcher prepares.
#include "game/objects/flow/oStage.h"
#include "game/assets/Assets.h"

using game::assets::pPlayer;

namespace {

// Alarm-10 runs a burst coin spends approaching its collector, and the run
// on which an uncollected one gives up.
constexpr double kApproachRuns = 3;
constexpr double kGiveUpRuns = 5;
// Pixels a burst coin moves towards its collector per approach run.
constexpr double kApproachSpeed = 3;

}  // namespace

KWL_EVENT(kwl_Object_pCollectible_Create_0) {
    Call(object_Variables);
    self[isActive] = 1;
    self[isMagnetised] = 0;
    self[uncollectedTimer] = 0;
    self[coinPlayer] = Obj(pPlayer);
    self[isInView] = 0;
    self[soundPlayed] = 0;
    self[startSprite] = self[sprite_index];
    self[spriteNumber] = -1;
    self[chaos_Magnet] = 0;
    self[chaos_Repel] = 0;
    self[mH] = 0;
    self[mV] = 0;
    self[countdown] = 0;
    self[collected] = 0;
    self[ignoreMoth] = 0;
    self[skipAlpha] = 0;
    self[intangible] = 0;
}

// The position-based animation offset, kept for the batcher.
KWL_EVENT(kwl_Object_pCollectible_Alarm_11) { Call(draw_StartFrame, 0); }

// One step of a burst coin's flight: two steps towards the collector, then
// on it, where the collector's touch takes it; gone if nobody did.
KWL_EVENT(kwl_Object_pCollectible_Alarm_10) {
    if (Ge(self[uncollectedTimer], kGiveUpRuns)) {
        Call(object_Destroy);
    } else {
        self[uncollectedTimer] += 1;
        Val target = self[coinPlayer];
        // A collector that has gone leaves the coin where it is, and the
        // flight goes on counting: reading the position of an instance that
        // no longer exists would stop the game with a runtime error.
        if (Not(Call(fn::instance_exists, target))) {
            self[alarm][10] = 1;
            return;
        }
        if (Lt(self[uncollectedTimer], kApproachRuns)) {
            Call(object_Magnet, self[id], Of(target)[x], Of(target)[y], kApproachSpeed);
        } else {
            self[x] = Of(target)[x];
            self[y] = Of(target)[y];
        }
    }
    self[alarm][10] = 1;
}

KWL_EVENT(kwl_Object_pCollectible_Draw_0) {
    Call(fn::draw_sprite_ext, self[sprite_index], self[image_index], self[drawOffset_X], self[drawOffset_Y],
         self[drawSquish_X], self[drawSquish_Y], self[image_angle], self[image_blend], self[drawAlpha]);
}
