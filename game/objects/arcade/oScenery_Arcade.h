// What the arcade hub's furniture shares: asset references by index and the
// way a prop held up at opens the in-game menu on one of its pages.
#pragma once

#include "game/assets/Assets.h"
#include "game/names/Names.h"

namespace arcade {

inline Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }
inline Val Spr(int32_t index) { return kwl::Frame::AssetRef(REF_SPRITE, index); }
inline Val Snd(int32_t index) { return kwl::Frame::AssetRef(REF_SOUND, index); }

// The collision of a player (other) with a prop (self) that opens the menu
// on page: notices a closed menu, runs the door check with its hold lock and
// opens the menu with the player's held menu directions. freshHold makes the
// menu's input hold a new array (0, max - 1, max - 1); without it the
// menu's own first element is kept. unlockedOnly opens it only while the
// prop's isUnlocked is true (a closed menu is still noticed).
void OpenMenuOnHold(kwl::Frame& f, double page, bool freshHold, bool unlockedOnly = false);

}  // namespace arcade
