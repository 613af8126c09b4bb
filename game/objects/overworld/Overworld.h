// Asset references shared by the overworld map's objects.
#pragma once

#include "game/names/Names.h"

namespace overworld {

inline Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }
inline Val Spr(int32_t index) { return kwl::Frame::AssetRef(REF_SPRITE, index); }
inline Val Rm(int32_t index) { return kwl::Frame::AssetRef(REF_ROOM, index); }
inline Val Snd(int32_t index) { return kwl::Frame::AssetRef(REF_SOUND, index); }
inline Val Pth(int32_t index) { return kwl::Frame::AssetRef(REF_PATH, index); }

// The value that stands for no instance, asset or sound.
constexpr double kNone = -4;

}  // namespace overworld

using overworld::Obj;
using overworld::Rm;
using overworld::Snd;
using overworld::Spr;
