// The two-player camera target, oPlayer_Multi: an invisible marker standing
// for both players. In two-player play it sits between the two characters
// (or follows one that rides a bucket on flowing water, or creeps toward the
// other while one is warping), at the middle of their ground heights; alone
// it copies the first player. It records how far it moved each step and half
// the players' distance, for the camera that follows it.
#include "game/names/Names.h"
#include "game/assets/Assets.h"

namespace {

using game::assets::kPlayerOne;
using game::assets::kPlayerTwo;
using game::assets::pPlayer;
using game::assets::oCamera;
using game::assets::kMarkerSprite;
// How far per step the marker creeps toward a player while the other warps.
constexpr double kWarpCreep = 1.45;
// Beyond this horizontal distance the camera is pulled toward the marker on
// flowing water: by 1 pixel plus this share of the distance.
constexpr double kPullDistance = 20;
constexpr double kPullShare = 0.025;
constexpr int32_t kLandingState = 7;
// How the horizontal position was found this step.
constexpr int32_t kSteered = 1;
constexpr int32_t kPinned = 3;

Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }

}  // namespace

struct MultiStep : kwl::Frame {
    Val w1, w2;  // the players' warpDelay
    Val h1, h2;  // their ground heights
    Val b1, b2;  // riding a bucket on flowing water
    Val n;       // players in a bucket
    Val mode;

    void Run();
    void TwoPlayers();
    // Reads the visited player (self) into its warp, height and bucket values.
    void ReadPlayer(Val& warp, Val& height, Val& bucket);
};

KWL_EVENT(kwl_Object_oPlayer_Multi_Create_0) {
    Call(object_Variables);
    self[debugSprite] = self[sprite_index];
    self[camera_TravelDistance] = 0;
    self[speed_H] = 0;
    self[speed_V] = 0;
    self[last_PosX] = self[x];
    self[last_PosY] = self[y];
    Call(set_Direction, 1);
    self[state_MOUNT_ID] = -4;
    self[actorType] = 0;
    self[baseState] = 0;
    self[lastState] = 0;
    Call(set_State, 0);
    self[isPlayer] = 0;
    self[distance_H] = 0;
    self[distance_V] = 0;
}

KWL_EVENT_FRAME(kwl_Object_oPlayer_Multi_Step_0, MultiStep);

void MultiStep::Run() {
    if (IsTrue(global[g::option_Debug_Hitboxes])) {
        self[sprite_index] = self[debugSprite];
        self[depth] = global[g::layer_Screen];
    } else {
        self[sprite_index] = AssetRef(REF_SPRITE, kMarkerSprite);
    }
    if (Eq(global[g::option_Controls_Multiplayer], 1)) {
        TwoPlayers();
        return;
    }
    for (auto first : With(Obj(kPlayerOne))) {
        other[x] = self[x];
        other[y] = self[y];
        other[last_PosX] = self[last_PosX];
        other[last_PosY] = self[last_PosY];
        other[camera_TravelDistance] = self[camera_TravelDistance];
    }
}

void MultiStep::ReadPlayer(Val& warp, Val& height, Val& bucket) {
    warp = self[warpDelay];
    // A player in control, or one being thrown, stands at its last ground; a
    // player not in control that rose above it lifts the point.
    bool thrown = false;
    Val partner = self[otherPlayer];
    for (auto each : With(partner)) thrown = IsTrue(self[substate_THROW_PLAYER]);
    if (IsTrue(self[hasControl]) || thrown) {
        height = self[last_GroundY];
    } else {
        height = Min(self[y], self[last_GroundY]);
    }
    bucket = Ne(self[state_BUCKET_ID], -4) && Ne(global[g::water_Speed_H], 0);
    n = n + Call(check_State_BUCKET);
}

void MultiStep::TwoPlayers() {
    mode = 0;
    n = 0;
    w1 = w2 = h1 = h2 = 0;
    b1 = b2 = false;
    self[distance_H] = (Of(Obj(kPlayerTwo))[x] - Of(Obj(kPlayerOne))[x]) * 0.5;
    for (auto first : With(Obj(kPlayerOne))) ReadPlayer(w1, h1, b1);
    for (auto second : With(Obj(kPlayerTwo))) ReadPlayer(w2, h2, b2);
    self[distance_V] = (h2 - h1) * 0.5;
    if (IsTrue(b1) || Eq(n, 2)) {
        self[x] = Of(Obj(kPlayerOne))[x];
        mode = kPinned;
    } else if (IsTrue(b2)) {
        self[x] = Of(Obj(kPlayerTwo))[x];
        mode = kPinned;
    } else if (IsTrue(w1)) {
        self[x] = self[x] + Clamp(Of(Obj(kPlayerTwo))[x] - self[x], -kWarpCreep, kWarpCreep);
        mode = 2;
    } else if (IsTrue(w2)) {
        self[x] = self[x] + Clamp(Of(Obj(kPlayerOne))[x] - self[x], -kWarpCreep, kWarpCreep);
        mode = 2;
    } else {
        self[x] = Of(Obj(kPlayerOne))[x] + self[distance_H];
    }
    self[y] = h1 + self[distance_V];
    if (Ne(self[last_PosX], self[x])) {
        self[camera_TravelDistance] = self[x] - self[last_PosX];
        self[last_PosX] = self[x];
    } else {
        self[camera_TravelDistance] = 0;
    }
    if (Ne(self[last_PosY], self[y])) {
        self[speed_V] = self[y] - self[last_PosY];
        self[last_PosY] = self[y];
    } else {
        self[speed_V] = 0;
    }
    if (Eq(self[camera_TravelDistance], 0)) {
        for (auto player : With(Obj(pPlayer))) {
            if (Ne(self[camera_TravelDistance], 0)) {
                other[camera_TravelDistance] = self[camera_TravelDistance];
                break;
            }
        }
    }
    if (Ne(self[camera_TravelDistance], 0)) Call(set_Direction, Sign(self[camera_TravelDistance]));
    for (auto player : With(Obj(pPlayer))) {
        if (Ne(self[move_Direction_H], 0)) {
            mode = kSteered;
            break;
        }
    }
    if (Eq(mode, kPinned) && Ne(global[g::water_Speed_H], 0)) {
        for (auto camera : With(Obj(oCamera))) {
            Val dx = Call(fn::point_distance, self[x], self[y], other[x], self[y]);
            // The camera is pulled toward the marker.
            if (Gt(dx, kPullDistance)) {
                self[x] = self[x] + Sign(other[x] - self[x]) * (1 + kPullShare * dx);
            }
        }
    }
    Call(set_State, 0);
    for (auto player : With(Obj(pPlayer))) {
        if (Eq(self[baseState], kLandingState)) other[state] = kLandingState;
    }
}
