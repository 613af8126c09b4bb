// What the front end's objects share: the references they pass to the
// runtime, and placed instances of the title room by the ids the package
// gives them.
#pragma once

#include "game/names/Names.h"

namespace frontend {

inline Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }
inline Val Spr(int32_t index) { return kwl::Frame::AssetRef(REF_SPRITE, index); }
inline Val Snd(int32_t index) { return kwl::Frame::AssetRef(REF_SOUND, index); }
inline Val Inst(int32_t id) { return kwl::Frame::AssetRef(REF_INSTANCE, id); }

}  // namespace frontend
