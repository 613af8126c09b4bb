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

void Draw_TextBlock(const char* text, int32_t font, uint32_t colour, float alpha, float frameWidth, float frameHeight,
                    int32_t alignment, bool wrap, float charSpacing, float lineSpacing, float paragraphSpacing,
                    const TextEffects* effects, bool effectsOn) {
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
    Text_DrawItemLines(0, 0, lines, charSpacing, effects != nullptr && effectsOn ? &fx : nullptr, false);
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
                   t.charSpacing, t.lineSpacing, 0, nullptr, false);
    if (moved) GR_SetMatrix(MATRIX_WORLD, saved);
}
