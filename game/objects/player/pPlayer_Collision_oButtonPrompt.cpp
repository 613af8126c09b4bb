// The player parent's collision with a button-prompt trigger: a human-driven
// player that meets the trigger's condition and keeps its footing counts
// frames of contact; when the trigger's count has run out it activates for
// that player and plays its sound. Showing the prompt, deactivating and
// re-arming belong to the trigger's own events.
#include "game/names/Names.h"
#include "game/assets/Assets.h"

using game::assets::oVorido;
using game::assets::kZiv;
using game::assets::kRirar;
using game::assets::kRivaza;

namespace {

using game::assets::oVaduv;  // the condition met while its last instance is inactive
using game::assets::kZader;  // its rider counts without ground under it
const int32_t kMounts[] = {oVorido, kZiv, kRirar, kRivaza, kZader};
using game::assets::oGUI_ScreenTransition;
using game::assets::oMenu;
using game::assets::kPromptSound;
// A duck in this state meets the condition 7.
constexpr int32_t kDuckState = 7;
// States whose players count off the ground; the one that never counts.
constexpr int32_t kFootingStateA = 34;
constexpr int32_t kFootingStateB = 10;
constexpr int32_t kNeverState = 25;

Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }

}  // namespace

KWL_EVENT(kwl_Object_pPlayer_Collision_oButtonPrompt) {
    if (IsTrue(global[g::pause_All])) return;
    if (Not(other[isUnlocked]) || IsTrue(other[isActive])) return;
    if (Not(self[isPlayer])) return;
    Val wanted = other[condition];
    bool met = true;
    if (Eq(wanted, Obj(oVaduv))) {
        // The last instance visited decides; none, never.
        met = false;
        for (auto each : With(Obj(oVaduv))) met = Not(self[isActive]);
    } else if (Eq(wanted, kDuckState)) {
        met = IsTrue(self[isDuck]) && Eq(self[state], kDuckState);
    } else {
        for (int32_t mount : kMounts) {
            if (Eq(wanted, Obj(mount))) met = Eq(self[state_MOUNT_ID], wanted);
        }
    }
    if (!met || Eq(self[state], kNeverState)) return;
    bool footing = IsTrue(self[onGround]) || Eq(self[baseState], kFootingStateA) ||
                   Eq(self[baseState], kFootingStateB) || Eq(self[state_MOUNT_ID], Obj(kZader));
    if (!footing) return;
    if (Eq(other[collisionClear], 0)) {
        if (Not(other[mute]) && Not(Call(fn::instance_exists, Obj(oGUI_ScreenTransition))) &&
            Not(Call(fn::instance_exists, Obj(oMenu)))) {
            Val gain = IsTrue(global[g::option_Debug_Presentation]) ? Val(0) : Val(0.5);
            Call(sfx_Play, AssetRef(REF_SOUND, kPromptSound), 70, 0, gain);
        }
        other[isActive] = 1;
        other[collisionTarget] = self[id];
    } else if (Gt(other[collisionClear], 0)) {
        other[collisionClear] -= 1;
    }
}
