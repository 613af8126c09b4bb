// What the rooms' creation routines share: the references they store. A room
// routine enters its room through the room-entry script and then writes the
// run's globals; an instance routine writes its own instance's settings,
// which replace what the instance's create event gave it.
//
// A few rooms have instance routines numbered past the last of the room's
// own list. They belong to the stand-in package, not to the game's rooms:
// each sets up an instance that package places so that a player meets what
// the room's objects do where the room's own list gives that instance
// nothing (a cannon's aim, an action figure's drop, a cartridge's number),
// and the comment over each says what.
// Routines that open a way on a map are the exception: they mend ways in
// that would otherwise keep a token beyond a map's edge, and say so.
#pragma once

#include "game/names/Names.h"

namespace roomcode {

inline Val Rm(int32_t index) { return kwl::Frame::AssetRef(REF_ROOM, index); }
inline Val Obj(int32_t index) { return kwl::Frame::AssetRef(REF_OBJECT, index); }
inline Val Spr(int32_t index) { return kwl::Frame::AssetRef(REF_SPRITE, index); }
// A placed instance of the room, by the id the package gives it.
inline Val Inst(int32_t id) { return kwl::Frame::AssetRef(REF_INSTANCE, id); }

// A warp's settings: the room it leads into, and the instance that marks
// where the players come back from it.
inline void Warp(kwl::Frame& f, int32_t room, int32_t back) {
    f.self[target_Room] = Rm(room);
    f.self[target_WarpBack] = Inst(back);
}

// A faint cloud layer of stage 6 and its bonus rooms, drifting up and to
// one side.
inline void Clouds(kwl::Frame& f, double alpha, double scrollX) {
    f.self[image_alpha] = alpha;
    f.self[bgParallaxDepth] = 1;
    f.self[bgBacklight] = 0.6;
    f.self[scrollSpeedX] = scrollX;
    f.self[scrollSpeedY] = -0.1;
}

// A spawner's release of stingrays (object index 706): its link group, its
// time-out between releases and the movement each stingray is given.
struct Release {
    double linkId, timeOut, directionH, distanceH, directionV, distanceV;
};
// The two kinds of release the stages' spawners make: a slow one rising
// steeply to the right and a quicker one rising to the left.
constexpr Release kGroup1 = {1, 48, 1, 1.5, -1, 4.25};
constexpr Release kGroup2 = {2, 42, -1, 1, -1, 3.25};
// A spawner that, once a player touches it, releases six stingrays from
// spawnAt, one every time-out, each given the release's movement.
void Spawner(kwl::Frame& f, const Release& r, const Val& spawnAt);

// The array owner that the routines filling an instance's object list run
// under, in place of the instance: the list is stamped with it, so with
// copy-on-write on the instance's own events, which run as the instance,
// copy the list first when it is shared.
constexpr uint32_t kListOwner = 0xfffa;

// The instance routine of a background layer that sways as the game's own
// sine layers do, from a phase, height and speed of its own drawn at random;
// several rooms place one (bound with KWL_EVENT_FRAME, or KWL_ROOM_CC_FRAME
// where the room counts its routines' lines).
struct SwayingLayer final : kwl::Frame {
    void Run();
};

}  // namespace roomcode

using roomcode::Clouds;
using roomcode::kGroup1;
using roomcode::kGroup2;
using roomcode::Release;
using roomcode::Spawner;
using roomcode::Inst;
using roomcode::kListOwner;
using roomcode::Obj;
using roomcode::Warp;
using roomcode::Rm;
using roomcode::Spr;
