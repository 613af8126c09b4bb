// The ds_list_* built-ins: argument reading, results and nesting marks over
// the list container.
#include "runner/base/Console.h"
#include "runner/base/MemoryManager.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_Main.h"
#include "runner/function/Ds.h"
#include "runner/function/DsBuiltins.h"
#include "runner/function/DsTables.h"

// The value must not be the result itself, because the result is released before the copy is made.
// The mask drops nesting marks, so scripts receive the bare value.
void Ds_ReturnCopy(RValue* result, const RValue* v) {
    Value_Free(result);
    Value_Copy(result, v);
    result->kind &= kValueKindMask;
}

void Ds_ReturnNumber(RValue* result, double d) {
    Value_Free(result);
    result->flags = 0;
    Value_InitReal(result, d);
}

void Ds_ReturnBool(RValue* result, bool b) {
    Value_Free(result);
    result->flags = 0;
    Value_InitBool(result, b ? 1 : 0);
}

// Takes over the text: the block is freed once the result holds the string, so the caller must not
// use it afterwards.
void Ds_ReturnText(RValue* result, char* text) {
    Value_Free(result);
    result->flags = 0;
    Value_InitString(result, text);
    Memory_Free(text, 0);
}

namespace {

// The list argument 0, or null after the report.
CDS_List* ListArg(RValue* args, int32_t* slotOut = nullptr) {
    int32_t slot = Ds_ResolveArg(args, 0, DS_KIND_LIST, true);
    // Stored before the lookup, so a caller has the slot even when it gets no list back.
    if (slotOut != nullptr) *slotOut = slot;
    return Ds_At<CDS_List>(DS_KIND_LIST, slot);
}

void MarkAs(RValue* result, RValue* args, uint32_t mark) {
    CDS_List* list = ListArg(args);
    if (list == nullptr) return;
    // The answer is -1 unless the index names an element. With no list at all the result is left
    // as it was.
    Ds_ReturnNumber(result, -1);
    RValue* item = list->GetItem(Arg_GetInt32(args, 1));
    if (item == nullptr) return;
    // The mark is added to the bits already there, so an earlier mark stays set. Later calls to
    // Clear and the JSON writer act on it, while the copy returned below goes without it.
    item->kind |= mark;
    Ds_ReturnCopy(result, item);
}

void IsMarked(RValue* result, RValue* args, uint32_t mark) {
    CDS_List* list = ListArg(args);
    if (list == nullptr) return;
    RValue* item = list->GetItem(Arg_GetInt32(args, 1));
    // An index outside the list leaves the result untouched, instead of answering false.
    if (item != nullptr) Ds_ReturnBool(result, (item->kind & mark) != 0);
}

}  // namespace

DS_BUILTIN(F_DsListCreate) {
    // One hold covers both choosing the slot and filling it, so no other holder of the mutex can
    // come in between.
    DsMutexHold hold;
    int32_t slot = DsTable_Allocate(DS_KIND_LIST);
    DsTable_Put(DS_KIND_LIST, slot, new CDS_List());
    Ds_MakeRef(result, DS_KIND_LIST, slot);
}

DS_BUILTIN(F_DsListDestroy) {
    // Passes false where ListArg passes true, so the report for a bad id is not asked for; a
    // negative slot then simply ends the call.
    int32_t slot = Ds_ResolveArg(args, 0, DS_KIND_LIST, false);
    if (slot >= 0) Ds_DestroyAt(DS_KIND_LIST, slot);
}

namespace {

DS_BUILTIN(F_DsListClear) {
    // Clear takes the same mutex again, so this relies on holds being able to nest on one thread.
    // The outer hold also covers the lookup.
    DsMutexHold hold;
    if (CDS_List* list = ListArg(args)) list->Clear();
}

DS_BUILTIN(F_DsListCopy) {
    CDS_List* target = ListArg(args);
    if (target == nullptr) return;
    CDS_List* source = Ds_At<CDS_List>(DS_KIND_LIST, Ds_ResolveArg(args, 1, DS_KIND_LIST, true));
    // A missing source must not reach Assign, which would treat null as a request to empty the
    // target.
    if (source != nullptr) target->Assign(source);
}

DS_BUILTIN(F_DsListSize) {
    if (CDS_List* list = ListArg(args)) Ds_ReturnNumber(result, list->Size());
}

DS_BUILTIN(F_DsListEmpty) {
    if (CDS_List* list = ListArg(args)) Ds_ReturnNumber(result, list->IsEmpty() ? 1 : 0);
}

DS_BUILTIN(F_DsListAdd) {
    CDS_List* list = ListArg(args);
    if (list == nullptr) return;
    // Takes any number of values after the list and appends them in argument order; with the list
    // alone nothing is added.
    for (int i = 1; i < argc; ++i) list->Add(&args[i]);
}

DS_BUILTIN(F_DsListInsert) {
    // A position outside 0 to the size is silently ignored by the container, whereas
    // ds_list_replace reports one.
    if (CDS_List* list = ListArg(args)) list->Insert(Arg_GetInt32(args, 1), &args[2]);
}

DS_BUILTIN(F_DsListReplace) {
    if (CDS_List* list = ListArg(args)) list->Replace(Arg_GetInt32(args, 1), &args[2]);
}

DS_BUILTIN(F_DsListDelete) {
    if (CDS_List* list = ListArg(args)) list->Delete(Arg_GetInt32(args, 1));
}

DS_BUILTIN(F_DsListFindIndex) {
    // Gives the lowest matching position, or -1 when no element compares equal.
    if (CDS_List* list = ListArg(args)) Ds_ReturnNumber(result, list->FindIndex(&args[1]));
}

DS_BUILTIN(F_DsListFindValue) {
    CDS_List* list = ListArg(args);
    if (list == nullptr) return;
    RValue* item = list->GetItem(Arg_GetInt32(args, 1));
    // A position outside the list leaves the result as the caller set it up.
    if (item != nullptr) Ds_ReturnCopy(result, item);
}

DS_BUILTIN(F_DsListIsMap) { IsMarked(result, args, kDsMarkMap); }
DS_BUILTIN(F_DsListIsList) { IsMarked(result, args, kDsMarkList); }
DS_BUILTIN(F_DsListMarkAsList) { MarkAs(result, args, kDsMarkList); }

DS_BUILTIN(F_DsListSort) {
    if (CDS_List* list = ListArg(args)) list->Sort(Arg_GetBool(args, 1));
}

DS_BUILTIN(F_DsListShuffle) {
    if (CDS_List* list = ListArg(args)) list->Shuffle();
}

DS_BUILTIN(F_DsListWrite) {
    if (CDS_List* list = ListArg(args)) Ds_ReturnText(result, list->WriteToString());
}

DS_BUILTIN(F_DsListRead) {
    CDS_List* list = ListArg(args);
    if (list == nullptr) return;
    const char* text = Arg_GetString(args, 1);
    // Legacy reading needs a third argument above 0; when it is absent, 0 or negative, the flag is
    // false.
    bool legacy = argc > 2 && Arg_GetInt32(args, 2) > 0;
    list->ReadFromString(text, legacy);
}

DS_BUILTIN(F_DsListSet) {
    int32_t slot = -1;
    CDS_List* list = ListArg(args, &slot);
    if (list == nullptr) return;
    int32_t index = Arg_GetInt32(args, 1);
    // Caught before the container sees it, so the message can name the list's slot and goes to the
    // console, not through Error_ReportRuntime.
    if (index < 0) {
        OutputConsole->Output("LIST %d index is negative (%d)\n", slot, index);
        return;
    }
    list->Set(index, &args[2], nullptr);
}

DS_BUILTIN(F_DsListSetPost) {
    CDS_List* list = ListArg(args);
    if (list == nullptr) return;
    RValue previous;
    Value_InitUndefined(&previous);
    previous.flags = 0;
    // Because previous is passed, null can only mean that the index was refused. Nothing was
    // copied into it then, so there is nothing to free.
    if (list->Set(Arg_GetInt32(args, 1), &args[2], &previous) == nullptr) return;
    Ds_ReturnCopy(result, &previous);
    // The result holds its own copy by now, so the local one has to be released here.
    Value_Free(&previous);
}

DS_BUILTIN(F_DsListSetPre) {
    CDS_List* list = ListArg(args);
    if (list == nullptr) return;
    // The returned null says nothing here, as no previous is passed. The script gets the new value
    // back, where ds_list_set_post gives the replaced one.
    list->Set(Arg_GetInt32(args, 1), &args[2], nullptr);
    Ds_ReturnCopy(result, &args[2]);
}

}  // namespace

DS_BUILTIN(F_DsListMarkAsMap) { MarkAs(result, args, kDsMarkMap); }

void DsList_RegisterBuiltins() {
    Builtin_Register("ds_list_create", F_DsListCreate, 0);
    Builtin_Register("ds_list_destroy", F_DsListDestroy, 1);
    Builtin_Register("ds_list_clear", F_DsListClear, 1);
    Builtin_Register("ds_list_copy", F_DsListCopy, 2);
    Builtin_Register("ds_list_size", F_DsListSize, 1);
    Builtin_Register("ds_list_empty", F_DsListEmpty, 1);
    // Registered with -1 in place of a fixed argument count, because the built-in loops up to
    // argc.
    Builtin_Register("ds_list_add", F_DsListAdd, -1);
    Builtin_Register("ds_list_insert", F_DsListInsert, 3);
    Builtin_Register("ds_list_replace", F_DsListReplace, 3);
    Builtin_Register("ds_list_delete", F_DsListDelete, 2);
    Builtin_Register("ds_list_find_index", F_DsListFindIndex, 2);
    Builtin_Register("ds_list_find_value", F_DsListFindValue, 2);
    Builtin_Register("ds_list_is_map", F_DsListIsMap, 2);
    Builtin_Register("ds_list_is_list", F_DsListIsList, 2);
    Builtin_Register("ds_list_mark_as_list", F_DsListMarkAsList, 2);
    Builtin_Register("ds_list_mark_as_map", F_DsListMarkAsMap, 2);
    Builtin_Register("ds_list_sort", F_DsListSort, 2);
    Builtin_Register("ds_list_shuffle", F_DsListShuffle, 1);
    Builtin_Register("ds_list_write", F_DsListWrite, 1);
    Builtin_Register("ds_list_read", F_DsListRead, 2);
    Builtin_Register("ds_list_set", F_DsListSet, 3);
    Builtin_Register("ds_list_set_post", F_DsListSetPost, 3);
    Builtin_Register("ds_list_set_pre", F_DsListSetPre, 3);
}
