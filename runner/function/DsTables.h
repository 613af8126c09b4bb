// The id tables of the six data-structure kinds, and how built-ins and entry
// points turn an argument or an id into a structure.
//
// A structure's id is its slot: a freed slot is handed out again, and an id or
// reference kept from the structure that held it then names the new one.
#pragma once

#include <stdint.h>

#include "runner/function/DsContainers.h"

struct DsIdTable {
    void** slots;           // containers of the kind; null = free
    int32_t count;          // every id below it was handed out once; never decreases
    int32_t capacity;       // slots allocated
    int32_t firstFree;      // every slot below it holds a container
};

DsIdTable* Ds_Table(int32_t kind);      // kinds 1..6, else null
uint32_t Ds_RefType(int32_t kind);      // the RefType code of the kind

// The first free slot (the table grows by 16 slots); left empty for the caller.
int32_t DsTable_Allocate(int32_t kind);
// Puts the container into the slot (allocated before).
void DsTable_Put(int32_t kind, int32_t slot, void* container);
// Empties the slot for the next structure of the kind.
void DsTable_Release(int32_t kind, int32_t slot);
// result := reference value of the kind naming the slot (-1: none).
void Ds_MakeRef(RValue* result, int32_t kind, int32_t slot);

// The id when it names a live structure of the kind, else -1.
int32_t Ds_SlotOfId(int32_t kind, int32_t id);
// The same for a value: a reference must be of the kind (any other reference
// type names nothing); other values are read as numbers.
int32_t Ds_SlotOfValue(int32_t kind, const RValue* v);

// Resolves argument i of the running built-in as a structure of the kind, as
// Arg_GetRef does (kind errors and the invalid-reference message). With
// requireLive an empty slot is reported; without it (list and map destroy) an
// empty slot below the slot count is accepted.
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
