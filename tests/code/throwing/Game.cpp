// A small game whose code meets runtime errors: one inside a try block of an
// object's create event, one that nothing catches in its room's creation
// code, which its unhandled-exception handler (installed by the script
// file's top-level code) sees.

#include "tests/code/throwing/Names.h"

// function on_Unhandled(e) { global.handled_Message = e.message; return 7; }
KWL_ROUTINE(kwl_Script_on_Unhandled, 1) {
    global[g::handled_Message] = arg(0)[message];
    global[g::handled_Script] = arg(0)[script];
    Return(7);
}

// The script file's top-level code: installs the handler and turns a struct
// literal into text before any `new` has run.
KWL_EVENT(kwl_GlobalScript_boot) {
    Call(fn::exception_unhandled_handler, on_Unhandled.id);
    Val s = Struct();
    s[a] = 1;
    global[g::struct_Text] = Call(fn::string, s);
}

// try { "not a method"(); } catch (e) { caught_Message = e.message; ... }
KWL_EVENT(kwl_Object_oCatch_Create_0) {
    KWL_TRY {
        CallMethod("not a method"_s);
        self[caught_Message] = "the call returned"_s;
    } KWL_CATCH(e) {
        self[caught_Message] = e[message];
        self[caught_Script] = e[script];
        self[caught_Line] = e[line];
        self[caught_Lines] = Call(fn::array_length, e[stacktrace]);
    }
}

// "not a method"(); with no try around it.
KWL_EVENT(kwl_Room_rFail_Create) {
    CallMethod("not a method"_s);
}
