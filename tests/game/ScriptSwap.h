// A game script's code entry swapped for a test's recorder while a Swap
// lives, so a test sees what a routine asks of a script not under test.
#pragma once

#include "runner/code/Kwl.h"

struct Swap {
    Swap(kwl::Script& script, KwlRoutine recorder) : m_script(script), m_saved(script.routine) {
        script.routine = recorder;
    }
    ~Swap() { m_script.routine = m_saved; }
    Swap(const Swap&) = delete;
    Swap& operator=(const Swap&) = delete;
    kwl::Script& m_script;
    KwlRoutine m_saved;
};
