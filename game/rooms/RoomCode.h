// What the rooms' creation routines share: the references they store. A room
// routine enters its room through the room-entry script and then writes the
// run's globals; an instance routine writes its own instance's settings,
// which replace what the instance's create event gave it.
#pragma once

#include "game/names/Names.h"

namespace roomcode {

inline Val Rm(int32_t index) { return kwl::Frame::AssetRef(REF_ROOM, index); }
inline Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }
inline Val Spr(int32_t index) { return kwl::Frame::AssetRef(REF_SPRITE, index); }
// A placed instance of the room, by the id the package gives it.
inline Val Inst(int32_t id) { return kwl::Frame::AssetRef(REF_INSTANCE, id); }

// The instance routine of a background layer that sways as the game's own
// sine layers do, from a phase, height and speed of its own drawn at random;
// several rooms place one (bound with KWL_EVENT_FRAME).
struct SwayingLayer final : kwl::Frame {
    void Run();
};

}  // namespace roomcode

using roomcode::Inst;
using roomcode::Obj;
using roomcode::Rm;
using roomcode::Spr;
