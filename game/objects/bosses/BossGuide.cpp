// The guide's flight and landing in the boss openings.
#include "game/objects/bosses/BossGuide.h"

#include "game/assets/Assets.h"
#include "game/names/Names.h"

namespace boss_guide {

namespace {

namespace a = game::assets;

constexpr double kPriority = 100;
// No limit on the way up.
constexpr double kNoRiseLimit = 9999;
// The fall's speed limit onto the resting height.
constexpr double kFallCap = 4;
// The guide's hover: its greatest lift.
constexpr double kGuideHoverMax = 0.2;

}  // namespace

void FallAndMove(kwl::Frame& f, double cap) {
    f.self[speed_V] = Clamp(f.self[speed_V] + f.global[g::gravity], -kNoRiseLimit, cap);
    f.self[x] += f.self[speed_H];
    f.self[y] += f.self[speed_V];
}

bool FallOntoRest(kwl::Frame& f, double gain) {
    FallAndMove(f, kFallCap);
    if (Lt(f.self[y], f.self[startY])) return false;
    f.self[speed_H] = 0;
    f.self[speed_V] = 0;
    f.self[y] = f.self[startY];
    f.self[sprite_index] = kwl::Frame::AssetRef(REF_SPRITE, a::kSpriteGuideLanded);
    f.self[image_index] = 0;
    f.Call(sfx_Play, kwl::Frame::AssetRef(REF_SOUND, a::kSoundGuideLand), kPriority, 0, gain);
    return true;
}

}  // namespace boss_guide

// The guide rests where it is placed: its leaps land back on that height.
// Its hover starts still, with a gentle bob.
KWL_EVENT(kwl_Object_kBossCharacter_Create_0) {
    EventInherited();
    self[startY] = self[y];
    self[move_Direction] = 1;
    Call(hover_Start, boss_guide::kGuideHoverMax, undefined, undefined);
}
