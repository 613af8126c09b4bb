// The end of the first boss encounter: the players are carried to the bucket.
// Creating the director switches cinematic mode on, puts every player
// character into the carried state and works out for each one a step per
// frame that covers its distance to the bucket in 60 frames. Its step then
// moves the players by those steps for 60 frames, easing each axis within
// 10 pixels of the bucket, and keeps them facing the boss. After that it
// does nothing: the control and the room change belong to others.
//
// Each player keeps its steps at its own position in the visit order of the
// player characters, counted the same way in the create event and in every
// step.
#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "game/objects/events/PlacedInstance.h"

namespace a = game::assets;
using stage_events::Placed;

namespace {

Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }

// The bucket the players are carried to, and the instance moved to the
// bottom edge of the room.
constexpr int32_t kBucket = 104034;
constexpr int32_t kDropped = 104081;

// The carry lasts this many frames; a step also divides the distance by it.
constexpr double kCarryFrames = 60;
// The carried state of the players.
constexpr double kCarriedState = 4;
// Within this distance of the bucket on an axis, that axis's step shrinks by
// 5 % each frame.
constexpr double kEaseRange = 10;
constexpr double kEase = 0.95;

struct Boss1Carry : kwl::Frame {
    Val k;
    void Run();
    bool HasSteps();
};

// A player character that came after the director's creation has no steps
// at its position: it is left where it is rather than read past its steps.
bool Boss1Carry::HasSteps() {
    if (!Has(self, distanceToBucket_X) || !Has(self, distanceToBucket_Y)) return false;
    return Lt(k, Call(fn::array_length, self[distanceToBucket_X])) &&
           Lt(k, Call(fn::array_length, self[distanceToBucket_Y]));
}

void Boss1Carry::Run() {
    k = 0;
    if (Not(self[transitionSpeed])) return;
    for (auto player : With(Obj(a::pPlayer))) {
        if (IsTrue(self[isPlayer]) && HasSteps()) {
            Call(reset_Walk);
            self[speed_H] = 0;
            Val bucketX = Of(Placed(kBucket))[x];
            Val bucketY = Of(Placed(kBucket))[y];
            Val i = k;
            self[x] -= Sign(self[x] - bucketX) * self[distanceToBucket_X][ToInt(i)];
            self[y] -= Sign(self[y] - bucketY) * self[distanceToBucket_Y][ToInt(i)];
            if (Lt(Call(fn::point_distance, self[x], self[y], bucketX, self[y]), kEaseRange)) {
                self[distanceToBucket_X][ToInt(i)] *= kEase;
            }
            if (Lt(Call(fn::point_distance, self[x], self[y], self[x], bucketY), kEaseRange)) {
                self[distanceToBucket_Y][ToInt(i)] *= kEase;
            }
            Call(set_Direction, -1);
            for (auto boss : With(Obj(a::oDevidoza))) {
                other[object_Direction] = Sign(self[x] - other[x]);
            }
        }
        k += 1;
    }
    self[transitionSpeed] -= 1;
}

}  // namespace

KWL_EVENT(kwl_Object_oCutscene_Boss1_End_Create_0) {
    self[visible] = 0;
    Call(cutscene, 1, 1);
    self[transitionSpeed] = kCarryFrames;
    Val k = 0;
    for (auto player : With(Obj(a::pPlayer))) {
        Val bucketX = Of(Placed(kBucket))[x];
        Val bucketY = Of(Placed(kBucket))[y];
        self[distanceToBucket_X][ToInt(k)] =
            Call(fn::point_distance, self[x], self[y], bucketX, self[y]) / other[transitionSpeed];
        self[distanceToBucket_Y][ToInt(k)] =
            Call(fn::point_distance, self[x], self[y], self[x], bucketY) / other[transitionSpeed];
        k += 1;
        Call(set_State, kCarriedState);
        Call(companion_ResetOffset);
    }
    if (IsTrue(Call(fn::instance_exists, Placed(kDropped)))) Of(Placed(kDropped))[y] = self[room_height];
}

KWL_EVENT_FRAME(kwl_Object_oCutscene_Boss1_End_Step_0, Boss1Carry);
