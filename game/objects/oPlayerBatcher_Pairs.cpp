// The player batcher's pair animations (dance, heal, piggyback and tag team),
// run after every mount branch. Least form so far: none plays.
#include "game/objects/oPlayerBatcher.h"

void PlayerBatcherStep::PairAnimations() {}
