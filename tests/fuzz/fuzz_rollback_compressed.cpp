// Packed rollback states from outside (a state a peer packed): the session
// listener unpacks them, and what it unpacks is checked as a whole state.
#include "runner/net/Rollback.h"
#include "runner/net/Rollback_State.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Init();
    SessionListener* listener = Rollback_GetSessionListener();
    uint8_t* state = nullptr;
    size_t length = 0;
    if (listener->DecompressState(data, size, &state, &length)) {
        RollbackState_Check(state, length, kRollbackRandomStateBytes);
        listener->Release(state);
    }
    fuzz::FreeRunState();
    return 0;
}
