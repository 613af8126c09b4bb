// A character repairing the ship in a ship story scene: hidden until the
// scene sets its isActive, then every pass of its animation ends with a
// knock and a squish of the ship.
#include "game/assets/Assets.h"
#include "game/names/Names.h"

namespace a = game::assets;

namespace {

Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }
Val Snd(int32_t index) { return kwl::Frame::AssetRef(REF_SOUND, index); }

// The knock of one repair pass and the squish it gives the ship.
constexpr double kKnockGain = 0.6;
constexpr double kShipSquishX = 1.1;
constexpr double kShipSquishY = 0.9;

}  // namespace

KWL_EVENT(kwl_Object_oCutscene_FixPip_Create_0) {
    Call(object_Variables);
    Call(emitter_Create);
    self[isActive] = 0;
    self[visible] = false;
}

KWL_EVENT(kwl_Object_oCutscene_FixPip_Step_0) { self[visible] = self[isActive]; }

// A hidden repairer animates on, silently.
KWL_EVENT(kwl_Object_oCutscene_FixPip_Other_7) {
    if (Not(self[isActive])) return;
    Call(emitter_Position, undefined, undefined);
    Call(sfx_Play, Snd(a::kSoundSoftKnock), 100, 0, kKnockGain, undefined, undefined, 1, undefined, undefined);
    for (auto ship : With(Obj(a::kStoryShip))) Call(squish_Set, kShipSquishX, kShipSquishY);
}
