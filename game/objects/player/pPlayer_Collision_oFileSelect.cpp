// The player parent's collision with a file-select pad: a human-driven
// player touching a front pad while a room warp carries it out (or in the
// landing state 7) chooses the pad's save slot: the slot becomes current, the
// pad and its back twin bounce, the game modes are reset and, during the
// warp, the slot's own mode is switched on (a new randomizer slot opens the
// randomizer options). Touching a front pad stops the player's rumble.
#include "game/names/Names.h"
#include "game/assets/Assets.h"

namespace {

using game::assets::oCutscene_Title;        // holds the erase-mode flag
using game::assets::pPlayer;
constexpr int32_t kLandingState = 7;
// A pad at this hard-mode state or above is chosen only in erase mode.
constexpr int32_t kHardModeLocked = 6;
constexpr int32_t kChaosMode = 1;
constexpr int32_t kRandomizerMode = 2;
constexpr int32_t kRandomizerOptionsPage = 6;
constexpr int32_t kMusicFadeMs = 1000;

// The selection bounce the pad's drawing plays out, on the pad as self.
void Bounce(kwl::Frame& f) {
    f.self[numbers_BounceX] = 2;
    f.self[numbers_BounceY] = 2.5;
    f.self[squish_XScale] = 0.9;
    f.self[squish_YScale] = 1.2;
    f.self[fileSelected] = 1;
}

}  // namespace

KWL_EVENT(kwl_Object_pPlayer_Collision_oFileSelect) {
    for (auto pad : With(other)) {
        if (Not(self[isFront]) || Not(other[isPlayer])) return;
        Val eraseMode = 0;
        for (auto eraser : With(AssetRef(REF_OBJECT, oCutscene_Title))) eraseMode = self[erase];
        bool warping = IsTrue(global[g::player_Warping]);
        if (warping || Eq(other[baseState], kLandingState)) {
            if (Not(self[fileSelected]) && (Lt(self[hardMode], kHardModeLocked) || IsTrue(eraseMode))) {
                if (warping) Call(music_Fade, 0, kMusicFadeMs, 1);
                global[g::saveFile] = self[file];
                Call(randomizer_SetSeed);
                Bounce(*this);
                for (auto back : With(self[hasBack])) Bounce(*this);
                global[g::mode_Chaos] = 0;
                global[g::mode_Randomizer] = 0;
                if (warping) {
                    if (Eq(self[mode], kChaosMode)) global[g::mode_Chaos] = 1;
                    if (Eq(self[mode], kRandomizerMode)) global[g::mode_Randomizer] = 1;
                    if (Eq(global[g::mode_Randomizer], 1) &&
                        (Eq(global[g::preload_SaveFile][self[file]], 0) || Eq(global[g::preload_GameTime][self[file]], 0))) {
                        Call(randomizer_SetSeed, IRandomRange(1, 9999));
                        Call(randomizer_DefaultOptions);
                        Val menu = Call(menu_Open, AssetRef(REF_OBJECT, pPlayer));
                        Of(menu)[menuType] = kRandomizerOptionsPage;
                    }
                }
            }
        }
        for (auto player : With(other)) Call(gamepad_Vibrate_Stop, 1);
    }
}
