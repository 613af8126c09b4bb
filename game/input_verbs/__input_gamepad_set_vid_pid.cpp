// __input_gamepad_set_vid_pid: a gamepad record's vendor and product ids
// from its GUID, and whether its slot is one of the four XInput slots. Runs
// with the record as self.
#include "game/names/Names.h"

// function __input_gamepad_set_vid_pid()
KWL_ROUTINE(kwl_Script___input_gamepad_set_vid_pid, 0) {
    if (IsTrue(Call(input_global_)[on_desktop_])) {
        Val legacy = Call(input_string_contains_, self[guid], "000000000000504944564944"_s);
        Val ids = Call(input_gamepad_guid_parse_, self[guid], legacy, false);
        self[vendor] = ids[vendor];
        self[product] = ids[product];
        self[names::xinput] = Lt(self[names::index], 4);
    } else {
        self[description] = Call(fn::gamepad_get_description, self[names::index]);
        self[vendor] = ""_s;
        self[product] = ""_s;
        self[names::xinput] = undefined;
    }
}
