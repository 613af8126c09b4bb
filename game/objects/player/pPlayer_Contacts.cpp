// The player parent's contacts with collectibles, attack pillars, weather
// zones, hazards and enemies. Each event filters the contact and hands it to
// the script that owns the outcome, run with the touched instance as self and
// the player as other; the hazard event also bounces a thrown companion off
// a hazard that deflects it.
#include "game/names/Names.h"
#include "game/assets/Assets.h"

namespace {

Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }
Val Snd(int32_t index) { return kwl::Frame::AssetRef(REF_SOUND, index); }

// How far below a pillar's top a player's bottom edge must be for its
// contact to count (a player standing on the pillar is not striking it).
constexpr int32_t kPillarReach = 2;
// How long a struck pillar ignores further strikes.
constexpr int32_t kPillarPause = 60;
// The state of a player that strikes pillars from above.
constexpr int32_t kStateStrikeDown = 17;
// A player in this base state is untouched by hazards.
constexpr int32_t kStateHazardProof = 40;
// The mount whose attack shields its rider, and the one whose attack
// substates ride over hazards that spare it.
using game::assets::kZiv;
using game::assets::oVorido;
// The companion's curled-up pose, which deflecting hazards bounce.
constexpr int32_t kPoseCurled = 54;
using game::assets::kSoundShell;
// An enemy object this contact never handles.
using game::assets::kHookTrade;

bool MothHunt(kwl::Frame& f) { return IsTrue(f.global[g::mothMode][0]); }

}  // namespace

KWL_EVENT(kwl_Object_pPlayer_Collision_pCollectible) {
    if (MothHunt(*this) || IsTrue(global[g::option_Debug_NoPlayer])) return;
    for (auto item : With(other)) {
        // Already collected: keep its own clean-up waiting.
        if (IsTrue(self[soundPlayed])) {
            self[alarm][0] = 1;
            return;
        }
        Call(collision_Collectible, other[id], undefined);
    }
}

KWL_EVENT(kwl_Object_pPlayer_Collision_pPlatform_AttackPillar) {
    if (IsTrue(global[g::pause_Player]) || IsTrue(global[g::cutscene_Cinematic])) return;
    for (auto pillar : With(other)) {
        bool reaches = Gt(other[bbox_bottom], self[bbox_top] + kPillarReach) ||
                       (Eq(other[state], kStateStrikeDown) && Gt(other[bbox_bottom], self[bbox_top]));
        if (!reaches) return;
        if (Not(Call(object_Attackable, undefined, undefined, other[id], undefined))) return;
        self[collisionPause] = kPillarPause;
        Call(attackPillar_Activate);
    }
}

KWL_EVENT(kwl_Object_pPlayer_Collision_oWeather) {
    if (MothHunt(*this) && IsTrue(other[ignoreMoth])) return;
    if (IsTrue(Call(room_FirstFrame, undefined, undefined, undefined))) return;
    // Only the living character a human drives changes the weather.
    if (IsTrue(global[g::player_isDead][self[player]]) || Not(self[isPlayer])) return;
    // Called from the player, so the zone's method sees the player as other
    // (its mount condition reads the rider).
    CallMethod(Val(other[weather_Activate]));
}

KWL_EVENT(kwl_Object_pPlayer_Collision_pHazard) {
    for (auto hazard : With(other)) {
        if (IsTrue(self[ignorePlayer]) || IsTrue(global[g::cutscene]) || MothHunt(*this)) return;
        if (Not(self[isActive])) continue;
        for (auto body : With(other)) {
            if (IsTrue(self[isPlayer]) && Not(self[isDead]) && Not(self[invincibility])) {
                if (Eq(self[baseState], kStateHazardProof) ||
                    (Eq(self[state_MOUNT_ID], Obj(kZiv)) && IsTrue(self[substate_ATTACK]))) {
                    break;
                }
                bool spared = IsTrue(other[isBonz]) && Eq(self[state_MOUNT_ID], Obj(oVorido)) &&
                              (Eq(self[substate_ATTACK], 35) || Eq(self[substate_ATTACK], 36));
                if (!spared) {
                    Call(sfx_Play, other[hazardSFX], 100, 0, 0.5, undefined, undefined, undefined, undefined, undefined);
                    Call(player_Damage, Call(player_DamageToKill), undefined);
                }
            }
            // A curled-up companion bounces off: back the way it came when
            // it moves toward the hazard, else up.
            if (IsTrue(other[deflectsTurtle]) && Not(self[collisionPause]) && IsTrue(self[isCompanion]) &&
                Eq(self[object_Sprite], kPoseCurled)) {
                if (Eq(Sign(self[speed_H]), Sign(other[x] - self[x]))) {
                    self[speed_H] = -self[speed_H];
                } else {
                    self[speed_V] = -1;
                }
                self[throwTrail] = -10;
                self[collisionPause] = self[collisionPause_Window] * 2;
                Call(sfx_Play, Snd(kSoundShell), 100, 0, 0.9, undefined, undefined, undefined, undefined, undefined);
            }
        }
    }
}

KWL_EVENT(kwl_Object_pPlayer_Collision_pEnemy_1_Collision) {
    if (IsTrue(global[g::room_JustStarted]) || IsTrue(global[g::option_Debug_NoPlayer])) return;
    if (Eq(other[object_index], Obj(kHookTrade))) return;
    for (auto enemy : With(other)) {
        if (IsTrue(global[g::cutscene]) || IsTrue(self[phasedOut])) return;
        Call(collision_Enemy, other[id]);
    }
}
