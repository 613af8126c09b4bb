// The overworld stage panel, oGUI_Overworld: one instance for the whole run
// that shows the stage under the map token (name, best time, a row of
// collectible flags), the collectible just taken inside a stage, the moth-hut
// shop and the sliding two-line menu box. Its end step is told in three
// files: the order and the stage stats (oGUI_Overworld.cpp), the shop
// (oGUI_Overworld_Moth.cpp) and the menu box (oGUI_Overworld_MenuBox.cpp).
#pragma once

#include "game/names/Names.h"

namespace panel {

inline Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }
inline Val Spr(int32_t index) { return kwl::Frame::AssetRef(REF_SPRITE, index); }
inline Val Snd(int32_t index) { return kwl::Frame::AssetRef(REF_SOUND, index); }
inline Val Rm(int32_t index) { return kwl::Frame::AssetRef(REF_ROOM, index); }

constexpr double kWhite = 16777215;
constexpr double kGold = 5752309;  // red 245, green 197, blue 87: headings and highlights
constexpr double kGuiPass = 64;    // every text of the panel is drawn in Draw GUI

// The end step's locals, shared by its parts.
struct PanelEnd : kwl::Frame {
    Val s;  // stage index shown (stage number - 1)
    Val k;  // the stage's first entry in array_StageClears
    Val a;  // inside a stage: the stage manager's collectible animation runs
    Val f;  // font slot of the menu box (and the in-stage counter)
    Val w;  // character width that goes with it, less one
    Val p;  // pre-render shift: 9999 while the texts are laid out off-screen
    Val r;  // offer rows appended this frame
    Val e;  // the shards are offered (the row carries five shard columns)

    void Run();
    // The purchase count-down and the hand-over to the transition.
    void CountDown();
    // The menu box's slide in and out.
    void Slide();
    // The stage stats; false when the end step ends with it.
    bool StatsBlock();
    void NameAndTime();
    void StatsRow();
    void InStageCounter();
    void AppendRow(const In& object, const In& number, const In& x, const In& price);
    Val PreviousRowX();
    // The coin counter and the offer menu (moth mode).
    void MothMenu();
    Val HoldToRepeat(const Val& v);
    // The menu box's texts; false when the end step ends with it (hut rooms).
    bool MenuBoxLayout();
};

// The HUD's shared icon frame, rounded; 0 while no HUD object exists.
Val HudIconFrame(kwl::Frame& frame);

}  // namespace panel
