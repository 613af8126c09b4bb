// The frames of a playing test drawn for real and read back: the frame last
// shown, the stand-in colours of sprites, and the stage manager's ice
// surface and its replay lists.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "game/assets/Assets.h"
#include "game/names/Names.h"
#include "game/package/GamePackage.h"
#include "runner/code/Code_Code.h"
#include "runner/gfx/Graphics.h"
#include "runner/gfx/Graphics_Internal.h"
#include "runner/os/Device.h"
#include "tests/game/rooms/KeyPlay.h"

namespace drawtest {

using kwl::Val;

KWL_BUILTIN(surface_getpixel_ext);

// The frame last shown, with the view it showed.
struct Shown {
    std::vector<uint32_t> pixels;
    int width = 0, height = 0;
    double viewX = 0, viewY = 0;
    // The pixel showing room point (x, y), as bytes R, G, B.
    uint32_t At(double x, double y) const {
        const double scale = double(width) / 320;
        const int px = int((x - viewX) * scale), py = int((y - viewY) * scale);
        if (px < 0 || py < 0 || px >= width || py >= height) return 0xFFFFFFFF;
        return pixels[size_t(py) * size_t(width) + size_t(px)] & 0xFFFFFF;
    }
    // How many pixels of the room box (x1, y1)-(x2, y2) show colour
    // (0xRRGGBB, as the stand-in art gives it), within a step or two of
    // rounding.
    int Count(uint32_t colour, double x1, double y1, double x2, double y2) const {
        const uint32_t want = (colour >> 16 & 0xFF) | (colour & 0xFF00) | (colour & 0xFF) << 16;
        int n = 0;
        for (double y = y1; y <= y2; y += 1) {
            for (double x = x1; x <= x2; x += 1) {
                const uint32_t got = At(x, y);
                if (got == 0xFFFFFFFF) continue;
                bool near = true;
                for (int s = 0; s < 24; s += 8) near = near && std::abs(int(got >> s & 0xFF) - int(want >> s & 0xFF)) <= 2;
                n += near ? 1 : 0;
            }
        }
        return n;
    }
};

// The frames of a playing fixture drawn and read back.
template <class Play>
class DrawnFrames : public Play {
protected:
    // A frame drawn and read back.
    Shown DrawnFrame() {
        const gametest::Drawing drawing;
        this->G().Frames(1);
        return LastShown();
    }
    Shown LastShown() {
        Shown shown;
        GpuTexture* back = GR_BackBuffer();
        if (back == nullptr || back->width == 0) return shown;
        shown.width = back->width;
        shown.height = back->height;
        shown.pixels.resize(size_t(back->width) * back->height);
        if (GR_D3D_Context()->ReadPixels(back->texture, shown.pixels.data(), back->width * 4) != dev::kOk) {
            shown.pixels.clear();
        }
        shown.viewX = ToReal(this->F().global[g::view_X]);
        shown.viewY = ToReal(this->F().global[g::view_Y]);
        return shown;
    }
    // The stand-in colour of a sprite value's frame (frames wrap round the
    // sprite's count, as the draw wraps them).
    uint32_t Colour(const Val& sprite, double frame) {
        const int frames = std::max(1, int(ToReal(this->F().Call(fn::sprite_get_number, sprite))));
        const int shown = ((int(std::floor(frame)) % frames) + frames) % frames;
        return game::PlaceholderColour(int32_t(ToReal(sprite)), shown) & 0xFFFFFF;
    }
    // Times the compiled routine has run in this process.
    static uint32_t Runs(const char* routine) {
        const CompiledCodeRow* row = CompiledCode_Find(routine);
        return row != nullptr && row->runs != nullptr ? *row->runs : 0;
    }
    // Whether the stage manager has collected inst for the ice surface's
    // replay list slot (0 the background instances, 1 the object layer's).
    bool CollectedForIce(const Val& stage, double slot, const Val& inst) {
        Val list = this->F().Of(stage)[drawInstance][slot];
        const double count = ToReal(this->F().Of(stage)[iLength][slot]);
        for (double i = 0; i < count; i += 1) {
            if (Eq(list[i], inst)) return true;
        }
        return false;
    }
    // A pixel of a surface, as bytes R, G, B.
    uint32_t SurfacePixel(const Val& surface, double x, double y) {
        return uint32_t(ToReal(this->F().Call(surface_getpixel_ext, surface, x, y))) & 0xFFFFFF;
    }
};

}  // namespace drawtest
