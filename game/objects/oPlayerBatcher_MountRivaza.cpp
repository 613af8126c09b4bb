// The player batcher's Rivaza mount model.
#include "game/objects/oPlayerBatcher.h"

// Least form: a rider is not moved by the batcher; the event goes on.
bool PlayerBatcherStep::MountRivaza() {
    return false;
}
