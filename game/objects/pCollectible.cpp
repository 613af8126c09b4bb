// The collectible parent, pCollectible, in its least form: the Create that
// gives every collectible its shared variables (the checkpoint runs it
// first). The collection pull of alarm 10 and the start frame of alarm 11
// come with the collectibles.
#include "game/objects/oStage.h"
#include "game/assets/Assets.h"

using game::assets::pPlayer;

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
