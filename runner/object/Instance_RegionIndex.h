// The region index: the instances of the current room that the region
// built-ins may act on besides the live ones, kept so that a region finds
// them without testing every instance of the room.
//
// The deactivated instances whose box (or, without sprite and mask, whose
// position) is known are kept in a grid of cells by that box; those whose box
// must be recomputed, or that collide through a skeleton, or whose state a
// rollback restore writes directly (managed instances), are kept apart and
// tested on every query, as are instances activated during this step that
// still sit in the room's deactivated list. The instance layer tells the
// index of every change that may move an instance in or out of these sets or
// change its box, through the hooks below.
//
// The room's active and deactivated lists only ever grow at their ends. The
// index gives every instance a rank in its list, taken from the list itself
// by walking back from the tail over the instances appended since the last
// walk, so that what a query finds is acted on in the order of the whole scan
// (deactivated list first, then active list). An instance's rank is trusted
// while its activation has not changed since it was taken: only such changes
// make the room move an instance to the end of the other list.
//
// Main thread only.
#pragma once

#include <stdint.h>

#include <vector>

class CInstance;

// ---- hooks of the instance layer ----

// The instance's box, position, sprite, mask or flags may have changed.
void RegionIndex_Touch(CInstance* inst);
// Its deactivated flag may have changed: the room may move it between lists.
void RegionIndex_ActivationChanged(CInstance* inst);
// It was appended to a list of the room.
void RegionIndex_Joined(CInstance* inst);
// It leaves the room (or is freed): the index lets go of it.
void RegionIndex_Forget(CInstance* inst);
// The room's instances were rebuilt or replaced: the index starts over from
// the room's lists at the next query.
void RegionIndex_Reset();

// ---- queries ----

// The instances that the whole scan of instance_activate_region with the
// inside flag set would test and could activate for the region (left, top,
// right, bottom): every deactivated instance (not destroyed or pending) whose
// known box or position meets the region, and every one whose box is not
// known yet, in the order of the whole scan. The caller tests each with the
// scan's own test. False when the index cannot answer; the caller then scans
// the room.
bool RegionIndex_Activatable(float left, float top, float right, float bottom, std::vector<CInstance*>* out);
// The instances that the whole scan of the activation of an object index
// would activate: the deactivated instances (not destroyed or pending) of
// the object and of its descendants, in the order of the whole scan, and
// perhaps a few more (the caller tests each as the scan does). False as
// above.
bool RegionIndex_OfObject(int32_t objectIndex, std::vector<CInstance*>* out);
// The live instances that sit in the room's deactivated list (activated
// during this step), in that list's order. False as above.
bool RegionIndex_LiveInDeactivatedList(std::vector<CInstance*>* out);

// The region built-ins use the index while this is set, as the program always
// leaves it; the tests clear it (then RegionIndex_Reset) to compare the index
// with the whole scan.
extern bool g_RegionIndexEnabled;
// How often a query found the index out of step with the room's lists and
// left the answer to the whole scan (the index then starts over).
extern int64_t g_RegionIndexFallbacks;
