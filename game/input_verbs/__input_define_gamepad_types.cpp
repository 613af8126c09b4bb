// __input_define_gamepad_types: the simple controller type of each raw
// controller type the library knows. A raw type missing here is typed
// "unknown" by type detection.
#include "game/names/Names.h"

// function __input_define_gamepad_types()
KWL_ROUTINE(kwl_Script___input_define_gamepad_types, 0) {
    // A fresh struct on every call, so running the routine again replaces the whole table and
    // drops entries added to the old one.
    Val lookup = Struct();
    // The struct is stored before it is filled and is not stored again, so the entries below reach
    // the global state only because both places refer to one struct.
    Call(input_global_)[simple_type_lookup_] = lookup;
    // Many raw types share one simple type, which picks the icon family: "CommunityLuna" ends up
    // with the kXboxOne icons.
    lookup[Member("XBoxOneController"_s)] = "xbox one"_s;
    lookup[Member("CommunityXBoxOne"_s)] = "xbox one"_s;
    lookup[Member("SteamControllerNeptune"_s)] = "xbox one"_s;
    lookup[Member("CommunityLuna"_s)] = "xbox one"_s;
    lookup[Member("CommunityStadia"_s)] = "xbox one"_s;
    lookup[Member("AppleController"_s)] = "xbox one"_s;
    lookup[Member("XBox360Controller"_s)] = "xbox 360"_s;
    lookup[Member("CommunityXBox360"_s)] = "xbox 360"_s;
    lookup[Member("CommunityDreamcast"_s)] = "xbox 360"_s;
    // The three Steam Controller names differ: "SteamControllerNeptune" is "xbox one", this one
    // "xbox 360" and "SteamControllerV2" "unknown".
    lookup[Member("SteamController"_s)] = "xbox 360"_s;
    lookup[Member("MobileTouch"_s)] = "xbox 360"_s;
    lookup[Member("CommunityLikeXBox"_s)] = "xbox one"_s;
    lookup[Member("PS5Controller"_s)] = "ps5"_s;
    lookup[Member("CommunityPS5"_s)] = "ps5"_s;
    lookup[Member("PS4Controller"_s)] = "ps4"_s;
    lookup[Member("XInputPS4Controller"_s)] = "ps4"_s;
    lookup[Member("CommunityPS4"_s)] = "ps4"_s;
    lookup[Member("PS3Controller"_s)] = "psx"_s;
    lookup[Member("CommunityPSX"_s)] = "psx"_s;
    lookup[Member("SwitchHandheld"_s)] = "switch"_s;
    lookup[Member("SwitchJoyConPair"_s)] = "switch"_s;
    lookup[Member("SwitchProController"_s)] = "switch"_s;
    lookup[Member("XInputSwitchController"_s)] = "switch"_s;
    lookup[Member("SwitchInputOnlyController"_s)] = "switch"_s;
    lookup[Member("CommunityLikeSwitch"_s)] = "switch"_s;
    // From here to "CommunitySuperFamicom" the pads borrow the Switch icons, so their south button
    // shows "B".
    lookup[Member("Community8BitDo"_s)] = "switch"_s;
    lookup[Member("HIDWiiClassic"_s)] = "switch"_s;
    lookup[Member("CommunitySNES"_s)] = "switch"_s;
    lookup[Member("CommunitySuperFamicom"_s)] = "switch"_s;
    lookup[Member("SwitchJoyConLeft"_s)] = "switch joycon left"_s;
    // A single Joy-Con whose raw type gives no side is treated as a left one.
    lookup[Member("SwitchJoyConSingle"_s)] = "switch joycon left"_s;
    lookup[Member("HIDJoyConLeft"_s)] = "switch joycon left"_s;
    lookup[Member("SwitchJoyConRight"_s)] = "switch joycon right"_s;
    lookup[Member("HIDJoyConRight"_s)] = "switch joycon right"_s;
    lookup[Member("CommunityGameCube"_s)] = "gamecube"_s;
    // Both spellings are listed as separate keys. These entries give the same result as a missing
    // key, but mark the types as known.
    lookup[Member("Unknown"_s)] = "unknown"_s;
    lookup[Member("unknown"_s)] = "unknown"_s;
    lookup[Member("SteamControllerV2"_s)] = "unknown"_s;
    lookup[Member("UnknownNonSteamController"_s)] = "unknown"_s;
    lookup[Member("CommunityUnknown"_s)] = "unknown"_s;
    lookup[Member("CommunitySteam"_s)] = "unknown"_s;
}
