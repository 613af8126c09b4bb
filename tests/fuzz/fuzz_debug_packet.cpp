// Debugger packets: the stream of a debugger connection split into packets,
// each checked and carried out, replies written to nowhere.
#include "runner/code/VM_Exec.h"
#include "runner/debug/Debug_NetworkInterface.h"
#include "runner/debug/Debug_Packet.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Init();
    DebugWriter reply;
    bool refused = false;
    Debug_ProcessStream(data, size, &reply, nullptr, nullptr, &refused);
    // Whatever the packets changed goes back: the link's state and the table.
    Debug_SetPaused(false);
    Debug_ResetBreakpoints();
    Debug_ForgetHandles();
    return 0;
}
