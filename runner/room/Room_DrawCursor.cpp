// The mouse cursor sprite (`cursor_sprite`): drawn over everything at the end
// of the frame's draw, at the mouse's window position, animated by the frame
// counter.
#include <math.h>

#include "runner/code/Code_Main.h"
#include "runner/code/Code_Value.h"
#include "runner/code/Variable_BuiltIn.h"
#include "runner/gfx/Graphics.h"
#include "runner/gfx/Matrix.h"
#include "runner/room/Room_Draw.h"
#include "runner/run/MainLoop.h"
#include "runner/run/Window.h"
#include "runner/sprite/Sprite.h"

int32_t g_CursorSprite = -1;

namespace {

// Window space sits at the middle of the projection's depth range, as the GUI does.
constexpr float kCursorDepth = 16000.0f;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr int kMouseDevice = 0;

bool GetCursorSprite(ZBObjectBase*, int32_t, RValue* out) {
    Value_InitReal(out, double(g_CursorSprite));
    return true;
}

bool SetCursorSprite(ZBObjectBase*, int32_t, RValue* value) {
    g_CursorSprite = Value_ToInt32(value);
    return true;
}

}  // namespace

void Draw_Cursor(int32_t windowW, int32_t windowH) {
    CSprite* sprite = Sprite_Get(g_CursorSprite);
    if (sprite == nullptr) return;
    // Window pixels under the GUI projection: the view only moves the origin
    // to the window's top-left corner.
    float view[16];
    Matrix_Identity(view);
    view[12] = -float(windowW) * 0.5f;
    view[13] = -float(windowH) * 0.5f;
    view[14] = kCursorDepth;
    GR_SetMatrix(MATRIX_VIEW, view);
    const bool cull = GR_GetSpriteCull();
    GR_SetSpriteCull(false);
    sprite->DrawExt(float(g_FramesDrawn), float(Window_GetDeviceWindowX(kMouseDevice)),
                    float(Window_GetDeviceWindowY(kMouseDevice)), 1, 1, 0, kWhite, 1);
    VertexBuilder_Flush();
    GR_SetSpriteCull(cull);
}

void Cursor_RegisterVariable() {
    BuiltinVar_Provide("cursor_sprite", GetCursorSprite, SetCursorSprite);
}
