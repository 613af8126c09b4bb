// The script file script_draw, its text half: the font rows and their
// character widths, the four text queues of a queue holder drawn glyph by
// glyph onto an outlined 320 x 180 text surface, the timer display, the
// prompt and pulse variables and the animation start frame.
//
// A queued text is ten list values: x, y (already on the surface), text,
// font row, colour, alignment, outline, mode and two scales. A holder empties
// its queues once per frame, so a text shows in the frame it is queued in.
#include <algorithm>
#include <cmath>

#include "game/names/Names.h"
#include "game/assets/Assets.h"

using game::assets::kFontArabic2;
using game::assets::kFontArabic3;
using game::assets::kFontArabic4;
using game::assets::kFontEastAsian2;
using game::assets::kFontEastAsian3;
using game::assets::kFontEastAsian4;
using game::assets::kFontEnglish3;
using game::assets::kFontEnglish4;
using game::assets::kFontLatin2;
using game::assets::kFontLatin3;
using game::assets::kFontLatin4;
using game::assets::kFontStyle0;
using game::assets::kFontStyle1;
using game::assets::kShaderOutline;
using game::assets::kSpriteButtonPrompt;
using game::assets::kSpriteKeyCap;
using game::assets::oFileSelect;
using game::assets::oStage;

namespace {

// The font rows: for each row its font, text y offset, line-break shift, the
// language whose press-any-button text is its width sample, and its width
// correction (the text x offset is 0 in every row). Rows 0 and 1 serve every
// language; rows 2-4, 5-7, 8-10 and 11-13 are styles 2-4 of the English,
// Latin and Cyrillic, East Asian and Arabic groups.
struct FontRowLayout {
    int font;
    double yOffset;
    double lineBreakShift;
    int sampleLanguage;
    double widthCorrection;
};
constexpr FontRowLayout kFontRows[] = {
    {kFontStyle0, 0, 0, 0, 0},        {kFontStyle1, 0, 0, 0, 0},         {kFontStyle1, 0, 0, 0, 0},
    {kFontEnglish3, 0, 0, 0, 0},      {kFontEnglish4, 0, 0, 0, -4},      {kFontLatin2, -1, -1, 0, 0},
    {kFontLatin3, -2.5, 0, 0, 0},     {kFontLatin4, -8, 0, 0, -3},       {kFontEastAsian2, -1.5, 0, 11, 0},
    {kFontEastAsian3, -2.5, 0, 11, 0}, {kFontEastAsian4, 0, 0, 11, -3},  {kFontArabic2, -3.5, -1, 17, 0},
    {kFontArabic3, -3, 0, 17, 0},     {kFontArabic4, 0, 0, 17, -3},
};
constexpr int kFontRowCount = 14;
constexpr int kSampleKey = 90;  // each language's press-any-button prompt
constexpr int kArabic = 17;     // the language whose texts are reshaped
// The fonts of the Arabic rows: texts in them are reshaped and drawn without
// the spacing the other fonts get.
constexpr int kArabicFonts[] = {kFontArabic2, kFontArabic3, kFontArabic4};

// The text surfaces' size: the GUI space, and the view in room space.
constexpr int kSurfaceW = 320;
constexpr int kSurfaceH = 180;

// The queue a draw event's texts go to: the draw event (8 as its type number,
// 0 as Draw) and Draw End share the room surface, Draw GUI and Draw GUI End
// the GUI surface; -1 for an event with no queue.
int QueueOf(const kwl::In& event) {
    if (Eq(event, 8) || Eq(event, 0)) return 0;
    if (Eq(event, 73)) return 1;
    if (Eq(event, 64)) return 2;
    if (Eq(event, 75)) return 3;
    return -1;
}

// The values of one queued text.
constexpr int kRecordSize = 10;

// The texts of the caller's queue q, in the order they were queued: each
// one's record handed to use.
template <class Use>
void ForEachQueuedText(kwl::Frame& f, int q, Use use) {
    Val count = f.Call(fn::round, f.self[list_Text_Offset][q] * 0.1);
    Val list = f.self[list_Text][q];
    Val i = 0;
    for (Val n = 0; Lt(n, count); n += 1) {
        Val record[kRecordSize];
        for (int k = 0; k < kRecordSize; ++k) record[k] = f.Call(fn::ds_list_find_value, list, i + k);
        use(record);
        i += kRecordSize;
    }
}

// A rectangle of text-surface pixels.
struct TextBox {
    double left, top, right, bottom;
};

// Where one queued text can put pixels on the surface, with room to spare:
// its string's width and height in the row's font either way of its point
// (whatever the alignments), times its scales, past the glyph cells of the
// glyph-by-glyph modes, their wave and their eight-copy outline. Texts that
// are reshaped before drawing are not measured: they take the whole surface.
TextBox QueuedTextBox(kwl::Frame& f, const Val* record) {
    if (Eq(f.global[g::option_Language], kArabic)) return {0, 0, kSurfaceW, kSurfaceH};
    const Val& font = f.global[g::fontParameters][record[3]][0];
    f.Call(fn::draw_set_font, font);
    const double w = std::fabs(ToReal(f.Call(fn::string_width, record[2])));
    const double h = std::fabs(ToReal(f.Call(fn::string_height, record[2])));
    const double x = ToReal(record[0]), y = ToReal(record[1]);
    if (Eq(record[7], 0) || Eq(record[7], 2)) {
        const double xs = Eq(record[7], 2) ? std::fabs(ToReal(record[8])) : 1;
        const double ys = Eq(record[7], 2) ? std::fabs(ToReal(record[9])) : 1;
        return {x - w * xs, y - h * ys, x + w * xs, y + h * ys};
    }
    const double cell = ToReal(f.global[g::fontParameters][record[3]][1]);
    const double length = ToReal(f.Call(fn::string_length, record[2]));
    const double span = std::fabs(cell) * std::max(length, 1.0);
    const double wave = Eq(record[7], 1) ? std::fabs(ToReal(record[9])) : 0;
    const double outline = std::fabs(ToReal(record[6]));
    const double dx = 2 * span + w + outline, dy = h + wave + outline;
    return {x - dx, y - dy, x + dx, y + dy};
}

}  // namespace

// ---- font rows and character widths ----

// function get_CharWidth(width = 1, text = "HMW"): a running compromise of
// the text's glyph widths in the current font that only grows toward wider
// glyphs, plus one.
KWL_ROUTINE(kwl_Script_get_CharWidth, 2) {
    Val width = arg(0, 1);
    Val text = arg(1, "HMW"_s);
    Val length = Call(fn::string_length, text);
    for (Val n = 1; Le(n, length); n += 1) {
        Val w = Call(fn::string_width, Call(fn::string_char_at, text, n));
        if (Gt(w, width)) width = Call(fn::round, (width + w) * 0.5);
    }
    Return(width + 1);
}

// function store_CharWidths(): the font parameter table, each row measured
// with its own font from its language's width sample; rows are built from
// 13 down to 0, so row 0's font is the drawing font afterwards.
KWL_ROUTINE(kwl_Script_store_CharWidths, 0) {
    global[g::fontParameters] = -1;
    global[g::fontMenuOffset] = 0;
    global[g::fontSpaces] = 1;
    for (int row = kFontRowCount - 1; row >= 0; --row) {
        const FontRowLayout& layout = kFontRows[row];
        Val font = AssetRef(REF_FONT, layout.font);
        global[g::fontParameters][row][6] = layout.widthCorrection;
        global[g::fontParameters][row][5] = global[g::translation][layout.sampleLanguage][kSampleKey];
        global[g::fontParameters][row][4] = layout.lineBreakShift;
        global[g::fontParameters][row][3] = layout.yOffset;
        global[g::fontParameters][row][2] = 0;
        Call(fn::draw_set_font, font);
        global[g::fontParameters][row][1] =
            Call(get_CharWidth, undefined, global[g::fontParameters][row][5]) + global[g::fontParameters][row][6];
        global[g::fontParameters][row][0] = font;
    }
    global[g::keyWidth] = Call(fn::sprite_get_width, AssetRef(REF_SPRITE, kSpriteKeyCap));
}

// ---- the text queues ----

// function text_Variables(mode = -1, withTimers = 0): mode -1 gives the
// caller its four queues, its surface variables and, with timers, the timer
// display's variables; 9999 empties the four queues, 10000 keeps them, any
// other mode empties that one queue.
KWL_ROUTINE(kwl_Script_text_Variables, 2) {
    Val mode = arg(0, -1);
    if (Eq(mode, -1)) {
        if (IsTrue(arg(1, 0))) {
            self[timerArray] = -1;
            for (int i = 0; i < 2; ++i) {
                for (int j = 0; j < 4; ++j) self[timerArray][i][j] = 0;
            }
            self[sFsecs] = -1;
            self[sSecs] = -1;
            self[sMins] = -1;
            self[sHours] = -1;
        }
        self[textSurface] = -1;
        self[textSurface_GUI] = -1;
        self[flushText] = 0;
        self[coordShift] = -1;
        self[csCount] = 0;
        self[list_Text] = -1;
        self[list_Text_Offset] = -1;
        for (int q = 3; q >= 0; --q) {
            self[list_Text_Offset][q] = 0;
            self[list_Text][q] = Call(fn::ds_list_create);
        }
        return;
    }
    if (Eq(mode, 10000)) return;
    if (!Has(self, list_Text) || Not(Call(fn::is_array, self[list_Text]))) return;
    if (Eq(mode, 9999)) {
        for (int q = 3; q >= 0; --q) {
            Call(fn::ds_list_clear, self[list_Text][q]);
            self[list_Text_Offset][q] = 0;
        }
        return;
    }
    Call(fn::ds_list_clear, self[list_Text][mode]);
    self[list_Text_Offset][mode] = 0;
}

// function store_Text(x, y, text, font, colour, halign, outline = 1, mode = 0,
// xScaleOrSpeed = 0, yScaleOrAmplitude = 0, event = event_number): queues a
// text for a draw event on every instance of the caller's object when the
// caller holds queues, else on the stage manager. Room-space positions are
// kept relative to the view, so both spaces store surface pixels.
KWL_ROUTINE(kwl_Script_store_Text, 11) {
    Val outline = arg(6, 1);
    Val mode = arg(7, 0);
    Val xScaleOrSpeed = arg(8, 0);
    Val yScaleOrAmplitude = arg(9, 0);
    Val event = arg(10, self[event_number]);
    const int q = QueueOf(event);
    if (q < 0) return;
    const int roomSpace = q < 2 ? 1 : 0;
    Val viewX = global[g::view_X];
    Val viewY = global[g::view_Y];
    Val font = arg(3);
    Val receivers = AssetRef(REF_OBJECT, oStage);
    if (IsTrue(self[canDrawText])) receivers = self[object_index];
    for (auto receiver : With(receivers)) {
        // An instance of the object whose create event has not run yet (the
        // others placed in a room that is starting) has no queues to take it.
        if (!Has(self, list_Text)) continue;
        Val tx = arg(0) - viewX * roomSpace + global[g::fontParameters][font][2];
        Val ty = arg(1) - viewY * roomSpace + global[g::fontParameters][font][3];
        Val text = Call(fn::string, "{0}"_s, arg(2));
        Call(fn::ds_list_add, self[list_Text][q], tx, ty, text, font, arg(4), arg(5), outline, mode, xScaleOrSpeed,
             yScaleOrAmplitude);
        self[list_Text_Offset][q] += 10;
    }
}

// function draw_textQueue(event = event_number, ...): draws the caller's
// queue for the event in the order the texts were queued; the queue is kept.
KWL_ROUTINE(kwl_Script_draw_textQueue, 11) {
    Val event = arg(0, self[event_number]);
    const int q = QueueOf(event);
    if (q < 0) return;
    ForEachQueuedText(*this, q, [this](const Val* record) {
        Call(draw_Text, record[0], record[1], record[2], record[3], record[4], record[5], record[6], record[7], record[8],
             record[9]);
    });
}

// function draw_TextSurface(thickness = 1): the caller's queue for the
// running draw event drawn on its text surface, then the surface through the
// outline shader with a black border; -1 when there is nothing to draw. A
// raised flushText only clears the surface, once.
KWL_ROUTINE(kwl_Script_draw_TextSurface, 1) {
    Val thickness = arg(0, 1);
    const int q = QueueOf(self[event_number]);
    if (q < 0 || (Eq(self[list_Text_Offset][q], 0) && Not(self[flushText]))) {
        Return(-1);
        return;
    }
    const kwl::Var& surface = q < 2 ? textSurface : textSurface_GUI;
    if (Not(Call(fn::surface_exists, self[surface]))) self[surface] = Call(fn::surface_create, kSurfaceW, kSurfaceH);
    Val s = self[surface];
    Val at_x = 0;
    Val at_y = 0;
    if (q < 2) {
        // The camera publishes the rounded view; before its first end step
        // the view's own position stands in for it.
        at_x = Has(g::view_XR) ? Val(global[g::view_XR]) : Call(fn::round, global[g::view_X]);
        at_y = Has(g::view_YR) ? Val(global[g::view_YR]) : Call(fn::round, global[g::view_Y]);
    }
    Call(fn::surface_set_target, s);
    Call(fn::draw_clear_alpha, 0, 0);
    if (IsTrue(self[flushText])) {
        self[flushText] = 0;
        Call(fn::surface_reset_target);
        return;
    }
    Call(draw_textQueue);
    Call(fn::surface_reset_target);
    // The outline pass covers only the part of the surface the texts lie in,
    // widened by the border and a texel for the shader's neighbours: past it
    // the surface is clear, and a clear texel with no text beside it leaves
    // the picture as it was. Measuring sets each text's font in turn, so the
    // last text's font stays the drawing font, as the queue's draw left it.
    TextBox box{kSurfaceW, kSurfaceH, 0, 0};
    ForEachQueuedText(*this, q, [&](const Val* record) {
        const TextBox one = QueuedTextBox(*this, record);
        box = {std::min(box.left, one.left), std::min(box.top, one.top), std::max(box.right, one.right),
               std::max(box.bottom, one.bottom)};
    });
    const double border = std::ceil(std::fabs(ToReal(thickness))) + 2;
    const double left = std::max(0.0, std::floor(box.left - border));
    const double top = std::max(0.0, std::floor(box.top - border));
    const double right = std::min(double(kSurfaceW), std::ceil(box.right + border));
    const double bottom = std::min(double(kSurfaceH), std::ceil(box.bottom + border));
    if (!(right > left) || !(bottom > top)) return;
    Call(fn::shader_set, AssetRef(REF_SHADER, kShaderOutline));
    Val texture = Call(fn::surface_get_texture, s);
    Call(fn::shader_set_uniform_f, global[g::u_pixelW_Outline], Call(fn::texture_get_texel_width, texture));
    Call(fn::shader_set_uniform_f, global[g::u_pixelH_Outline], Call(fn::texture_get_texel_height, texture));
    Call(fn::shader_set_uniform_f, global[g::u_BorderThickness_Outline], thickness);
    Call(fn::shader_set_uniform_f, global[g::u_Colour_Outline], 0, 0, 0);
    Call(fn::draw_surface_part, s, left, top, right - left, bottom - top, at_x + left, at_y + top);
    Call(fn::shader_reset);
}

// function clear_Surface_Text(destroyLists = !persistent): frees the caller's
// text surfaces (cleared first) and, with destroyLists, its four queues. The
// surface variables keep the freed ids: the next draw makes new surfaces.
KWL_ROUTINE(kwl_Script_clear_Surface_Text, 1) {
    Val destroyLists = arg(0, Not(self[persistent]) ? 1 : 0);
    Call(fn::gpu_set_blendmode, 0);
    for (const kwl::Var* surface : {&textSurface, &textSurface_GUI}) {
        if (!Has(self, *surface) || Not(Call(fn::surface_exists, self[*surface]))) continue;
        Call(fn::surface_set_target, self[*surface]);
        Call(fn::draw_clear_alpha, 0, 0);
        Call(fn::surface_reset_target);
        Call(fn::surface_free, self[*surface]);
    }
    if (Not(destroyLists) || !Has(self, list_Text) || Not(Call(fn::is_array, self[list_Text]))) return;
    for (int q = 3; q >= 0; --q) Call(fn::ds_list_destroy, self[list_Text][q]);
    self[list_Text] = -1;
}

// ---- glyphs ----

// function draw_Text_Characters(x, y, text, halign, outline = 1, mode = 0,
// speed = 0, amplitude = 0, width = 1, cell = 1, length = 1, shift = 0): the
// text's glyphs one cell apart, the first one cell right of x + shift; in
// mode 1 each rides a sine wave that moves speed / 24 radians a frame.
// An Arabic text comes already shaped by draw_Text, its only caller, and is
// drawn as it comes: shaping it again would reverse its letters back into
// reading order, so that the glyphs read backwards.
KWL_ROUTINE(kwl_Script_draw_Text_Characters, 12) {
    Val tx = arg(0);
    Val ty = arg(1);
    Val text = arg(2);
    Val mode = arg(5, 0);
    Val speed = arg(6, 0);
    Val amplitude = arg(7, 0);
    Val cell = arg(9, 1);
    Val length = arg(10, 1);
    Val shift = arg(11, 0);
    // A speed of 0 stands the wave still (frameCount / (24 / 0) is 0).
    Val phase = 0;
    if (Ne(speed, 0)) phase = global[g::frameCount] * speed * (1.0 / 24);
    Val advance = 0;
    for (Val n = 1; Le(n, length); n += 1) {
        Val glyph = Call(fn::string_char_at, text, n);
        advance += cell;
        Val dy = 0;
        if (Eq(mode, 1)) dy = Call(fn::sin, phase + advance * 0.1) * amplitude;
        Call(fn::draw_text_transformed, tx + advance + shift, ty + dy, glyph, 1, 1, 0);
    }
}

// function draw_Text_Outline(x, y, text, halign, outline, ...): the glyphs
// eight times, at distance -outline around the text, in the caller's colour.
// As draw_Text_Characters, it draws the text as draw_Text shaped it, so that
// the outline's copies are the very glyphs they stand behind (shaped here
// and again for each copy, they came out in the other order).
KWL_ROUTINE(kwl_Script_draw_Text_Outline, 12) {
    Val text = arg(2);
    for (int i = -1; i <= 1; ++i) {
        for (int j = -1; j <= 1; ++j) {
            if (i == 0 && j == 0) continue;
            Call(draw_Text_Characters, arg(0) + arg(4) * i, arg(1) + arg(4) * j, text, arg(3), arg(4), arg(5), arg(6),
                 arg(7), arg(8), arg(9), arg(10), arg(11));
        }
    }
}

// function draw_Text(x, y, text, font, colour, halign, outline = 1, mode = 0,
// xScaleOrSpeed = 0, yScaleOrAmplitude = 0): one queued text. Modes 0 and 2
// draw the whole string (2 scaled); any other mode draws it glyph by glyph on
// the font row's cell, over an eight-copy black outline when outline < 0.
KWL_ROUTINE(kwl_Script_draw_Text, 10) {
    Val tx = arg(0);
    Val ty = arg(1);
    Val text = arg(2);
    Val colour = arg(4);
    Val halign = arg(5);
    Val outline = arg(6, 1);
    Val mode = arg(7, 0);
    Val xScaleOrSpeed = arg(8, 0);
    Val yScaleOrAmplitude = arg(9, 0);
    Val row = global[g::fontParameters][arg(3)];
    if (Eq(global[g::option_Language], kArabic)) {
        global[g::fontSpaces] = 1;
        for (int font : kArabicFonts) {
            if (Eq(row[0], AssetRef(REF_FONT, font))) global[g::fontSpaces] = 0;
        }
        if (Eq(global[g::fontSpaces], 0)) text = Call(adjust_arabic_text_all, text);
    }
    Call(fn::draw_set_font, row[0]);
    Call(fn::draw_set_halign, halign);
    if (Eq(mode, 0) || Eq(mode, 2)) {
        Call(fn::draw_set_colour, colour);
        if (Eq(mode, 0)) {
            Call(fn::draw_text_transformed, tx, ty, text, 1, 1, 0);
        } else {
            Call(fn::draw_text_transformed, tx, ty, text, xScaleOrSpeed, yScaleOrAmplitude, 0);
        }
        return;
    }
    Val cell = row[1];
    Val length = Call(fn::string_length, text);
    Val width = cell * length;
    Val shift = 0;
    if (Eq(halign, 1)) shift = width * -0.5;
    if (Eq(halign, 0)) shift = -width;
    if (Lt(outline, 0)) {
        Call(fn::draw_set_colour, 0);
        Call(draw_Text_Outline, tx, ty, text, halign, outline, mode, xScaleOrSpeed, yScaleOrAmplitude, width, cell,
             length, shift);
    }
    Call(fn::draw_set_colour, colour);
    Call(draw_Text_Characters, tx, ty, text, halign, outline, mode, xScaleOrSpeed, yScaleOrAmplitude, width, cell,
         length, shift);
}

// ---- the timer display ----

// function draw_Timer(x, y, font, colour, object = object_index, row = 0,
// event = event_number): a time as hours:minutes:seconds.fraction, one
// queued text per field and separator, each field two cells wide so digits
// do not jump. On the file-select object in view the time is centred on the
// sprite and leading zero fields are left out; from 100 hours on it drops
// the fraction.
KWL_ROUTINE(kwl_Script_draw_Timer, 7) {
    Val tx = arg(0);
    Val ty = arg(1);
    Val font = arg(2);
    Val colour = arg(3);
    Val object = arg(4, self[object_index]);
    Val timer = arg(5, 0);
    Val event = arg(6, self[event_number]);
    Val width = 0;
    bool hundreds = false;
    bool centred = false;
    Val colonY = ty - 1;  // the separators sit a pixel above the digits
    Call(fn::draw_set_font, global[g::fontParameters][font][0]);
    Call(fn::draw_set_halign, 0);
    Val cell = global[g::fontParameters][font][1];
    Val gap = cell - 1;
    Val hours = self[timerArray][timer][0];
    Val minutes = self[timerArray][timer][1];
    // The working copies of the row's hours and minutes: a field marked -1
    // is left out. The instance's own timerArray is not changed.
    Val shownHours = hours;
    Val shownMinutes = minutes;
    Val hoursWidth = self[sHours][timer][1];
    Val minutesWidth = self[sMins][timer][1];
    Val secondsWidth = self[sSecs][timer][1];
    const bool onObject = Eq(object, AssetRef(REF_OBJECT, oFileSelect)) && IsTrue(self[isInView]);
    if (onObject) {
        centred = true;
        tx += secondsWidth + gap;
        if (Ge(hours, 10000)) tx -= cell;
        if (Ge(hours, 1000)) tx -= cell;
        if (Ge(hours, 100)) hundreds = true;
        width = hoursWidth + gap + minutesWidth + gap + secondsWidth;
        if (hundreds) tx += cell - 0.5;
        tx -= (self[sprite_width] - width) * 0.5 + 2;
    }
    if (centred && Eq(hours, 0)) shownHours = -1;
    if (Ne(shownHours, -1)) {
        Call(store_Text, tx, ty, self[sHours][timer][0], font, colour, 0, undefined, undefined, undefined, undefined, event);
        tx += hoursWidth;
        Call(store_Text, tx, colonY, ":"_s, font, colour, 0, undefined, undefined, undefined, undefined, event);
        tx += gap;
    } else if (onObject) {
        tx += cell + gap * 0.5;
    }
    if (centred && Eq(hours, 0) && Eq(minutes, 0)) shownMinutes = -1;
    if (Ne(shownMinutes, -1)) {
        Call(store_Text, tx, ty, self[sMins][timer][0], font, colour, 0, undefined, undefined, undefined, undefined, event);
        tx += minutesWidth;
        Call(store_Text, tx, colonY, ":"_s, font, colour, 0, undefined, undefined, undefined, undefined, event);
        tx += gap;
    } else if (onObject) {
        tx += cell + gap * 0.5;
    }
    Call(store_Text, tx, ty, self[sSecs][timer][0], font, colour, 0, undefined, undefined, undefined, undefined, event);
    if (hundreds) return;
    tx += secondsWidth;
    Call(store_Text, tx, colonY, "."_s, font, colour, 0, undefined, undefined, undefined, undefined, event);
    tx += gap;
    Call(store_Text, tx, ty, self[sFsecs][timer][0], font, colour, 0, undefined, undefined, undefined, undefined, event);
}

// ---- prompt and pulse variables ----

// function binding_Variables(): the caller's button-prompt working
// variables, each per-slot array with slot 0 only, and a new request queue.
KWL_ROUTINE(kwl_Script_binding_Variables, 0) {
    self[canDrawText] = 1;
    self[bDesign] = -1;
    self[bDesign][0] = AssetRef(REF_SPRITE, kSpriteButtonPrompt);
    self[bLength] = 1;
    self[bText] = -1;
    self[bText][0] = ""_s;
    self[bSymbolFrame] = -1;
    self[bSymbolFrame][0] = -1;
    self[buttonFrame] = -1;
    self[buttonFrame][0] = 0;
    self[buttonFrameCountdown] = -1;
    self[buttonFrameCountdown][0] = 12;
    self[buttonFrameLast] = -1;
    self[buttonFrameLast][0] = 12;
    self[bTextOffset_X] = -1;
    self[bTextOffset_X][0] = 0;
    self[bTextOffset_Y] = -1;
    self[bTextOffset_Y][0] = 0;
    self[bColour] = -1;
    self[bColour][0] = 16777215;
    self[bKeyScale] = -1;
    self[bKeyScale][0] = 1;
    self[bKeyWidth] = -1;
    self[bKeyWidth][0] = 0;
    self[bStringLength] = -1;
    self[bStringLength][0] = 0;
    self[bStartFrame] = -1;
    self[bStartFrame][0] = 0;
    self[yScale] = -1;
    self[yScale][0] = 0.1;
    self[drawBinding] = 0;
    self[queue_ButtonPrompts] = Call(fn::ds_queue_create);
    self[promptType] = -1;
    self[promptTimer] = 0;
    self[prompted] = 0;
    self[aLength] = 0;
}

// function text_Pulse(setUp = 0, strength = 0.05, direction = 1, min = 0,
// max = 0.5): a triangle oscillator in text_PulseValue. The call that meets
// a turning point only reverses; with flashes off the value stays at 0.
KWL_ROUTINE(kwl_Script_text_Pulse, 5) {
    if (IsTrue(arg(0, 0))) {
        self[text_Pulse_Strength] = arg(1, 0.05);
        self[text_Pulse_Direction] = arg(2, 1);
        self[text_Pulse_Min] = arg(3, 0);
        self[text_Pulse_Max] = arg(4, 0.5);
        self[text_PulseValue] = self[text_Pulse_Min];
        return;
    }
    if (Not(global[g::option_Gameplay_Flashes])) {
        self[text_PulseValue] = 0;
        return;
    }
    if (Eq(self[text_Pulse_Direction], 1)) {
        if (Lt(self[text_PulseValue], self[text_Pulse_Max])) {
            self[text_PulseValue] += self[text_Pulse_Strength];
        } else {
            self[text_Pulse_Direction] = -self[text_Pulse_Direction];
        }
    } else if (Gt(self[text_PulseValue], self[text_Pulse_Min])) {
        self[text_PulseValue] -= self[text_Pulse_Strength];
    } else {
        self[text_Pulse_Direction] = -self[text_Pulse_Direction];
    }
}

// ---- animation start frame ----

// function draw_StartFrame(setIndex = 1): a start frame from the caller's
// place in the room (clamped into it), so neighbours of one object do not
// animate in step; sprites of one or two frames start at 0. With setIndex
// false the frame goes to startFrame and the built-in animation stops.
KWL_ROUTINE(kwl_Script_draw_StartFrame, 1) {
    Val setIndex = arg(0, 1);
    Val cx = Clamp(self[x], 1, self[room_width]);
    Val cy = Clamp(self[y], 1, self[room_height]);
    Val frames = self[image_number] - 1;
    Val start = 0;
    if (Gt(frames, 1)) start = (Call(fn::floor, cx / Val(10)) + Call(fn::floor, cy / Val(10))) * 0.5;
    if (IsTrue(setIndex)) {
        self[image_index] = start;
    } else {
        self[startFrame] = start;
        self[image_speed] = Call(imageSpeed_Scale, 0, undefined);
    }
}
