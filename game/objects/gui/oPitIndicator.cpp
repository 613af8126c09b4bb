// The pit indicator, oPitIndicator: a translucent strip along the room's
// bottom edge, reaching one sprite width past either side of the room.
#include "game/names/Names.h"

namespace {

constexpr double kAlpha = 0.25;

}  // namespace

KWL_EVENT(kwl_Object_oPitIndicator_Create_0) {
    Val width = Call(fn::sprite_get_width, self[sprite_index]);
    self[x] = -width;
    self[y] = self[room_height];
    self[image_xscale] = self[room_width] / width + 2;
    self[image_alpha] = kAlpha;
}
