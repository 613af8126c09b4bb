// The grabbing hand: a claw that a tracker moves along its track. It grabs
// the first collectible, cannon or anemometer target that touches it, and
// the grabbed instance then follows the hand at the offset it had when
// grabbed. A grabbed cannon stays dim and closed to players until the trip
// is nearly over.
#include "game/assets/Assets.h"
#include "game/names/Names.h"

namespace a = game::assets;

namespace {

// The hand is drawn this far behind where it was placed.
constexpr double kHandBehind = 50;
// A grabbed cannon is drawn this far behind the objects layer.
constexpr double kCannonBehind = 50;
// A grabbed cannon opens to players once the trip is this far along.
constexpr double kCannonReady = 0.95;

Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }

}  // namespace

// The hand (self) takes other, once, keeping other's offset from the hand;
// baseObject marks what kind of thing it holds.
static void Grab(kwl::Frame& f, const Val& baseObject) {
    if (IsTrue(f.self[isActive])) return;
    f.self[isActive] = 1;
    f.self[target_Object] = f.other[id];
    f.self[target_BaseObject] = baseObject;
    f.self[offset_X] = f.other[x] - f.self[x];
    f.self[offset_Y] = f.other[y] - f.self[y];
}

// grabNTrack(baseObject), the hand's bound method.
KWL_ROUTINE_NAMED(grabbyHand_grabNTrack, "kwl_Script_grabNTrack@kwl_Object_oGrabbyHand_Create_0", 1) {
    Grab(*this, arg(0));
}

KWL_EVENT(kwl_Object_oGrabbyHand_Create_0) {
    Call(object_Variables);
    self[target_Object] = -4;
    self[target_BaseObject] = -1;
    self[offset_X] = 0;
    self[offset_Y] = 0;
    self[depth] += kHandBehind;
    self[tracker] = -4;
    self[contents] = 0;
    self[grabNTrack] = Method(grabbyHand_grabNTrack);
}

// Collectibles are not grabbed while the room is still starting.
KWL_EVENT(kwl_Object_oGrabbyHand_Collision_pCollectible) {
    if (IsTrue(self[contents]) || IsTrue(global[g::room_JustStarted])) return;
    self[contents] = 1;
    Grab(*this, Obj(a::pCollectible));
}

KWL_EVENT(kwl_Object_oGrabbyHand_Collision_pCannon) {
    if (IsTrue(self[contents])) return;
    self[contents] = 1;
    Grab(*this, Obj(a::pCannon));
}

KWL_EVENT(kwl_Object_oGrabbyHand_Collision_oAnemometer_Targets) {
    if (IsTrue(self[contents])) return;
    self[contents] = 1;
    Grab(*this, Obj(a::oAnemometer_Targets));
}

KWL_EVENT(kwl_Object_oGrabbyHand_Step_2) {
    Val progress = 0;
    if (IsTrue(Call(fn::instance_exists, self[tracker]))) progress = Of(self[tracker])[progressPercent];
    if (Eq(global[g::timer_Wave_3], 1)) Call(activate_ActorRegion);
    Val kind = self[target_BaseObject];
    Val hand = self[id];
    for (auto held : With(self[target_Object])) {
        self[x] = Of(hand)[x] + Of(hand)[offset_X];
        self[y] = Of(hand)[y] + Of(hand)[offset_Y];
        if (Eq(kind, Obj(a::oAnemometer_Targets))) continue;
        if (Eq(kind, Obj(a::pCannon))) {
            if (Lt(progress, kCannonReady)) {
                self[depth] = global[g::layer_Objects] - kCannonBehind;
                self[image_blend] = Call(fn::make_colour_hsv, 0, 0, progress * 200 + 80);
                self[ignorePlayer] = 1;
            } else {
                self[depth] = global[g::layer_Objects_Front];
                self[image_blend] = Call(fn::make_colour_hsv, 0, 0, 255);
                self[ignorePlayer] = 0;
            }
            Val back = self[backImage];
            if (IsTrue(Call(fn::instance_exists, back))) {
                Of(back)[x] = self[x];
                Of(back)[y] = self[y];
                Of(back)[image_blend] = self[image_blend];
            }
        } else {
            self[image_index] = 0;
        }
    }
}
