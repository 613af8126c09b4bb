// The colour-tuning panel for the day-and-night lighting. A panel placed in a
// room builds eight horizontal sliders on its first end step, each a track
// (oSlider_Bar) carrying a knob (oSlider) that the mouse drags; it sets the
// knobs from the day-night object's current key, moves the lighting to the
// time at which key 0 is shown, and from then on turns the knob positions
// into the day-night object's key-0 values every frame, listing each
// channel's name and value beside the tracks.
#include "game/objects/flow/oStage.h"
#include "game/assets/Assets.h"

namespace {

namespace a = game::assets;

// A track spans this many pixels from its zero point, startX - kHalfTrack.
constexpr double kTrack = 100;
constexpr double kHalfTrack = 50;
constexpr double kWhite = 16777215;
// The day-night time at which the lighting is key 0.
constexpr double kKeyZeroTime = 1;
constexpr double kRowSpacing = 12;
// Labels end, and values start, this share of a row away from the panel.
constexpr double kTextGap = 0.25;
constexpr double kAlignRight = 2, kAlignLeft = 0;
// The begin step's text mode: clear the queues, or keep them while the room
// has just started.
constexpr double kClearTexts = 9999;

// One channel: its label, the panel's track, knob offset and result
// variables (the day-night object's variable has the track's name), where
// its key value comes from, and how knob pixels map to values.
struct Channel {
    const kwl::Str* label;
    kwl::Var* track;
    kwl::Var* offset;
    kwl::Var* result;
    bool colour;  // from the key's colour, else from its tones
    int element;
    double pixelsPerUnit;  // knob pixels per unit of the key value
    double base;           // knob pixels of the value 0
    double unitPerPixel;   // result per pixel of offset
    bool rounded;          // a colour byte, rounded
    double fallback;       // the value when no day-night object exists
};
const Channel kChannels[] = {
    {&"R"_s, &colour_r, &rP, &rResult, true, 0, 100, 0, 255 * 0.01, true, 1},
    {&"G"_s, &colour_g, &gP, &gResult, true, 1, 100, 0, 255 * 0.01, true, 1},
    {&"B"_s, &colour_b, &bP, &bResult, true, 2, 100, 0, 255 * 0.01, true, 1},
    {&"CON"_s, &con, &conP, &conResult, false, 0, 50, 0, 0.02, false, 0},
    {&"SAT"_s, &sat, &satP, &satResult, false, 1, 50, 0, 0.02, false, 0},
    {&"BRT"_s, &brt, &brtP, &brtResult, false, 2, 50, 50, 0.02, false, 0},
    {&"POPS"_s, &popS, &popSP, &popSResult, false, 3, 100, 0, 0.01, false, 0},
    {&"POPT"_s, &popT, &popTP, &popTResult, false, 4, 100, 0, 0.01, false, 0},
};
constexpr int kChannelCount = 8;

}  // namespace

KWL_EVENT(kwl_Object_oSlider_Create_0) {
    self[sliderID] = -1;
    self[skip] = 0;
    self[colliding] = 0;
}

// The left button over this knob.
KWL_EVENT(kwl_Object_oSlider_Mouse_0) { self[colliding] = 1; }

// The left button anywhere: a knob under the button grabs when no knob holds
// the grab; a held knob follows the mouse across.
KWL_EVENT(kwl_Object_oSlider_Mouse_50) {
    self[skip] = 0;
    for (auto knob : With(Obj(a::oSlider))) {
        if (IsTrue(self[sliderID])) {
            other[skip] = 1;
            break;
        }
    }
    if (Eq(self[skip], 0) && Eq(self[colliding], 1)) self[sliderID] = self[id];
    if (IsTrue(self[sliderID])) self[x] = self[mouse_x];
}

KWL_EVENT(kwl_Object_oSlider_Mouse_56) {
    self[sliderID] = -1;
    self[colliding] = 0;
}

KWL_EVENT(kwl_Object_oSlider_Bar_Create_0) {
    self[slider] = Call(fn::instance_create_depth, self[x], self[y], self[depth] - 1, Obj(a::oSlider));
}

// The knob stays within the track.
KWL_EVENT(kwl_Object_oSlider_Bar_Step_0) {
    if (Not(self[slider])) return;
    Val left = self[bbox_left], right = self[bbox_right];
    for (auto knob : With(self[slider])) {
        if (Lt(self[x], left)) self[x] = left;
        if (Gt(self[x], right)) self[x] = right;
    }
}

KWL_EVENT(kwl_Object_oSlider_DayNight_Create_0) {
    Call(object_Variables);
    Call(text_Variables, undefined, undefined);
    self[canDrawText] = 1;
    self[iOffset] = kRowSpacing;
    self[colour_r] = -1;
}

KWL_EVENT(kwl_Object_oSlider_DayNight_Step_1) {
    Call(text_Variables, kClearTexts + global[g::room_JustStarted]);
}

KWL_EVENT(kwl_Object_oSlider_DayNight_Step_2) {
    Val d = 0;
    self[startX] = self[x];
    Val x0 = self[startX] - kHalfTrack;
    if (Not(self[colour_r])) {
        for (int i = 0; i < kChannelCount; ++i) {
            self[*kChannels[i].track] =
                Call(fn::instance_create_depth, self[x], self[y] + d, self[depth] - 1, Obj(a::oSlider_Bar));
            if (i < kChannelCount - 1) d += self[iOffset];
        }
        Val value[kChannelCount];
        for (int i = 0; i < kChannelCount; ++i) value[i] = kChannels[i].fallback;
        for (auto lighting : With(Obj(a::oDayNight))) {
            Val key = Eq(self[newTime], kKeyZeroTime) ? Val(self[key_next]) : Val(self[key_previous]);
            for (int i = 0; i < kChannelCount; ++i) {
                const Channel& c = kChannels[i];
                value[i] = c.colour ? Val(self[color][key][c.element]) : Val(self[con_sat_brt][key][c.element]);
            }
            if (!Eq(self[newTime], kKeyZeroTime)) {
                self[newTime] = kKeyZeroTime;
                global[g::dayNight_Time] = self[newTime];
            }
            for (int i = 0; i < kChannelCount; ++i) {
                const Channel& c = kChannels[i];
                self[*c.track] = c.colour ? value[i] * 255 : value[i];
            }
        }
        for (int i = 0; i < kChannelCount; ++i) {
            const Channel& c = kChannels[i];
            Val knob = Of(self[*c.track])[slider];
            Of(knob)[x] = x0 + value[i] * c.pixelsPerUnit + c.base;
        }
    }
    for (const Channel& c : kChannels) {
        Val knob = Of(self[*c.track])[slider];
        self[*c.offset] = Of(knob)[x] - x0 - c.base;
    }
    for (const Channel& c : kChannels) {
        if (c.rounded) {
            self[*c.result] = Call(fn::round, 255 * (self[*c.offset] * 0.01));
        } else {
            self[*c.result] = self[*c.offset] * c.unitPerPixel;
        }
    }
    for (auto lighting : With(Obj(a::oDayNight))) {
        for (const Channel& c : kChannels) self[*c.track] = other[*c.result];
    }
    d = 0;
    Val font = Call(font_Set, 0);
    for (int i = 0; i < kChannelCount; ++i) {
        const Channel& c = kChannels[i];
        Val row = self[y] + d;
        Call(store_Text, self[bbox_left] - self[iOffset] * kTextGap, row, *c.label, font, kWhite, kAlignRight,
             undefined, undefined, undefined, undefined, 0);
        Call(store_Text, self[bbox_right] + self[iOffset] * kTextGap, row, self[*c.result], font, kWhite, kAlignLeft,
             undefined, undefined, undefined, undefined, 0);
        if (i < kChannelCount - 1) d += self[iOffset];
    }
}

KWL_EVENT(kwl_Object_oSlider_DayNight_Draw_0) { Call(draw_TextSurface); }

// Knobs first, then tracks, then the panel.
KWL_EVENT(kwl_Object_oSlider_DayNight_Alarm_0) {
    for (const Channel& c : kChannels) Call(fn::instance_destroy, Of(self[*c.track])[slider]);
    for (const Channel& c : kChannels) Call(fn::instance_destroy, self[*c.track]);
    Call(object_Destroy);
}

KWL_EVENT(kwl_Object_oSlider_DayNight_Other_5) { Call(clear_Surface_Text); }

KWL_EVENT(kwl_Object_oSlider_DayNight_Destroy_0) { Call(clear_Surface_Text); }
