// Stage 51's kill bar: the bar rises as the view rises, kept a fixed
// distance below the view and never past a limit just below the goal
// marker; it never sinks. Two followers and the bar's solid companion move
// with it, and every fifth frame all of them are woken again, whatever put
// them to sleep. An enemy touching the event itself takes a hit.
#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "game/objects/events/PlacedInstance.h"

namespace a = game::assets;

namespace {

Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }

// The bar and its two followers, as the room places them.
constexpr int32_t kBar = 114345;
constexpr int32_t kFollowerFar = 114003;
constexpr int32_t kFollowerNear = 114355;
// The bar's distance below the view's bottom edge; its limit below the
// goal marker; where the followers and the solid stand below it.
constexpr double kBelowView = 180;
constexpr double kBelowMarker = 40;
constexpr double kFarBelowBar = 380;
constexpr double kNearAboveFar = 5;
constexpr double kSolidBelowBar = 10;

// The bar's limit: the last marker visited decides.
void SetGoal(kwl::Frame& f) {
    for (auto marker : f.With(Obj(a::oGoal_Pole))) {
        Val limit = f.self[y] + kBelowMarker;
        for (auto bar : f.With(stage_events::Placed(kBar))) f.self[goalY] = limit;
    }
}

}  // namespace

KWL_EVENT(kwl_Object_oEvent_s51_KillBar_Create_0) { EventInherited(); }

KWL_EVENT(kwl_Object_oEvent_s51_KillBar_Step_2) {
    Val bar = stage_events::Placed(kBar);
    if (IsTrue(global[g::room_JustStarted])) {
        SetGoal(*this);
        return;
    }
    if (Eq(global[g::timer_Wave_5], 1)) {
        Call(fn::instance_activate_object, Obj(a::oGoal_Pole));
        Call(fn::instance_activate_object, bar);
        SetGoal(*this);
        Call(fn::instance_activate_object, stage_events::Placed(kFollowerFar));
        Call(fn::instance_activate_object, stage_events::Placed(kFollowerNear));
        if (IsTrue(Call(fn::instance_exists, bar)) && Has(bar, hazardSolid)) {
            Call(fn::instance_activate_object, Of(bar)[hazardSolid]);
        }
    }
    for (auto lifted : With(bar)) {
        Val target = global[g::view_Y2] + kBelowView;
        // A bar that never got its limit cannot be compared with it: it stays.
        if (!Has(self[id], goalY) || !IsNumber(self[goalY])) continue;
        if (!(Lt(target, self[y]) && Gt(target, self[goalY]))) continue;
        self[y] = target;
        if (Has(self[id], hazardSolid)) {
            Val solidY = self[y] + kSolidBelowBar;
            for (auto solid : With(self[hazardSolid])) self[y] = solidY;
        }
        Val farFollower = stage_events::Placed(kFollowerFar);
        for (auto follower : With(farFollower)) self[y] = target + kFarBelowBar;
        // The near follower keeps just above the far one, wherever that stands.
        if (IsTrue(Call(fn::instance_exists, farFollower))) {
            Val nearY = Of(farFollower)[y] - kNearAboveFar;
            for (auto follower : With(stage_events::Placed(kFollowerNear))) self[y] = nearY;
        }
    }
}

// Every enemy in contact is hit, in every frame of the contact.
KWL_EVENT(kwl_Object_oEvent_s51_KillBar_Collision_pEnemy_1_Collision) {
    for (auto enemy : With(other)) Call(enemy_Damage);
}
