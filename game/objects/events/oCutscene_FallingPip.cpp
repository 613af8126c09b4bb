// A still picture of a falling character in a ship story scene.
#include "game/names/Names.h"

namespace {

// The frame of the sprite that shows the fall.
constexpr double kFallingFrame = 2;

}  // namespace

KWL_EVENT(kwl_Object_oCutscene_FallingPip_Create_0) {
    self[image_index] = kFallingFrame;
    self[image_speed] = Call(imageSpeed_Scale, 0, undefined);
}
