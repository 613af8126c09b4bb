// The trapdoor: a platform stood on from above that swings open when an
// actor ground-pounds onto it or bumps it from below. The collision scripts
// start a swing by writing its count-down and sprite; the trapdoor counts it
// down, keeps its mask on the frame it shows, remembers the crate resting on
// it and draws itself in front of the players when one stands right below.
#include "game/assets/Assets.h"
#include "game/names/Names.h"

namespace a = game::assets;

namespace {

// The trapdoor's collision code.
constexpr int kTrapdoorSurface = 5;
// How far below the trapdoor's origin a player must be, and how close to
// it, for the trapdoor to draw in front of the players.
constexpr int kNearBelow = 10;
constexpr int kNearDistance = 10;
// Depth offsets: in front of the players, behind them, and a resting crate
// in front of the trapdoor.
constexpr int kFrontOfPlayers = 75;
constexpr int kBehindPlayers = 75;
constexpr int kCrateInFront = 10;
// How far below a crate the trapdoor it rests on is looked for.
constexpr int kCrateReach = 5;

}  // namespace

KWL_EVENT(kwl_Object_oTrapdoor_Create_0) {
    EventInherited();
    Call(object_Variables);
    self[hide] = 0;
    self[sfx_Action] = -1;
    self[colliding] = 0;
    // A full swing lasts twice the frames of the ground-pound swing.
    self[colliding_Max] = Call(fn::sprite_get_number, AssetRef(REF_SPRITE, a::sTrapdoor_Pound)) * 2;
    self[collisionType] = kTrapdoorSurface;
    self[crates] = -4;
    self[alarm][0] = 1;
}

// One frame after Create: the crate resting on the trapdoor, the last one
// found when several do.
KWL_EVENT(kwl_Object_oTrapdoor_Alarm_0) {
    Val door = self[id];
    for (auto crate : With(AssetRef(REF_OBJECT, a::pCrate))) {
        if (IsTrue(Call(fn::place_meeting, self[x], self[y] + kCrateReach, door))) Of(door)[crates] = self[id];
    }
}

KWL_EVENT(kwl_Object_oTrapdoor_Step_1) {
    Val door = self[id];
    double threshold = ToReal(self[y]) + kNearBelow;
    bool near = false;
    for (auto player : With(AssetRef(REF_OBJECT, a::pPlayer))) {
        if (IsTrue(self[isPlayer]) && Gt(self[y], threshold) &&
            Le(Call(fn::distance_to_object, door), kNearDistance)) {
            near = true;
            break;
        }
    }
    if (near) {
        self[depth] = global[g::layer_Player] - kFrontOfPlayers;
    } else {
        self[depth] = global[g::layer_Objects] + kBehindPlayers;
    }
    Val crate = self[crates];
    if (!Eq(crate, -4) && IsTrue(Call(fn::instance_exists, crate))) Of(crate)[depth] = self[depth] - kCrateInFront;
    Val animation = undefined;
    if (IsTrue(global[g::pause_All]) || IsTrue(global[g::pause_Player])) {
        animation = 0;
    } else if (!Eq(self[colliding], 0)) {
        self[colliding] = self[colliding] - 1;
        if (Eq(self[colliding], 0)) self[sprite_index] = AssetRef(REF_SPRITE, a::sTrapdoor_Rest);
    } else {
        self[image_index] = 0;
    }
    self[image_speed] = Call(imageSpeed_Scale, animation);
    // The mask follows the frame shown, so the open frames let actors through.
    self[mask_index] = self[sprite_index];
}
