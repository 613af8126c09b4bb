// The player batcher's Ziv (the tongue and the grapple with it) mount model.
#include "game/objects/oPlayerBatcher.h"

// Least form: a rider is not moved by the batcher; the event goes on.
bool PlayerBatcherStep::MountZiv() {
    return false;
}
