// The hidden ceiling trigger of the arcade hub: the first touch of a player
// who can interact, once nothing of the blocking kind covers it any more,
// sends the ceiling piece up, records the find, plays the secret sound and
// removes the trigger.
#include "game/assets/Assets.h"
#include "game/names/Names.h"

namespace a = game::assets;

namespace {

Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }

// The placed ceiling piece the find sends up, and how fast.
constexpr int32_t kCeilingPiece = 115180;
constexpr double kCeilingLift = -4;
// The run's event that records the find (the figure gallery shows its last
// figure once it is set).
constexpr int kFoundEvent = 3;

}  // namespace

KWL_EVENT(kwl_Object_oEvent_Arcade_CeilingSecret_Collision_pPlayer) {
    if (IsTrue(Call(fn::place_meeting, self[x], self[y], Obj(a::kCeilingCover)))) return;
    for (auto player : With(other)) {
        if (Not(Call(player_CanInteract))) return;
        for (auto piece : With(kCeilingPiece)) {
            self[isActive] = 1;
            self[speed_V] = kCeilingLift;
        }
        for (auto event : With(other)) {
            global[g::array_Events][kFoundEvent] = 1;
            Call(fn::instance_destroy);
        }
        Call(sound_SecretFound);
        return;
    }
}
