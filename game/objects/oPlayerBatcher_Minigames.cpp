// The player batcher's minigame modes 1 to 4. Least form so far: a player in
// a minigame room is not moved by the batcher.
#include "game/objects/oPlayerBatcher.h"

bool PlayerBatcherStep::Minigame(int) {
    return false;
}
