// The Viraz boss's animation end: the chain of its wake-up roar. The roar
// starts once, when the idle pose first ends, plays three times and nudges
// the day-and-night controller; the laugh that closes the encounter sends
// the director's scene timer to the boss's exit. The set-up at room start is
// with the other bosses'; the director does the rest.
#include "game/assets/Assets.h"
#include "game/names/Names.h"

namespace {

namespace a = game::assets;

Val Spr(int32_t index) { return kwl::Frame::AssetRef(REF_SPRITE, index); }
Val Snd(int32_t index) { return kwl::Frame::AssetRef(REF_SOUND, index); }
Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }

bool Showing(kwl::Frame& f, int32_t sprite) { return kwl::Eq(f.self[sprite_index], Spr(sprite)); }

// Plays of the roar animation; the last one returns the boss to idle.
constexpr double kRoarPlays = 3;
// The director holds its scene timer at 9999, where the boss leaves; this
// starts the exit 180 steps later.
constexpr double kExitSceneTime = 9819;
// The hover animation's first two frames play only once.
constexpr double kHoverLoopFrame = 2;
// The end-step event: event type step, subtype end step.
constexpr double kEventStep = 3;
constexpr double kStepEnd = 2;

}  // namespace

KWL_EVENT(kwl_Object_oViraz_Other_7) {
    if (Showing(*this, a::kSpriteVirazHover)) {
        self[image_index] = kHoverLoopFrame;
    } else if (Showing(*this, a::kSpriteVirazTouchDown)) {
        self[sprite_index] = Spr(a::kSpriteVirazLand);
    } else if (Showing(*this, a::kSpriteVirazIdle)) {
        if (!Eq(self[roar], 0)) return;
        self[roar] = 1;
        Call(sfx_Play, Snd(a::kSoundVirazRoar), 100, 0, 1, undefined, undefined, undefined, undefined, 0.8);
        self[sprite_index] = Spr(a::kSpriteVirazRoar);
        self[image_index] = 0;
        for (auto controller : With(Obj(a::oDayNight))) {
            self[countdown] = 0;
            EventPerform(kEventStep, kStepEnd);
        }
    } else if (Showing(*this, a::kSpriteVirazRoar)) {
        if (Ge(self[roar], kRoarPlays)) {
            self[sprite_index] = Spr(a::kSpriteVirazIdle);
        } else {
            self[roar] = self[roar] + 1;
        }
    } else if (Showing(*this, a::kSpriteVirazLaugh)) {
        self[sprite_index] = Spr(a::kSpriteVirazIdle);
        for (auto director : With(Obj(a::oCutscene_Boss5))) self[scene_Time] = kExitSceneTime;
    }
}
