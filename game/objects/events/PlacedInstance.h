// The stage events reach instances their rooms place by the ids the rooms
// give them.
#pragma once

#include "game/names/Names.h"

namespace stage_events {

// A placed instance of the current room, by its id.
inline Val Placed(int32_t id) { return kwl::Frame::AssetRef(REF_INSTANCE, id); }

}  // namespace stage_events
