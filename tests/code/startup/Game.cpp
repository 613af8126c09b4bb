// A small game whose code calls scripts, a constructor with statics and a
// method defined in it, from its script file's top-level code and from an
// object's create event.

#include "tests/code/startup/Names.h"

// function add_Two(a, b) { return a + b; }
KWL_ROUTINE(kwl_Script_add_Two, 2) {
    Return(arg(0) + arg(1));
}

// function Counter(start) constructor {
//     static made = 0;
//     static bump = function(by) { value += by; return value; }
//     made += 1;
//     value = start;
// }
KWL_METHOD(Counter_bump, "bump", 1, "Counter", 1) {
    self[value] += arg(0);
    Return(self[value]);
}

KWL_CONSTRUCTOR(kwl_Script_Counter, 1) {
    if (StaticsFirst()) {
        Static(made) = 0;
        Static(bump) = Unbound(Counter_bump);
    }
    Static(made) += 1;
    self[value] = arg(0);
}

// The script file's top-level code, run at start-up once the names resolve:
//     global.boot_Sum = add_Two(40, 2);
//     global.add_Method = add_Two;
//     global.abs_Text = string(global.abs);   // never assigned: the built-in
KWL_EVENT(kwl_GlobalScript_scripts) {
    global[g::boot_Sum] = Call(add_Two, 40, 2);
    global[g::add_Method] = Method(kwl_Script_add_Two);
    global[g::abs_Text] = Call(fn::string, global[g::abs]);
}

KWL_EVENT(kwl_Object_oGame_Create_0) {
    Val first = New(Counter, 5);
    Val second = New(Counter, 100);
    self[total] = Of(first).Call(bump, 3);
    Of(second).Call(bump, 1);
    self[sum_Seen] = Call(add_Two, self[total], second[value]);
    self[counters_Made] = first[made];
    self[has_Bump] = Has(first, bump);
    self[has_Missing] = Has(first, missing);
}
