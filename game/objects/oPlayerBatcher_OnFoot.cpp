// The player batcher's on-foot model. Least form so far: a player on foot is
// not moved by the batcher.
#include "game/objects/oPlayerBatcher.h"

void PlayerBatcherStep::OnFoot() {}
