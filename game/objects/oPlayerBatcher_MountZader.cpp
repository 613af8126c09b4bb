// The player batcher's Zader (its flight, flaps, screech and echo sense) mount model.
#include "game/objects/oPlayerBatcher.h"

// Least form: a rider is not moved by the batcher; the event goes on.
bool PlayerBatcherStep::MountZader() {
    return false;
}
