// The player batcher's bucket passes. Least form so far: the buckets are
// left where they are and the riders drawn as they were.
#include "game/objects/oPlayerBatcher.h"

void PlayerBatcherStep::BucketPrePass() {}

void PlayerBatcherStep::BucketFloatPass() {}

void PlayerBatcherStep::FinalBucketPass() {}
