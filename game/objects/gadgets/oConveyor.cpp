// The conveyor belt: carries sideways whatever stands on it (players,
// enemies, other actors, helper statues) in its own collision events. Its
// direction comes from how it is mirrored in the room; speed markers placed
// over it scale its speed. The object batcher animates the belt.
#include "game/assets/Assets.h"
#include "game/names/Names.h"

namespace a = game::assets;

namespace {

// Actor kinds the belt treats apart.
constexpr double kActorPlayer = 5;
constexpr double kActorEnemy = 2;
// How far above its feet a carried instance looks for a wall in its way.
constexpr double kWallProbeRise = 3;

}  // namespace

KWL_EVENT(kwl_Object_oConveyor_Create_0) {
    EventInherited();
    Call(set_Direction, Sign(self[image_xscale]));
    self[scrollSpeed] = 1.5;
    self[baseSpeed] = self[scrollSpeed];
    self[sprite_index] =
        AssetRef(REF_SPRITE, Gt(self[image_xscale], 0) ? a::kSpriteConveyorRight : a::kSpriteConveyorLeft);
}

// Moves self (the carried instance) by the belt velocity times factor,
// unless a solid stands where it would end up.
static void Carry(kwl::Frame& f, const Val& velocity, const Val& factor) {
    Val move = velocity * factor;
    if (IsTrue(f.Call(fn::place_meeting, f.self[x] + move, f.self[y] - kWallProbeRise,
                      kwl::Frame::AssetRef(REF_OBJECT, a::pCollision_Solid)))) {
        move = 0;
    }
    f.self[x] = f.self[x] + move;
}

KWL_EVENT(kwl_Object_oConveyor_Collision_pActor) {
    if (IsTrue(global[g::pause_All])) return;
    Val velocity = self[object_Direction] * self[scrollSpeed];
    for (auto actor : With(other)) {
        Val kind = self[actorType];
        if (Eq(kind, kActorPlayer)) {
            bool riding = Eq(self[state_MOUNT_ID], AssetRef(REF_OBJECT, a::oVorido));
            if (!((IsTrue(self[onGround]) && Not(self[isAnimating])) || riding)) continue;
            bool thrown = IsTrue(self[isCompanion]) && IsTrue(Of(self[otherPlayer])[substate_THROW_PLAYER]);
            if (IsTrue(self[isPlayer]) || thrown) {
                Carry(*this, velocity, 1);
                self[isConveyor] = velocity;
            }
        } else if (Eq(kind, kActorEnemy)) {
            if (IsTrue(self[canCollide]) && IsTrue(self[onGround]) && IsTrue(self[isSpawned]) &&
                Not(self[waitUntilInView])) {
                self[x] = self[x] + velocity;
            }
        } else {
            Carry(*this, velocity, self[onGround]);
        }
    }
}

// A marker applies once: it scales the belt by the mean of its absolute
// scales and removes itself. baseSpeed stays, so the belt animates faster.
KWL_EVENT(kwl_Object_oConveyor_Collision_oMovement_SpeedMultiplier) {
    Val belt = self[id];
    for (auto marker : With(other)) {
        Val factor = Abs(self[image_xscale]) * 0.5 + Abs(self[image_yscale]) * 0.5;
        Of(belt)[scrollSpeed] = Of(belt)[scrollSpeed] * factor;
        Call(object_Destroy);
    }
}

// Statues ride the belt even while the game is paused.
KWL_EVENT(kwl_Object_oConveyor_Collision_pHelperStatue) {
    Val velocity = self[object_Direction] * self[scrollSpeed];
    for (auto statue : With(other)) Carry(*this, velocity, self[onGround]);
}
