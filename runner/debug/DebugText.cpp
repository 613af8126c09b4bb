// The overlay's bitmap-font text printer: a 256 x 128 image of the
// characters 32 to 136 drawn from the dialog font's 3 x 5 cells at two pixels
// per cell pixel, and the routines that draw lines of it through the batcher
// in window pixels (inside DebugOverlay_Begin2D and DebugOverlay_End2D).
//
// Each glyph sits in a cell of 9 x 14 pixels: 8 x 13 of glyph (one clear
// column on the right, one clear row above and two below the ink) and a clear
// border, so neighbouring glyphs never bleed into a quad.
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include <vector>

#include "runner/debug/DebugOverlay.h"
#include "runner/gfx/Graphics.h"
#include "runner/os/DialogText.h"

namespace {

constexpr int kImageW = 256, kImageH = 128;
constexpr int kFirst = 32, kLast = 136;
constexpr int kCellW = 9, kCellH = 14, kColumns = kImageW / kCellW;
constexpr int kGlyphW = 8, kGlyphH = 13, kPixel = 2;
// Characters the image has no glyph for advance as far as a space.
constexpr int kUnknownAdvance = kGlyphW;
// Tabs stop at multiples of this many pixels.
constexpr int kTabStop = 64;
// Depth of every debug-text vertex.
constexpr float kDepth = 0.7f;

GpuTexture* g_Texture = nullptr;

struct GlyphRect {
    uint8_t x, y, w, h;
};

GlyphRect Glyph(int c) {
    const int i = c - kFirst;
    return GlyphRect{uint8_t((i % kColumns) * kCellW), uint8_t((i / kColumns) * kCellH), kGlyphW, kGlyphH};
}

bool HasGlyph(int c) { return c >= kFirst && c <= kLast; }

// White pixels whose alpha is the ink.
std::vector<uint32_t> BuildImage() {
    std::vector<uint32_t> pixels(size_t(kImageW) * kImageH, 0x00ffffffu);
    for (int c = kFirst + 1; c <= kLast; ++c) {
        const GlyphRect g = Glyph(c);
        const uint16_t bits = os::DialogFont_Glyph(uint32_t(c));
        for (int row = 0; row < os::kDialogFontHeight; ++row)
            for (int col = 0; col < os::kDialogFontWidth; ++col) {
                if ((bits & (1u << (row * os::kDialogFontWidth + col))) == 0) continue;
                for (int dy = 0; dy < kPixel; ++dy)
                    for (int dx = 0; dx < kPixel; ++dx) {
                        const int px = g.x + 1 + col * kPixel + dx, py = g.y + 1 + row * kPixel + dy;
                        pixels[size_t(py) * kImageW + size_t(px)] = 0xffffffffu;
                    }
            }
    }
    return pixels;
}

struct TexturedVertex {
    float u, v;
    uint32_t colour;
    float x, y, z;
};

}  // namespace

GpuTexture* DebugText_Texture() {
    if (g_Texture == nullptr && GR_DeviceValid()) {
        const std::vector<uint32_t> pixels = BuildImage();
        g_Texture = GpuTexture_Create(kImageW, kImageH, pixels.data(), false);
    }
    return g_Texture;
}

void DebugText_FreeTexture() {
    GpuTexture_Free(g_Texture);
    g_Texture = nullptr;
}

int DebugText_LineHeight() { return Glyph(64).h + 2; }

int DebugText_Width(const char* text, int maxChars) {
    if (text == nullptr) return 0;
    int width = 0;
    for (int i = 0; text[i] != '\0' && (maxChars < 0 || i < maxChars); ++i) {
        const int c = static_cast<unsigned char>(text[i]);
        width += HasGlyph(c) ? Glyph(c).w : kUnknownAdvance;
    }
    return width;
}

int DebugText_Draw(float x, float y, float scaleX, float scaleY, uint32_t colour, const char* text, int maxChars) {
    if (text == nullptr) return 0;
    int length = int(strlen(text));
    if (maxChars >= 0 && maxChars < length) length = maxChars;
    GpuTexture* texture = DebugText_Texture();
    if (length == 0 || texture == nullptr) return 0;
    auto* v = static_cast<TexturedVertex*>(VertexBuilder_Alloc(PR_TRIANGLELIST, texture, kVertexFormatTextured, 6 * length));
    if (v == nullptr) return 0;
    float penX = float(int(x));
    const float penY = float(int(y));
    int drawn = 0;
    for (int i = 0; i < length; ++i) {
        const int c = static_cast<unsigned char>(text[i]);
        if (c == '\t') {
            penX = float(int((penX + float(kTabStop - 1)) / float(kTabStop)) * kTabStop);
            continue;
        }
        if (!HasGlyph(c)) {
            penX += float(kUnknownAdvance) * scaleX;
            continue;
        }
        const GlyphRect g = Glyph(c);
        const float advance = float(g.w) * scaleX;
        if (c != ' ') {
            const float x0 = penX, y0 = penY, x1 = penX + advance, y1 = penY + float(g.h) * scaleY;
            const float u0 = float(g.x) / kImageW, v0 = float(g.y) / kImageH;
            const float u1 = float(g.x + g.w) / kImageW, v1 = float(g.y + g.h) / kImageH;
            TexturedVertex* q = v + 6 * drawn;
            q[0] = {u0, v0, colour, x0, y0, kDepth};
            q[1] = {u1, v0, colour, x1, y0, kDepth};
            q[2] = {u0, v1, colour, x0, y1, kDepth};
            q[3] = {u1, v0, colour, x1, y0, kDepth};
            q[4] = {u1, v1, colour, x1, y1, kDepth};
            q[5] = {u0, v1, colour, x0, y1, kDepth};
            ++drawn;
        }
        penX += advance;
    }
    if (drawn < length) VertexBuilder_Unreserve(6 * (length - drawn));
    return int(penX - x);
}

int DebugText_Print(float x, float y, uint32_t outlineColour, uint32_t colour, const char* format, ...) {
    if (format == nullptr) return 0;
    char text[2049];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    static const float kOffsets[4][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
    for (const auto& o : kOffsets) DebugText_Draw(x + o[0], y + o[1], 1, 1, outlineColour, text, -1);
    return DebugText_Draw(x, y, 1, 1, colour, text, -1) + 2;
}
