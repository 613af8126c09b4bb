// The in-game menu, oMenu, in its least form: its creation (at most one
// menu; the page model cleared and the first page asked for; the jukebox
// slots, the action-figure catalogue and the scoreboard's cells built), the
// closing countdown and the delayed try-again warp. Its navigation, page
// rebuilds and drawing come with the menu object itself.
#include "game/names/Names.h"
#include "game/assets/Assets.h"

using game::assets::oGUI_ChaosMode;
using game::assets::oMenu;
using game::assets::pPlayer;

namespace {
// The jukebox grid: ten columns, and four rows of the ten laid out.
constexpr int kJukeboxRows = 10;
constexpr int kJukeboxColumns = 10;
constexpr int kJukeboxHiddenRows = 6;
// The action figures: eight rows of eight.
constexpr int kFigureGrid = 8;
// The scoreboard: six rows of six cells.
constexpr int kScoreboardSize = 6;
}  // namespace

KWL_EVENT(kwl_Object_oMenu_Create_0) {
    if (Gt(Call(fn::instance_number, AssetRef(REF_OBJECT, oMenu)), 1)) {
        Call(fn::instance_destroy);
        return;
    }
    self[menuSound] = -1;
    self[menuType] = 0;
    self[menu] = global[g::stageType];
    self[rebind] = -1;
    self[chaosMenu] = -1;
    for (auto hud : With(AssetRef(REF_OBJECT, oGUI_ChaosMode))) self[menuSlot] = -1;
    self[option] = -1;
    self[toggle] = -1;
    self[percent] = -1;
    self[screenSize] = -1;
    self[language] = -1;
    self[number] = -1;
    Call(menu_ResetOptions);
    self[refresh] = 1;
    self[menuHorizontal] = 0;
    self[forceSelection] = 0;
    self[selectedOption] = 0;
    self[menuController] = AssetRef(REF_OBJECT, pPlayer);
    self[jukeboxValue] = 0;
    self[jukeboxRows] = kJukeboxRows;
    self[jukeboxColumns] = kJukeboxColumns;
    self[jukeboxMaxRows] = self[jukeboxRows] - kJukeboxHiddenRows;
    self[jukeboxTrack] = -1;
    Call(menu_Jukebox);
    self[actionfiguresRows] = kFigureGrid;
    self[actionfiguresColumns] = kFigureGrid;
    self[actionfiguresMaxRows] = self[actionfiguresRows];
    self[actionfiguresMax] = self[actionfiguresColumns] * self[actionfiguresMaxRows];
    Call(menu_ActionFigures);
    self[scorecardValue] = 0;
    Val lines = Call(fn::array_create, 2, ""_s);
    self[scorecardString] = lines;
    self[scorecardRows] = kScoreboardSize;
    self[scorecardColumns] = kScoreboardSize;
    Call(menu_Scoreboard);
}

// The closing countdown is over.
KWL_EVENT(kwl_Object_oMenu_Alarm_1) {
    Call(object_Destroy);
}

// Try again: into the current room once more, then the menu closes.
KWL_EVENT(kwl_Object_oMenu_Alarm_2) {
    Call(WarpBack, 1);
    Call(menu_Close);
}
