// The player batcher's Vorido (its charge, dash and lunge) mount model.
#include "game/objects/oPlayerBatcher.h"

// Least form: a rider is not moved by the batcher; the event goes on.
bool PlayerBatcherStep::MountVorido() {
    return false;
}
