// The screen-wrap zone, oEvent_ScreenWrap: an invisible zone placed in rooms
// whose edges wrap around. Its create event marks the room as wrapping along
// the zone's axis and binds the method that moves one actor across the room;
// the object batcher's end step calls that method for the actors that
// overlap a zone.
#include "game/assets/Assets.h"
#include "game/names/Names.h"

// function screenWrap(leftSide): with the zone as self and the actor as
// other, moves the actor by the room's width once it comes within its own
// width of the tested edge (the left edge when leftSide is true).
KWL_ROUTINE_NAMED(kwl_Script_screenWrap_oEvent_ScreenWrap, "kwl_Script_screenWrap@kwl_Object_oEvent_ScreenWrap_Create_0",
                  1) {
    Val leftSide = arg(0);
    Val width = other[object_Width];
    if (IsTrue(leftSide) && Lt(other[bbox_left], width)) {
        other[x] += self[room_width];
    } else if (Not(leftSide) && Gt(other[bbox_right], self[room_width] - width)) {
        other[x] -= self[room_width];
    }
}

// A zone at least as tall as it is wide wraps horizontally (room_Wrap entry
// 1), a wider one vertically (entry 2); the flags are only ever raised here.
KWL_EVENT(kwl_Object_oEvent_ScreenWrap_Create_0) {
    EventInherited();
    self[dir] = 0;
    if (Le(self[image_xscale], self[image_yscale])) {
        self[dir] = 1;
        global[g::room_Wrap][1] = 1;
    } else {
        self[dir] = 2;
        global[g::room_Wrap][2] = 1;
    }
    self[screenWrap] = Method(kwl_Script_screenWrap_oEvent_ScreenWrap);
}
