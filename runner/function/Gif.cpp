#include "runner/function/Gif.h"

#include <limits.h>
#include <math.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <memory>
#include <vector>

#include <gif_lib.h>

#include "runner/base/Console.h"
#include "runner/code/Code_Call.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Value.h"
#include "runner/gfx/Graphics.h"
#include "runner/io/Buffer.h"
#include "runner/io/BufferManager.h"
#include "runner/sprite/Surface.h"

namespace {

// ---- file layout ----

constexpr int kColours = 256;
constexpr int kColourResolution = 8;
// Neither the width nor the height of a GIF can pass 16 bits.
constexpr int32_t kMaxGifSide = 65535;
// The extension blocks every frame carries: loop forever, then its delay.
constexpr int kApplicationCode = 0xFF;
constexpr int kContinuationCode = 0x00;
constexpr int kGraphicControlCode = 0xF9;
constexpr uint8_t kLoopForever[3] = {1, 0, 0};  // sub-block 1: loop count 0

// ---- the output buffer of gif_open ----

constexpr int32_t kBufferInitialSize = 16384;
constexpr int32_t kBufferTypeGrow = 1;
constexpr int32_t kBufferAlignment = 1;

// ---- the quantiser ----

constexpr int kReserved = 3;  // 0 black, 1 white, 2 background
constexpr int kFreeNeurons = kColours - kReserved;
constexpr int kCycles = 100;
constexpr int kSamplingFactor = 30;
constexpr int kRadiusBiasShift = 6;
constexpr int kInitialRadius = 32;
constexpr int kInitialBiasedRadius = kInitialRadius << kRadiusBiasShift;
constexpr int kRadiusDecrement = 30;
constexpr int kAlphaBiasShift = 10;
constexpr int kInitialAlpha = 1 << kAlphaBiasShift;
constexpr double kBeta = 1.0 / 1024.0;
constexpr double kBetaGamma = 1.0;
constexpr double kFarDistance = 3.4028234663852886e38;
// The pixel steps through the frame: primes, so the samples spread over it.
constexpr int kPrimes[4] = {499, 491, 487, 503};
// Frames with fewer pixels than the largest step are reported.
constexpr int kMinPixels = 503;

// The GIF table: the open encoders by GIF id; an empty slot is null.
std::vector<GifFileType*> g_gifs;

GifFileType* GifAt(int32_t id) {
    if (id < 0 || size_t(id) >= g_gifs.size()) return nullptr;
    return g_gifs[size_t(id)];
}

// The first empty slot, else the first of the slots the table grows by.
int32_t TakeSlot() {
    for (size_t i = 0; i < g_gifs.size(); ++i) {
        if (g_gifs[i] == nullptr) return int32_t(i);
    }
    const size_t first = g_gifs.size();
    g_gifs.resize(first == 0 ? 1 : first * 2, nullptr);
    return int32_t(first);
}

// The buffer an encoder writes into is its user data.
int32_t BufferOf(const GifFileType* gif) { return int32_t(reinterpret_cast<intptr_t>(gif->UserData)); }

// A buffer the game deleted while the encoder still wrote into it. The write
// answers 0 bytes, which ends the encoding, and the report waits until the
// encoder has returned: a script exception must not unwind through it.
int32_t g_missingBuffer = -1;

void ReportMissingBuffer() {
    if (g_missingBuffer < 0) return;
    const int32_t index = g_missingBuffer;
    g_missingBuffer = -1;
    Error_ReportRuntime("Illegal Buffer Index %d", index);
}

// Writes the whole file into the GIF's buffer, which releases the encoder,
// and empties the GIF's slot; gives the buffer.
int32_t WriteAndClose(int32_t id) {
    GifFileType* gif = g_gifs[size_t(id)];
    g_gifs[size_t(id)] = nullptr;
    const int32_t buffer = BufferOf(gif);
    // The encoder is released once the file is out; a write that failed
    // part-way leaves it to be closed here.
    if (EGifSpew(gif) == GIF_ERROR) EGifCloseFile(gif, nullptr);
    ReportMissingBuffer();
    return buffer;
}

// Appends the frame's three extension blocks to its block list.
bool AddFrameExtensions(SavedImage* frame, int32_t delay) {
    GraphicsControlBlock control;
    control.DisposalMode = DISPOSAL_UNSPECIFIED;
    control.UserInputFlag = false;
    control.DelayTime = delay;
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType controlBytes[4];
    const size_t controlLength = EGifGCBToExtension(&control, controlBytes);
    static const char kApplication[] = "NETSCAPE2.0";
    return GifAddExtensionBlock(&frame->ExtensionBlockCount, &frame->ExtensionBlocks, kApplicationCode, 11,
                                reinterpret_cast<unsigned char*>(const_cast<char*>(kApplication))) == GIF_OK &&
           GifAddExtensionBlock(&frame->ExtensionBlockCount, &frame->ExtensionBlocks, kContinuationCode, 3,
                                const_cast<unsigned char*>(kLoopForever)) == GIF_OK &&
           GifAddExtensionBlock(&frame->ExtensionBlockCount, &frame->ExtensionBlocks, kGraphicControlCode,
                                unsigned(controlLength), controlBytes) == GIF_OK;
}

#define KW_BUILTIN(name) void name(RValue* result, ZBObjectBase* self, ZBObjectBase* other, int argc, RValue* args)

}  // namespace

uint8_t Gif_FixedIndex(uint8_t red, uint8_t green, uint8_t blue) {
    return uint8_t((red >> 5) * 32 + (green >> 5) * 4 + (blue >> 6));
}

void Gif_FixedColour(int i, uint8_t rgb[3]) {
    const int r = (i >> 5) & 7, g = (i >> 2) & 7, b = i & 3;
    rgb[0] = uint8_t(floor((r + 0.5) * 255 / 8));
    rgb[1] = uint8_t(floor((g + 0.5) * 255 / 8));
    rgb[2] = uint8_t(floor((b + 0.5) * 255 / 4));
}

namespace {

// The encoder's output: the bytes go to the buffer's current position.
int Gif_WriteToBuffer(GifFileType* gif, const GifByteType* bytes, int length) {
    const int32_t buffer = BufferOf(gif);
    if (Buffer_GetByIndex(buffer) == nullptr) {
        g_missingBuffer = buffer;
        return 0;
    }
    Buffer_WriteRawById(buffer, bytes, length);
    return length;
}

}  // namespace

// ---- the quantiser ----

GifQuantiser::GifQuantiser(const uint32_t* pixels, int32_t count) : m_pixels(pixels), m_count(count) {
    memset(m_network, 0, sizeof m_network);
    memset(m_colourMap, 0, sizeof m_colourMap);
    memset(m_index, 0, sizeof m_index);
    for (int c = 0; c < 3; ++c) {
        m_network[0][c] = 0;
        m_network[1][c] = 255;
    }
    for (int i = 0; i < kColours; ++i) {
        m_freq[i] = 1.0 / kColours;
        m_bias[i] = 0;
    }
    for (int i = kReserved; i < kColours; ++i) {
        const double level = double(i - kReserved) * 255.0 / kFreeNeurons;
        for (int c = 0; c < 3; ++c) m_network[i][c] = level;
    }
}

void GifQuantiser::Run() {
    if (m_count < kMinPixels) Error_ReportRuntime("Gif too small");
    if (m_count > 0) Learn();
    for (int i = 0; i < kColours; ++i) {
        for (int c = 0; c < 3; ++c) {
            int v = int(m_network[i][c] + 0.5);
            m_colourMap[i][c] = v < 0 ? 0 : v > 255 ? 255 : v;
        }
        m_colourMap[i][3] = i;
    }
    BuildIndex();
}

void GifQuantiser::Colour(int i, uint8_t rgb[3]) const {
    rgb[0] = uint8_t(m_colourMap[i][2]);
    rgb[1] = uint8_t(m_colourMap[i][1]);
    rgb[2] = uint8_t(m_colourMap[i][0]);
}

void GifQuantiser::MoveNeuron(int i, double a, double b, double g, double r) {
    m_network[i][0] -= a * (m_network[i][0] - b);
    m_network[i][1] -= a * (m_network[i][1] - g);
    m_network[i][2] -= a * (m_network[i][2] - r);
}

void GifQuantiser::MoveNeighbours(int radius, int i, double a, double b, double g, double r) {
    const int lo = i - radius < kReserved - 1 ? kReserved - 1 : i - radius;
    const int hi = i + radius > kColours ? kColours : i + radius;
    const double radiusSquared = double(radius) * radius;
    int up = i + 1, down = i - 1, q = 0;
    while (up < hi || down > lo) {
        const double moved = a * (radiusSquared - double(q) * q) / radiusSquared;
        ++q;
        if (up < hi) MoveNeuron(up++, moved, b, g, r);
        if (down > lo) MoveNeuron(down--, moved, b, g, r);
    }
}

int GifQuantiser::Contest(double b, double g, double r) {
    double best = kFarDistance, bestBiased = kFarDistance;
    int bestPos = kReserved, bestBiasedPos = kReserved;
    for (int i = kReserved; i < kColours; ++i) {
        const double distance = fabs(m_network[i][0] - b) + fabs(m_network[i][1] - g) + fabs(m_network[i][2] - r);
        if (distance < best) {
            best = distance;
            bestPos = i;
        }
        const double biased = distance - m_bias[i];
        if (biased < bestBiased) {
            bestBiased = biased;
            bestBiasedPos = i;
        }
        m_freq[i] -= kBeta * m_freq[i];
        m_bias[i] += kBetaGamma * m_freq[i];
    }
    m_freq[bestPos] += kBeta;
    m_bias[bestPos] -= kBetaGamma;
    return bestBiasedPos;
}

void GifQuantiser::Learn() {
    const int samples = m_count / kSamplingFactor;
    // Frames under 3000 pixels would have no decay steps at all: they decay
    // after every sample instead.
    int delta = samples / kCycles;
    if (delta == 0) delta = 1;
    int alpha = kInitialAlpha;
    int biasedRadius = kInitialBiasedRadius;
    int radius = biasedRadius >> kRadiusBiasShift;
    if (radius <= 1) radius = 0;
    const int alphaDecrement = kSamplingFactor + (kSamplingFactor - 1) / 3;
    int step = kPrimes[3];
    for (int p = 0; p < 3; ++p) {
        if (m_count % kPrimes[p] != 0) {
            step = kPrimes[p];
            break;
        }
    }
    int64_t position = 0;
    for (int i = 0; i < samples;) {
        const uint32_t pixel = m_pixels[position];
        const double b = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, r = pixel & 0xFF;
        if (i == 0) {
            m_network[2][0] = b;
            m_network[2][1] = g;
            m_network[2][2] = r;
        }
        int winner = -1;
        for (int n = 0; n < kReserved && winner < 0; ++n) {
            if (m_network[n][0] == b && m_network[n][1] == g && m_network[n][2] == r) winner = n;
        }
        if (winner < 0) winner = Contest(b, g, r);
        if (winner >= kReserved) {
            const double a = double(alpha) / kInitialAlpha;
            MoveNeuron(winner, a, b, g, r);
            if (radius > 0) MoveNeighbours(radius, winner, a, b, g, r);
        }
        position = (position + step) % m_count;
        ++i;
        if (i % delta == 0) {
            alpha -= alpha / alphaDecrement;
            biasedRadius -= biasedRadius / kRadiusDecrement;
            radius = biasedRadius >> kRadiusBiasShift;
            if (radius <= 1) radius = 0;
        }
    }
}

void GifQuantiser::BuildIndex() {
    int previous = 0, start = 0;
    for (int i = 0; i < kColours; ++i) {
        int smallest = i, smallestGreen = m_colourMap[i][1];
        for (int j = i + 1; j < kColours; ++j) {
            if (m_colourMap[j][1] < smallestGreen) {
                smallest = j;
                smallestGreen = m_colourMap[j][1];
            }
        }
        if (smallest != i) {
            for (int c = 0; c < 4; ++c) std::swap(m_colourMap[i][c], m_colourMap[smallest][c]);
        }
        if (smallestGreen != previous) {
            m_index[previous] = (start + i) >> 1;
            for (int j = previous + 1; j < smallestGreen; ++j) m_index[j] = i;
            previous = smallestGreen;
            start = i;
        }
    }
    m_index[previous] = (start + kColours - 1) >> 1;
    for (int j = previous + 1; j < kColours; ++j) m_index[j] = kColours - 1;
}

int GifQuantiser::Map(int blue, int green, int red) const {
    int best = 1000, answer = -1;
    int up = m_index[green & 0xFF], down = up - 1;
    while (up < kColours || down >= 0) {
        if (up < kColours) {
            const int* p = m_colourMap[up];
            int distance = p[1] - green;
            if (distance >= best) {
                up = kColours;
            } else {
                ++up;
                if (distance < 0) distance = -distance;
                distance += abs(p[0] - blue);
                if (distance < best) {
                    distance += abs(p[2] - red);
                    if (distance < best) {
                        best = distance;
                        answer = up - 1;
                    }
                }
            }
        }
        if (down >= 0) {
            const int* p = m_colourMap[down];
            int distance = green - p[1];
            if (distance >= best) {
                down = -1;
            } else {
                --down;
                if (distance < 0) distance = -distance;
                distance += abs(p[0] - blue);
                if (distance < best) {
                    distance += abs(p[2] - red);
                    if (distance < best) {
                        best = distance;
                        answer = down + 1;
                    }
                }
            }
        }
    }
    return answer;
}

// ---- memory a frame takes ----

int64_t g_GifFrameMemoryLimit = 0;

namespace {

// Bytes the system can still give: MemAvailable of /proc/meminfo, else the
// free pages.
int64_t AvailableMemory() {
    if (FILE* f = fopen("/proc/meminfo", "r")) {
        char line[128];
        long long kib = -1;
        while (fgets(line, sizeof line, f) != nullptr) {
            if (sscanf(line, "MemAvailable: %lld kB", &kib) == 1) break;
        }
        fclose(f);
        if (kib >= 0) return int64_t(kib) * 1024;
    }
    const long pages = sysconf(_SC_AVPHYS_PAGES), pageSize = sysconf(_SC_PAGESIZE);
    return pages > 0 && pageSize > 0 ? int64_t(pages) * pageSize : INT64_MAX;
}

int64_t FrameMemoryLimit() { return g_GifFrameMemoryLimit > 0 ? g_GifFrameMemoryLimit : AvailableMemory(); }

}  // namespace

// ---- built-ins ----

KW_BUILTIN(F_GifOpen) {
    (void)self, (void)other;
    Value_SetReal(result, -1);
    if (argc < 2) {
        Error_ReportRuntime("gif_open: must specify dimensions for gif");
        return;
    }
    const int32_t width = Arg_GetInt32(args, 0);
    const int32_t height = Arg_GetInt32(args, 1);
    const bool hasColour = argc > 2;
    const uint32_t colour = hasColour ? uint32_t(Arg_GetInt32(args, 2)) : 0;
    // A GIF's sides are 16-bit numbers: larger or empty sizes cannot be written.
    if (width <= 0 || height <= 0 || width > kMaxGifSide || height > kMaxGifSide) return;
    const int32_t buffer = Buffer_Create(kBufferInitialSize, kBufferTypeGrow, kBufferAlignment);
    if (buffer < 0) return;
    int error = 0;
    GifFileType* gif = EGifOpen(reinterpret_cast<void*>(intptr_t(buffer)), Gif_WriteToBuffer, &error);
    ColorMapObject* palette = gif != nullptr ? GifMakeMapObject(kColours, nullptr) : nullptr;
    if (palette == nullptr) {
        if (gif != nullptr) EGifCloseFile(gif, nullptr);
        Buffer_Delete(buffer);
        return;
    }
    for (int i = 0; i < kColours; ++i) {
        uint8_t rgb[3];
        Gif_FixedColour(i, rgb);
        palette->Colors[i] = GifColorType{rgb[0], rgb[1], rgb[2]};
    }
    gif->SWidth = width;
    gif->SHeight = height;
    gif->SColorResolution = kColourResolution;
    gif->SBackGroundColor =
        hasColour ? Gif_FixedIndex(uint8_t(colour & 0xFF), uint8_t((colour >> 8) & 0xFF), uint8_t((colour >> 16) & 0xFF))
                  : 0;
    gif->AspectByte = 0;
    gif->SColorMap = palette;
    gif->ExtensionBlockCount = 0;
    gif->ExtensionBlocks = nullptr;
    const int32_t id = TakeSlot();
    g_gifs[size_t(id)] = gif;
    Value_SetReal(result, id);
}

KW_BUILTIN(F_GifAddSurface) {
    (void)self, (void)other;
    Value_SetReal(result, -1);
    const int32_t id = Arg_GetInt32(args, 0);
    const int32_t surface = Arg_GetRefChecked(args, 1, REF_SURFACE, nullptr, true, false);
    const int32_t delay = Arg_GetInt32(args, 2);
    const int32_t offsetX = argc >= 5 ? Arg_GetInt32(args, 3) : 0;
    const int32_t offsetY = argc >= 5 ? Arg_GetInt32(args, 4) : 0;
    const bool quantise = argc >= 6 ? Arg_GetInt32(args, 5) != 0 : true;
    GifFileType* gif = GifAt(id);
    if (gif == nullptr || !Surface_Exists(surface)) return;
    const int format = Surface_GetFormat(surface);
    if (format != SURFACE_RGBA8UNORM) {
        DebugConsole->Output("gif_add_surface - can't add surface with format %s, must be %s\n",
                             Surface_FormatName(format), Surface_FormatName(SURFACE_RGBA8UNORM));
        return;
    }
    const int32_t width = gif->SWidth, height = gif->SHeight;
    const size_t pixelCount = size_t(width) * size_t(height);
    const int sw = Surface_GetWidth(surface), sh = Surface_GetHeight(surface);
    // A frame as large as gif_open allows needs gigabytes: a byte per pixel
    // and a word more when quantised, with the surface's pixels, and then the
    // byte again for the copy the GIF keeps. It is refused up front rather
    // than left to fail, or to exhaust the system, half-way through. giflib
    // sizes a frame's copy in an int, so no frame may pass INT_MAX pixels.
    const int64_t building =
        int64_t(pixelCount) * (quantise ? 5 : 1) + int64_t(sw > 0 ? sw : 0) * (sh > 0 ? sh : 0) * 4;
    const int64_t keeping = int64_t(pixelCount) * 2;
    const int64_t needed = building > keeping ? building : keeping;
    if (needed > FrameMemoryLimit() || pixelCount > size_t(INT_MAX)) {
        DebugConsole->Output("gif_add_surface - a %dx%d frame needs %lld bytes, more than can be allocated\n", width,
                             height, static_cast<long long>(needed));
        return;
    }
    std::vector<uint8_t> raster;
    try {
        raster.assign(pixelCount, uint8_t(gif->SBackGroundColor));
    } catch (const std::bad_alloc&) {
        return;
    }
    GpuTexture* texture = Surface_GetColourGpu(surface);
    if (GR_DeviceValid()) VertexBuilder_Flush();
    std::unique_ptr<uint8_t[]> pixels(
        texture != nullptr && sw > 0 && sh > 0 ? GR_Texture_ReadPixels(texture, 0, 0, sw, sh) : nullptr);
    if (pixels == nullptr) {
        Value_SetReal(result, 0);
        return;
    }
    // The source pixel of frame pixel (c, r), or null outside the surface.
    auto source = [&](int32_t c, int32_t r) -> const uint8_t* {
        const int64_t sx = int64_t(offsetX) + c, sy = int64_t(offsetY) + r;
        if (sx < 0 || sy < 0 || sx >= sw || sy >= sh) return nullptr;
        return pixels.get() + (size_t(sy) * size_t(sw) + size_t(sx)) * 4;
    };
    // A quantised frame has a colour table of its own; the others use the
    // GIF's fixed palette, which giflib then writes as the frame's table.
    std::unique_ptr<ColorMapObject, void (*)(ColorMapObject*)> ownTable(
        quantise ? GifMakeMapObject(kColours, nullptr) : nullptr, GifFreeMapObject);
    if (quantise && ownTable == nullptr) return;
    if (quantise) {
        std::vector<uint32_t> words(pixelCount, 0);
        for (int32_t r = 0; r < height; ++r) {
            for (int32_t c = 0; c < width; ++c) {
                if (const uint8_t* p = source(c, r)) {
                    words[size_t(r) * size_t(width) + size_t(c)] =
                        uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
                }
            }
        }
        auto quantiser = std::make_unique<GifQuantiser>(words.data(), int32_t(pixelCount));
        quantiser->Run();
        for (int i = 0; i < kColours; ++i) {
            uint8_t rgb[3];
            quantiser->Colour(i, rgb);
            ownTable->Colors[i] = GifColorType{rgb[0], rgb[1], rgb[2]};
        }
        for (size_t i = 0; i < pixelCount; ++i) {
            const uint32_t w = words[i];
            raster[i] = uint8_t(quantiser->Map(int((w >> 16) & 0xFF), int((w >> 8) & 0xFF), int(w & 0xFF)));
        }
    } else {
        for (int32_t r = 0; r < height; ++r) {
            for (int32_t c = 0; c < width; ++c) {
                if (const uint8_t* p = source(c, r)) {
                    raster[size_t(r) * size_t(width) + size_t(c)] = Gif_FixedIndex(p[0], p[1], p[2]);
                }
            }
        }
    }
    pixels.reset();
    SavedImage frame;
    memset(&frame, 0, sizeof frame);
    frame.ImageDesc.Left = 0;
    frame.ImageDesc.Top = 0;
    frame.ImageDesc.Width = width;
    frame.ImageDesc.Height = height;
    frame.ImageDesc.Interlace = false;
    frame.ImageDesc.ColorMap = quantise ? ownTable.get() : gif->SColorMap;
    frame.RasterBits = raster.data();
    Value_SetReal(result, 0);
    if (!AddFrameExtensions(&frame, delay)) {
        GifFreeExtensions(&frame.ExtensionBlockCount, &frame.ExtensionBlocks);
        return;
    }
    // giflib keeps a copy of the raster and the colour table. Its copy of a
    // block list shares the blocks' bytes and, in some versions, drops the
    // count, so the frame's own block list is handed over instead.
    ExtensionBlock* blocks = frame.ExtensionBlocks;
    int blockCount = frame.ExtensionBlockCount;
    frame.ExtensionBlocks = nullptr;
    frame.ExtensionBlockCount = 0;
    SavedImage* kept = GifMakeSavedImage(gif, &frame);
    if (kept == nullptr) {
        GifFreeExtensions(&blockCount, &blocks);
        return;
    }
    kept->ExtensionBlocks = blocks;
    kept->ExtensionBlockCount = blockCount;
}

KW_BUILTIN(F_GifSave) {
    (void)self, (void)other, (void)argc;
    const int32_t id = Arg_GetInt32(args, 0);
    const char* name = Arg_GetString(args, 1);
    if (GifAt(id) == nullptr) {
        Value_SetReal(result, -1);
        return;
    }
    const int32_t buffer = WriteAndClose(id);
    // Saved as buffer_save saves, so the name goes through the save area.
    if (IBuffer* file = Buffer_GetByIndex(buffer)) file->Save(name, 0, -1);
    Buffer_Delete(buffer);
    Value_SetReal(result, 0);
}

// The buffer now belongs to the game.
KW_BUILTIN(F_GifSaveBuffer) {
    (void)self, (void)other, (void)argc;
    const int32_t id = Arg_GetInt32(args, 0);
    if (GifAt(id) == nullptr) {
        Value_SetReal(result, -1);
        return;
    }
    Value_SetReal(result, WriteAndClose(id));
}

void Gif_CloseAll() {
    for (GifFileType*& gif : g_gifs) {
        if (gif == nullptr) continue;
        const int32_t buffer = BufferOf(gif);
        EGifCloseFile(gif, nullptr);
        gif = nullptr;
        Buffer_Delete(buffer);
    }
    g_gifs.clear();
    g_missingBuffer = -1;
}
