// The in-game menu, oMenu: its creation (at most one menu; the world, the
// sound and the rumble paused; every common variable given its start value;
// the jukebox slots, the action-figure catalogue and the scoreboard's cells
// built whatever the menu's type), its destruction (speed, sound and the
// players' pause flag restored; the arcade pages save the slot), the four
// alarms that carry the delayed endings and the room end. The begin step is
// in oMenu_Step.cpp, the end step in oMenu_EndStep.cpp, the drawing in
// oMenu_Draw.cpp.
#include "game/names/Names.h"
#include "game/assets/Assets.h"
#include "game/objects/menu/oMenu.h"

using game::assets::kSpriteMenuSelector;
using game::assets::oGUI_ChaosMode;
using game::assets::oMenu;
using game::assets::pPlayer;
using game::assets::s62;

namespace {

using kwl::Val;

// The text queue of the draw-GUI-end pass, where every menu text is drawn.
constexpr int kGuiEndEvent = 75;
// Frames a held direction waits before its first repeat; repeats come at a
// fifth of that.
constexpr int kHoldMax = 30;
constexpr double kHoldMinFactor = 0.2;
// Frames of the selection's bounce and shake after a move or a change.
constexpr int kBounceFrames = 6;
constexpr int kShakeFrames = 6;
// Rows shown at once.
constexpr int kVisibleOptions = 6;
// The left edge of the option labels at rest.
constexpr int kLabelX = 60;
// The scroll bar's track: full height and top edge.
constexpr int kScrollBarMaxHeight = 111;
constexpr int kScrollBarOffsetY = 43;
// The time banner: full width, start and final heights, centre line.
constexpr int kBannerXScale = 320;
constexpr double kBannerYScale = 0.5;
constexpr double kBannerYScaleDestination = 1.5;
constexpr double kBannerY = 89.5;
// Frames the coin stars pause between steps in the gallery.
constexpr int kStarPauseMax = 3;
// The action figures: eight rows of eight.
constexpr int kFigureGrid = 8;
// Rumble stopped: both motors off, at once.
constexpr double kRumbleStop = 0.1;

}  // namespace

KWL_EVENT(kwl_Object_oMenu_Create_0) {
    Call(object_Variables);
    Call(text_Variables, undefined, undefined);
    Call(binding_Variables);
    // The first entry of the text list: a blank on the GUI-end queue.
    Call(store_Text, 0, 0, " "_s, 1, 0xFFFFFF, 0, undefined, undefined, undefined, undefined, kGuiEndEvent);
    self[menuType] = 0;
    self[windowFocus] = Call(fn::window_has_focus);
    self[centerMenu] = 0;
    if (Gt(Call(fn::instance_number, AssetRef(REF_OBJECT, oMenu)), 1)) {
        Call(fn::instance_destroy);
        self[flushText] = 0;
        return;
    }
    // The menu runs at the normal speed whatever the assist speed says.
    Call(gameSpeed, undefined);
    if (Eq(global[g::option_Controls_ControllerFont], 0)) global[g::option_Controls_ControllerFontAuto] = 1;
    Call(pauseSet, 1, 0);
    for (auto player : With(AssetRef(REF_OBJECT, pPlayer))) Call(gamepad_Vibrate, 0, 0, kRumbleStop);
    Call(sound_Pause, undefined, undefined);

    self[delayedOutcome] = 0;
    self[drawStageStats] = 0;
    self[drawClear] = -1;
    self[menu] = global[g::stageType];
    self[menuInputLockout] = 0;
    self[menuInputHold] = -1;
    for (int i = 0; i < 3; ++i) self[menuInputHold][i] = -1;
    self[lastInputH] = 0;
    self[lastInputV] = 0;
    self[menuInputHold_Max] = kHoldMax;
    self[menuInputHold_Min] = self[menuInputHold_Max] * kHoldMinFactor;
    self[rebind] = -1;
    self[rebindActive] = 0;
    self[rebindSlot] = 0;
    self[xBounceTimer] = 0;
    self[xBounceTimer_Max] = kBounceFrames;
    self[chaosMenu] = -1;
    for (auto hud : With(AssetRef(REF_OBJECT, oGUI_ChaosMode))) self[menuSlot] = -1;
    self[scrollbar] = 0;
    self[scrollBarProgress] = 0;
    self[scrollBarHeight] = 1;
    self[scrollBarMaxHeight] = kScrollBarMaxHeight;
    self[scrollBarOffsetY] = kScrollBarOffsetY;
    self[menuSound] = -1;
    self[openSound] = Ne(global[g::stageType], 0);
    self[option] = -1;
    self[visibleOptions] = kVisibleOptions;
    self[optionMidpoint] = Call(fn::floor, self[visibleOptions] * 0.5);
    self[optionShift] = 0;
    self[toggle] = -1;
    self[percent] = -1;
    self[screenSize] = -1;
    self[language] = -1;
    self[number] = -1;

    Call(menu_ResetOptions);
    self[cooldown_Confirm] = 0;
    self[cancelled] = 0;
    self[refresh] = 1;
    self[menuDepth] = 0;
    self[menuDepth_Last] = 0;
    self[menuHorizontal] = 0;
    self[menuWrap] = 0;
    self[menuActive] = 0;
    self[forceSelection] = 0;
    self[selectedOption] = 0;
    self[selectionHistory] = ""_s;
    self[currentSelection] = -1;
    self[last_currentSelection] = -2;
    self[currentSelection_Delay] = -1;
    self[xx] = kLabelX;
    self[align] = 0;
    self[screenFade] = 0;
    self[effectDelay] = 0;
    self[selectionSquishX] = 1;
    self[selectionSquishY] = 1;
    self[selectionShakeX] = 0;
    self[selectionShakeY] = 0;
    self[selectionShakeTimer] = 0;
    self[selectionShakeTimer_Max] = kShakeFrames;
    self[text_FadeIn] = 0;
    self[text_FadeOut] = 1;
    Call(text_Pulse, 1);
    self[last_SelectedOption] = self[selectedOption];

    self[drawInput] = 0;
    self[drawInput_Selection] = -1;
    self[drawInput_Timeout] = 0;
    self[heading] = -1;
    self[selectionSplit] = -1;
    Call(undefineKeys);
    Call(defineKeys);
    for (auto player : With(AssetRef(REF_OBJECT, pPlayer))) {
        Call(inputs_Clear);
        Call(gamepad_Vibrate, 0, 0, kRumbleStop);
    }
    self[menuController] = AssetRef(REF_OBJECT, pPlayer);
    self[isExiting] = 0;
    self[starSteal] = 0;
    self[starPause] = 0;
    self[starPauseMax] = kStarPauseMax;
    self[starSpeed] = 0;
    self[timeBannerXScale] = kBannerXScale;
    self[timeBannerYScale] = kBannerYScale;
    self[timeBannerYScaleDestination] = kBannerYScaleDestination;
    self[drawTimeUpBannerY] = kBannerY;
    self[drawSelection] = 0;
    self[selectorFrame] = 0;
    self[selectorFrames] = 1;
    self[randomizer_HoldCount] = 0;
    self[randomizer_HoldMultiplier] = 1;

    // The arcade pages' data, built for every menu: the opener sets the
    // type only afterwards.
    self[sprite_index] = AssetRef(REF_SPRITE, kSpriteMenuSelector);
    self[selectorFrames] = Call(fn::sprite_get_number, self[sprite_index]);
    MenuJukebox_Create(*this);
    self[actionfiguresRows] = kFigureGrid;
    self[actionfiguresColumns] = kFigureGrid;
    self[actionfiguresMaxRows] = self[actionfiguresRows];
    self[actionfiguresMax] = self[actionfiguresColumns] * self[actionfiguresMaxRows];
    MenuGallery_Create(*this);
    Call(menu_ActionFigures);
    MenuScoreboard_Create(*this);
    self[flushText] = 0;
}

KWL_EVENT(kwl_Object_oMenu_Destroy_0) {
    global[g::fontMenuOffset] = 0;
    Call(gameSpeed, global[g::option_Assist_GameSpeedMultiplier]);
    Call(fn::audio_resume_all);
    for (auto player : With(AssetRef(REF_OBJECT, pPlayer))) Call(gamepad_Vibrate, 0, 0, kRumbleStop);
    Call(clear_Surface_Text, undefined);
    for (auto player : With(AssetRef(REF_OBJECT, pPlayer))) self[act_Pause] = 0;
    // The jukebox, the gallery and the scoreboard keep what was done there.
    if (Eq(self[menuType], 3) || Eq(self[menuType], 4) || Eq(self[menuType], 5)) {
        Call(game_Save, undefined, undefined, undefined);
    }
}

// Quit: the game ends.
KWL_EVENT(kwl_Object_oMenu_Alarm_0) {
    Call(fn::game_end);
}

// The closing countdown is over: the world resumes and the menu goes.
KWL_EVENT(kwl_Object_oMenu_Alarm_1) {
    Call(object_Destroy, undefined, undefined);
}

// Try again: into the current room once more, then the menu closes.
KWL_EVENT(kwl_Object_oMenu_Alarm_2) {
    Call(WarpBack, 1);
    Call(menu_Close);
}

// Reload: the slot is read back and a transition leaves for the file room
// while the music fades.
KWL_EVENT(kwl_Object_oMenu_Alarm_3) {
    Call(game_Load, global[g::saveFile], 0);
    Val transition = Call(screenTransition, undefined, undefined, undefined, undefined, undefined, undefined,
                          undefined, undefined, undefined, undefined, undefined, undefined, undefined, undefined,
                          undefined, undefined);
    Call(music_Fade, 0, 500, undefined, undefined);
    Of(transition)[warp] = AssetRef(REF_ROOM, s62);
}

// The room ends while a menu is open: its cached text surfaces go.
KWL_EVENT(kwl_Object_oMenu_Other_5) {
    Call(clear_Surface_Text, undefined);
}
