// The door of a moth hut, pScenery_MothHut_Door: shut with a small animated
// slot while the hut is closed, opened by the hut's cinematic, and then an
// entry to the arcade hub for a player who stands on it and presses Up.
//
// isActive: 0 shut, 1 opening (the sprite animates), 2 open, 3 entered.
#include "game/objects/collectibles/Collectibles.h"

using namespace game::assets;

namespace {

// The open door's first frame, which it holds with flashes off.
constexpr double kOpenFrame = 3;
// The slot's place on the door.
constexpr double kSlotX = 37;
constexpr double kSlotY = 9;
// Where every hut door leads: the arcade hub, at this spot.
constexpr double kArrivalX = 120;
constexpr double kArrivalY = 340;

}  // namespace

KWL_EVENT(kwl_Object_pScenery_MothHut_Door_Create_0) {
    EventInherited();
    self[holdLock] = 1;
    Call(player_Door_Enter);
    self[depth] += 50;
    self[slotFrame] = 0;
    self[slotFrames] = Call(fn::sprite_get_number, Spr(kSpriteDoorSlot));
    self[slotFrameRate] = global[g::FPS][8];
}

KWL_EVENT(kwl_Object_pScenery_MothHut_Door_Step_0) {
    Val flashes = global[g::option_Gameplay_Flashes];
    if (Not(Call(fn::place_meeting, self[x], self[y], Obj(pPlayer)))) self[holdLock] = 1;
    if (Eq(self[isActive], 0)) {
        self[image_index] = 0;
        self[slotFrame] += self[slotFrameRate];
        if (Gt(self[slotFrame], self[slotFrames])) self[slotFrame] = 0;
        return;
    }
    if (Eq(self[isActive], 3)) {
        if (Ne(self[transition], noone)) {
            if (Ne(self[room], Rm(m1))) global[g::array_Events][1] += 1;
            Val arrival = Call(player_Door_Coordinates, Rm(m0), kArrivalX, kArrivalY);
            for (auto each : With(self[transition])) self[warp] = arrival;
        }
    }
    if (Eq(self[isActive], 2) || Eq(self[isActive], 3)) {
        if (Not(flashes)) self[image_index] = kOpenFrame;
    }
}

// A player on the door tries the entry. The door takes it only once it is
// open: an entry during the opening would start the transition with no room
// to go to.
KWL_EVENT(kwl_Object_pScenery_MothHut_Door_Collision_pPlayer) {
    Val door = self[id];
    if (Lt(self[isActive], 2)) return;
    for (auto player : With(other)) Call(player_Door_Enter, door, 1);
}

KWL_EVENT(kwl_Object_pScenery_MothHut_Door_Other_7) {
    if (Lt(self[isActive], 2)) self[isActive] = 2;
    self[image_index] = kOpenFrame;
}

KWL_EVENT(kwl_Object_pScenery_MothHut_Door_Draw_0) {
    Call(fn::draw_self);
    if (Eq(self[isActive], 0) && Not(global[g::cutscene])) {
        Call(fn::draw_sprite, Spr(kSpriteDoorSlot), self[slotFrame], self[x] + kSlotX, self[y] + kSlotY);
    }
}
