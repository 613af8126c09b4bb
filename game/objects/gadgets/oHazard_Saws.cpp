// Saws and the star: placed hazards that set the flags the player's and the
// enemies' hazard handling read. Saws settle just behind the player layer a
// frame after they are made; the star surrounds itself with four effects the
// object batcher animates.
#include "game/assets/Assets.h"
#include "game/names/Names.h"

namespace a = game::assets;

namespace {

// Saws are drawn just behind the player layer.
constexpr double kSawBehindPlayers = 50;
// The star's effects are drawn behind the star.
constexpr double kStarEffectsBehind = 10;
// The star's effects start on a random frame of their first seven.
constexpr double kStarEffectLastStartFrame = 6;

const int32_t kStarEffectSprites[4] = {a::kSpriteStarEffect0, a::kSpriteStarEffect1, a::kSpriteStarEffect2,
                                        a::kSpriteStarEffect3};

}  // namespace

static void SawCreate(kwl::Frame& f) {
    f.EventInherited();
    f.self[hide] = 0;
    f.self[damageEnemies] = 1;
    f.self[damageSound] = 1;
    f.self[deflectsTurtle] = 1;
    f.self[hazardSFX] = kwl::Frame::AssetRef(REF_SOUND, a::kSoundSaw);
    f.self[alarm][0] = 1;
}

static void SawSettle(kwl::Frame& f) { f.self[depth] = f.global[g::layer_Player] + kSawBehindPlayers; }

KWL_EVENT(kwl_Object_oHazard_BigSaw_Create_0) { SawCreate(*this); }
KWL_EVENT(kwl_Object_oHazard_LilSaw_Create_0) { SawCreate(*this); }
KWL_EVENT(kwl_Object_oHazard_BigSaw_Alarm_0) { SawSettle(*this); }
KWL_EVENT(kwl_Object_oHazard_LilSaw_Alarm_0) { SawSettle(*this); }

// A floor saw placed upside down (or flattened) sits a little lower so its
// blade meets the ground.
KWL_EVENT(kwl_Object_oHazard_BigSaw_Floor_Create_0) {
    EventInherited();
    if (Not(self[image_yscale])) self[y] = self[y] + 2;
}
KWL_EVENT(kwl_Object_oHazard_LilSaw_Floor_Create_0) {
    EventInherited();
    if (Not(self[image_yscale])) self[y] = self[y] + 1;
}

// The effects are made with the particle option's gate off, so they exist
// even when the player turned gameplay particles off.
KWL_EVENT(kwl_Object_oHazard_Star_Create_0) {
    EventInherited();
    Call(draw_Variables);
    self[speed_H] = 0;
    self[speed_V] = 0;
    self[hide] = 0;
    self[starObject] = -1;
    for (int i = 3; i >= 0; --i) {
        self[starObject][i] = Call(effect, AssetRef(REF_OBJECT, a::oEffect), AssetRef(REF_SPRITE, kStarEffectSprites[i]),
                                   self[x], self[y], self[depth] + kStarEffectsBehind, undefined, 0.8, 1, 0);
    }
    for (int i = 3; i >= 0; --i) {
        Val star = self[starObject][i];
        Of(star)[isDestructible] = 0;
        Of(star)[loops] = i;
        Of(star)[sprite_Loop] = 1;
        Of(star)[image_index] = IRandomRange(0, kStarEffectLastStartFrame);
    }
    self[hazardSFX] = AssetRef(REF_SOUND, a::kSoundStarHazard);
}

KWL_EVENT(kwl_Object_oHazard_Star_Draw_0) {
    Call(fn::draw_sprite, self[sprite_index], self[image_index], self[drawOffset_X], self[drawOffset_Y]);
}
