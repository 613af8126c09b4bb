// The ds_stack_*, ds_queue_* and ds_priority_* built-ins. Main thread only;
// none takes DsMutex.
#include "runner/code/Code_Function.h"
#include "runner/code/Code_Main.h"
#include "runner/function/DsBuiltins.h"
#include "runner/function/DsTables.h"

namespace {

// Gives scripts their stacks, queues and priority queues. A handler resolves argument 0 to a live
// slot in the id table of its kind, fetches the container there and calls it. When the id does not
// resolve, Ds_ResolveArg has already reported the error, the container pointer is null, and the
// handler returns with the result as it found it. Values leave a container in two ways: MoveOut
// takes over a removed element, while CopyOut leaves the element in place. The three registration
// functions at the end bind the script names to the handlers.
template <typename T>
T* Arg(RValue* args, int32_t kind, int i = 0) {
    // The true asks for a live slot, so an id whose container was destroyed is refused just like
    // one that was never handed out.
    return Ds_At<T>(kind, Ds_ResolveArg(args, i, kind, true));
}

// Class and kind must match in each of these three helpers. The tables store untyped pointers, so
// a wrong pairing would compile and then treat one container as another.
CDS_Stack* StackArg(RValue* args, int i = 0) { return Arg<CDS_Stack>(args, DS_KIND_STACK, i); }
CDS_Queue* QueueArg(RValue* args, int i = 0) { return Arg<CDS_Queue>(args, DS_KIND_QUEUE, i); }
CDS_Priority* PriorityArg(RValue* args, int i = 0) { return Arg<CDS_Priority>(args, DS_KIND_PRIORITY, i); }

template <typename T>
void Create(RValue* result, int32_t kind) {
    // Nothing may allocate from the same table between this line and DsTable_Put. Until the slot
    // is filled it still counts as free, and a second allocation could return the same number.
    int32_t slot = DsTable_Allocate(kind);
    DsTable_Put(kind, slot, new T());
    // The script receives a typed reference and not a bare number, so a stack reference passed to
    // a queue built-in is refused even when a queue has the same slot number.
    Ds_MakeRef(result, kind, slot);
}

void Destroy(RValue* args, int32_t kind) {
    // With a live slot required, destroying the same id twice reports an error the second time and
    // deletes nothing.
    int32_t slot = Ds_ResolveArg(args, 0, kind, true);
    if (slot >= 0) Ds_DestroyAt(kind, slot);
}

// The result takes over the slot's value; the slot is left holding the number 0.
void MoveOut(RValue* result, RValue* slot) {
    // The old result is released first, because the plain assignment that follows would overwrite
    // it without freeing what it held.
    Value_Free(result);
    *result = *slot;
    // Only the bits of the value kind are kept; other bits stored with the kind in the container
    // do not travel to the script.
    result->kind &= kValueKindMask;
    // The assignment above duplicated the bits without making a second owner. Turning the slot
    // into the number 0 leaves the result as the sole owner, so a later overwrite or clear of the
    // slot cannot release the value again.
    slot->bits = 0;
    slot->flags = 0;
    slot->kind = VALUE_REAL;
}

void CopyOut(RValue* result, const RValue* slot) {
    // A null slot means there was nothing to return, and the result then stays as the caller set
    // it.
    if (slot != nullptr) Ds_ReturnCopy(result, slot);
}

// ---- stacks ----

DS_BUILTIN(F_DsStackCreate) { Create<CDS_Stack>(result, DS_KIND_STACK); }
DS_BUILTIN(F_DsStackDestroy) { Destroy(args, DS_KIND_STACK); }
DS_BUILTIN(F_DsStackClear) {
    if (CDS_Stack* s = StackArg(args)) s->Clear();
}
DS_BUILTIN(F_DsStackCopy) {
    CDS_Stack* target = StackArg(args);
    // An unresolved target returns before the source is looked at, so one call reports at most one
    // bad id.
    if (target == nullptr) return;
    if (CDS_Stack* source = StackArg(args, 1)) target->Assign(source);
}
DS_BUILTIN(F_DsStackSize) {
    if (CDS_Stack* s = StackArg(args)) Ds_ReturnNumber(result, s->Size());
}
DS_BUILTIN(F_DsStackEmpty) {
    // Gives the number 1 or 0, not a boolean value as ds_exists does.
    if (CDS_Stack* s = StackArg(args)) Ds_ReturnNumber(result, s->IsEmpty() ? 1 : 0);
}
DS_BUILTIN(F_DsStackPush) {
    CDS_Stack* s = StackArg(args);
    if (s == nullptr) return;
    // Argument 0 is the stack, so values start at 1 and go in from left to right. Pushing 4, 5 and
    // 6 in one call leaves 6 on top; a call with the stack alone pushes nothing.
    for (int i = 1; i < argc; ++i) s->Push(&args[i]);
}
DS_BUILTIN(F_DsStackPop) {
    CDS_Stack* s = StackArg(args);
    if (s == nullptr) return;
    // Pop hands back a pointer into the stack's own storage, so the value is moved out at once,
    // before another push can reuse the place.
    if (RValue* slot = s->Pop()) MoveOut(result, slot);
}
DS_BUILTIN(F_DsStackTop) {
    if (CDS_Stack* s = StackArg(args)) CopyOut(result, s->Top());
}
DS_BUILTIN(F_DsStackWrite) {
    if (CDS_Stack* s = StackArg(args)) Ds_ReturnText(result, s->WriteToString());
}
DS_BUILTIN(F_DsStackRead) {
    CDS_Stack* s = StackArg(args);
    if (s == nullptr) return;
    const char* text = Arg_GetString(args, 1);
    // The argument count is tested first because args[2] exists only when a third argument was
    // passed. The flag is true for 1 and above, false for 0, negative numbers or no argument.
    s->ReadFromString(text, argc > 2 && Arg_GetInt32(args, 2) > 0);
}

// ---- queues ----

DS_BUILTIN(F_DsQueueCreate) { Create<CDS_Queue>(result, DS_KIND_QUEUE); }
DS_BUILTIN(F_DsQueueDestroy) { Destroy(args, DS_KIND_QUEUE); }
DS_BUILTIN(F_DsQueueClear) {
    if (CDS_Queue* q = QueueArg(args)) q->Clear();
}
DS_BUILTIN(F_DsQueueCopy) {
    CDS_Queue* target = QueueArg(args);
    if (target == nullptr) return;
    if (CDS_Queue* source = QueueArg(args, 1)) target->Assign(source);
}
DS_BUILTIN(F_DsQueueSize) {
    if (CDS_Queue* q = QueueArg(args)) Ds_ReturnNumber(result, q->Size());
}
DS_BUILTIN(F_DsQueueEmpty) {
    if (CDS_Queue* q = QueueArg(args)) Ds_ReturnNumber(result, q->IsEmpty() ? 1 : 0);
}
DS_BUILTIN(F_DsQueueEnqueue) {
    CDS_Queue* q = QueueArg(args);
    if (q == nullptr) return;
    // Values join in argument order, so after adding 5 and 7 in one call the next dequeue gives 5.
    for (int i = 1; i < argc; ++i) q->Enqueue(&args[i]);
}
DS_BUILTIN(F_DsQueueDequeue) {
    CDS_Queue* q = QueueArg(args);
    if (q == nullptr) return;
    // As with the stack's pop, the slot still belongs to the queue and has to be emptied by
    // MoveOut before the queue is used again.
    if (RValue* slot = q->Dequeue()) MoveOut(result, slot);
}
DS_BUILTIN(F_DsQueueHead) {
    // The head is the element the next dequeue would remove; the tail, below, is the one added
    // last.
    if (CDS_Queue* q = QueueArg(args)) CopyOut(result, q->Head());
}
DS_BUILTIN(F_DsQueueTail) {
    if (CDS_Queue* q = QueueArg(args)) CopyOut(result, q->Tail());
}
DS_BUILTIN(F_DsQueueWrite) {
    if (CDS_Queue* q = QueueArg(args)) Ds_ReturnText(result, q->WriteToString());
}
DS_BUILTIN(F_DsQueueRead) {
    CDS_Queue* q = QueueArg(args);
    if (q == nullptr) return;
    const char* text = Arg_GetString(args, 1);
    q->ReadFromString(text, argc > 2 && Arg_GetInt32(args, 2) > 0);
}

// ---- priority queues ----

DS_BUILTIN(F_DsPriorityCreate) { Create<CDS_Priority>(result, DS_KIND_PRIORITY); }
DS_BUILTIN(F_DsPriorityDestroy) { Destroy(args, DS_KIND_PRIORITY); }
DS_BUILTIN(F_DsPriorityClear) {
    if (CDS_Priority* p = PriorityArg(args)) p->Clear();
}
DS_BUILTIN(F_DsPriorityCopy) {
    CDS_Priority* target = PriorityArg(args);
    if (target == nullptr) return;
    if (CDS_Priority* source = PriorityArg(args, 1)) target->Assign(source);
}
DS_BUILTIN(F_DsPrioritySize) {
    if (CDS_Priority* p = PriorityArg(args)) Ds_ReturnNumber(result, p->Size());
}
DS_BUILTIN(F_DsPriorityEmpty) {
    if (CDS_Priority* p = PriorityArg(args)) Ds_ReturnNumber(result, p->IsEmpty() ? 1 : 0);
}
DS_BUILTIN(F_DsPriorityAdd) {
    // The value comes first and its priority second, in the order the script passes them.
    if (CDS_Priority* p = PriorityArg(args)) p->Add(&args[1], &args[2]);
}
DS_BUILTIN(F_DsPriorityChangePriority) {
    if (CDS_Priority* p = PriorityArg(args)) p->ChangePriority(&args[1], &args[2]);
}
DS_BUILTIN(F_DsPriorityFindPriority) {
    // When FindPriority returns null the result is left untouched, so a missing value does not
    // come back as priority 0.
    if (CDS_Priority* p = PriorityArg(args)) CopyOut(result, p->FindPriority(&args[1]));
}
DS_BUILTIN(F_DsPriorityDeleteValue) {
    if (CDS_Priority* p = PriorityArg(args)) p->DeleteValue(&args[1]);
}
DS_BUILTIN(F_DsPriorityDeleteMin) {
    // The container writes the removed value into the result itself, which is why MoveOut is not
    // used here or in F_DsPriorityDeleteMax.
    if (CDS_Priority* p = PriorityArg(args)) p->DeleteMin(result);
}
DS_BUILTIN(F_DsPriorityFindMin) {
    if (CDS_Priority* p = PriorityArg(args)) CopyOut(result, p->FindMin());
}
DS_BUILTIN(F_DsPriorityDeleteMax) {
    if (CDS_Priority* p = PriorityArg(args)) p->DeleteMax(result);
}
DS_BUILTIN(F_DsPriorityFindMax) {
    if (CDS_Priority* p = PriorityArg(args)) CopyOut(result, p->FindMax());
}
DS_BUILTIN(F_DsPriorityWrite) {
    if (CDS_Priority* p = PriorityArg(args)) Ds_ReturnText(result, p->WriteToString());
}
DS_BUILTIN(F_DsPriorityRead) {
    CDS_Priority* p = PriorityArg(args);
    if (p == nullptr) return;
    const char* text = Arg_GetString(args, 1);
    // The flag is read with Arg_GetBool here, not with the integer test used for stacks and
    // queues, so the three read handlers cannot be merged without checking that difference.
    p->ReadFromString(text, argc > 2 && Arg_GetBool(args, 2));
}

}  // namespace

void DsStack_RegisterBuiltins() {
    Builtin_Register("ds_stack_create", F_DsStackCreate, 0);
    Builtin_Register("ds_stack_destroy", F_DsStackDestroy, 1);
    Builtin_Register("ds_stack_clear", F_DsStackClear, 1);
    Builtin_Register("ds_stack_copy", F_DsStackCopy, 2);
    Builtin_Register("ds_stack_size", F_DsStackSize, 1);
    Builtin_Register("ds_stack_empty", F_DsStackEmpty, 1);
    // The -1 stands for a variable number of arguments; F_DsStackPush works from argc.
    Builtin_Register("ds_stack_push", F_DsStackPush, -1);
    Builtin_Register("ds_stack_pop", F_DsStackPop, 1);
    Builtin_Register("ds_stack_top", F_DsStackTop, 1);
    Builtin_Register("ds_stack_write", F_DsStackWrite, 1);
    Builtin_Register("ds_stack_read", F_DsStackRead, 2);
}

void DsQueue_RegisterBuiltins() {
    Builtin_Register("ds_queue_create", F_DsQueueCreate, 0);
    Builtin_Register("ds_queue_destroy", F_DsQueueDestroy, 1);
    Builtin_Register("ds_queue_clear", F_DsQueueClear, 1);
    Builtin_Register("ds_queue_copy", F_DsQueueCopy, 2);
    Builtin_Register("ds_queue_size", F_DsQueueSize, 1);
    Builtin_Register("ds_queue_empty", F_DsQueueEmpty, 1);
    Builtin_Register("ds_queue_enqueue", F_DsQueueEnqueue, -1);
    Builtin_Register("ds_queue_dequeue", F_DsQueueDequeue, 1);
    Builtin_Register("ds_queue_head", F_DsQueueHead, 1);
    Builtin_Register("ds_queue_tail", F_DsQueueTail, 1);
    Builtin_Register("ds_queue_write", F_DsQueueWrite, 1);
    Builtin_Register("ds_queue_read", F_DsQueueRead, 2);
}

void DsPriority_RegisterBuiltins() {
    Builtin_Register("ds_priority_create", F_DsPriorityCreate, 0);
    Builtin_Register("ds_priority_destroy", F_DsPriorityDestroy, 1);
    Builtin_Register("ds_priority_clear", F_DsPriorityClear, 1);
    Builtin_Register("ds_priority_copy", F_DsPriorityCopy, 2);
    Builtin_Register("ds_priority_size", F_DsPrioritySize, 1);
    Builtin_Register("ds_priority_empty", F_DsPriorityEmpty, 1);
    // F_DsPriorityAdd reads args[1] and args[2] without looking at argc, so it depends on the
    // count given here.
    Builtin_Register("ds_priority_add", F_DsPriorityAdd, 3);
    Builtin_Register("ds_priority_change_priority", F_DsPriorityChangePriority, 3);
    Builtin_Register("ds_priority_find_priority", F_DsPriorityFindPriority, 2);
    Builtin_Register("ds_priority_delete_value", F_DsPriorityDeleteValue, 2);
    Builtin_Register("ds_priority_delete_min", F_DsPriorityDeleteMin, 1);
    Builtin_Register("ds_priority_find_min", F_DsPriorityFindMin, 1);
    Builtin_Register("ds_priority_delete_max", F_DsPriorityDeleteMax, 1);
    Builtin_Register("ds_priority_find_max", F_DsPriorityFindMax, 1);
    Builtin_Register("ds_priority_write", F_DsPriorityWrite, 1);
    Builtin_Register("ds_priority_read", F_DsPriorityRead, 2);
}
