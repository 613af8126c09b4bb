// The script file script_language_menu: the menu pages and their settings.
// Here so far: the display settings the boot script applies, in their least
// form.
#include "game/names/Names.h"

namespace {

// The setting keys of the video options.
constexpr int kFullscreen = 171;
constexpr int kVSync = 172;
constexpr int kScreenSize = 173;
// The window size of screen size 1; larger sizes are whole multiples.
constexpr int kBaseWidth = 320;
constexpr int kBaseHeight = 180;

}  // namespace

// function menu_ApplySetting(key, value, extra)
KWL_ROUTINE(kwl_Script_menu_ApplySetting, 3) {
    Val key = arg(0);
    Val value = arg(1);
    if (Eq(key, kFullscreen)) {
        global[g::option_Video_Fullscreen] = value;
        Call(fn::window_enable_borderless_fullscreen, value);
        if (Ne(Call(fn::window_get_fullscreen), value)) Call(fn::window_set_fullscreen, value);
    } else if (Eq(key, kVSync)) {
        global[g::option_Video_VSync] = value;
        Call(fn::display_reset, global[g::option_Video_Antialiasing], IsTrue(value) && Eq(global[g::option_Assist_GameSpeed], 5));
    } else if (Eq(key, kScreenSize)) {
        global[g::option_Video_ScreenSize] = value;
        Call(fn::window_set_size, value * kBaseWidth, value * kBaseHeight);
    }
}
