// The tag-team trigger, oTagTeam: the first touch while the players are free
// to move arms its alarm; on the next step every player breaks off what it
// does and takes the tag-team state, a player leading a companion performs
// the tag-team action, and the trigger removes itself.
#include "game/names/Names.h"
#include "game/assets/Assets.h"

namespace {

using game::assets::pPlayer;
constexpr int32_t kTagTeamState = 24;
// How far above the player its last ground is set while the pose plays.
constexpr int32_t kGroundLift = 20;

}  // namespace

KWL_EVENT(kwl_Object_oTagTeam_Collision_pPlayer) {
    if (Not(global[g::pause_Player])) self[alarm][0] = 1;
}

KWL_EVENT(kwl_Object_oTagTeam_Alarm_0) {
    for (auto player : With(AssetRef(REF_OBJECT, pPlayer))) {
        if (IsTrue(self[hasCompanion])) Call(reset_Actions);
        Call(reset_DropDash, undefined);
        Call(reset_Glide, undefined);
        Call(set_State, kTagTeamState);
        Call(set_LastGroundY, kGroundLift);
        if (IsTrue(self[hasCompanion])) Call(action_TagTeam, undefined);
    }
    Call(object_Destroy, undefined, undefined);
}
