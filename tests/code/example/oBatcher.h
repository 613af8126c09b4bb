// The batcher's step: one routine told in several parts, in several files.
// Its locals are the frame's members; each part is a member function.
#pragma once

#include "tests/code/example/Names.h"

struct BatcherStep : kwl::Frame {
    Val weakest;    // the enemy with the least hp seen so far
    Val enemies;    // how many enemies the pass saw
    Val hpTotal;    // their hp added up

    void Run();
    void CountEnemies();
    void HurtTheWeakest();
};
