// The parallax layer, pParallax: the parent of every background picture of a
// stage. A few frames after its creation a layer reads its distance class
// (bgParallaxDepth) and light level (bgBacklight) from its object name, as in
// "oBackground_4_Stars_1" (class 4, kind "Stars"), measures the wrap
// distances of its automatic scroll and asks the camera for a colour refresh.
// The camera places it by its class every frame; the parallax batcher scrolls
// and wraps it; its draw event hands it to the background drawing script.
#include "game/names/Names.h"
#include "game/assets/Assets.h"

namespace {

// The fog colour a layer starts with: red 15, green 10, blue 24.
constexpr double kDefaultFog = 1575439;
// A class preset to this keeps the layer out of the name rules.
constexpr double kNoNameRules = 9999;
// The light level the kind words start from, before the class takes its share.
constexpr double kBaseLight = 0.9;
// What a class takes from the base light level, for classes 1 to 6.
constexpr double kClassShade[7] = {0, 0.7, 0.6, 0.5, 0.4, 0.3, 0.2};
// A "Skyline" layer's alpha is this less its light level before inversion.
constexpr double kSkylineAlpha = 1.2;

// The kind words of layers that are always fully lit.
bool FullyLit(const Val& kind) {
    return Eq(kind, "Aurora"_s) || Eq(kind, "Sky"_s) || Eq(kind, "Stage"_s) || Eq(kind, "Sunset"_s) ||
           Eq(kind, "Tornado"_s);
}

}  // namespace

// update_Scroll(): whether the layer scrolls by itself, the signs of its
// speeds and its wrap distances, the size of its sprite's nine-slice centre
// (the whole sprite without borders), axes swapped for a quarter-turned layer.
KWL_ROUTINE_NAMED(pParallax_update_Scroll, "kwl_Script_update_Scroll@kwl_Object_pParallax_Create_0", 0) {
    if (Ne(self[customScroll], 0)) {
        self[scroll] = 0;
    } else {
        self[scroll] = Abs(self[scrollSpeedY]) + Abs(self[scrollSpeedX]);
    }
    self[signScrollX] = Sign(self[scrollSpeedX]);
    self[signScrollY] = Sign(self[scrollSpeedY]);
    // A layer without a sprite has no nine-slice record and no size: its wrap
    // distances are 0 rather than a failed read.
    Val w = 0;
    Val h = 0;
    Val across = 0;
    Val down = 0;
    if (IsTrue(Call(fn::sprite_exists, self[sprite_index]))) {
        Val slice = Call(fn::sprite_get_nineslice, self[sprite_index]);
        w = Call(fn::sprite_get_width, self[sprite_index]);
        h = Call(fn::sprite_get_height, self[sprite_index]);
        across = slice[right] + slice[left];
        down = slice[bottom] + slice[top];
    }
    Val angle = Abs(self[image_angle]);
    if (Eq(angle, 90) || Eq(angle, 270)) {
        self[scrollDistanceY] = w - across;
        self[scrollDistanceX] = h - down;
    } else {
        self[scrollDistanceX] = w - across;
        self[scrollDistanceY] = h - down;
    }
}

KWL_EVENT(kwl_Object_pParallax_Create_0) {
    Call(object_Variables);
    self[startX] = self[x];
    self[startY] = self[y];
    self[lastX] = self[x];
    self[lastY] = self[y];
    self[scroll] = 0;
    self[scrollX] = 0;
    self[scrollY] = 0;
    self[scrollSpeedX] = 0;
    self[scrollSpeedY] = 0;
    self[scrollDistanceX] = 0;
    self[scrollDistanceY] = 0;
    self[customScroll] = 0;
    self[isInView] = 0;
    self[hide] = 0;
    self[backlight] = 1;
    self[bgColour] = kDefaultFog;
    self[bgParallaxDepth] = -1;
    self[bgParallaxMatch] = -1;
    self[bgBacklight] = -1;
    self[silhouette] = 0;
    self[isAnimated] = 1;
    self[drawOffset_X2] = 0;
    self[drawOffset_Y2] = 0;
    self[update_Scroll] = Method(pParallax_update_Scroll);
    self[alarm][0] = Call(timer_StaggerCreation);
    self[bgUpdate] = 0;
    self[cR] = 0;
    self[cG] = 0;
    self[cB] = 0;
}

namespace {

// Whether piece `i` of the split name exists, and whether it is a number as
// a name writes one: digits with at most one decimal point, after an optional
// minus sign ("4", "4.5", "-1"). The class is that number rounded.
bool HasPiece(kwl::Frame& f, const Val& pieces, int i) { return Gt(f.Call(fn::array_length, pieces), i); }
bool IsNumber(kwl::Frame& f, const Val& piece) {
    Val body = piece;
    if (Eq(f.Call(fn::string_char_at, body, 1), "-"_s)) body = f.Call(fn::string_delete, body, 1, 1);
    // One decimal point at most: with the first taken out, digits alone remain.
    Val digits = f.Call(fn::string_replace, body, "."_s, ""_s);
    return Gt(f.Call(fn::string_length, digits), 0) && Eq(f.Call(fn::string_digits, digits), digits);
}

// The name rules: false when the name cannot be read (not a string, too few
// pieces, a class piece that is not a number). They are checked before each
// read, so a bad name fails the same way whether or not runtime errors throw.
bool ReadName(kwl::Frame& f) {
    auto& self = f.self;
    if (Eq(self[bgParallaxMatch], -1)) self[bgParallaxMatch] = f.Call(fn::object_get_name, self[object_index]);
    if (Not(f.Call(fn::is_string, self[bgParallaxMatch]))) return false;
    Val pieces = f.Call(fn::string_split, self[bgParallaxMatch], "_"_s);
    if (Eq(self[bgParallaxDepth], -1)) {
        if (!HasPiece(f, pieces, 1) || !IsNumber(f, pieces[1])) return false;
        // The runtime's rounding: a half goes to the even class (4.5 gives 4).
        self[bgParallaxDepth] = f.Call(fn::round, f.Call(fn::real, pieces[1]));
    }
    if (!Eq(self[bgBacklight], -1)) return true;
    if (!HasPiece(f, pieces, 2)) return false;
    Val kind = pieces[2];
    if (!FullyLit(kind)) {
        for (int k = 1; k <= 6; ++k) {
            if (Eq(self[bgParallaxDepth], k)) self[bgBacklight] = kBaseLight - kClassShade[k];
        }
        if (Eq(kind, "Skyline"_s)) self[image_alpha] = kSkylineAlpha - self[bgBacklight];
    }
    self[bgBacklight] = Clamp(1 - self[bgBacklight], 0, 1);
    return true;
}

}  // namespace

// The set-up: the class and light level from the name, unless preset. A name
// that cannot be read leaves the layer unplaced (class -1) and fully lit;
// nothing is reported.
KWL_EVENT(kwl_Object_pParallax_Alarm_0) {
    if (!Eq(self[bgParallaxDepth], kNoNameRules)) {
        bool read = false;
        KWL_TRY {
            read = ReadName(*this);
        } KWL_CATCH(e) {
            read = false;
        }
        if (!read) {
            self[bgParallaxDepth] = -1;
            self[bgBacklight] = 1;
        }
    }
    CallMethod(self[update_Scroll]);
    self[image_speed] = self[image_speed] * self[isAnimated];
    self[bgUpdate] = 1;
}

// Drawn at its draw offsets, shaded when it has a class or is a silhouette.
KWL_EVENT(kwl_Object_pParallax_Draw_0) {
    bool shade = IsTrue(self[bgParallaxDepth]) || IsTrue(self[silhouette]);
    Call(drawEvent_Background, undefined, undefined, shade ? 1 : 0);
}
