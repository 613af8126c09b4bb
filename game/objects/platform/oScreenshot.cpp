// The screenshot object, oScreenshot: while the Steam service is on and asks
// for a screenshot, saves the window's picture as a PNG and hands the file
// to the service. This game has no Steam service, so it never captures.
#include "game/names/Names.h"

namespace {
// Drawn after everything else in the GUI pass.
constexpr int kScreenshotDepth = -1000;
}  // namespace

KWL_EVENT(kwl_Object_oScreenshot_Create_0) { self[screenshotFile] = "screenshot.png"_s; }

KWL_EVENT(kwl_Object_oScreenshot_Other_4) { self[depth] = kScreenshotDepth; }

KWL_EVENT(kwl_Object_oScreenshot_Draw_75) {
    if (Not(global[g::steam_enabled])) return;
    // The service's answer must equal true: 2 asks for nothing.
    if (!Eq(CallExtension("Steam_Screenshot_Pending"), true)) return;
    if (Not(global[g::steam_api])) return;
    Val w = Call(fn::window_get_width);
    Val h = Call(fn::window_get_height);
    Call(fn::screen_save_part, self[screenshotFile], 0, 0, w, h);
    CallExtension("Steam_Screenshot_Submit", self[screenshotFile], w, h);
}
