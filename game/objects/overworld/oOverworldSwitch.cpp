// The overworld switch, oOverworldSwitch: the token walking onto it starts a
// screen transition to the switch's target room and fades the music, once;
// a token still arriving on the map is ignored.
#include "game/assets/Assets.h"
#include "game/objects/overworld/Overworld.h"

using overworld::kNone;

KWL_EVENT(kwl_Object_oOverworldSwitch_Create_0) {
    EventInherited();
    self[isActive] = 0;
    self[target_Room] = kNone;
}

KWL_EVENT(kwl_Object_oOverworldSwitch_Collision_oOverworldPlayer) {
    if (IsTrue(Of(other[id])[enteringWorld])) return;
    if (Ne(self[isActive], 0)) return;
    Val transition = Call(screenTransition);
    Val target = self[target_Room];
    for (auto each : With(transition)) self[warp] = target;
    Call(music_Fade, 0, 500, 1);
    self[isActive] = 1;
}
