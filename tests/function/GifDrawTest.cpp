// GIF capture from surfaces on the headless device: frames written by the
// built-ins decode to the surfaces' pixels, with the fixed palette and with
// the quantiser, and the built-ins' failures.
#include <gif_lib.h>
#include <string.h>

#include <map>
#include <string>
#include <vector>

#include "runner/base/Console.h"
#include "runner/function/Gif.h"
#include "runner/gfx/Texture.h"
#include "runner/io/Buffer.h"
#include "runner/io/BufferManager.h"
#include "runner/run/CodeLoad.h"
#include "runner/sprite/Image.h"
#include "tests/function/MathTestSupport.h"
#include "tests/run/ConsoleCapture.h"
#include "tests/sprite/SpriteGfxFixture.h"

namespace {

using gfxtest::Rgba;
using vt::Real;

// A decoded frame: its raster's colours as 0xBBGGRR words, its own colour
// table (empty without one), and its delay.
struct DecodedFrame {
    std::vector<uint32_t> colours;
    std::vector<uint32_t> table;
    // Stays -1 when the frame has no graphics control block, so a missing delay cannot pass for a
    // delay of 0.
    int delay = -1;
    bool loops = false;
};

// The input position that the decoding library's callback works on. The bytes are borrowed and
// must outlive the decoding.
struct Reader {
    const uint8_t* bytes;
    size_t size;
    size_t at;
};

// Gives the library at most what is left, so a cut-off file yields a short count, and 0 at the
// end, instead of a read past the bytes. Advancing by n keeps at within size; beyond it, the
// unsigned subtraction would wrap to a huge count.
int Read(GifFileType* gif, GifByteType* out, int length) {
    Reader* r = static_cast<Reader*>(gif->UserData);
    const size_t n = std::min(size_t(length), r->size - r->at);
    memcpy(out, r->bytes + r->at, n);
    r->at += n;
    return int(n);
}

// Every frame of the file through the GIF decoding library.
std::vector<DecodedFrame> DecodeAll(const std::vector<uint8_t>& file) {
    // The library keeps the address of this local as its user data, so it has to live until the
    // file is closed below.
    Reader reader{file.data(), file.size(), 0};
    int error = 0;
    GifFileType* gif = DGifOpen(&reader, Read, &error);
    std::vector<DecodedFrame> frames;
    if (gif == nullptr) return frames;
    // Slurping loads all images before any is looked at. If it fails, the frame list stays empty
    // and the file is still closed, so a damaged GIF shows up in the tests as a wrong frame count.
    if (DGifSlurp(gif) == GIF_OK) {
        for (int f = 0; f < gif->ImageCount; ++f) {
            const SavedImage& image = gif->SavedImages[f];
            // A frame's own colour table takes precedence over the file's global one, as the
            // format demands; the raster holds nothing but indexes into it.
            const ColorMapObject* map = image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif->SColorMap;
            DecodedFrame frame;
            const size_t n = size_t(image.ImageDesc.Width) * size_t(image.ImageDesc.Height);
            for (size_t i = 0; i < n; ++i) {
                const GifColorType c = map->Colors[image.RasterBits[i]];
                // Red goes into the low byte: red 15, green 239, blue 223 become 0xDFEF0F, the
                // same order Pixels produces, so the two can be compared directly.
                frame.colours.push_back(uint32_t(c.Red) | uint32_t(c.Green) << 8 | uint32_t(c.Blue) << 16);
            }
            // The global table is deliberately left out: a frame that relies on it ends up with an
            // empty table, which lets a test tell whether the frame brought its own.
            if (const ColorMapObject* own = image.ImageDesc.ColorMap) {
                for (int i = 0; i < own->ColorCount; ++i) {
                    const GifColorType c = own->Colors[i];
                    frame.table.push_back(uint32_t(c.Red) | uint32_t(c.Green) << 8 | uint32_t(c.Blue) << 16);
                }
            }
            GraphicsControlBlock control;
            if (DGifSavedExtensionToGCB(gif, f, &control) == GIF_OK) frame.delay = control.DelayTime;
            // The loop count sits in the block after the one that names the application, so the
            // search stops one short of the end. The three bytes are a 1 and a 16-bit count, and a
            // count of 0 means repeating without end.
            for (int e = 0; e + 1 < image.ExtensionBlockCount; ++e) {
                const ExtensionBlock& block = image.ExtensionBlocks[e];
                if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
                    memcmp(block.Bytes, "NETSCAPE2.0", 11) == 0) {
                    const ExtensionBlock& loop = image.ExtensionBlocks[e + 1];
                    frame.loops = loop.ByteCount == 3 && loop.Bytes[0] == 1 && loop.Bytes[1] == 0 && loop.Bytes[2] == 0;
                }
            }
            frames.push_back(frame);
        }
    }
    // Closing frees the saved images and their tables, so whatever a frame needs has been copied
    // out by now.
    DGifCloseFile(gif, &error);
    return frames;
}

// Calls a built-in and takes over what the arguments hold. The vector is a copy, but the texts or
// references in it are freed here, so a caller must not free its own RValue afterwards. The result
// is reduced to a number.
double Number(const char* name, std::vector<RValue> args) {
    corefn::Result r = corefn::CallWith(name, args);
    for (RValue& a : args) Value_Free(&a);
    return Value_ToReal(&r.v);
}

class GifCapture : public spritetest::SpriteGfxTest {
protected:
    void SetUp() override {
        SpriteGfxTest::SetUp();
        Builtins_RegisterAll();
    }
    // GIFs that a test left open, for example after a failed ASSERT, are closed before the
    // graphics side goes down. It also frees their slots, and a test that expects its first GIF to
    // get index 0 depends on that.
    void TearDown() override {
        Gif_CloseAll();
        SpriteGfxTest::TearDown();
    }
    // A surface cleared to an RGBA colour with a rectangle of a 0xBBGGRR colour.
    int32_t Paint(int32_t surface, int w, int h, uint32_t clear, uint32_t colour, int x1, int y1, int x2, int y2) {
        // A negative index asks for a new surface; otherwise the given one is painted over and w
        // and h go unused, which lets a test change the picture between two frames.
        if (surface < 0) surface = Surface_Create(w, h, -1, SURFACE_RGBA8UNORM);
        EXPECT_TRUE(Surface_SetTarget(surface, -1));
        Draw_Clear(clear);
        Draw_SetColour(colour);
        Draw_Rectangle(float(x1), float(y1), float(x2), float(y2), false);
        EXPECT_TRUE(Surface_ResetTarget());
        return surface;
    }
    // The surface's pixels as 0xBBGGRR words.
    std::vector<uint32_t> Pixels(int32_t surface) {
        const int w = Surface_GetWidth(surface), h = Surface_GetHeight(surface);
        // Drawing still held back in the vertex builder has to reach the surface first, or the
        // pixels read would lack it.
        VertexBuilder_Flush();
        uint8_t* px = GR_Texture_ReadPixels(Surface_GetColourGpu(surface), 0, 0, w, h);
        std::vector<uint32_t> out;
        // Four bytes per pixel come in and the alpha byte is dropped, since a decoded frame has
        // none to compare with.
        for (int i = 0; i < w * h; ++i) out.push_back(px[i * 4] | px[i * 4 + 1] << 8 | px[i * 4 + 2] << 16);
        delete[] px;
        return out;
    }
    // Gives the built-in's answer, 0 for success and -1 for failure. Of the extra arguments the
    // third picks the colours: 0 means the fixed palette, while 1, 2 or leaving it out means a
    // table learnt from the frame.
    double Add(double gif, int32_t surface, double delay, std::vector<double> more = {}) {
        std::vector<RValue> args = {Real(gif), spritetest::SurfaceRef(surface), Real(delay)};
        for (double d : more) args.push_back(Real(d));
        return Number("gif_add_surface", args);
    }
    // Finishes the GIF into a buffer and gives the file's bytes.
    std::vector<uint8_t> SaveToBytes(double gif) {
        // Saving closes the GIF, so its index is spent after this call. The buffer is the caller's
        // from here on: its used bytes are copied out before it is deleted.
        const double buffer = Number("gif_save_buffer", {Real(gif)});
        IBuffer* b = Buffer_GetByIndex(int32_t(buffer));
        EXPECT_NE(b, nullptr);
        // The function returns a value, so it cannot use ASSERT; an empty result then makes the
        // decoding give no frames.
        if (b == nullptr) return {};
        std::vector<uint8_t> bytes(b->data, b->data + b->usedSize);
        Buffer_Delete(int32_t(buffer));
        return bytes;
    }
};

// Palette colours: the fixed palette gives them back exactly.
constexpr uint32_t kRedClear = Rgba(239, 15, 31, 255);
// These words have blue on top, whereas Rgba takes its arguments from red to alpha.
constexpr uint32_t kTealRect = 0xDFEF0F;  // red 15, green 239, blue 223
constexpr uint32_t kBlueClear = Rgba(15, 47, 223, 255);
constexpr uint32_t kYellowRect = 0x1FEFEF;

TEST_F(GifCapture, TwoFixedPaletteFramesDecodeToTheSurfacePixels) {
    const int32_t surface = Paint(-1, 40, 30, kRedClear, kTealRect, 5, 5, 14, 9);
    const std::vector<uint32_t> first = Pixels(surface);
    const double gif = Number("gif_open", {Real(40), Real(30)});
    EXPECT_EQ(gif, 0);
    EXPECT_EQ(Add(gif, surface, 10, {0, 0, 0}), 0);
    // The same surface is painted over after its first frame was added, so the first frame decodes
    // correctly only if the pixels were taken during the add.
    Paint(surface, 40, 30, kBlueClear, kYellowRect, 20, 10, 39, 29);
    const std::vector<uint32_t> second = Pixels(surface);
    EXPECT_EQ(Add(gif, surface, 25, {0, 0, 0}), 0);
    // If the two pictures were equal, a file that repeated one frame would pass the comparisons
    // below.
    ASSERT_NE(first, second);

    const std::vector<uint8_t> file = SaveToBytes(gif);
    ASSERT_GE(file.size(), 6u);
    EXPECT_EQ(std::string(file.begin(), file.begin() + 6), "GIF89a");
    const std::vector<DecodedFrame> frames = DecodeAll(file);
    ASSERT_EQ(frames.size(), 2u);
    // Full equality is asked for, with no tolerance, because the four colours used are all entries
    // of the fixed palette.
    EXPECT_EQ(frames[0].colours, first);
    EXPECT_EQ(frames[1].colours, second);
    EXPECT_EQ(frames[0].delay, 10);
    EXPECT_EQ(frames[1].delay, 25);
    EXPECT_TRUE(frames[0].loops);
    EXPECT_TRUE(frames[1].loops);

    // The runner's own decoder reads the first frame the same way.
    int w = 0, h = 0;
    // A second, independent reading of the same bytes, so that a mistake shared by the writer and
    // one decoder does not go unnoticed. Its pixels have to be released with GIF_FreePixels.
    uint8_t* rgba = ReadGIF(file.data(), file.size(), &w, &h, false);
    ASSERT_NE(rgba, nullptr);
    ASSERT_EQ(w * h, 40 * 30);
    for (int i = 0; i < w * h; ++i) {
        const uint32_t c = rgba[i * 4] | rgba[i * 4 + 1] << 8 | rgba[i * 4 + 2] << 16;
        ASSERT_EQ(c, first[size_t(i)]) << i;
        ASSERT_EQ(rgba[i * 4 + 3], 255) << i;
    }
    GIF_FreePixels(rgba);
    EXPECT_TRUE(vt::g_reports.empty());
}

TEST_F(GifCapture, QuantisedFramesKeepTheirColours) {
    // Colours off the fixed palette, which only a learnt table can keep.
    const int32_t surface = Paint(-1, 64, 64, Rgba(200, 100, 50, 255), 0x3070A0, 8, 8, 40, 50);
    const std::vector<uint32_t> source = Pixels(surface);
    const double gif = Number("gif_open", {Real(64), Real(64)});
    // No third extra argument is given, so this frame is quantised by default; the second frame
    // asks for it with 2.
    EXPECT_EQ(Add(gif, surface, 4), 0);
    Paint(surface, 64, 64, Rgba(255, 255, 255, 255), 0x000000, 0, 0, 31, 63);
    const std::vector<uint32_t> halves = Pixels(surface);
    EXPECT_EQ(Add(gif, surface, 4, {0, 0, 2}), 0);
    const std::vector<DecodedFrame> frames = DecodeAll(SaveToBytes(gif));
    ASSERT_EQ(frames.size(), 2u);
    for (const auto& [decoded, expected] : {std::make_pair(frames[0].colours, source),
                                            std::make_pair(frames[1].colours, halves)}) {
        ASSERT_EQ(decoded.size(), expected.size());
        for (size_t i = 0; i < decoded.size(); ++i) {
            for (int shift : {0, 8, 16}) {
                const int got = int((decoded[i] >> shift) & 0xFF), want = int((expected[i] >> shift) & 0xFF);
                // A learnt table may shift a colour a little, so each channel may be off by 6: a
                // red of 200 passes from 194 to 206. The channels are cut out as signed ints, so a
                // difference below zero is no trouble.
                ASSERT_NEAR(got, want, 6) << "pixel " << i << " shift " << shift;
            }
        }
    }
}

TEST_F(GifCapture, EveryFrameCarriesItsTableAndTheLowBitsOfItsDelay) {
    std::vector<uint32_t> palette;
    // Builds the whole palette in the word order DecodeAll uses, so that it can be compared with a
    // frame's table in one step.
    for (int i = 0; i < 256; ++i) {
        uint8_t rgb[3];
        Gif_FixedColour(i, rgb);
        palette.push_back(rgb[0] | rgb[1] << 8 | rgb[2] << 16);
    }
    const int32_t surface = Paint(-1, 24, 24, kRedClear, kTealRect, 2, 2, 9, 9);
    // The file has 16 bits for a delay and the upper bits fall away: -1 is stored as 65535, 65543
    // as 7, and 300 fits unchanged.
    const struct {
        double delay;
        int stored;
    } cases[] = {{-1, 65535}, {65536 + 7, 7}, {300, 300}};
    const double gif = Number("gif_open", {Real(24), Real(24)});
    for (const auto& c : cases) EXPECT_EQ(Add(gif, surface, c.delay, {0, 0, 0}), 0);
    EXPECT_EQ(Add(gif, surface, 3), 0);  // quantised
    const std::vector<DecodedFrame> frames = DecodeAll(SaveToBytes(gif));
    ASSERT_EQ(frames.size(), 4u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(frames[i].delay, cases[i].stored) << cases[i].delay;
        EXPECT_EQ(frames[i].table, palette) << "frame " << i;  // the fixed palette, written with the frame
    }
    // The learnt table is written at the full 256 entries too, though the picture has two colours,
    // and it differs from the fixed one.
    EXPECT_EQ(frames[3].table.size(), 256u);
    EXPECT_NE(frames[3].table, palette);
}

TEST_F(GifCapture, PixelsOutsideTheSurfaceTakeTheBackgroundOrBlack) {
    // The rectangle has the same colour as the clear, so the surface is uniform. At 50x50 it
    // covers just the upper left quarter of the 100x100 GIFs.
    const int32_t surface = Paint(-1, 50, 50, Rgba(239, 239, 223, 255), 0xDFEFEF, 0, 0, 1, 1);
    // The third argument is the background colour, here pure red as 0xBBGGRR.
    const double fixed = Number("gif_open", {Real(100), Real(100), Real(0x0000FF)});
    EXPECT_EQ(Add(fixed, surface, 0, {0, 0, 0}), 0);
    const double learnt = Number("gif_open", {Real(100), Real(100), Real(0x0000FF)});
    // The first GIF is still open, so the second takes the next slot.
    EXPECT_EQ(learnt, 1);
    EXPECT_EQ(Add(learnt, surface, 0, {0, 0}), 0);
    const std::vector<DecodedFrame> a = DecodeAll(SaveToBytes(fixed));
    const std::vector<DecodedFrame> b = DecodeAll(SaveToBytes(learnt));
    ASSERT_EQ(a.size(), 1u);
    ASSERT_EQ(b.size(), 1u);
    uint8_t red[3];
    Gif_FixedColour(224, red);  // the background index of pure red
    const uint32_t background = red[0] | red[1] << 8 | red[2] << 16;
    // Of the nine points sampled, (10, 10) alone lies on the surface; the others are past its
    // right edge, its bottom edge or both.
    for (int y : {10, 60, 99}) {
        for (int x : {10, 60, 99}) {
            const size_t i = size_t(y) * 100 + size_t(x);
            const bool inside = x < 50 && y < 50;
            EXPECT_EQ(a[0].colours[i], inside ? 0xDFEFEFu : background) << x << "," << y;
            // With a learnt table the area outside is exactly black, and the red background given
            // to gif_open does not show. Inside, learnt colours may be off a little, so they are
            // not compared.
            if (!inside) EXPECT_EQ(b[0].colours[i], 0u) << x << "," << y;
        }
    }
}

TEST_F(GifCapture, FailuresAnswerMinusOne) {
    // The height is missing: this failure also leaves a report, whereas a bad size merely answers
    // -1.
    EXPECT_EQ(Number("gif_open", {Real(10)}), -1);
    ASSERT_EQ(vt::g_reports.size(), 1u);
    EXPECT_EQ(vt::g_reports[0], "gif_open: must specify dimensions for gif");
    // A GIF stores its width in 16 bits, so 65535 is the most it can have.
    EXPECT_EQ(Number("gif_open", {Real(70000), Real(10)}), -1);  // wider than a GIF can be
    EXPECT_EQ(Number("gif_open", {Real(0), Real(10)}), -1);

    const int32_t surface = Paint(-1, 8, 8, kRedClear, kTealRect, 0, 0, 1, 1);
    EXPECT_EQ(Add(3, surface, 0), -1);  // no such GIF
    const double gif = Number("gif_open", {Real(8), Real(8)});
    EXPECT_EQ(Add(gif, 99, 0), -1);  // no such surface
    // The wrong-format case needs a surface of that format, so it is left out on a device that
    // does not support it.
    if (GR_Texture_IsFormatSupported(SURFACE_R32FLOAT)) {
        const int32_t single = Surface_Create(8, 8, -1, SURFACE_R32FLOAT);
        ConsoleCapture console;
        EXPECT_EQ(Add(gif, single, 0), -1);
        EXPECT_TRUE(console.Has("gif_add_surface - can't add surface with format surface_r32float, must be "
                                "surface_rgba8unorm\n"));
    }
    // The refused adds did no harm to the GIF: it can still be finished and gives a buffer, even
    // without a frame.
    const double buffer = Number("gif_save_buffer", {Real(gif)});
    EXPECT_GE(buffer, 0);
    RValue name = vt::Text("late.gif");
    // gif_save_buffer has closed the GIF, so both ways of saving now answer -1 for its index.
    // Number frees the name's text.
    EXPECT_EQ(Number("gif_save", {Real(gif), name}), -1);
    EXPECT_EQ(Number("gif_save_buffer", {Real(gif)}), -1);
    Buffer_Delete(int32_t(buffer));
    // The emptied slot is taken again.
    EXPECT_EQ(Number("gif_open", {Real(8), Real(8)}), gif);
}

TEST_F(GifCapture, AGifWhoseBufferWasDeletedReportsItOnSaving) {
    const int32_t surface = Paint(-1, 8, 8, kRedClear, kTealRect, 0, 0, 1, 1);
    const double gif = Number("gif_open", {Real(8), Real(8)});
    int32_t highest = -1, slots = 0;
    Buffer_CountLive(&highest, &slots);  // the GIF's buffer is the newest
    EXPECT_EQ(Add(gif, surface, 5, {0, 0, 0}), 0);
    Buffer_Delete(highest);
    // The index is still handed back although the buffer behind it is gone. The loss is told by
    // the one report, not by the result.
    EXPECT_EQ(Number("gif_save_buffer", {Real(gif)}), highest);
    ASSERT_EQ(vt::g_reports.size(), 1u);
    EXPECT_EQ(vt::g_reports[0], "Illegal Buffer Index " + std::to_string(highest));
    EXPECT_EQ(Number("gif_save_buffer", {Real(gif)}), -1);  // the GIF is closed all the same
}

TEST_F(GifCapture, AFrameThatCannotBeAllocatedIsRefusedWithAMessage) {
    // A 64x64 frame from an 8x8 surface: quantised it needs a byte and a word
    // per pixel, plain only the byte (and each the surface's pixels).
    struct LimitGuard {
        // Runs on every way out of the test, an ASSERT that returns early included, so the limit
        // cannot leak into the tests that follow.
        ~LimitGuard() { g_GifFrameMemoryLimit = 0; }
    } guard;
    // The limit lies between the two needs. 64 * 64 is 4096 pixels: quantised they take 5 bytes
    // each, 20480, plus 8 * 8 * 4 = 256 for the surface, 20736 in all; plain they take 4096 + 256
    // = 4352.
    g_GifFrameMemoryLimit = 10000;
    const int32_t surface = Paint(-1, 8, 8, kRedClear, kTealRect, 0, 0, 3, 3);
    const double gif = Number("gif_open", {Real(64), Real(64)});
    ConsoleCapture console;
    EXPECT_EQ(Add(gif, surface, 5, {0, 0, 1}), -1);
    EXPECT_TRUE(console.Has("gif_add_surface - a 64x64 frame needs 20736 bytes, more than can be allocated\n"));
    EXPECT_EQ(Add(gif, surface, 5, {0, 0, 0}), 0);
    const std::vector<DecodedFrame> frames = DecodeAll(SaveToBytes(gif));
    ASSERT_EQ(frames.size(), 1u);  // the refused frame left nothing behind
    EXPECT_EQ(frames[0].colours.size(), 64u * 64u);

    // A frame of more pixels than an int counts cannot be kept, however
    // much memory there is.
    g_GifFrameMemoryLimit = INT64_MAX;
    // 46341 squared is 2147488281, which is 4634 above the largest int. The side itself is below
    // 65535, so opening still succeeds and the refusal comes with the frame.
    const double huge = Number("gif_open", {Real(46341), Real(46341)});
    EXPECT_EQ(Add(huge, surface, 5, {0, 0, 0}), -1);
    EXPECT_TRUE(console.Has("gif_add_surface - a 46341x46341 frame needs "));
}

// What gif_save hands to the save area, by file name.
std::map<std::string, std::vector<uint8_t>> g_savedFiles;

TEST_F(GifCapture, SavingWritesTheFileThroughTheSaveArea) {
    // The lambda captures nothing, so that it can serve as a plain function pointer; this is why
    // the bytes go into a global map. They are copied, as the pointer is not kept beyond the call.
    static const BufferFileAccess access{nullptr, nullptr, [](const char* name, const void* bytes, int32_t length) {
                                             const uint8_t* b = static_cast<const uint8_t*>(bytes);
                                             g_savedFiles[name].assign(b, b + length);
                                             return true;
                                         }};
    // Kept by value before the replacement, and put back right after gif_save. That is ahead of
    // the first ASSERT, which could otherwise return and leave this test's access in place for
    // others.
    const BufferFileAccess previous = g_BufferFileAccess;
    Buffer_SetFileAccess(&access);
    g_savedFiles.clear();
    const int32_t surface = Paint(-1, 16, 16, kRedClear, kTealRect, 0, 0, 3, 3);
    const std::vector<uint32_t> pixels = Pixels(surface);
    const double gif = Number("gif_open", {Real(16), Real(16)});
    EXPECT_EQ(Add(gif, surface, 5, {0, 0, 0}), 0);
    int32_t highest = -1, slots = 0;
    const int32_t live = Buffer_CountLive(&highest, &slots);
    EXPECT_EQ(Number("gif_save", {Real(gif), vt::Text("capture.gif")}), 0);
    Buffer_SetFileAccess(&previous);
    // The count taken before saving included the GIF's own buffer, so one fewer shows that
    // gif_save released it instead of handing it over as gif_save_buffer does.
    EXPECT_EQ(Buffer_CountLive(&highest, &slots), live - 1);  // the GIF's buffer is gone
    ASSERT_EQ(g_savedFiles.count("capture.gif"), 1u);
    const std::vector<DecodedFrame> frames = DecodeAll(g_savedFiles["capture.gif"]);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].colours, pixels);
}

}  // namespace
