// What the menu's events share: the binding array each row of the
// rebinding pages edits, by the row's label key, and the blocks of the
// jukebox, scoreboard and action figures pages, each run inside one of the menu's events with the menu as self.
#pragma once

#include "game/names/Names.h"

// The global binding array of a rebinding row's key; null for a key that is
// no rebinding row.
const kwl::Global* MenuBindingArray(const kwl::In& key);

// The pages' shared animation steps, on the menu's own variables: a jiggle
// that flips sign and shrinks by `by` each step; a tiling offset kept within
// one tile; the opening's countdown, then the box growing back to its size.
// MenuPage_Unsquish tells whether the countdown has run out.
void MenuPage_Decay(kwl::Frame& f, const kwl::Var& jiggle, double by);
void MenuPage_Wrap(kwl::Frame& f, const kwl::Var& offset, const kwl::Var& distance);
bool MenuPage_Unsquish(kwl::Frame& f, const kwl::Var& countdown, const kwl::Var& squishX, const kwl::Var& squishY,
                       double stepX, double stepY);

// Create: the page's variables and tables, its songs and their names.
void MenuJukebox_Create(kwl::Frame& f);
// Begin step, on a repeat step: the cursor moves and wraps.
void MenuJukebox_Move(kwl::Frame& f, const kwl::Val& left, const kwl::Val& right, const kwl::Val& up,
                      const kwl::Val& down, const kwl::Val& codeH, const kwl::Val& codeV);
// Begin step, on confirm: an unlocked song plays, a locked one is refused.
void MenuJukebox_Confirm(kwl::Frame& f);
// End step: the animations of every step, then the layout and texts while
// the menu draws.
void MenuJukebox_Animate(kwl::Frame& f);
void MenuJukebox_Layout(kwl::Frame& f);
// Draw GUI end: the backgrounds, the cells, the cursor, the text box and
// the progress bar.
void MenuJukebox_Draw(kwl::Frame& f);

// The scoreboard page's blocks, in the same events.
void MenuScoreboard_Create(kwl::Frame& f);
void MenuScoreboard_Move(kwl::Frame& f, const kwl::Val& left, const kwl::Val& right, const kwl::Val& up,
                         const kwl::Val& down, const kwl::Val& codeH, const kwl::Val& codeV);
void MenuScoreboard_Confirm(kwl::Frame& f);
void MenuScoreboard_Animate(kwl::Frame& f);
void MenuScoreboard_Layout(kwl::Frame& f);
void MenuScoreboard_Draw(kwl::Frame& f);

// The action figures gallery's blocks. Create: its state and its display's
// variables.
void MenuGallery_Create(kwl::Frame& f);
void MenuFigures_Create(kwl::Frame& f);
// Begin step: the coin transfer of a purchase, before any input is read.
void MenuGallery_Transfer(kwl::Frame& f);
// Begin step at the collection grid: a zoom shrinks back to its rest size.
void MenuGallery_ZoomBack(kwl::Frame& f);
// Begin step, on a repeat step: the page's moves; clears the directions a
// page blocks.
void MenuGallery_Move(kwl::Frame& f, kwl::Val& left, kwl::Val& right, kwl::Val& up, kwl::Val& down,
                      const kwl::Val& codeH, const kwl::Val& codeV);
// Begin step, every step of any menu: the selected figure's stand, facing
// and scale bounds.
void MenuGallery_FigureSetUp(kwl::Frame& f);
// Begin step: confirm, and the page's fix-ups after a step back.
void MenuGallery_Confirm(kwl::Frame& f);
void MenuGallery_Cancelled(kwl::Frame& f);
// End step and draw GUI end, as the other pages.
void MenuFigures_Animate(kwl::Frame& f);
void MenuFigures_Layout(kwl::Frame& f);
void MenuFigures_Draw(kwl::Frame& f);

// End step, on a root page whose heading is empty: the heading by the kind
// of room, the stage's statistics icons and the randomizer's seed line.
void MenuStats_RootPage(kwl::Frame& f, kwl::Val& heading, const kwl::Val& font, const kwl::Val& advance);
// Draw GUI end: the retry dialog's banner and the statistics icons.
void MenuStats_Draw(kwl::Frame& f);
