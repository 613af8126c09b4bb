// The rollback layer as at program start, put back between tests: no
// session, every setting at its default, no input definitions, the main
// loop, the collision code and the random generator out of rollback mode.
#pragma once

#include "runner/code/Code_Object.h"
#include "runner/function/Function_Random.h"
#include "runner/net/Rollback.h"
#include "runner/object/Collision.h"
#include "runner/object/Instance_Create.h"
#include "runner/room/Room.h"
#include "runner/run/MainLoop.h"

namespace rbtest {

inline void ResetRollback() {
    RollbackSessionState& s = Rollback_State();
    delete s.backend;
    s.backend = nullptr;
    if (s.eventParam != nullptr) ObjectContainer_Remove(s.eventParam);
    s = RollbackSessionState();
    MainLoop_SetFrameCallback(nullptr);
    g_RollbackDeferDestroy = false;
    g_RandomSeedLocked = false;
    Collision_SetRollbackActive(false);
    RollbackInput_Layer() = RollbackInputLayer();
    g_RoomRollbackFrame = 0;
    g_RoomRollbackBaseFrame = 0;
}

}  // namespace rbtest
