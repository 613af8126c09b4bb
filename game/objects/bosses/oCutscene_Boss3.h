// The third boss's encounter director: the three routines its create event
// binds to it as methods (oCutscene_Boss3_Routines.cpp).
#pragma once

#include "game/names/Names.h"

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

// The director's step, told in parts: the arena, its scenes and return
// scenes (oCutscene_Boss3.cpp) and the fight (oCutscene_Boss3_Fight.cpp).
struct Boss3Director : kwl::Frame {
    Val me;      // the director, reached from inside blocks for other instances
    Val mx, my;  // the anchor's position
    Val px, py;  // the tracked player's position
    void Run();
    void Weather();
    void ArenaStep();
    void TrackPlayers();
    void Timeline();
    void LeapOff();
    // The fight (scene 3), for each boss: oCutscene_Boss3_Fight.cpp.
    void FightStep();
    void PoseRule(const Val& pdir);
    void Glide(const Val& pdir);
    void Dash();
    void Fall(const Val& pdir);
    void Swoop(const Val& pdir);
    void StarShower();
    void Formation();
    void DoubleDrops();
    void OpenMarker();
    void Steer();
    void Attack();
    void KeepInArena();
    bool InArena(const Val& atX, const Val& atY);
    void ActionSound(int32_t sound, double loop, double gain);
    void SetUpDefeat();
    void Defeated();
    void Release();
    void Afterwards();
    void ReturnScene(int n);
    void ReturnEnd(int n);
    void ReturnFrame(int n);
    void BossGravity() { CallMethod(Val(self[bossGravity])); }
    void BossClear() { CallMethod(Val(self[bossClear])); }
    void BossJump() { CallMethod(Val(self[bossJump])); }
};
