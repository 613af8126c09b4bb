// __input_gamepad_set_type: a gamepad record's raw, simple and guessed
// controller type. An XInput slot is typed as an Xbox-like pad; otherwise
// the raw type dictionary answers by vendor-and-product key, else the type
// is guessed from the description (with a suffix for guitars, drums and the
// like). A few devices that report themselves wrongly are then overridden by
// key and shape. The simple type comes last, from the final raw type. Runs
// with the record as self.
#include "game/names/Names.h"

// Run fills state and key before any step reads them. The steps hand results on through the record
// itself: Guess writes raw_type, Suffix appends to it, Overrides may replace it, and Run then
// looks up the simple type from what is left.
struct InputGamepadSetType : kwl::Frame {
    Val state;  // the library global state
    Val key;    // vendor and product ids joined
    // Set only when the type has to be guessed, so Contains and Any have nothing to search on the
    // XInput and dictionary paths. Overrides runs on those paths too and must not use them.
    Val text;   // the description, lower-cased

    void Run();
    void Guess();
    void Suffix();
    void Overrides();
    // An override: the trace, then the new description and raw type.
    void Override(const In& opening, const In& closing, const In& description, const In& rawType);
    // Whether the record has these counts (a negative count is not tested).
    bool Counts(int buttons, int axes, int hats);
    // Whether the GUID of the slot above, or else below, holds both groups.
    bool Neighbour(const In& first, const In& second);
    bool Contains(const Str& a) { return IsTrue(Call(input_string_contains_, text, a)); }
    template <class... A>
    bool Any(A&&... pieces) {
        return IsTrue(Call(input_string_contains_, text, static_cast<A&&>(pieces)...));
    }
};

KWL_ROUTINE_FRAME(kwl_Script___input_gamepad_set_type, InputGamepadSetType, 0);

void InputGamepadSetType::Run() {
    state = Call(input_global_);
    // The ids are strings, so + joins them: "8f0e" and "1330" give "8f0e1330". Off desktop,
    // __input_gamepad_set_vid_pid leaves both empty and the key is "". That routine has to run
    // first.
    key = self[vendor] + self[product];
    // Tested before the dictionary, so an XInput slot gets this type even when its key is listed.
    // The flag is undefined off desktop, hence the comparison with true.
    if (Eq(self[names::xinput], true)) {
        self[raw_type] = "CommunityLikeXBox"_s;
        self[guessed_type] = true;
    } else if (IsTrue(Call(fn::variable_struct_exists, state[raw_type_dictionary_], key))) {
        self[raw_type] = Call(fn::variable_struct_get, state[raw_type_dictionary_], key);
        self[guessed_type] = false;
    } else {
        self[guessed_type] = true;
        // An empty key changes only the wording of the trace; the guess is made the same way.
        if (Eq(key, ""_s)) {
            Call(input_trace_, "Warning! VID+PID not found. Guessing controller type based on description = \""_s, self[description], "\""_s);
        } else {
            Call(input_trace_, "Warning! VID+PID \""_s, key, "\" not found in raw type database. Guessing controller type based on description = \""_s,
                 self[description], "\""_s);
        }
        // Every piece tested in Guess and Suffix is written in lower case to match this text; a
        // capital letter in a new piece would not match.
        text = Call(fn::string_lower, self[description]);
        Guess();
        Suffix();
    }
    // Runs for all three branches, so it can replace a dictionary answer as well as a guess. It
    // has to come before the simple type lookup, which reads raw_type.
    Overrides();
    // The lookup takes the whole raw type, suffix included: "CommunityPSXGuitar" needs an entry of
    // its own and does not fall back to that of "CommunityPSX".
    if (IsTrue(Call(fn::variable_struct_exists, state[simple_type_lookup_], self[raw_type]))) {
        self[simple_type] = Call(fn::variable_struct_get, state[simple_type_lookup_], self[raw_type]);
    } else {
        self[simple_type] = "unknown"_s;
        Call(input_trace_, "Warning! Raw type \""_s, self[raw_type], "\" not found in lookup table, setting simple type to \""_s,
             self[simple_type], "\""_s);
    }
}

// The first description test that holds names the raw type.
void InputGamepadSetType::Guess() {
    // The order of the tests is part of the result: narrow names stand before the broader ones
    // that would also match them.
    if (Contains("neogeo"_s)) {
        self[raw_type] = "CommunityNeoGeo"_s;
    } else if (Contains("8bitdo"_s)) {
        // "8bitdo zero 2" holds "zero" but is excluded here, matches none of the model numbers
        // below and ends as Community8BitDo. Once "8bitdo" is found, no test outside this block is
        // tried, whatever else the description holds.
        if (Any("xbox"_s, "ultimate"_s, "zero"_s) && !Contains("zero 2"_s)) {
            self[raw_type] = "CommunityLikeXBox"_s;
        } else if (Any(" s29"_s, " m30"_s)) {
            self[raw_type] = "CommunitySaturn"_s;
        } else if (Contains(" p30"_s)) {
            self[raw_type] = "CommunityPSX"_s;
        } else if (Contains(" n64"_s)) {
            self[raw_type] = "CommunityN64"_s;
        } else {
            self[raw_type] = "Community8BitDo"_s;
        }
    } else if (Contains("snes"_s)) {
        self[raw_type] = "CommunitySNES"_s;
    } else if (Any("retroid"_s, "odin"_s, "sfc"_s)) {
        self[raw_type] = "CommunitySuperFamicom"_s;
    } else if (Contains("saturn"_s)) {
        self[raw_type] = "CommunitySaturn"_s;
    } else if (Contains("stadia"_s)) {
        self[raw_type] = "CommunityStadia"_s;
    } else if (Any("luna"_s, "amazon game"_s)) {
        self[raw_type] = "CommunityLuna"_s;
    } else if (Contains("ouya"_s)) {
        self[raw_type] = "CommunityOuya"_s;
    } else if (Contains("steam"_s)) {
        self[raw_type] = "SteamController"_s;
    } else if (Any("ps5"_s, "dualsense"_s, "backbone one playstation"_s)) {
        self[raw_type] = "PS5Controller"_s;
    } else if (Any("ps4"_s, "dualshock 4"_s, "sony interactive entertainment wireless controller"_s)) {
        // Has to precede the PSX test, whose plain "dualshock" would also match "dualshock 4".
        self[raw_type] = "CommunityPS4"_s;
    } else if (Any("playstation"_s, "ps1"_s, "ps2"_s, "ps3"_s, "dualshock"_s)) {
        self[raw_type] = "CommunityPSX"_s;
    } else if (Any("gamecube"_s, "wired fight pad pro for nintendo"_s, "core (plus) wired"_s)) {
        // Has to precede the Switch test: "wired fight pad pro for nintendo switch" also holds
        // "for nintendo switch".
        self[raw_type] = "CommunityGameCube"_s;
    } else if (Any("for switch"_s, "for nintendo switch"_s, "switch controller"_s, "switch pro"_s, "lic pro"_s,
                   "mobapad"_s, "wii"_s)) {
        self[raw_type] = "CommunityLikeSwitch"_s;
    } else if (Contains("joy-con (l/r)"_s)) {
        // The closing bracket keeps the pair apart from the single halves: "joy-con (l/r)" does
        // not hold "joy-con (l)".
        self[raw_type] = "SwitchJoyConPair"_s;
    } else if (Any("joy-con (l)"_s, "left joy-con"_s)) {
        self[raw_type] = "SwitchJoyConLeft"_s;
    } else if (Any("joy-con (r)"_s, "right joy-con"_s)) {
        self[raw_type] = "SwitchJoyConRight"_s;
    } else if (Any("xbox elite"_s, "xbox wireless"_s, "xbox one"_s, "xbox bluetooth"_s)) {
        self[raw_type] = "CommunityXBoxOne"_s;
    } else if (Any("xbox 360"_s, "xbox360"_s, "logitech gamepad f"_s)) {
        self[raw_type] = "CommunityXBox360"_s;
    } else if (Contains("xbox"_s)) {
        // Takes the Xbox names left over by the two narrower tests above, so it must stay after
        // them.
        self[raw_type] = "CommunityLikeXBox"_s;
    } else if (Any("nimbus"_s, "horipad ultimate"_s, "mfi"_s)) {
        self[raw_type] = "AppleController"_s;
    } else if (Any("throttle"_s, "flight quadrant"_s)) {
        // Tested before the flight sticks, so "hotas throttle" becomes a throttle although "hotas"
        // alone names a stick.
        self[raw_type] = "SDLThrottle"_s;
    } else if (Any("flightstick"_s, "hotas"_s) || (Any("flight"_s, "sim"_s, "eclipse"_s) && Any("stick"_s, "yoke"_s, "rudder"_s))) {
        self[raw_type] = "SDLFlightstick"_s;
    } else if (Any("driving force"_s, "momo force"_s, "openffboard"_s) ||
               (Contains("wheel"_s) && Any("racing"_s, "steering"_s, "base"_s, "feedback"_s))) {
        // "wheel" alone is not enough; it needs a second word, as in "racing wheel". The names in
        // the first group need no such support.
        self[raw_type] = "SDLWheel"_s;
    } else {
        self[raw_type] = "Unknown"_s;
    }
}

// Instruments and boards that present themselves as gamepads.
void InputGamepadSetType::Suffix() {
    // At most one suffix is added, to whatever Guess chose: "ps3 guitar controller" becomes
    // CommunityPSX, then CommunityPSXGuitar. An unrecognised drum kit becomes UnknownDrumkit.
    if (Contains("drum"_s)) {
        self[raw_type] += "Drumkit"_s;
    } else if (Any("guitar"_s, " fender "_s)) {
        // The spaces around "fender" make it match only as a separate word inside the text, so
        // "defender" does not count, nor does "fender" at the very start or end.
        self[raw_type] += "Guitar"_s;
    } else if (Contains("skateboard"_s)) {
        self[raw_type] += "Skateboard"_s;
    } else if (Any("ddr"_s, "dance"_s) && !Contains("hyperkin"_s)) {
        self[raw_type] += "Dancepad"_s;
    }
}

// When the key matches but the further conditions do not, the record keeps the type it already
// had.
void InputGamepadSetType::Overrides() {
    Val index = self[names::index];
    if (Eq(key, "3412adbe"_s)) {
        if (Counts(12, 6, 0)) Override("Overridding controller "_s, " type to GameCube"_s, "GameCube"_s, "CommunityGameCube"_s);
    } else if (Eq(key, "0d000000"_s)) {
        if (Counts(15, 4, 0)) Override("Overriding controller "_s, " type to MFi"_s, "MFi Extended"_s, "AppleController"_s);
    } else if (Eq(key, "63257505"_s)) {
        // Two shapes share this key: 17 buttons without a hat, or 13 buttons with one hat. The
        // axis count is ignored for both.
        if (Counts(17, -1, 0)) {
            Override("Overriding controller "_s, " type to NeoGeo Mini"_s, "NeoGeo Mini"_s, "CommunityNeoGeoMini"_s);
        } else if (Counts(13, -1, 1)) {
            // The second shape is split further by the engine's own description, in its original
            // case. The two Eq tests need the full string, so the trailing space in "USB "
            // matters. Other descriptions leave the type alone.
            Val reported = Call(fn::gamepad_get_description, index);
            if (Eq(reported, "USB "_s) || Eq(reported, "SWITCH CO.,LTD. Retro-bit Controller"_s)) {
                Override("Overriding controller "_s, " type to Switch"_s, "Saturn Wireless Pro"_s, "CommunityLikeSwitch"_s);
            } else if (IsTrue(Call(input_string_contains_, reported, "Controller (Dinput)"_s))) {
                Override("Overriding controller "_s, " type to N64"_s, "N64"_s, "CommunityN64"_s);
            }
        }
    } else if (Eq(key, "d90493a2"_s)) {
        if (IsTrue(state[on_desktop_])) Override("Overriding controller "_s, " type to Anne Pro 2"_s, "Anne Pro 2"_s, "CommunityAnnePro"_s);
    } else if (Eq(key, "8f0e1330"_s)) {
        // The counts are tested first, so the neighbouring slots are queried only for a device of
        // the right shape.
        if (Counts(25, 6, 0) && Neighbour("8f0e"_s, "1330"_s)) Override("Overriding controller "_s, " type to N64"_s, "N64 Adapter"_s, "CommunityN64"_s);
    } else if (Eq(key, "d62010a7"_s)) {
        if (Counts(-1, -1, 0) && Neighbour("d620"_s, "10a7"_s)) Override("Overriding controller "_s, " type to N64"_s, "N64 Adapter"_s, "CommunityN64"_s);
    }
}

// The slot index goes between opening and closing in the trace. A type set here no longer counts
// as guessed, even if Guess supplied the earlier one.
void InputGamepadSetType::Override(const In& opening, const In& closing, const In& description, const In& rawType) {
    Call(input_trace_, opening.ptr(), self[names::index], closing.ptr());
    // The parameter hides the field name of the same spelling, so the field needs names:: here.
    self[names::description] = description;
    self[raw_type] = rawType;
    self[guessed_type] = false;
}

bool InputGamepadSetType::Counts(int buttons, int axes, int hats) {
    // Counts(13, -1, 1) accepts 13 buttons and one hat with any number of axes; 0 is a real test
    // and demands that there be none.
    return (buttons < 0 || Eq(self[button_count], buttons)) && (axes < 0 || Eq(self[axis_count], axes)) &&
           (hats < 0 || Eq(self[hat_count], hats));
}

bool InputGamepadSetType::Neighbour(const In& first, const In& second) {
    // Both groups must be in the same GUID, though not side by side; one group above and the other
    // below is no match.
    Val above = Call(fn::gamepad_get_guid, self[names::index] + 1);
    if (IsTrue(Call(input_string_contains_, above, first.ptr())) && IsTrue(Call(input_string_contains_, above, second.ptr()))) {
        return true;
    }
    Val below = Call(fn::gamepad_get_guid, self[names::index] - 1);
    return IsTrue(Call(input_string_contains_, below, first.ptr())) && IsTrue(Call(input_string_contains_, below, second.ptr()));
}
