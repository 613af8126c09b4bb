// The batcher's step, continued: the part that hurts the weakest enemy.
#include "tests/code/example/oBatcher.h"

void BatcherStep::HurtTheWeakest() {
    Of(weakest)[hp] -= 1;
    hpTotal -= 1;
}
