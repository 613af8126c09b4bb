// The player batcher's Rirar (its water spouts and petting) mount model.
#include "game/objects/oPlayerBatcher.h"

// Least form: a rider is not moved by the batcher; the event goes on.
bool PlayerBatcherStep::MountRirar() {
    return false;
}
