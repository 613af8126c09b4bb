// The player batcher's mount models: Ziv, Rivaza, Rirar, Vorido and Zader.
// Least form so far: a rider is not moved by the batcher.
#include "game/objects/oPlayerBatcher.h"

bool PlayerBatcherStep::MountZiv() {
    return false;
}

bool PlayerBatcherStep::MountRivaza() {
    return false;
}

bool PlayerBatcherStep::MountRirar() {
    return false;
}

bool PlayerBatcherStep::MountVorido() {
    return false;
}

bool PlayerBatcherStep::MountZader() {
    return false;
}
