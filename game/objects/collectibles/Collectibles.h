// What the special collectibles and their decoys share.
#pragma once

#include "game/objects/flow/oStage.h"
#include "game/assets/Assets.h"

namespace collectibles {

// The spin of a collected item under a collector, unless the game is
// paused: the first player moving faster than half a pixel a step on either
// axis that overlaps the item makes it turn five times as fast; when none
// did and the item answers the tongue, the first overlapping tongue does.
void Spin(kwl::Frame& f, bool tongue);

}  // namespace collectibles
