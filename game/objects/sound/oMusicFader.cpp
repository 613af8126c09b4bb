// A music fade zone, oMusicFader: placed by level design, it lowers the music
// as the first player comes near (in proportion to the distance), and a touch
// may silence, restore or stop the music and remove the zone. It never sets a
// gain itself: it writes the requested level into music_Fade and
// music_FadeTime, which the music controller applies every step.
#include "game/names/Names.h"

#include "game/assets/Assets.h"

using game::assets::pPlayer;
using game::assets::kMarkerSprite;

namespace {

Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }

// Measuring the distance: straight line, horizontal gap or vertical gap.
enum Direction { kStraight = 0, kHorizontal = 1, kVertical = 2 };
// No player measured: beyond any zone's reach.
constexpr double kFar = 9999;
// Closer than this share of the fade distance the music is silent.
constexpr double kSilentShare = 0.25;
// The music comes back over this long when the player dies near a zone.
constexpr int kDeathFadeTime = 500;

}  // namespace

// The placed sprite stays the collision mask; the zone draws its own mark.
KWL_EVENT(kwl_Object_oMusicFader_Create_0) {
    Val placed = self[sprite_index];
    self[sprite_index] = kwl::Frame::AssetRef(REF_SPRITE, kMarkerSprite);
    self[mask_index] = placed;
    self[fadeDistance] = 200;
    self[stopOnCollide] = false;
    self[muteOnCollide] = 0;
    self[dontDestroy] = true;
    self[checkDirection] = kHorizontal;
}

KWL_EVENT(kwl_Object_oMusicFader_Step_0) {
    Val distance = kFar;
    Val dying = 0;
    Val zoneX = self[x];
    Val zoneY = self[y];
    Val direction = self[checkDirection];
    // The first player character the iteration yields, and that one only.
    for (auto each : With(Obj(pPlayer))) {
        if (!Has(self, isPlayer) || Not(self[isPlayer])) continue;
        dying = dying + self[isDying];
        if (Eq(direction, kStraight)) {
            distance = Call(fn::point_distance, self[x], self[y], zoneX, zoneY);
        } else if (Eq(direction, kHorizontal)) {
            distance = Call(fn::point_distance, self[x], self[y], zoneX, self[y]);
        } else if (Eq(direction, kVertical)) {
            distance = Call(fn::point_distance, self[x], self[y], self[x], zoneY);
        }
        break;
    }
    if (Lt(distance, self[fadeDistance])) {
        Val ratio = distance / self[fadeDistance];
        if (Lt(ratio, kSilentShare)) ratio = 0;
        global[g::music_Fade] = ratio;
        global[g::music_FadeTime] = 0;
    }
    if (Ne(dying, 0) && Not(Call(isBossStage, undefined, undefined, global[g::stageNumber]))) {
        global[g::music_Fade] = 1;
        global[g::music_FadeTime] = kDeathFadeTime;
        Call(object_Destroy);
    }
}

KWL_EVENT(kwl_Object_oMusicFader_Collision_pPlayer) {
    if (Not(self[stopOnCollide]) && Eq(self[muteOnCollide], 0)) return;
    if (Not(other[isPlayer])) return;
    if (Ne(self[muteOnCollide], 0)) {
        global[g::music_Fade] = Eq(self[muteOnCollide], 1) ? 0 : 1;
        global[g::music_FadeTime] = 0;
    }
    if (IsTrue(self[stopOnCollide])) Call(music_Stop);
    if (Not(self[dontDestroy])) Call(object_Destroy);
}
