// Stage 59's scenery changes: each event hides one background set a frame
// after the room starts (lifting its layers far out of sight) and, on a
// player's touch, destroys what its list names, brings the set back with
// that set's extras, and goes.
#include "game/assets/Assets.h"
#include "game/names/Names.h"

namespace a = game::assets;

namespace {

Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }
Val Spr(int32_t index) { return kwl::Frame::AssetRef(REF_SPRITE, index); }

// How far a hidden layer is lifted; how far set 2 moves the flying player
// and the view down; the opacity set 2 gives the far backgrounds.
constexpr double kHideLift = 9999;
constexpr double kDropDown = 800;
constexpr double kFadedAlpha = 0.66;
// What an empty entry of the list holds.
constexpr double kNothing = -4;

// The player states in which set 2 carries a player down.
constexpr double kStateFlying = 8;
constexpr double kStateCarried = 37;

// The objects of each background set.
const int32_t kSet0[] = {a::kSceneryChangeA1, a::kSceneryChangeA2};
const int32_t kSet1[] = {a::kSceneryChangeB1, a::kSceneryChangeB2, a::kSceneryChangeB3, a::kSceneryChangeB4};
const int32_t kSet2[] = {a::kRaybowFamily, a::kShipFamily};
const int32_t kFaded[] = {a::kBonusBackgroundSemiFar, a::kBonusBackgroundFar, a::kBonusBackgroundStatic};

template <size_t N>
void Shift(kwl::Frame& f, const int32_t (&objects)[N], double by) {
    for (int32_t object : objects) {
        for (auto layer : f.With(Obj(object))) f.self[startY] = f.self[startY] + by;
    }
}

int SetOf(const Val& isActiveValue) {
    if (!IsNumber(isActiveValue)) return -1;
    for (int set = 0; set <= 2; ++set) {
        if (Eq(isActiveValue, set)) return set;
    }
    return -1;
}

// Set 2's player: the first player found flying or carried, with its
// partner, the multiplayer holder and the camera, all dropped together.
void DropFlyingPlayer(kwl::Frame& f) {
    for (auto p : f.With(Obj(a::pPlayer))) {
        if (Not(f.self[isPlayer])) continue;
        if (!Eq(f.self[state], kStateFlying) && !Eq(f.self[state], kStateCarried)) continue;
        f.self[y] = f.self[y] + kDropDown;
        Val partner = f.self[otherPlayer];
        for (auto partnerInst : f.With(partner)) f.self[y] = f.self[y] + kDropDown;
        for (auto holder : f.With(Obj(a::oPlayer_Multi))) f.self[y] = f.self[y] + kDropDown;
        for (auto camera : f.With(Obj(a::oCamera))) f.self[y] = f.self[y] + kDropDown;
        break;
    }
}

}  // namespace

KWL_EVENT(kwl_Object_oEvent_s59_DestroyBackgrounds_Create_0) {
    EventInherited();
    self[target_Object] = -1;
    self[target_Object][0] = kNothing;
    self[alarm][0] = 1;
}

KWL_EVENT(kwl_Object_oEvent_s59_DestroyBackgrounds_Alarm_0) {
    switch (SetOf(self[isActive])) {
        case 0: Shift(*this, kSet0, -kHideLift); break;
        case 1: Shift(*this, kSet1, -kHideLift); break;
        case 2:
            for (auto layer : With(Obj(a::kRaybowFamily))) self[startY] = self[startY] - kHideLift;
            for (auto layer : With(Obj(a::kShipFamily))) {
                self[startY] = self[startY] - kHideLift;
                self[sprite_index] = Spr(a::kSpriteShipChanged);
            }
            break;
        default: break;
    }
}

KWL_EVENT(kwl_Object_oEvent_s59_DestroyBackgrounds_Collision_pPlayer) {
    Val targets = self[target_Object];
    if (IsTrue(Call(fn::is_array, targets))) {
        int count = ToInt(Call(fn::array_length, targets));
        for (int i = 0; i < count; ++i) {
            Val target = targets[i];
            if (Eq(target, kNothing)) continue;
            for (auto doomed : With(target)) Call(fn::instance_destroy);
        }
    }
    switch (SetOf(self[isActive])) {
        case 0: Shift(*this, kSet0, kHideLift); break;
        case 1:
            Shift(*this, kSet1, kHideLift);
            Call(water_Colour, 0, 0, 0, 0, 0, 1);
            for (auto water : With(Obj(a::kWaterBodies))) {
                self[waterType] = 0;
                self[returnWaterType] = 0;
                self[waterFill] = global[g::water_Colour_Fill];
                self[rippleFill] = global[g::water_Colour_Splash];
                self[waterOutline] = global[g::water_Colour_Outline];
            }
            break;
        case 2: {
            Val rainbow = Call(fn::instance_create_depth, self[x], self[y], self[depth], Obj(a::oEvent_s14_Raybow));
            Of(rainbow)[includeRainbow] = 1;
            Shift(*this, kSet2, kHideLift);
            for (int32_t object : kFaded) {
                for (auto layer : With(Obj(object))) self[image_alpha] = kFadedAlpha;
            }
            DropFlyingPlayer(*this);
            break;
        }
        default: break;
    }
    Call(fn::instance_destroy);
}
