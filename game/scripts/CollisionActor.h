// collision_Actor's frame: the locals that live across the passes of one
// call and the passes themselves. The movement passes and the platform carry
// are in script_collision.cpp; the water line, climbing, zones and the
// ground distances in script_collision_platforms.cpp.
#pragma once

#include "game/names/Names.h"

namespace game::collision {

// collision_Actor's locals, which live across its passes; each pass is a
// member.
struct ActorStep : kwl::Frame {
    // Arguments; stepHeight, nudgeWidth and edgeSlip change during the call.
    Val axis, stepHeight, nudgeWidth, zonesOnly, keepSpeedV, edgeSlip, alwaysCheck, ignoreSideBlocks;
    Val passAxis;           // the number of passes, then the running pass's axis (1 horizontal, 0 vertical)
    Val hitKind;            // what the last resolved contact did; the result
    Val stepNow;            // the horizontal pass's step height; 9999 a cancelled downward step
    Val nudgeNow;           // the vertical pass's sideways nudge
    Val layerName;          // the actor's effect layer
    Val entrySpeedV;        // speed_V before the passes, for the landing effects
    Val landing;            // the last collision_Landing result
    Val onSurface;          // the vertical pass put the actor on something
    Val platformContact;    // the vertical pass met a floor that carries
    Val snapDepth;          // the depth limit handed to collision_FlatGround
    Val kind;               // actorType
    Val count;              // contacts gathered for the running pass
    Val contact, contactObject, contactParent;
    Val severalHits;        // the vertical pass met more than one contact
    Val firstLanding;       // hit kind of the first contact that landed the actor among several
    bool flipped = false;   // the gravity flip ended the call
    Val splashKind;         // the water splash: 0 none, 1 normal, 2 the special water kind
    Val waterKind;          // the water body's waterType, 0 until read
    Val zone;               // the water, zone or climbable being handled

    void Run();
    bool Setup();
    void MovementPasses();
    void Gather();
    void Horizontal();
    bool HorizontalContact();
    void React();
    void Edges();
    void Vertical();
    void VerticalContact(const Val& type);
    void FloorContact(bool movingCondition);
    void TrapdoorContact();
    void TrapdoorGroundPound();
    void GravityFlip();
    bool Resolve();
    bool CornerFree(int dy, int farDy);
    void TakeBack();
    void FollowUp();
    void PlayerFollowUp(const Val& slopeTarget, Val& slopeOffsetTarget);
    void Carry();
    void StopVertical() { Call(collision_Decelerate, undefined, 1, undefined, 0); }
    // The steps after the movement passes, in every call that did not end
    // early (script_collision_platforms.cpp).
    void WaterLine();
    void LeaveWater();
    void Zones();
    void EnterWater();
    void HangingBar();
    void Climbable();
    void ClimbGrabFeedback();
    void Distances();
};

}  // namespace game::collision
