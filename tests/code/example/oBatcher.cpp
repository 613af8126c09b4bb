// The batcher object: its step walks every enemy, then deals with the
// weakest one.
#include "tests/code/example/oBatcher.h"

KWL_EVENT_FRAME(kwl_Object_oBatcher_Step_0, BatcherStep);

void BatcherStep::Run() {
    enemies = 0;
    hpTotal = 0;
    CountEnemies();
    if (Eq(enemies, 0)) return;
    HurtTheWeakest();
    self[hits] = enemies;
    self[hp] = hpTotal;
}

void BatcherStep::CountEnemies() {
    for (auto enemy : With(pEnemy)) {
        enemies += 1;
        hpTotal += self[hp];
        if (IsUndefined(weakest) || Lt(self[hp], Of(weakest)[hp])) weakest = self;
    }
}
