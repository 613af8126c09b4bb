// A game script's code entry swapped for a recorder while a ScriptSwap lives.
// Make it after the package's names are resolved: resolving binds each
// script to its routine again.
#pragma once

#include "runner/code/Kwl.h"

namespace gametest {

struct ScriptSwap {
    ScriptSwap(kwl::Script& script, KwlRoutine recorder) : m_script(script), m_saved(script.routine) {
        script.routine = recorder;
    }
    ~ScriptSwap() { m_script.routine = m_saved; }
    ScriptSwap(const ScriptSwap&) = delete;
    ScriptSwap& operator=(const ScriptSwap&) = delete;
    kwl::Script& m_script;
    KwlRoutine m_saved;
};

}  // namespace gametest
