// Text blocks of text elements and sequence text tracks: the text laid out
// for its frame, alignment and spacings and drawn with the block's font,
// colour, alpha and effects; the draw state is kept around it.
#include "runner/font/Font.h"
#include "runner/gfx/Graphics.h"
#include "runner/room/Room_Draw.h"
#include "runner/room/Room_Layers.h"
#include "runner/sequence/Sequence_Player.h"
#include "runner/sequence/TrackEvalNode.h"
#include "runner/sprite/Draw.h"

#include <vector>

namespace {

// Text blocks clipped to their frame, outermost first: each the stencil
// value that marks its frame.
std::vector<uint32_t> g_textClips;
// The states the outermost clip changes, kept to restore them.
constexpr int kClipStates[] = {RS_STENCILREF, RS_STENCILENABLE, RS_STENCILFUNC, RS_STENCILPASS, RS_COLORWRITEENABLE,
                               RS_ZWRITEENABLE, RS_ALPHATESTENABLE, RS_ALPHAREF, RS_ALPHAFUNC};
uint32_t g_savedStates[sizeof kClipStates / sizeof kClipStates[0]];

uint32_t Saved(int state) {
    for (size_t i = 0; i < sizeof kClipStates / sizeof kClipStates[0]; ++i)
        if (kClipStates[i] == state) return g_savedStates[i];
    return 0;
}

// Render state values of the device encoding.
constexpr uint32_t kCompareEqual = 3, kCompareLessEqual = 4, kCompareGreater = 5;
constexpr uint32_t kStencilZero = 2, kStencilReplace = 3, kStencilIncrement = 7;

void SetAlphaTestForFrame() {
    if (Saved(RS_ALPHATESTENABLE) != 0) return;
    RenderStateManager::SetState(RS_ALPHATESTENABLE, 1);
    RenderStateManager::SetState(RS_ALPHAREF, 0);
    RenderStateManager::SetState(RS_ALPHAFUNC, kCompareGreater);
}

// A clip rectangle: the block's frame from its corner (0, 0).
struct TextClip {
    float x0, y0, x1, y1;
};

void DrawFrame(const TextClip& c) { Draw_Rectangle(c.x0, c.y0, c.x1, c.y1, false); }

// Marks the frame in the stencil buffer; text drawn next shows only inside it.
void PushTextClip(const TextClip& clip) {
    if (g_textClips.empty()) {
        for (size_t i = 0; i < sizeof kClipStates / sizeof kClipStates[0]; ++i)
            g_savedStates[i] = RenderStateManager::GetState(kClipStates[i]);
        RenderStateManager::SetState(RS_STENCILENABLE, 1);
    }
    const uint32_t ref = uint32_t(g_textClips.size()) + 1;
    g_textClips.push_back(ref);
    RenderStateManager::SetState(RS_STENCILREF, ref);
    RenderStateManager::SetState(RS_STENCILFUNC, kCompareGreater);
    RenderStateManager::SetState(RS_STENCILPASS, kStencilReplace);
    RenderStateManager::SetState(RS_COLORWRITEENABLE, 0);
    RenderStateManager::SetState(RS_ZWRITEENABLE, 0);
    SetAlphaTestForFrame();
    DrawFrame(clip);
    const bool only = g_textClips.size() == 1;
    RenderStateManager::SetState(RS_STENCILPASS, kStencilIncrement);
    RenderStateManager::SetState(RS_STENCILFUNC, only ? kCompareLessEqual : kCompareEqual);
    RenderStateManager::SetState(RS_COLORWRITEENABLE, only ? Saved(RS_COLORWRITEENABLE) : 0);
    RenderStateManager::SetState(RS_ZWRITEENABLE, only ? Saved(RS_ZWRITEENABLE) : 0);
    if (Saved(RS_ALPHATESTENABLE) == 0) {
        RenderStateManager::SetState(RS_ALPHATESTENABLE, 0);
        RenderStateManager::SetState(RS_ALPHAREF, Saved(RS_ALPHAREF));
        RenderStateManager::SetState(RS_ALPHAFUNC, Saved(RS_ALPHAFUNC));
    }
}

// Clears the frame's stencil marks and, after the outermost clip, restores the states.
void PopTextClip(const TextClip& clip) {
    SetAlphaTestForFrame();
    RenderStateManager::SetState(RS_STENCILPASS, kStencilZero);
    RenderStateManager::SetState(RS_STENCILFUNC, kCompareEqual);
    RenderStateManager::SetState(RS_COLORWRITEENABLE, 0);
    RenderStateManager::SetState(RS_ZWRITEENABLE, 0);
    DrawFrame(clip);
    g_textClips.pop_back();
    if (!g_textClips.empty()) return;
    for (size_t i = 0; i < sizeof kClipStates / sizeof kClipStates[0]; ++i)
        RenderStateManager::SetState(kClipStates[i], g_savedStates[i]);
}

}  // namespace

void Draw_TextBlock(const char* text, int32_t font, uint32_t colour, float alpha, float frameWidth, float frameHeight,
                    int32_t alignment, bool wrap, float charSpacing, float lineSpacing, float paragraphSpacing,
                    const TextEffects* effects, bool effectsOn, bool baseline) {
    if (text == nullptr) return;
    const int32_t keptFont = Font_GetCurrent();
    const uint32_t keptColour = Draw_GetColour();
    const float keptAlpha = Draw_GetAlpha();
    Font_SetCurrent(font);
    Draw_SetColour(colour);
    Draw_SetAlpha(alpha);
    TextLineList lines;
    float widest = 0, height = 0;
    Text_LayoutItem(text, &lines, int32_t(frameWidth), int32_t(frameHeight), uint32_t(alignment), wrap, charSpacing,
                    lineSpacing, paragraphSpacing, &widest, &height);
    FontEffects fx;
    if (effects != nullptr && effectsOn) {
        fx.effectsEnabled = effects->effectsEnabled;
        fx.thickness = effects->thickness;
        fx.coreColour = effects->coreColour;
        fx.coreAlpha = effects->coreAlpha;
        fx.glowEnable = effects->glowEnabled;
        fx.glowStart = effects->glowStart;
        fx.glowEnd = effects->glowEnd;
        fx.glowColour = effects->glowColour;
        fx.glowAlpha = effects->glowAlpha;
        fx.outlineEnable = effects->outlineEnabled;
        fx.outlineDistance = effects->outlineDist;
        fx.outlineColour = effects->outlineColour;
        fx.outlineAlpha = effects->outlineAlpha;
        fx.dropShadowEnable = effects->dropShadowEnabled;
        fx.dropShadowSoftness = effects->shadowSoftness;
        fx.dropShadowOffsetX = effects->shadowOffsetX;
        fx.dropShadowOffsetY = effects->shadowOffsetY;
        fx.dropShadowColour = effects->shadowColour;
        fx.dropShadowAlpha = effects->shadowAlpha;
    }
    // A block that overflows its frame by more than 2 pixels is clipped to
    // it. A side without a frame (-1) never clips: taken as a frame, it would
    // give a clip rectangle of no size on that side and hide the whole text of
    // a block that merely has no frame there. The clip spans such a side
    // whole, not only the laid-out size: a text track draws its lines from
    // their baseline, below the block's top.
    const bool overX = frameWidth >= 0 && widest > frameWidth + 2;
    const bool overY = frameHeight >= 0 && height > frameHeight + 2;
    const bool clip = wrap && (overX || overY);
    constexpr float kNoFrameReach = 1 << 20;  // past any text a block lays out
    const TextClip clipRect = {frameWidth >= 0 ? 0 : -kNoFrameReach, frameHeight >= 0 ? 0 : -kNoFrameReach,
                               frameWidth >= 0 ? frameWidth + 1 : kNoFrameReach,
                               frameHeight >= 0 ? frameHeight + 1 : kNoFrameReach};
    if (clip) PushTextClip(clipRect);
    Text_DrawItemLines(0, 0, lines, charSpacing, effects != nullptr && effectsOn ? &fx : nullptr, baseline);
    if (clip) PopTextClip(clipRect);
    Font_SetCurrent(keptFont);
    Draw_SetColour(keptColour);
    Draw_SetAlpha(keptAlpha);
}

void Draw_TextElement(const DrawRegion&, CLayer*, CLayerElement* element) {
    const auto& t = element->text;
    if (t.text == nullptr) return;
    float saved[16];
    GR_GetMatrix(MATRIX_WORLD, saved);
    const bool moved = t.xOrigin != 0 || t.yOrigin != 0 || t.xScale != 1 || t.yScale != 1 || t.angle != 0 ||
                       t.x != 0 || t.y != 0;
    if (moved) {
        float m[16], world[16];
        SeqMatrix_Identity(m);
        Matrix_ComposeTransform(m, t.x, t.y, t.angle, t.xScale, t.yScale, t.xOrigin, t.yOrigin);
        SeqMatrix_Multiply(m, saved, world);
        GR_SetMatrix(MATRIX_WORLD, world);
    }
    Draw_TextBlock(t.text, t.font, uint32_t(t.blendColour) & 0xFFFFFF, t.alpha, float(int32_t(t.frameWidth)),
                   float(int32_t(t.frameHeight)), int32_t(t.hAlign) | (int32_t(t.vAlign) << 8), t.wrap != 0,
                   t.charSpacing, t.lineSpacing, 0, nullptr, false, false);
    if (moved) GR_SetMatrix(MATRIX_WORLD, saved);
}
