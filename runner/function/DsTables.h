// The id tables of the six data-structure kinds, and how built-ins and entry
// points turn an argument or an id into a structure.
//
// A structure's id is its slot. Each slot also counts how often it was freed
// (its generation, 11 bits); a handle is slot | generation << 20. In a slot's
// first life the handle equals the slot, so ids read 0, 1, 2 ... as always;
// after a reuse the handle differs, and a reference (or a number of 2^20 and
// up) kept from the earlier structure is refused instead of reaching the new
// one. A plain number below 2^20 cannot be told apart and names the slot.
#pragma once

#include <stdint.h>

#include "runner/function/DsContainers.h"

struct DsIdTable {
    void** slots;           // containers of the kind; null = free
    int32_t count;          // every id below it was handed out once; never decreases
    int32_t capacity;       // slots allocated
    uint16_t* generations;  // per slot: times freed (mod 2^11); capacity long
    int32_t firstFree;      // every slot below it holds a container
};

constexpr int32_t kDsSlotBits = 20;
constexpr int32_t kDsSlotMask = (1 << kDsSlotBits) - 1;
constexpr uint32_t kDsGenerationMask = 0x7FF;  // bits 20..30; bit 31 stays clear

DsIdTable* Ds_Table(int32_t kind);      // kinds 1..6, else null
uint32_t Ds_RefType(int32_t kind);      // the RefType code of the kind

// The first free slot (the table grows by 16 slots); left empty for the caller.
int32_t DsTable_Allocate(int32_t kind);
// Puts the container into the slot (allocated before).
void DsTable_Put(int32_t kind, int32_t slot, void* container);
// Empties the slot; the next structure put there gets the next generation.
void DsTable_Release(int32_t kind, int32_t slot);
int32_t DsTable_Handle(int32_t kind, int32_t slot);
// result := reference value of the kind naming the slot's current structure.
void Ds_MakeRef(RValue* result, int32_t kind, int32_t slot);

// The slot an id names when it names the live structure of the kind: ids of
// 2^20 and up must carry the slot's generation. -1 otherwise.
int32_t Ds_SlotOfId(int32_t kind, int32_t id);
// The same for a value: a reference of the kind must carry the generation
// (any other reference type names nothing); other values are read as numbers.
int32_t Ds_SlotOfValue(int32_t kind, const RValue* v);

// Resolves argument i of the running built-in as a structure of the kind, as
// Arg_GetRef does (kind errors and the invalid-reference message). With
// requireLive an empty or stale slot is reported; without it (list and map
// destroy) an empty slot is accepted and a stale one quietly gives -1.
// Gives the slot, or -1 when nothing must be done.
int32_t Ds_ResolveArg(const RValue* args, int i, int32_t kind, bool requireLive);

// The live container of a slot given by Ds_ResolveArg (null for -1 or empty).
template <typename T>
inline T* Ds_At(int32_t kind, int32_t slot) {
    DsIdTable* t = Ds_Table(kind);
    return slot < 0 || slot >= t->count ? nullptr : static_cast<T*>(t->slots[slot]);
}

// Destroys a container of the kind and empties its slot.
void Ds_DestroyAt(int32_t kind, int32_t slot);

// ds_exists (value, kind).
bool Ds_Exists(const RValue* value, int32_t kind);
