// The text system on the headless device: texts queued on a holder and drawn
// on its outlined text surface (pixels read back), the queue records, the
// queue modes and clean-up, glyph layout, character widths, the timer
// display, the pulse and prompt variables and the animation start frame.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/game/StageDraw.h"

KWL_BUILTIN(ds_list_size);
KWL_BUILTIN(ds_exists);
KWL_BUILTIN(ds_queue_destroy);
KWL_BUILTIN(font_exists);
KWL_BUILTIN(string_height);

namespace {

// An object with no events, standing in for a text holder or an animated prop.
constexpr int32_t kPlain = a::kBonusGate;
// Another, for an instance that holds no queues.
constexpr int32_t kOtherPlain = a::kCrashMarker;

struct Box {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1, count = 0;
};

class TextDraw : public StageDraw {
protected:
    void SetUp() override {
        StageDraw::SetUp();
        if (HasFatalFailure()) return;
        Manager();
        global[g::room_JustStarted] = 0;
        global[g::option_Language] = 0;
    }
    // A 32-bit pixel of an RGBA8 surface: alpha in the top byte, red low.
    uint32_t Pixel(int32_t s, int x, int y) {
        return uint32_t(ToReal(frame->Call(surface_getpixel_ext, kwl::Frame::AssetRef(REF_SURFACE, s), x, y)));
    }
    // The box of the pixels in [x0, x1) x [y0, y1) that pass the test.
    template <class Test>
    Box Lit(int32_t s, int x0, int y0, int x1, int y1, Test test) {
        Box box;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                if (!test(Pixel(s, x, y))) continue;
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y);
                ++box.count;
            }
        }
        return box;
    }
    static bool White(uint32_t p) { return (p & 0xFF) > 128; }
    static bool Opaque(uint32_t p) { return (p >> 24) > 128; }
    // The manager's Draw GUI End event drawn on a transparent 320 x 180
    // surface.
    int32_t DrawnGui() { return DrawnOn(manager, 8, 75, 320, 180, SURFACE_RGBA8UNORM, 0); }
    // Queues a white text for Draw GUI End on the manager.
    void QueueGui(double x, double y, const kwl::Str& text, double halign, double outline, double mode) {
        On(manager, store_Text, x, y, text, 1, 16777215, halign, outline, mode, undefined, undefined, 75);
    }
    // The values of a holder's queue, in order.
    std::vector<Val> Queue(const Val& holder, int q) {
        std::vector<Val> values;
        Val list = Of(holder)[list_Text][q];
        const int n = int(ToReal(frame->Call(ds_list_size, list)));
        for (int i = 0; i < n; ++i) values.push_back(frame->Call(fn::ds_list_find_value, list, i));
        return values;
    }
    std::string Str(const Val& v) { return IsString(v) ? std::string(Value_GetText(v.get())) : "<number>"; }
    // A plain instance set up as a text holder.
    Val Holder(double x = 0, double y = 0) {
        Val inst = Create(x, y, kPlain);
        Of(inst)[canDrawText] = 1;
        On(inst, text_Variables);
        return inst;
    }
};

TEST_F(TextDraw, AQueuedTextDrawsOnTheSurfaceInItsFrameOnly) {
    QueueGui(100, 50, "HI"_s, 0, 1, 0);
    int32_t s = DrawnGui();
    Box box = Lit(s, 80, 30, 160, 90, White);
    EXPECT_GT(box.count, 0);
    EXPECT_GE(box.left, 100);
    EXPECT_EQ(Lit(s, 0, 0, 80, 30, Opaque).count, 0);
    Surface_Free(s, true);
    // Drawing twice in the frame draws the same picture, not a darker or
    // doubled one: the surface is cleared before each pass.
    s = DrawnGui();
    EXPECT_EQ(Lit(s, 80, 30, 160, 90, White).count, box.count);
    Surface_Free(s, true);
    // The next frame's begin step empties the queue: nothing shows.
    Step();
    EXPECT_EQ(Real(Of(manager)[list_Text_Offset][3]), 0);
    s = DrawnGui();
    EXPECT_EQ(Lit(s, 80, 30, 160, 90, Opaque).count, 0);
    Surface_Free(s, true);
    EXPECT_TRUE(IsTrue(frame->Call(fn::surface_exists, Of(manager)[textSurface_GUI])));
}

TEST_F(TextDraw, TheOutlinePassOverTheTextsDrawsWhatAPassOverTheWholeSurfaceDraws) {
    // The whole 320 x 180 surface, as bytes.
    auto pixels = [](int32_t s) {
        uint8_t* px = GR_Texture_ReadPixels(Surface_GetColourGpu(s), 0, 0, 320, 180);
        std::vector<uint8_t> bytes;
        if (px != nullptr) bytes.assign(px, px + 320 * 180 * 4);
        delete[] px;
        return bytes;
    };
    struct Text {
        double x, y;
        const kwl::Str* text;
        double font, halign, outline, mode, xScale, yScale;
    };
    struct Case {
        const char* what;
        double valign;
        std::vector<Text> texts;
    };
    const Case cases[] = {
        {"left, centred and right", 0, {{40, 20, &"LEFT"_s, 1, 0, 1, 0, 0, 0}, {160, 90, &"MID"_s, 1, 1, 1, 0, 0, 0},
                                        {300, 160, &"RIGHT"_s, 1, 2, 1, 0, 0, 0}}},
        {"middle and bottom aligned", 1, {{100, 50, &"AB"_s, 3, 0, 1, 0, 0, 0}}},
        {"bottom aligned", 2, {{100, 50, &"AB"_s, 4, 2, 1, 0, 0, 0}}},
        {"scaled", 0, {{120, 60, &"BIG"_s, 1, 1, 1, 2, 3, 2.5}, {20, 150, &"FLIP"_s, 1, 0, 1, 2, -2, -1}}},
        {"glyph by glyph with an outline", 0, {{150, 80, &"HHH"_s, 1, 0, -2, 3, 0, 0}, {200, 40, &"WW"_s, 4, 2, -1, 3, 0, 0}}},
        {"on a wave", 1, {{150, 100, &"WAVE"_s, 1, 1, -1, 1, 24, 6}}},
        {"two lines", 0, {{60, 100, &"ONE\nTWO"_s, 1, 0, 1, 0, 0, 0}}},
        {"past the edges", 0, {{-8, -4, &"EDGE"_s, 1, 0, -1, 3, 0, 0}, {318, 178, &"EDGE"_s, 1, 0, 1, 0, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Step();
        frame->Call(fn::draw_set_valign, c.valign);
        for (const Text& t : c.texts) {
            On(manager, store_Text, t.x, t.y, *t.text, t.font, 16777215, t.halign, t.outline, t.mode, t.xScale,
               t.yScale, 75);
        }
        const int32_t drawn = DrawnGui();
        // The same texts on the manager's surface through the outline shader
        // over all of it.
        const int32_t whole = Surface_Create(320, 180, -1, SURFACE_RGBA8UNORM);
        ASSERT_TRUE(Surface_SetTarget(whole, -1));
        Draw_ClearAlpha(0, 0);
        Val text = Of(manager)[textSurface_GUI];
        Val texture = frame->Call(fn::surface_get_texture, text);
        frame->Call(fn::shader_set, kwl::Frame::AssetRef(REF_SHADER, a::kShaderOutline));
        frame->Call(fn::shader_set_uniform_f, global[g::u_pixelW_Outline], frame->Call(fn::texture_get_texel_width, texture));
        frame->Call(fn::shader_set_uniform_f, global[g::u_pixelH_Outline], frame->Call(fn::texture_get_texel_height, texture));
        frame->Call(fn::shader_set_uniform_f, global[g::u_BorderThickness_Outline], 1);
        frame->Call(fn::shader_set_uniform_f, global[g::u_Colour_Outline], 0, 0, 0);
        frame->Call(fn::draw_surface, text, 0, 0);
        frame->Call(fn::shader_reset);
        ASSERT_TRUE(Surface_ResetTarget());
        const std::vector<uint8_t> part = pixels(drawn), all = pixels(whole);
        ASSERT_EQ(part.size(), size_t(320 * 180 * 4));
        EXPECT_TRUE(part == all);
        EXPECT_GT(Lit(drawn, 0, 0, 320, 180, White).count, 0);
        Surface_Free(drawn, true);
        Surface_Free(whole, true);
    }
    frame->Call(fn::draw_set_valign, 0);
}

TEST_F(TextDraw, AFlushOnlyClearsTheSurfaceOnce) {
    QueueGui(100, 50, "HI"_s, 0, 1, 0);
    Of(manager)[flushText] = 1;
    int32_t s = DrawnGui();
    EXPECT_EQ(Lit(s, 80, 30, 160, 90, Opaque).count, 0);
    EXPECT_EQ(Real(Of(manager)[flushText]), 0);
    Surface_Free(s, true);
    s = DrawnGui();
    EXPECT_GT(Lit(s, 80, 30, 160, 90, White).count, 0);
    Surface_Free(s, true);
}

TEST_F(TextDraw, GlyphByGlyphTextsSitOnTheCellGridWithAnOptionalOutline) {
    const int cell = int(Real(global[g::fontParameters][1][1]));
    ASSERT_GT(cell, 2);
    // The reference: one whole-string glyph left-aligned at x 100.
    QueueGui(100, 50, "H"_s, 0, 1, 0);
    int32_t s = DrawnGui();
    const Box one = Lit(s, 40, 30, 200, 90, White);
    Surface_Free(s, true);
    ASSERT_GT(one.count, 0);
    // Three glyphs, one cell apart: halign 0 subtracts the whole width, so
    // the first is left-aligned at 100 - 2 cells; halign 2 subtracts nothing,
    // so the last is right-aligned at 100 + 3 cells.
    const double h = Real(frame->Call(fn::string_width, "H"_s));
    struct Case {
        double halign;
        double left, right;
    };
    for (const Case& c : {Case{0, one.left - 2.0 * cell, one.right + 0.0}, Case{2, one.left + cell - h, one.right + 3.0 * cell - h}}) {
        SCOPED_TRACE(c.halign);
        Step();
        QueueGui(100, 50, "HHH"_s, c.halign, 1, 3);
        s = DrawnGui();
        const Box three = Lit(s, 40, 30, 200, 90, White);
        EXPECT_EQ(three.count, 3 * one.count);
        EXPECT_NEAR(three.left, c.left, 1);
        EXPECT_NEAR(three.right, c.right, 1);
        // No outline: every opaque pixel is a glyph pixel.
        EXPECT_EQ(Lit(s, 40, 30, 200, 90, Opaque).count, three.count);
        Surface_Free(s, true);
    }
    // Outline -1: black copies one pixel around, under the white glyphs.
    Step();
    QueueGui(100, 50, "HHH"_s, 0, -1, 3);
    s = DrawnGui();
    const Box white = Lit(s, 40, 30, 200, 90, White);
    const Box opaque = Lit(s, 40, 30, 200, 90, Opaque);
    EXPECT_EQ(white.count, 3 * one.count);
    EXPECT_GT(opaque.count, white.count);
    EXPECT_EQ(opaque.left, white.left - 1);
    EXPECT_EQ(opaque.top, white.top - 1);
    Surface_Free(s, true);
    // Whole-string modes draw no outline.
    Step();
    QueueGui(100, 50, "HHH"_s, 0, -1, 0);
    s = DrawnGui();
    EXPECT_EQ(Lit(s, 40, 30, 200, 90, Opaque).count, Lit(s, 40, 30, 200, 90, White).count);
    Surface_Free(s, true);
}

TEST_F(TextDraw, ArabicFontsTurnOffFontSpacesOnlyInArabic) {
    struct Case {
        double language;
        int row;
        double fontSpaces;
    };
    const Case cases[] = {{17, 11, 0}, {17, 12, 0}, {17, 13, 0}, {17, 0, 1}, {0, 11, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        global[g::option_Language] = c.language;
        global[g::fontSpaces] = 0;  // left as it is outside Arabic
        frame->Call(draw_Text, 10, 10, "ab"_s, c.row, 16777215, 0, 1, 3);
        EXPECT_EQ(G(g::fontSpaces), c.fontSpaces);
    }
}

TEST_F(TextDraw, TextsQueueAsTenValuesOnTheRightHoldersAndQueues) {
    SetView(30, 40);
    Val loner = Create(0, 0, kOtherPlain);
    Of(loner)[canDrawText] = 0;
    // Row 6 moves texts 2.5 pixels up; a number is stored as its text.
    int before[4];
    for (int q = 0; q < 4; ++q) before[q] = int(Real(Of(manager)[list_Text_Offset][q]));
    On(loner, store_Text, 10, 20, 5, 6, 255, 0);
    // The record goes to the end of the manager's room queue.
    std::vector<Val> q0 = Queue(manager, 0);
    ASSERT_EQ(q0.size(), size_t(before[0]) + 10);
    q0.erase(q0.begin(), q0.begin() + before[0]);
    EXPECT_EQ(Real(q0[0]), -20);
    EXPECT_EQ(Real(q0[1]), -22.5);
    EXPECT_EQ(Str(q0[2]), "5");
    const double rest[] = {6, 255, 0, 1, 0, 0, 0};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(Real(q0[3 + i]), rest[i]) << i;
    EXPECT_EQ(Real(Of(manager)[list_Text_Offset][0]), before[0] + 10);
    // GUI space takes no view term; event 8 is the same queue as event 0.
    On(loner, store_Text, 10, 20, "a"_s, 6, 255, 0, undefined, undefined, undefined, undefined, 64);
    std::vector<Val> q2 = Queue(manager, 2);
    ASSERT_EQ(q2.size(), size_t(before[2]) + 10);
    q2.erase(q2.begin(), q2.begin() + before[2]);
    EXPECT_EQ(Real(q2[0]), 10);
    EXPECT_EQ(Real(q2[1]), 17.5);
    On(loner, store_Text, 10, 20, "b"_s, 6, 255, 0, undefined, undefined, undefined, undefined, 8);
    EXPECT_EQ(Real(Of(manager)[list_Text_Offset][0]), before[0] + 20);
    // A holder's text lands in every instance of its object, not the manager.
    Val first = Holder();
    Val second = Holder();
    On(first, store_Text, 1, 2, "c"_s, 0, 0, 1, undefined, undefined, undefined, undefined, 73);
    EXPECT_EQ(Real(Of(first)[list_Text_Offset][1]), 10);
    EXPECT_EQ(Real(Of(second)[list_Text_Offset][1]), 10);
    EXPECT_EQ(Real(Of(manager)[list_Text_Offset][1]), before[1]);
}

TEST_F(TextDraw, QueueModesEmptyTheRightQueuesAndClearUpFreesWhatItShould) {
    Val holder = Holder();
    auto fill = [&] {
        for (int event : {0, 73, 64, 75}) On(holder, store_Text, 1, 2, "t"_s, 0, 0, 0, undefined, undefined, undefined, undefined, event);
    };
    auto offsets = [&] {
        std::vector<double> v;
        for (int q = 0; q < 4; ++q) v.push_back(Real(Of(holder)[list_Text_Offset][q]));
        return v;
    };
    fill();
    On(holder, text_Variables, 10000);
    EXPECT_EQ(offsets(), (std::vector<double>{10, 10, 10, 10}));
    On(holder, text_Variables, 2);
    EXPECT_EQ(offsets(), (std::vector<double>{10, 10, 0, 10}));
    EXPECT_EQ(Queue(holder, 2).size(), 0u);
    On(holder, text_Variables, 9999);
    EXPECT_EQ(offsets(), (std::vector<double>{0, 0, 0, 0}));
    // A persistent holder keeps its lists by default; true destroys them.
    Of(holder)[textSurface] = frame->Call(fn::surface_create, 320, 180);
    Val list = Of(holder)[list_Text][0];
    Of(holder)[persistent] = 1;
    On(holder, clear_Surface_Text);
    EXPECT_FALSE(IsTrue(frame->Call(fn::surface_exists, Of(holder)[textSurface])));
    EXPECT_TRUE(IsTrue(frame->Call(ds_exists, list, 2)));
    On(holder, clear_Surface_Text, 1);
    EXPECT_FALSE(IsTrue(frame->Call(ds_exists, list, 2)));
    EXPECT_EQ(Real(Of(holder)[list_Text]), -1);
    // An instance that never set up its text is left alone.
    Val bare = Create(0, 0, kPlain);
    On(bare, clear_Surface_Text);
    On(bare, text_Variables, 9999);
    EXPECT_FALSE(frame->Has(bare, list_Text));
}

TEST_F(TextDraw, CharacterWidthsFollowTheRunningCompromise) {
    frame->Call(fn::draw_set_font, global[g::fontParameters][0][0]);
    const double h = Real(frame->Call(fn::string_width, "H"_s));
    ASSERT_GT(h, 3);
    struct Case {
        Val width;
        Val text;
        double expected;
    };
    const Case cases[] = {
        {1, ""_s, 2},                                        // nothing measured
        {1, "H"_s, Real(frame->Call(fn::round, (1 + h) / 2)) + 1},  // one step toward H
        {h + 5, "HHH"_s, h + 6},                             // narrower glyphs change nothing
        {undefined, undefined, -1},                          // "HMW" from 1: filled below
    };
    double hmw = 1;
    for (const kwl::Str* c : {&"H"_s, &"M"_s, &"W"_s}) {
        const double w = Real(frame->Call(fn::string_width, *c));
        if (w > hmw) hmw = Real(frame->Call(fn::round, (hmw + w) / 2));
    }
    for (const Case& c : cases) {
        const double expected = c.expected < 0 ? hmw + 1 : c.expected;
        EXPECT_EQ(Real(frame->Call(get_CharWidth, c.width, c.text)), expected);
    }
    // The table after start-up, row by row: the font, the offsets, the
    // language whose key-90 text is the width sample and the correction;
    // each width measured here with that font over that sample.
    struct Row {
        double font, yOffset, lineBreakShift;
        int sampleLanguage;
        double correction;
    };
    const Row rows[14] = {
        {0, 0, 0, 0, 0},      {8, 0, 0, 0, 0},      {8, 0, 0, 0, 0},       {7, 0, 0, 0, 0},   {15, 0, 0, 0, -4},
        {3, -1, -1, 0, 0},    {6, -2.5, 0, 0, 0},   {14, -8, 0, 0, -3},    {2, -1.5, 0, 11, 0}, {5, -2.5, 0, 11, 0},
        {13, 0, 0, 11, -3},   {1, -3.5, -1, 17, 0}, {4, -3, 0, 17, 0},     {12, 0, 0, 17, -3},
    };
    ASSERT_EQ(Length(global[g::fontParameters]), 14);
    for (int row = 0; row < 14; ++row) {
        SCOPED_TRACE(row);
        const Row& r = rows[row];
        Val entry = global[g::fontParameters][row];
        EXPECT_EQ(Length(entry), 7);
        EXPECT_EQ(Real(entry[0]), r.font);
        EXPECT_EQ(Real(entry[2]), 0);
        EXPECT_EQ(Real(entry[3]), r.yOffset);
        EXPECT_EQ(Real(entry[4]), r.lineBreakShift);
        Val sample = global[g::translation][r.sampleLanguage][90];
        EXPECT_TRUE(Eq(entry[5], sample));
        EXPECT_EQ(Real(entry[6]), r.correction);
        frame->Call(fn::draw_set_font, kwl::Frame::AssetRef(REF_FONT, int32_t(r.font)));
        EXPECT_EQ(Real(entry[1]), Real(frame->Call(get_CharWidth, undefined, sample)) + r.correction);
    }
    EXPECT_EQ(G(g::keyWidth), 16);
    EXPECT_EQ(G(g::fontSpaces), 1);
    EXPECT_EQ(G(g::fontMenuOffset), 0);
}

TEST_F(TextDraw, TheTimerQueuesItsFieldsAtFixedWidths) {
    global[g::fontParameters][1][1] = 8;  // cell 8, gap 7, fields 16 wide
    Of(manager)[sprite_index] = Spr(kBox);  // 16 wide
    On(manager, text_Variables, undefined, 1);
    struct Case {
        const char* what;
        double hours, minutes;
        bool onObject;
        double inView;
        std::vector<std::pair<std::string, double>> texts;  // text, x (":" and "." at y - 1)
    };
    const Case cases[] = {
        {"elsewhere", 0, 0, false, 1,
         {{"HH", 100}, {":", 116}, {"MM", 123}, {":", 139}, {"SS", 146}, {".", 162}, {"FF", 169}}},
        {"not in view", 0, 0, true, 0,
         {{"HH", 100}, {":", 116}, {"MM", 123}, {":", 139}, {"SS", 146}, {".", 162}, {"FF", 169}}},
        {"no hours", 0, 5, true, 1, {{"MM", 155.5}, {":", 171.5}, {"SS", 178.5}, {".", 194.5}, {"FF", 201.5}}},
        {"seconds only", 0, 0, true, 1, {{"SS", 167}, {".", 183}, {"FF", 190}}},
        {"hundreds", 100, 0, true, 1, {{"HH", 151.5}, {":", 167.5}, {"MM", 174.5}, {":", 190.5}, {"SS", 197.5}}},
        {"thousands", 1000, 0, true, 1, {{"HH", 143.5}, {":", 159.5}, {"MM", 166.5}, {":", 182.5}, {"SS", 189.5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        On(manager, text_Variables, 3);
        Of(manager)[timerArray][0][0] = c.hours;
        Of(manager)[timerArray][0][1] = c.minutes;
        Of(manager)[sHours][0][0] = "HH"_s;
        Of(manager)[sMins][0][0] = "MM"_s;
        Of(manager)[sSecs][0][0] = "SS"_s;
        Of(manager)[sFsecs][0][0] = "FF"_s;
        for (const kwl::Var* field : {&sHours, &sMins, &sSecs}) Of(manager)[*field][0][1] = 16;
        Of(manager)[isInView] = c.inView;
        Val object = c.onObject ? Obj(a::oFileSelect) : undefined;
        On(manager, draw_Timer, 100, 50, 1, 16777215, object, 0, 75);
        std::vector<Val> q = Queue(manager, 3);
        ASSERT_EQ(q.size(), c.texts.size() * 10);
        for (size_t i = 0; i < c.texts.size(); ++i) {
            const bool separator = c.texts[i].first == ":" || c.texts[i].first == ".";
            EXPECT_EQ(Str(q[i * 10 + 2]), c.texts[i].first) << i;
            EXPECT_EQ(Real(q[i * 10]), c.texts[i].second) << i;
            EXPECT_EQ(Real(q[i * 10 + 1]), separator ? 49 : 50) << i;
            EXPECT_EQ(Real(q[i * 10 + 5]), 0) << i;
        }
        // The instance's own hours and minutes are not marked.
        EXPECT_EQ(Real(Of(manager)[timerArray][0][0]), c.hours);
    }
}

TEST_F(TextDraw, ThePulseRisesAndFallsAndHoldsAtZeroWithoutFlashes) {
    Val inst = Create(0, 0, kPlain);
    global[g::option_Gameplay_Flashes] = 1;
    On(inst, text_Pulse, 1);
    std::vector<double> values;
    for (int i = 0; i < 22; ++i) {
        On(inst, text_Pulse);
        values.push_back(Real(Of(inst)[text_PulseValue]));
    }
    EXPECT_NEAR(values[0], 0.05, 1e-9);
    EXPECT_NEAR(values[9], 0.5, 1e-9);
    EXPECT_NEAR(values[10], 0.5, 1e-9);  // the reversing call keeps the value
    EXPECT_NEAR(values[11], 0.45, 1e-9);
    EXPECT_NEAR(values[20], 0, 1e-9);
    EXPECT_NEAR(values[21], 0, 1e-9);
    On(inst, text_Pulse);
    EXPECT_NEAR(Real(Of(inst)[text_PulseValue]), 0.05, 1e-9);
    // A step that does not divide the range overshoots before it turns.
    On(inst, text_Pulse, 1, 0.3, 1, 0, 0.5);
    On(inst, text_Pulse);
    On(inst, text_Pulse);
    EXPECT_NEAR(Real(Of(inst)[text_PulseValue]), 0.6, 1e-9);
    global[g::option_Gameplay_Flashes] = 0;
    for (int i = 0; i < 3; ++i) {
        On(inst, text_Pulse);
        EXPECT_EQ(Real(Of(inst)[text_PulseValue]), 0);
    }
}

TEST_F(TextDraw, PromptVariablesStartWithOneSlotAndANewQueue) {
    Val inst = Create(0, 0, kPlain);
    On(inst, binding_Variables);
    Val firstQueue = Of(inst)[queue_ButtonPrompts];
    Of(inst)[bText][3] = "x"_s;
    On(inst, binding_Variables);
    EXPECT_EQ(Real(Of(inst)[bLength]), 1);
    EXPECT_EQ(Real(Of(inst)[canDrawText]), 1);
    for (const kwl::Var* slot : {&bDesign, &bText, &bSymbolFrame, &buttonFrame, &buttonFrameCountdown, &buttonFrameLast,
                                 &bTextOffset_X, &bTextOffset_Y, &bColour, &bKeyScale, &bKeyWidth, &bStringLength,
                                 &bStartFrame, &yScale}) {
        EXPECT_EQ(Length(Of(inst)[*slot]), 1);
    }
    EXPECT_EQ(Real(Of(inst)[buttonFrameCountdown][0]), 12);
    EXPECT_NEAR(Real(Of(inst)[yScale][0]), 0.1, 1e-9);
    EXPECT_EQ(Real(Of(inst)[bColour][0]), 16777215);
    EXPECT_NE(Real(Of(inst)[queue_ButtonPrompts]), Real(firstQueue));
    EXPECT_TRUE(IsTrue(frame->Call(ds_exists, firstQueue, 4)));  // the old queue is the caller's to free
    frame->Call(ds_queue_destroy, firstQueue);
    frame->Call(ds_queue_destroy, Of(inst)[queue_ButtonPrompts]);
}

TEST_F(TextDraw, TheStartFrameComesFromThePlaceInTheRoom) {
    const int32_t fourFrames = 590, twoFrames = 588;
    Val probe = Create(0, 0, kPlain);
    const double roomW = Real(Of(probe)[room_width]);
    const double roomH = Real(Of(probe)[room_height]);
    struct Case {
        double x, y;
        int32_t sprite;
        double expected;
    };
    const Case cases[] = {
        {0, 0, fourFrames, 0},           // treated as (1, 1)
        {25, 37, fourFrames, 2.5},       // (2 + 3) / 2, not reduced by the frame count
        {25, 37, twoFrames, 0},          // one or two frames start at 0
        {roomW + 500, roomH + 500, fourFrames, (std::floor(roomW / 10) + std::floor(roomH / 10)) * 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        Val inst = Create(c.x, c.y, kPlain);
        Of(inst)[sprite_index] = Spr(c.sprite);
        On(inst, draw_StartFrame);
        EXPECT_EQ(Real(Of(inst)[image_index]), c.expected);
    }
    // Without setting the index: startFrame takes it and the animation stops.
    Val inst = Create(25, 37, kPlain);
    Of(inst)[sprite_index] = Spr(fourFrames);
    Of(inst)[image_index] = 1;
    Of(inst)[image_speed] = 1;
    On(inst, draw_StartFrame, 0);
    EXPECT_EQ(Real(Of(inst)[image_index]), 1);
    EXPECT_EQ(Real(Of(inst)[startFrame]), 2.5);
    EXPECT_EQ(Real(Of(inst)[image_speed]), 0);
}

TEST_F(TextDraw, TextsDrawInTheGamesOwnFontsOfEachStyle) {
    // Every font the rows name is in the package, and each style measures by
    // its own glyphs: a glyph is 3 x 5 bitmap pixels of the style's scale,
    // spaced by one pixel.
    struct Case {
        int32_t font;
        double scale;
    };
    const Case cases[] = {{a::kFontStyle0, 1}, {a::kFontStyle1, 2}, {a::kFontEnglish4, 3}, {a::kFontArabic2, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.font);
        Val font = kwl::Frame::AssetRef(REF_FONT, c.font);
        ASSERT_TRUE(IsTrue(frame->Call(font_exists, font)));
        frame->Call(fn::draw_set_font, font);
        EXPECT_EQ(Real(frame->Call(fn::string_width, "HH"_s)), 2 * (3 * c.scale + 1));
        EXPECT_EQ(Real(frame->Call(string_height, "H"_s)), 5 * c.scale);
    }
    // A queued "H" in row 1 (style 1, scale 2) lights the glyph's bitmap:
    // two 2-pixel columns joined by a bar, 10 pixels tall.
    QueueGui(100, 50, "H"_s, 0, 0, 0);
    int32_t s = DrawnGui();
    const Box box = Lit(s, 80, 30, 160, 90, White);
    Surface_Free(s, true);
    EXPECT_EQ(box.right - box.left + 1, 6);
    EXPECT_EQ(box.bottom - box.top + 1, 10);
    EXPECT_EQ(box.count, 2 * 2 * 10 + 2 * 2);
}

// The pause page's "RESTART STAGE" is centred at x 160 and is an odd number
// of pixels wide, so it starts on a half pixel: its letters come out as the
// same text left-aligned at the whole pixel before that start, outline and
// all, not with strokes thinned or thickened from one letter to the next.
TEST_F(TextDraw, ACentredTextOfOddWidthShowsTheLettersOfItsWholePixelForm) {
    frame->Call(fn::draw_set_font, global[g::fontParameters][1][0]);
    const double width = Real(frame->Call(fn::string_width, "RESTART STAGE"_s));
    ASSERT_EQ(std::fmod(width, 2), 1);
    auto drawn = [&](double x, double halign) {
        Step();
        QueueGui(x, 65, "RESTART STAGE"_s, halign, 1, 0);
        const int32_t s = DrawnGui();
        uint8_t* px = GR_Texture_ReadPixels(Surface_GetColourGpu(s), 0, 0, 320, 180);
        std::vector<uint8_t> bytes;
        if (px != nullptr) bytes.assign(px, px + 320 * 180 * 4);
        delete[] px;
        EXPECT_GT(Lit(s, 0, 0, 320, 180, White).count, 0);
        Surface_Free(s, true);
        return bytes;
    };
    EXPECT_TRUE(drawn(160, 1) == drawn(std::floor(160 - width / 2), 0));
}

TEST_F(TextDraw, TheFilesTopLevelCodeBindsEachScriptToAGlobalOfItsName) {
    const kwl::Global* names[] = {
        &g::draw_Variables, &g::draw_HiddenObjects, &g::draw_AnimateFrames, &g::drawEvent_Background,
        &g::drawEvent_Background_Fog, &g::store_Binding, &g::draw_Binding, &g::draw_ButtonPrompt,
        &g::draw_Collision, &g::draw_Hitbox, &g::drawEvent_Enemy, &g::drawEvent_HueTongue,
        &g::drawEvent_EnemyDeath, &g::draw_Enemy, &g::preDraw_Instances, &g::get_DrawType, &g::draw_Instances,
        &g::preDraw_Player, &g::drawEvent_AttackPillar, &g::drawEvent_PropellerPlatform,
        &g::drawEvent_BreakableWall, &g::drawEvent_Checkpoint, &g::drawEvent_Crate, &g::drawEvent_Heal,
        &g::drawEvent_HelperStatue, &g::drawEvent_Player, &g::drawEvent_Scenery, &g::draw_Raybow,
        &g::colour_RGB, &g::clear_Surface_Text, &g::text_Pulse, &g::binding_Variables, &g::text_Variables,
        &g::font_Set, &g::store_CharWidths, &g::store_Text, &g::text_LineBreakShift, &g::draw_textQueue,
        &g::draw_Text_Characters, &g::draw_Text, &g::draw_Text_Outline, &g::surface_Water, &g::surface_InOut,
        &g::clear_Surface_Ice, &g::draw_StartFrame, &g::draw_TextSurface, &g::get_CharWidth, &g::draw_Timer,
        &g::draw_IceMap, &g::draw_Water, &g::predraw_Warp, &g::drawEvent_Warp, &g::draw_Warp,
    };
    EXPECT_EQ(sizeof names / sizeof names[0], 53u);
    for (const kwl::Global* name : names) {
        SCOPED_TRACE(name->text);
        EXPECT_TRUE(IsTrue(frame->Call(fn::is_method, global[*name])));
    }
    // A call through the global is the script's call.
    global[g::fontParameters][5][4] = -1;
    EXPECT_EQ(Real(frame->CallMethod(global[g::text_LineBreakShift], "A\nB"_s, 5)), -1);
    EXPECT_EQ(Real(frame->CallMethod(global[g::text_LineBreakShift], "AB"_s, 5)), 0);
}

}  // namespace
