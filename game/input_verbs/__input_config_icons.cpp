// __input_config_icons: the library's default icon tables, filled once as
// the game starts: the three fallback icons, an empty keyboard and mouse
// category, and the icons of nine gamepad families by binding label.
#include "game/names/Names.h"

namespace {

// One icon table entry: a binding label and the icon text registered for it. Both members are
// references, so a row copies no text, and the strings it is bound to must outlive the table.
struct IconRow {
    const kwl::Str& label;
    const kwl::Str& icon;
};

// The labels every family with two sticks names the same way.
#define KW_ICONS_DPAD                                                              \
    {"gamepad dpad left"_s, "dpad left"_s}, {"gamepad dpad right"_s, "dpad right"_s}, \
        {"gamepad dpad up"_s, "dpad up"_s}, {"gamepad dpad down"_s, "dpad down"_s}
// Expands to eight rows, four directions for each stick, with no trailing comma, so the table
// using it supplies the separator. The stick clicks stay out because their icons differ by family:
// "L3" in the PlayStation tables, "thumbstick l click" in the Xbox ones.
#define KW_ICONS_STICKS                                                                        \
    {"gamepad thumbstick l left"_s, "thumbstick l left"_s},                                    \
        {"gamepad thumbstick l right"_s, "thumbstick l right"_s},                              \
        {"gamepad thumbstick l up"_s, "thumbstick l up"_s},                                    \
        {"gamepad thumbstick l down"_s, "thumbstick l down"_s},                                \
        {"gamepad thumbstick r left"_s, "thumbstick r left"_s},                                \
        {"gamepad thumbstick r right"_s, "thumbstick r right"_s},                              \
        {"gamepad thumbstick r up"_s, "thumbstick r up"_s},                                    \
        {"gamepad thumbstick r down"_s, "thumbstick r down"_s}

// Face labels name positions, not printed letters, so each table decides what a position shows:
// "gamepad face south" is "A" here, "B" in kSwitch and "cross" in kPs5. The two macros add 12 rows
// to the 17 written out, 29 in all.
const IconRow kXboxOne[] = {
    {"gamepad face south"_s, "A"_s}, {"gamepad face east"_s, "B"_s},
    {"gamepad face west"_s, "X"_s}, {"gamepad face north"_s, "Y"_s},
    {"gamepad shoulder l"_s, "LB"_s}, {"gamepad shoulder r"_s, "RB"_s},
    {"gamepad trigger l"_s, "LT"_s}, {"gamepad trigger r"_s, "RT"_s},
    {"gamepad select"_s, "view"_s}, {"gamepad start"_s, "menu"_s},
    KW_ICONS_DPAD, KW_ICONS_STICKS,
    {"gamepad thumbstick l click"_s, "thumbstick l click"_s},
    {"gamepad thumbstick r click"_s, "thumbstick r click"_s},
    {"gamepad misc 1"_s, "share"_s},
    {"gamepad paddle 1"_s, "P1"_s}, {"gamepad paddle 2"_s, "P2"_s},
    {"gamepad paddle 3"_s, "P3"_s}, {"gamepad paddle 4"_s, "P4"_s},
};

// Compared with kPs4, select shows "create" instead of "share", and there are extra rows for misc
// 1 and two paddles. The paddle icons "RB" and "LB" are separate from the shoulder icons "R1" and
// "L1", and paddle 1 is the right-hand one.
const IconRow kPs5[] = {
    {"gamepad face south"_s, "cross"_s}, {"gamepad face east"_s, "circle"_s},
    {"gamepad face west"_s, "square"_s}, {"gamepad face north"_s, "triangle"_s},
    {"gamepad shoulder l"_s, "L1"_s}, {"gamepad shoulder r"_s, "R1"_s},
    {"gamepad trigger l"_s, "L2"_s}, {"gamepad trigger r"_s, "R2"_s},
    {"gamepad select"_s, "create"_s}, {"gamepad start"_s, "options"_s},
    KW_ICONS_DPAD, KW_ICONS_STICKS,
    {"gamepad thumbstick l click"_s, "L3"_s}, {"gamepad thumbstick r click"_s, "R3"_s},
    {"gamepad touchpad click"_s, "touchpad click"_s},
    {"gamepad misc 1"_s, "mic"_s},
    {"gamepad paddle 1"_s, "RB"_s}, {"gamepad paddle 2"_s, "LB"_s},
};

// The letters are swapped in pairs against kXboxOne: south and east give B and A, west and north
// give Y and X. Copying face rows between the two tables would therefore show the player the wrong
// button.
const IconRow kSwitch[] = {
    {"gamepad face south"_s, "B"_s}, {"gamepad face east"_s, "A"_s},
    {"gamepad face west"_s, "Y"_s}, {"gamepad face north"_s, "X"_s},
    {"gamepad shoulder l"_s, "L"_s}, {"gamepad shoulder r"_s, "R"_s},
    {"gamepad trigger l"_s, "ZL"_s}, {"gamepad trigger r"_s, "ZR"_s},
    {"gamepad select"_s, "minus"_s}, {"gamepad start"_s, "plus"_s},
    KW_ICONS_DPAD, KW_ICONS_STICKS,
    {"gamepad thumbstick l click"_s, "thumbstick l click"_s},
    {"gamepad thumbstick r click"_s, "thumbstick r click"_s},
    {"gamepad guide"_s, "home"_s}, {"gamepad misc 1"_s, "capture"_s},
};

// A single Joy-Con: one stick, no triggers, no d-pad.
const IconRow kJoyConLeft[] = {
    {"gamepad face south"_s, "face south"_s}, {"gamepad face east"_s, "face east"_s},
    {"gamepad face west"_s, "face west"_s}, {"gamepad face north"_s, "face north"_s},
    {"gamepad shoulder l"_s, "SL"_s}, {"gamepad shoulder r"_s, "SR"_s},
    {"gamepad select"_s, "capture"_s}, {"gamepad start"_s, "minus"_s},
    {"gamepad thumbstick l left"_s, "thumbstick left"_s}, {"gamepad thumbstick l right"_s, "thumbstick right"_s},
    {"gamepad thumbstick l up"_s, "thumbstick up"_s}, {"gamepad thumbstick l down"_s, "thumbstick down"_s},
    {"gamepad thumbstick l click"_s, "thumbstick click"_s},
};

// Differs from kJoyConLeft only in select and start, "home" and "plus" here against "capture" and
// "minus" there. The single stick is listed under the "thumbstick l" labels on this side too, and
// its icons drop the l, so KW_ICONS_STICKS can't be used.
const IconRow kJoyConRight[] = {
    {"gamepad face south"_s, "face south"_s}, {"gamepad face east"_s, "face east"_s},
    {"gamepad face west"_s, "face west"_s}, {"gamepad face north"_s, "face north"_s},
    {"gamepad shoulder l"_s, "SL"_s}, {"gamepad shoulder r"_s, "SR"_s},
    {"gamepad select"_s, "home"_s}, {"gamepad start"_s, "plus"_s},
    {"gamepad thumbstick l left"_s, "thumbstick left"_s}, {"gamepad thumbstick l right"_s, "thumbstick right"_s},
    {"gamepad thumbstick l up"_s, "thumbstick up"_s}, {"gamepad thumbstick l down"_s, "thumbstick down"_s},
    {"gamepad thumbstick l click"_s, "thumbstick click"_s},
};

// The kXboxOne layout with "back" and "start" in place of "view" and "menu", and with no misc or
// paddle rows.
const IconRow kXbox360[] = {
    {"gamepad face south"_s, "A"_s}, {"gamepad face east"_s, "B"_s},
    {"gamepad face west"_s, "X"_s}, {"gamepad face north"_s, "Y"_s},
    {"gamepad shoulder l"_s, "LB"_s}, {"gamepad shoulder r"_s, "RB"_s},
    {"gamepad trigger l"_s, "LT"_s}, {"gamepad trigger r"_s, "RT"_s},
    {"gamepad select"_s, "back"_s}, {"gamepad start"_s, "start"_s},
    KW_ICONS_DPAD, KW_ICONS_STICKS,
    {"gamepad thumbstick l click"_s, "thumbstick l click"_s},
    {"gamepad thumbstick r click"_s, "thumbstick r click"_s},
};

// "share" is the select icon here but the misc 1 icon in kXboxOne, so an icon name identifies a
// button only together with its family.
const IconRow kPs4[] = {
    {"gamepad face south"_s, "cross"_s}, {"gamepad face east"_s, "circle"_s},
    {"gamepad face west"_s, "square"_s}, {"gamepad face north"_s, "triangle"_s},
    {"gamepad shoulder l"_s, "L1"_s}, {"gamepad shoulder r"_s, "R1"_s},
    {"gamepad trigger l"_s, "L2"_s}, {"gamepad trigger r"_s, "R2"_s},
    {"gamepad select"_s, "share"_s}, {"gamepad start"_s, "options"_s},
    KW_ICONS_DPAD, KW_ICONS_STICKS,
    {"gamepad thumbstick l click"_s, "L3"_s}, {"gamepad thumbstick r click"_s, "R3"_s},
    {"gamepad touchpad click"_s, "touchpad click"_s},
};

// Also serves PS3 pads, since __input_define_gamepad_types gives "PS3Controller" the type "psx".
// It has the kPs4 shoulder, trigger and stick click icons, but no touchpad row, and plain "select"
// and "start".
const IconRow kPsx[] = {
    {"gamepad face south"_s, "cross"_s}, {"gamepad face east"_s, "circle"_s},
    {"gamepad face west"_s, "square"_s}, {"gamepad face north"_s, "triangle"_s},
    {"gamepad shoulder l"_s, "L1"_s}, {"gamepad shoulder r"_s, "R1"_s},
    {"gamepad trigger l"_s, "L2"_s}, {"gamepad trigger r"_s, "R2"_s},
    {"gamepad select"_s, "select"_s}, {"gamepad start"_s, "start"_s},
    KW_ICONS_DPAD, KW_ICONS_STICKS,
    {"gamepad thumbstick l click"_s, "L3"_s}, {"gamepad thumbstick r click"_s, "R3"_s},
};

// The GameCube pad: one shoulder button (Z) and analogue triggers.
const IconRow kGameCube[] = {
    {"gamepad face south"_s, "A"_s}, {"gamepad face east"_s, "X"_s},
    {"gamepad face west"_s, "B"_s}, {"gamepad face north"_s, "Y"_s},
    {"gamepad shoulder r"_s, "Z"_s},
    {"gamepad trigger l"_s, "L"_s}, {"gamepad trigger r"_s, "R"_s},
    {"gamepad start"_s, "start"_s},
    KW_ICONS_DPAD, KW_ICONS_STICKS,
    {"gamepad thumbstick l click"_s, "thumbstick l click"_s},
    {"gamepad thumbstick r click"_s, "thumbstick r click"_s},
    {"gamepad guide"_s, "home"_s}, {"gamepad misc 1"_s, "capture"_s},
};

#undef KW_ICONS_DPAD
#undef KW_ICONS_STICKS

// Ties a simple controller type to its icon table. The row count travels with the pointer because
// the tables differ in length and a bare pointer does not carry the array's size.
struct Family {
    const kwl::Str& type;
    const IconRow* rows;
    size_t count;
};

// Takes the table by reference to array so that the compiler deduces N from it. Rows can then be
// added to or removed from a table without a count to update by hand; passing a plain pointer
// would not compile.
template <size_t N>
constexpr Family FamilyOf(const kwl::Str& type, const IconRow (&rows)[N]) {
    // Family keeps a reference to type, not a copy, so the string passed in must outlive the
    // returned value.
    return Family{type, rows, N};
}

// The type strings are the same ones __input_define_gamepad_types gives as values, and the
// spelling has to agree for a detected pad to match its icons. The type "unknown" has no table
// here. A new family needs a row table and an entry in this list.
const Family kFamilies[] = {
    FamilyOf("xbox one"_s, kXboxOne),
    FamilyOf("ps5"_s, kPs5),
    FamilyOf("switch"_s, kSwitch),
    FamilyOf("switch joycon left"_s, kJoyConLeft),
    FamilyOf("switch joycon right"_s, kJoyConRight),
    FamilyOf("xbox 360"_s, kXbox360),
    FamilyOf("ps4"_s, kPs4),
    FamilyOf("psx"_s, kPsx),
    FamilyOf("gamecube"_s, kGameCube),
};

}  // namespace

// The file's top-level code. It makes sure the library is up first: the
// registry it fills is made by the library's initialisation.
KWL_ROUTINE(kwl_GlobalScript___input_config_icons, 0) {
    Call(input_initialize_);
    // These three calls set one icon each and belong to no device category; the text is what
    // stands in when there is no ordinary binding icon to give.
    Call(input_icon_not_a_binding, "Not a binding"_s);
    Call(input_icon_empty, "Empty"_s);
    Call(input_icon_touch, "Virtual button"_s);
    // Called for its effect alone: the result is dropped and no rows are added to it, unlike the
    // gamepad categories below.
    Call(input_icons_keyboard_and_mouse);
    // Families are registered in the order of kFamilies, and the rows of each in table order.
    for (const Family& family : kFamilies) {
        Val category = Call(input_icons_gamepad, family.type);
        for (size_t r = 0; r < family.count; ++r) {
            // Each add is called on the result of the one before, as in a chained call, so add
            // must return something that accepts the next add. For "psx" this runs 24 times on
            // from the category fetched above.
            category = Of(category).Call(names::add, family.rows[r].label, family.rows[r].icon);
        }
    }
}
