// Harmful stage objects. pHazard gives a hazard the flags the player and
// enemy parents read when they touch it; each hazard and each placed
// instance changes them as it needs. oKill is a kill zone: it damages a
// player that touches it, and makes a partner drop a companion it carries.
#include "game/assets/Assets.h"
#include "game/names/Names.h"

namespace a = game::assets;

// Active, harmless to enemies in any direction, silent on enemies, no
// mount protection, no companion bounce, hurting players with the hurt sound.
KWL_EVENT(kwl_Object_pHazard_Create_0) {
    EventInherited();
    self[isActive] = 1;
    self[damageEnemies] = 0;
    self[directionCheck] = 0;
    self[damageSound] = -4;
    self[isBonz] = 0;
    self[deflectsTurtle] = 0;
    self[ignorePlayer] = 0;
    self[hazardSFX] = AssetRef(REF_SOUND, a::kSoundHurtB);
}

// The damage kind a kill zone deals.
constexpr int kKillZoneDamage = 2;

// Kill zones are off while collisions are being debugged.
KWL_EVENT(kwl_Object_oKill_Collision_pPlayer) {
    if (IsTrue(global[g::option_Debug_Collision])) return;
    for (auto body : With(other)) {
        Val partner = self[otherPlayer];
        bool carried = IsTrue(self[isCompanion]) && IsTrue(Call(fn::instance_exists, partner)) &&
                       IsTrue(Of(partner)[substate_THROW_PLAYER]);
        if (carried) {
            for (auto carrier : With(partner)) Call(reset_Piggyback);
        } else if (IsTrue(self[isPlayer])) {
            Call(player_Damage, kKillZoneDamage, undefined);
        }
    }
}
