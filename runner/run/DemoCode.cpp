// The demo package's one piece of game code: a script the demo's "CODE" chunk
// names, so a run of the demo shows a code entry bound to its compiled routine
// and run at start-up.
#include "runner/base/Console.h"
#include "runner/code/Kwl.h"

KWL_ROUTINE(kwl_Script_demo_hello, 0) {
    line(1);
    Console_Printf("Hello from kwl_Script_demo_hello\n");
}
