// The ds_map_* built-ins. Each holds DsMutex from before it resolves its map
// until its result is written (the secure ones excepted).
#include "runner/code/Code_Array.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_GC.h"
#include "runner/code/Code_Main.h"
#include "runner/function/Ds.h"
#include "runner/function/DsBuiltins.h"
#include "runner/function/DsSecure.h"
#include "runner/function/DsTables.h"

namespace {

// Resolves the first argument to a map. Callers treat null as no map and return; slotOut serves
// callers that must also compare slots.
CDS_Map* MapArg(RValue* args, int32_t* slotOut = nullptr) {
    int32_t slot = Ds_ResolveArg(args, 0, DS_KIND_MAP, true);
    if (slotOut != nullptr) *slotOut = slot;
    return Ds_At<CDS_Map>(DS_KIND_MAP, slot);
}

// value with bits 28-31 of its kind word cleared and one mark set.
RValue Marked(const RValue* value, uint32_t mark) {
    RValue v = *value;
    // Old marks go first, so a value that already carried one ends up with exactly the mark given:
    // 0x90000005 becomes 0x00000005 plus the mark. Only the local copy changes, not the caller's
    // argument.
    v.kind = (v.kind & 0x0FFFFFFFu) | mark;
    return v;
}

// ds_map_add_list, ds_map_add_map.
void AddNested(RValue* result, RValue* args, int32_t nestedKind, uint32_t mark) {
    DsMutexHold hold;
    // The 0 is written up front, so each early return below already has its answer.
    Ds_ReturnNumber(result, 0);
    CDS_Map* map = MapArg(args);
    if (map == nullptr) return;
    // The slot is used only as a check that the id names a live container. What gets stored is the
    // id value itself plus the mark, which Ds_DestroyNested later resolves again.
    if (Ds_ResolveArg(args, 2, nestedKind, true) < 0) return;
    RValue v = Marked(&args[2], mark);
    // Add refuses a key that is already present; the result then stays 0 and the old value
    // remains.
    if (map->Add(&args[1], &v)) Ds_ReturnNumber(result, 1);
}

// ds_map_replace_list, ds_map_replace_map.
void ReplaceNested(RValue* result, RValue* args, int32_t nestedKind, uint32_t mark) {
    DsMutexHold hold;
    Ds_ReturnNumber(result, 0);
    int32_t mapSlot = -1;
    CDS_Map* map = MapArg(args, &mapSlot);
    if (map == nullptr) return;
    int32_t id = Arg_GetInt32(args, 2);
    int32_t nested = Ds_SlotOfId(nestedKind, id);
    // Compares slots, not ids, to catch a map being stored into itself. An unknown id gives a
    // negative slot, which cannot equal the slot of a resolved map, so it falls through to the
    // test below.
    if (nestedKind == DS_KIND_MAP && nested == mapSlot) {
        Error_ReportRuntime("Unable to use same map for replace");
        return;
    }
    if (nested < 0) {
        Error_ReportRuntime(nestedKind == DS_KIND_MAP ? "Invalid map index for value" : "Invalid list index for value");
        return;
    }
    RValue v = Marked(&args[2], mark);
    // An absent key is added as well, yet the answer is 1 only when an existing value was
    // replaced.
    if (map->Replace(&args[1], &v)) Ds_ReturnNumber(result, 1);
}

// ds_map_keys_to_array, ds_map_values_to_array.
void ToArray(RValue* result, int argc, RValue* args, bool keys) {
    DsMutexHold hold;
    CDS_Map* map = MapArg(args);
    if (map == nullptr) return;
    int32_t start = 0;
    if (argc > 1) {
        if (Value_Kind(&args[1]) != VALUE_ARRAY) {
            Error_ReportRuntime("expected array got %s\n", Value_KindName(&args[1]));
            return;
        }
        Ds_ReturnCopy(result, &args[1]);
        // A passed array is extended, not overwritten: if it holds 3 elements, the first key or
        // value goes to index 3. Without array storage the start stays 0.
        if (result->arr != nullptr) start = result->arr->length;
    } else {
        // The old result is released before its fields are overwritten by hand, or its reference
        // would be lost.
        Value_Free(result);
        result->flags = 0;
        result->kind = VALUE_ARRAY;
        result->arr = Array_Create();
        // Tells the collector that the object on top of the root stack now refers to the new
        // array.
        GC_WriteBarrier(RootStack_Top(), result->arr->holder);
    }
    int32_t i = start;
    // Keys and values are taken in the same walk order, so with the map unchanged between two
    // calls, element i of one fresh array belongs to element i of the other.
    for (DsHashNode* n = map->FirstNode(); n != nullptr; n = map->NextNode(n)) {
        RValue element = keys ? n->entry->key : n->entry->value;
        // Drops the list and map marks, so the array receives plain values. The element is a bare
        // struct copy whose reference still belongs to the map, and so it is not released here.
        element.kind &= kValueKindMask;
        Value_SetArrayElement(result, &element, nullptr, i++);
    }
}

// A null key leaves the result as the built-in received it, so scripts see undefined when there is
// no such key.
void KeyResult(RValue* result, const RValue* key) {
    if (key != nullptr) Ds_ReturnCopy(result, key);
}

DS_BUILTIN(F_DsMapCreate) {
    DsMutexHold hold;
    // With any argument count but one the map gets 256 buckets. A count out of range needs no
    // check here, because the CDS_Map constructor replaces it.
    int32_t buckets = argc == 1 ? Arg_GetInt32(args, 0) : 256;
    int32_t slot;
    {
        // A second hold on a lock this thread already has. The outer one goes on covering the gap
        // between reserving the slot and filling it, so no other holder of the lock meets a slot
        // without its map.
        DsMutexHold allocation;
        slot = DsTable_Allocate(DS_KIND_MAP);
    }
    DsTable_Put(DS_KIND_MAP, slot, new CDS_Map(buckets));
    Ds_MakeRef(result, DS_KIND_MAP, slot);
}

DS_BUILTIN(F_DsMapClear) {
    DsMutexHold hold;
    // Clearing also destroys the lists and maps named by marked values, so other ids held for
    // those stop being valid.
    if (CDS_Map* map = MapArg(args)) map->Clear();
}

DS_BUILTIN(F_DsMapCopy) {
    DsMutexHold hold;
    CDS_Map* target = MapArg(args);
    if (target == nullptr) return;
    CDS_Map* source = Ds_At<CDS_Map>(DS_KIND_MAP, Ds_ResolveArg(args, 1, DS_KIND_MAP, true));
    // Without a valid source the target keeps its entries, since Assign is what empties it.
    if (source != nullptr) target->Assign(source);
}

DS_BUILTIN(F_DsMapSize) {
    DsMutexHold hold;
    if (CDS_Map* map = MapArg(args)) Ds_ReturnNumber(result, map->Size());
}

DS_BUILTIN(F_DsMapEmpty) {
    DsMutexHold hold;
    if (CDS_Map* map = MapArg(args)) Ds_ReturnNumber(result, map->IsEmpty() ? 1 : 0);
}

DS_BUILTIN(F_DsMapAdd) {
    DsMutexHold hold;
    Ds_ReturnNumber(result, 0);
    CDS_Map* map = MapArg(args);
    // The value is stored with whatever mark it carries. A bare list or map id therefore stays an
    // ordinary value, and clearing the map does not destroy what it names.
    if (map != nullptr && map->Add(&args[1], &args[2])) Ds_ReturnNumber(result, 1);
}

DS_BUILTIN(F_DsMapSet) {
    DsMutexHold hold;
    if (CDS_Map* map = MapArg(args)) map->Set(&args[1], &args[2], nullptr);
}

// Answers the value just stored, as a pre-increment would; ds_map_set_post answers the one that
// was there before.
DS_BUILTIN(F_DsMapSetPre) {
    DsMutexHold hold;
    CDS_Map* map = MapArg(args);
    if (map == nullptr) return;
    map->Set(&args[1], &args[2], nullptr);
    Ds_ReturnCopy(result, &args[2]);
}

DS_BUILTIN(F_DsMapSetPost) {
    DsMutexHold hold;
    CDS_Map* map = MapArg(args);
    if (map == nullptr) return;
    // An absent key answers undefined: there was no previous value.
    if (DsMapEntry* entry = map->Find(&args[1])) Ds_ReturnCopy(result, &entry->value);
    // Runs after the copy above because Set overwrites the same entry in place. Set's own previous
    // argument would not do here: for an absent key it hands back the new value.
    map->Set(&args[1], &args[2], nullptr);
}

DS_BUILTIN(F_DsMapAddMap) { AddNested(result, args, DS_KIND_MAP, kDsMarkMap); }

DS_BUILTIN(F_DsMapReplace) {
    DsMutexHold hold;
    Ds_ReturnNumber(result, 0);
    CDS_Map* map = MapArg(args);
    // As with the nested forms, an absent key is added but answers 0.
    if (map != nullptr && map->Replace(&args[1], &args[2])) Ds_ReturnNumber(result, 1);
}

DS_BUILTIN(F_DsMapReplaceList) { ReplaceNested(result, args, DS_KIND_LIST, kDsMarkList); }
DS_BUILTIN(F_DsMapReplaceMap) { ReplaceNested(result, args, DS_KIND_MAP, kDsMarkMap); }

DS_BUILTIN(F_DsMapDelete) {
    DsMutexHold hold;
    // An absent key is ignored. If the value names a nested list or map, that container stays
    // alive and must be destroyed separately.
    if (CDS_Map* map = MapArg(args)) map->Delete(&args[1]);
}

DS_BUILTIN(F_DsMapExists) {
    DsMutexHold hold;
    if (CDS_Map* map = MapArg(args)) Ds_ReturnNumber(result, map->Exists(&args[1]) ? 1 : 0);
}

DS_BUILTIN(F_DsMapKeysToArray) { ToArray(result, argc, args, true); }
DS_BUILTIN(F_DsMapValuesToArray) { ToArray(result, argc, args, false); }

DS_BUILTIN(F_DsMapFindValue) {
    DsMutexHold hold;
    CDS_Map* map = MapArg(args);
    if (map == nullptr) return;
    // An absent key leaves the result undefined, which looks the same as a stored undefined;
    // ds_map_exists tells the two apart.
    if (DsMapEntry* entry = map->Find(&args[1])) Ds_ReturnCopy(result, &entry->value);
}

// Tests the mark on the stored value, not whether the container it names still exists. An absent
// key writes no result at all, not false.
void IsMarked(RValue* result, RValue* args, uint32_t mark) {
    DsMutexHold hold;
    CDS_Map* map = MapArg(args);
    if (map == nullptr) return;
    if (DsMapEntry* entry = map->Find(&args[1])) Ds_ReturnBool(result, (entry->value.kind & mark) != 0);
}

DS_BUILTIN(F_DsMapIsMap) { IsMarked(result, args, kDsMarkMap); }
DS_BUILTIN(F_DsMapIsList) { IsMarked(result, args, kDsMarkList); }

DS_BUILTIN(F_DsMapFindPrevious) {
    DsMutexHold hold;
    if (CDS_Map* map = MapArg(args)) KeyResult(result, map->PreviousKey(&args[1]));
}

DS_BUILTIN(F_DsMapFindNext) {
    DsMutexHold hold;
    // Undefined comes back both after the last key and for a key the map does not hold, so a loop
    // that deletes the current key must fetch its successor first.
    if (CDS_Map* map = MapArg(args)) KeyResult(result, map->NextKey(&args[1]));
}

DS_BUILTIN(F_DsMapFindFirst) {
    DsMutexHold hold;
    if (CDS_Map* map = MapArg(args)) KeyResult(result, map->FirstKey());
}

DS_BUILTIN(F_DsMapFindLast) {
    DsMutexHold hold;
    // Gives the last key in bucket order, which need not be the one added last.
    if (CDS_Map* map = MapArg(args)) KeyResult(result, map->LastKey());
}

DS_BUILTIN(F_DsMapWrite) {
    DsMutexHold hold;
    if (CDS_Map* map = MapArg(args)) Ds_ReturnText(result, map->WriteToString());
}

DS_BUILTIN(F_DsMapRead) {
    DsMutexHold hold;
    CDS_Map* map = MapArg(args);
    if (map == nullptr) return;
    const char* text = Arg_GetString(args, 1);
    if (argc > 2) Arg_GetInt32(args, 2);  // read for its checks; it has no effect
    map->ReadFromString(text);
}

}  // namespace

DS_BUILTIN(F_DsMapDestroy) {
    DsMutexHold hold;
    // Asks for the slot, not the map pointer, because destruction works on the table entry. A
    // negative slot ends the call without effect.
    int32_t slot = Ds_ResolveArg(args, 0, DS_KIND_MAP, false);
    if (slot >= 0) Ds_DestroyAt(DS_KIND_MAP, slot);
}

DS_BUILTIN(F_DsMapAddList) { AddNested(result, args, DS_KIND_LIST, kDsMarkList); }

// Binds the script names to the functions above and passes on to the secure built-ins, so one call
// covers both groups.
void DsMap_RegisterBuiltins() {
    Builtin_Register("ds_map_create", F_DsMapCreate, 0);
    Builtin_Register("ds_map_destroy", F_DsMapDestroy, 1);
    Builtin_Register("ds_map_clear", F_DsMapClear, 1);
    Builtin_Register("ds_map_copy", F_DsMapCopy, 2);
    Builtin_Register("ds_map_size", F_DsMapSize, 1);
    Builtin_Register("ds_map_empty", F_DsMapEmpty, 1);
    Builtin_Register("ds_map_add", F_DsMapAdd, 3);
    Builtin_Register("ds_map_set", F_DsMapSet, 3);
    Builtin_Register("ds_map_set_pre", F_DsMapSetPre, 3);
    Builtin_Register("ds_map_set_post", F_DsMapSetPost, 3);
    Builtin_Register("ds_map_add_list", F_DsMapAddList, 3);
    Builtin_Register("ds_map_add_map", F_DsMapAddMap, 3);
    Builtin_Register("ds_map_replace", F_DsMapReplace, 3);
    Builtin_Register("ds_map_replace_list", F_DsMapReplaceList, 3);
    Builtin_Register("ds_map_replace_map", F_DsMapReplaceMap, 3);
    Builtin_Register("ds_map_delete", F_DsMapDelete, 2);
    Builtin_Register("ds_map_exists", F_DsMapExists, 2);
    // Registered with -1 in place of a fixed count, as is the values form, because the second
    // argument is optional and ToArray looks at argc itself.
    Builtin_Register("ds_map_keys_to_array", F_DsMapKeysToArray, -1);
    Builtin_Register("ds_map_values_to_array", F_DsMapValuesToArray, -1);
    Builtin_Register("ds_map_find_value", F_DsMapFindValue, 2);
    Builtin_Register("ds_map_is_map", F_DsMapIsMap, 2);
    Builtin_Register("ds_map_is_list", F_DsMapIsList, 2);
    Builtin_Register("ds_map_find_previous", F_DsMapFindPrevious, 2);
    Builtin_Register("ds_map_find_next", F_DsMapFindNext, 2);
    Builtin_Register("ds_map_find_first", F_DsMapFindFirst, 1);
    Builtin_Register("ds_map_find_last", F_DsMapFindLast, 1);
    Builtin_Register("ds_map_write", F_DsMapWrite, 1);
    Builtin_Register("ds_map_read", F_DsMapRead, 2);
    DsSecure_RegisterBuiltins();
}
