// The spatial trees of instance boxes, the lists that feed them, the
// collision queries built on them and the per-frame collision pass.
//
// Three trees, one per layer category (0 room space or no layer, 1 other
// layer spaces, 2 GUI space). Instances enter a tree only when they are
// solid, when their object takes part in a collision event, or when a query
// asked for their object (or for all instances). Setters only mark an
// instance (CInstance::MarkMoved); boxes and tree entries are brought up to
// date in batches from the bounding-box-dirty list, before every tree query
// and at the start of the collision pass.
//
// The searches keep their state on the stack but must not be nested with the
// collision pass's tree search. Main thread only.
#pragma once

#include <stdint.h>

#include <vector>

class CInstance;
class RTree;
struct RValue;

// Flags that keep an instance out of a tree during a rebuild or an on-demand
// insertion (destroyed, deactivated, already in a tree, destroy pending; plus
// managed while rollback play runs).
extern uint32_t g_TreeExclusionMask;
// Set while rollback play runs: managed instances stay out of the trees.
extern bool g_CollisionRollbackActive;
// The head of the list of instances whose boxes and tree entries are to be
// brought up to date, most recently marked first.
extern CInstance* g_CollisionDirtyHead;
// Rollback play starts or stops: managed instances leave or rejoin the trees,
// which are rebuilt.
void Collision_SetRollbackActive(bool active);
// Every collidable instance is kept in its tree (a query asked for all).
extern bool g_AllObjectsSpatial;

// ---- trees and lists ----

int32_t Collision_TreeIndex(const CInstance* inst);  // null: the running frame's self, else 0
RTree* Collision_GetTree(int32_t index);             // made when missing
void Collision_FlushDirtyBoxes();
// Room and game end: three new empty trees, both lists emptied.
void Collision_ResetTrees();
// Deletes the trees (they are made again on first use) and marks every
// instance of the current room as in none, so that a mass removal touches no
// tree; Collision_RebuildTrees follows.
void Collision_DeleteTrees();
// Rebuilds the trees from the current room; clearMarks first forgets which
// objects queries asked for.
void Collision_RebuildTrees(bool clearMarks);
// Room clear: forgets that a query asked for all instances.
void Collision_ClearAllObjectsSpatial();
void Collision_InsertInstance(RTree* tree, float minX, float minY, float maxX, float maxY, CInstance* inst);
inline bool Collision_IsSuppressed() { return false; }
// How a tree query searches target: 1 the asker's tree, 2 the target's
// instances directly, -1 nothing to find.
int32_t Collision_PrepareTree(int32_t target);

// ---- query cores ----
// Each returns the first hit, or with `hits` appends every hit and returns
// null. Targets: -3 all, an object index with its descendants, an instance
// id; -1 and -2 name nothing here. excludeSelf names the instance to leave
// out, or null.

CInstance* Collision_QueryPoint(float x, float y, int32_t target, bool precise, CInstance* excludeSelf,
                                std::vector<CInstance*>* hits);
CInstance* Collision_QueryEllipse(float x1, float y1, float x2, float y2, int32_t target, bool precise,
                                  CInstance* excludeSelf, std::vector<CInstance*>* hits);
CInstance* Collision_QueryLine(CInstance* asker, float x1, float y1, float x2, float y2, int32_t category,
                               int32_t target, bool precise, CInstance* excludeSelf, std::vector<CInstance*>* hits);
CInstance* Collision_QueryRectangle(CInstance* asker, float x1, float y1, float x2, float y2, int32_t category,
                                    int32_t target, bool precise, CInstance* excludeSelf,
                                    std::vector<CInstance*>* hits);
CInstance* Collision_QueryPosition(float x, float y, int32_t category, int32_t target, std::vector<CInstance*>* hits);
// The instance placed at (x, y), against target; position and box put back.
CInstance* Instance_PlaceQuery(CInstance* inst, float x, float y, int32_t target, std::vector<CInstance*>* hits);
bool Instance_PlaceEmpty(CInstance* inst, float x, float y, int32_t target);
// The place query over a whole target value (an array tries its elements in
// order; a tilemap, object, instance or number): true with the first hit's
// reference in *hitRef. A reference of another type reports message (null:
// "Collision test being called with handle that isn't a tilemap, instance or
// object %d\n") and is tried as a number.
bool Instance_CollideTarget(CInstance* inst, float x, float y, const RValue* target, RValue* hitRef,
                            const char* message = nullptr);
// True when no solid instance would collide.
bool Instance_PlaceFree(CInstance* inst, float x, float y);

// ---- the collision pass ----

// Finds every overlapping pair whose objects are joined by a collision event
// and delivers event 4 to both. The main loop calls it once per frame after
// motion, when the room has no physics world.
void Events_Collisions();
// The pass stamp (advanced once per pass).
extern int32_t g_CollisionPassStamp;

// Registers the collision, place, instance query, activation and geometry
// built-ins (the "Game.." group).
void Collision_RegisterBuiltins();
