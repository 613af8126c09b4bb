// The self-firing cannons and the cannon fill. The self-firing cannons set
// their flags at room start, after every create event and the room's
// creation code, so instance creation code cannot turn them off again.
#include "game/assets/Assets.h"
#include "game/names/Names.h"

// Fires its rider by itself and locks the fired player to the ground.
KWL_EVENT(kwl_Object_oCannon_Auto_Locked_Other_4) {
    self[fire_Auto] = 1;
    self[groundLock] = 1;
}

// Fires its rider by itself; the ground lock keeps the cannon's default.
KWL_EVENT(kwl_Object_oCannon_Auto_Unlocked_Other_4) { self[fire_Auto] = 1; }

// The fill never animates by itself: other code picks its frame.
KWL_EVENT(kwl_Object_oCannon_Fill_Create_0) {
    EventInherited();
    self[image_speed] = Call(imageSpeed_Scale, 0, undefined);
}

// Drawn at the batcher's draw values, with the chaos visibility as alpha.
KWL_EVENT(kwl_Object_oCannon_Fill_Draw_0) {
    Call(fn::draw_sprite_ext, self[sprite_index], self[image_index], self[drawOffset_X], self[drawOffset_Y],
         self[drawSquish_X], self[drawSquish_Y], self[image_angle], self[image_blend], self[chaos_VISIBILITY]);
}
