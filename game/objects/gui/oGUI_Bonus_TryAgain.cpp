// The bonus retry prompt, oGUI_Bonus_TryAgain: follows a failed bonus room
// once the screen has closed. It keeps the music silent and then either
// restarts the bonus at once (automatic retry), asks through the in-game
// menu and, a few frames after the menu is gone, returns to the room the
// bonus was entered from, or, where retrying is not allowed, returns at once
// and goes. It draws nothing.
#include "game/assets/Assets.h"
#include "game/names/Names.h"

namespace {

namespace a = game::assets;

Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }

// Retry flow: armed by the countdown, or preset by a bonus room's creation
// code (whose players lose their mounts first).
constexpr double kArmed = 1;
constexpr double kArmedByRoom = 2;
// The chaos modifier that takes retries away.
constexpr double kNoRetryModifier = 73;
// The menu's retry page, and the menu kind that shows it.
constexpr double kRetryPage = 73;
constexpr double kRetryMenuType = 1;
// Begin steps to wait once the menu has gone before leaving.
constexpr double kLeaveDelay = 5;
constexpr double kNoMount = -4;

}  // namespace

KWL_EVENT(kwl_Object_oGUI_Bonus_TryAgain_Create_0) {
    Call(object_Variables);
    self[menu] = -1;
    self[activeMenu] = -1;
}

KWL_EVENT(kwl_Object_oGUI_Bonus_TryAgain_Step_1) {
    Call(music_Fade, 0, 0, undefined, undefined);
    if (Eq(global[g::isBonus_TryAgain], kArmedByRoom)) {
        for (auto player : With(Obj(a::pPlayer))) Call(set_Mount, kNoMount, undefined, 1);
        global[g::isBonus_TryAgain] = kArmed;
    }
    if (!Eq(global[g::isBonus_TryAgain], kArmed)) return;
    bool allowed = Not(global[g::option_Assist_Retry_Remove]) && Not(Call(modifier_Check, kNoRetryModifier)) &&
                   Not(global[g::isBoss]);
    if (allowed && IsTrue(global[g::option_Gameplay_AutoRetry])) {
        Call(WarpBack, 1);
        return;
    }
    if (allowed) {
        if (Not(self[menu])) {
            self[menu] = Call(menu_Open, Obj(a::pPlayer));
            for (auto opened : With(self[menu])) {
                self[menu] = kRetryPage;
                self[menuType] = kRetryMenuType;
                self[currentSelection] = self[menu];
            }
            self[activeMenu] = kLeaveDelay;
        }
        if (IsTrue(self[activeMenu]) && Not(Call(fn::instance_exists, Obj(a::oMenu)))) {
            self[activeMenu] -= 1;
            if (Not(self[activeMenu])) Call(WarpBack, undefined);
        }
        return;
    }
    if (IsTrue(global[g::isBoss])) {
        Call(music_FocusLayer, 0, 0);
        Call(music_Fade, 1, 0, undefined, undefined);
    }
    Call(WarpBack, 0);
    Call(object_Destroy, undefined, undefined);
}
