// The script file script_menu: the in-game menu's scripts. Here so far: the
// opening and closing the stage manager's pause button and death sequence
// call, in their least form.
#include "game/names/Names.h"
#include "game/assets/Assets.h"

using game::assets::oMenu;
using game::assets::sTitle;

// function menu_Open(controller, from = object_index): the in-game menu.
KWL_ROUTINE(kwl_Script_menu_Open, 2) {
    Val menu = Call(fn::instance_create_depth, -9999, -9999, -350, AssetRef(REF_OBJECT, oMenu));
    Of(menu)[menuController] = arg(0);
    Return(menu);
}

// function menu_Close(): the calling menu closes.
KWL_ROUTINE(kwl_Script_menu_Close, 0) {
    Call(fn::instance_destroy);
}

// function menu_ReturnToTitle(): back to the title room.
KWL_ROUTINE(kwl_Script_menu_ReturnToTitle, 1) {
    Call(fn::room_goto, AssetRef(REF_ROOM, sTitle));
}

// function menu_ApplyScreenSize(size, centre = 1): the window at a whole scale
// of the 320 x 180 view.
KWL_ROUTINE(kwl_Script_menu_ApplyScreenSize, 2) {
    Val size = arg(0);
    if (Eq(size, -1)) return;
    Call(fn::window_set_size, 320 * size, 180 * size);
}

// ---- least form room entry relies on ----

// function menu_Multiplayer_Toggle(mode, flag = 0): with two-player play on,
// whether one player plays alone; off, no tag team. The players' controls
// come with the menu scripts.
KWL_ROUTINE(kwl_Script_menu_Multiplayer_Toggle, 2) {
    Val mode = arg(0);
    if (IsTrue(mode)) {
        global[g::gameplay_Player_Solo] = Call(player_Solo);
    } else {
        global[g::option_Controls_Multiplayer_TagTeam] = 0;
    }
}

// function menu_ControllerFontLabels(font): fills one controller font's button
// labels. Least form: the labels come with the menus; nothing is filled yet.
KWL_ROUTINE(kwl_Script_menu_ControllerFontLabels, 1) {}

// function menu_SelectSetting(setting): the calling menu selects that row
// again and rebuilds its page.
KWL_ROUTINE(kwl_Script_menu_SelectSetting, 1) {
    self[forceSelection] = arg(0);
    self[refresh] = 1;
}
