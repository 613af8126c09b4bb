// The third boss's encounter director: the three routines its create event
// binds to it as methods (oCutscene_Boss3_Routines.cpp).
#pragma once

#include "runner/code/Kwl.h"

// event_Clear(light = 0): sweeps the arena's temporary objects (only the
// light families when light is true; nothing but those outside bonus
// rooms otherwise), marks the director started and ends the cinematic state.
RValue* kwl_Script_event_Clear_oCutscene_Boss3(ZBObjectBase* self, ZBObjectBase* other, RValue* result, int argc,
                                               RValue** argv);
// event_Stars(): forty new stars parked outside the room, and their top.
RValue* kwl_Script_event_Stars_oCutscene_Boss3(ZBObjectBase* self, ZBObjectBase* other, RValue* result, int argc,
                                               RValue** argv);
// event_WarpBoss(): the boss's dodge: a teleport, or every third counted
// dodge the next warp marker placed at the boss.
RValue* kwl_Script_event_WarpBoss_oCutscene_Boss3(ZBObjectBase* self, ZBObjectBase* other, RValue* result, int argc,
                                                  RValue** argv);
