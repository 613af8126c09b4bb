// __input_gamepad_guid_parse: the vendor and product ids a device GUID
// carries, as the four hexadecimal characters each stands as in the GUID
// (low byte first: vendor 0x057E is "7e05"). An SDL joystick GUID holds them
// at characters 9-12 and 17-20; a legacy GUID at 1-4 and 5-8. A GUID whose
// ids are not where they belong gives empty ids, and an SDL GUID without ids
// gives its first 20 characters as the description to find it by.
#include "game/names/Names.h"

// function __input_gamepad_guid_parse(guid, legacy, quiet)
KWL_ROUTINE(kwl_Script___input_gamepad_guid_parse, 3) {
    Val guid = arg(0);
    bool quiet = IsTrue(arg(2));
    Val result = Struct();
    result[vendor] = ""_s;
    result[product] = ""_s;
    result[description] = ""_s;
    if (Eq(guid, "00000000000000000000000000000000"_s)) {
        if (!quiet) Call(input_trace_, "Warning! GUID was empty"_s);
    } else if (IsTrue(arg(1))) {
        result[vendor] = Call(fn::string_copy, guid, 1, 4);
        result[product] = Call(fn::string_copy, guid, 5, 4);
    } else if (Ne(Call(fn::string_copy, guid, 13, 4), "0000"_s)) {
        result[description] = Call(fn::string_copy, guid, 1, 20);
    } else if (Ne(Call(fn::string_copy, guid, 21, 4), "0000"_s)) {
        if (!quiet) {
            Call(input_trace_, "Warning! GUID \""_s, guid, "\" does not fit expected pattern. VID+PID cannot be extracted"_s);
        }
    } else {
        Val driver = Call(fn::string_copy, guid, 1, 4);
        if (Ne(driver, "0300"_s) && Ne(driver, "0500"_s) && !quiet) {
            Call(input_trace_, "Warning! GUID \""_s, guid, "\" driver ID does not match expected (Found "_s, driver,
                 ", expect either 0300 or 0500)"_s);
        }
        result[vendor] = Call(fn::string_copy, guid, 9, 4);
        result[product] = Call(fn::string_copy, guid, 17, 4);
    }
    Return(result);
}
