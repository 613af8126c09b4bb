/*
 * Holds the tables of sequences and of running sequences, and turns indices, names and script
 * values into entries of them. A new object takes the lowest free slot and is registered with the
 * object container; when it leaves, its slot is emptied and the collector, or a direct delete,
 * frees it. Package sequences are instead put at fixed slots, and any sequence already there moves
 * elsewhere. Once the code is bound, the function names and ids read with the sequences become
 * method values, which needs the sequence table to be filled first.
 */
#include "runner/sequence/Sequence.h"

#include <string.h>

#include <algorithm>
#include <vector>

#include "runner/base/MemoryManager.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_GC.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Text.h"
#include "runner/code/Code_Value.h"
#include "runner/room/Room.h"
#include "runner/sequence/AnimCurve.h"
#include "runner/sequence/KeyframeStore.h"
#include "runner/sequence/SequenceTrack.h"
#include "runner/sequence/Sequence_Internal.h"

// Sequence_BindEventMethods indexes this array with the event numbers stored in a sequence, so the
// order must not change: number 3 gives event_step.
const char* const kSequenceEventMembers[kSequenceEventMemberCount] = {
    "event_create",     "event_destroy",   "event_clean_up",     "event_step",
    "event_step_begin", "event_step_end",  "event_async_system", "event_broadcast_message",
};

namespace {

// A null entry is a free slot. An object's index or id equals its position here, so whatever moves
// an object must update that field too.
std::vector<CSequence*> g_sequences;
std::vector<CSequenceInstance*> g_instances;

// Kept alive by the object container while a table holds it.
void Keep(ZBObjectBase* object) {
    if (g_GCEnabled) ObjectContainer_Add(object);
}

// Out of the object container: the collector frees it once nothing refers to
// it; one made while the collector was off has no slot and is deleted here.
void LetGo(ZBObjectBase* object) {
    ObjectContainer_Remove(object);
    if (object->slotIndex < 0) delete object;
}

template <typename T>
int32_t FirstFree(std::vector<T*>* table) {
    // The slot returned is still null, so it is not reserved: the caller must fill it before the
    // next call, or the same slot is handed out again.
    for (size_t i = 0; i < table->size(); ++i) {
        if ((*table)[i] == nullptr) return int32_t(i);
    }
    table->push_back(nullptr);
    return int32_t(table->size() - 1);
}

}  // namespace

CSequence::CSequence() {
    kind = kObjectKindSequence;
    messageEvents = KeyframeStore_Create(SEQ_KEY_MESSAGE);
    moments = KeyframeStore_Create(SEQ_KEY_MOMENT);
    // The stores are collected objects of their own, so the collector is told of each new
    // reference from this sequence.
    GC_WriteBarrier(this, messageEvents);
    GC_WriteBarrier(this, moments);
    SequenceProps_SetupSequence(this);
    // Plain members (property flags 0) until a script puts its methods there.
    for (const char* member : kSequenceEventMembers) AddReal(member, -1, 0);
}

CSequence::~CSequence() {
    // With the collector on, the two stores are its objects to free, and deleting them here would
    // free them twice. The name is plain memory and is freed in both cases.
    if (!g_GCEnabled) {
        delete messageEvents;
        delete moments;
    }
    Memory_Free(name);
}

// Queues what the sequence refers to, so that stores and tracks live as long as it does. The
// tracks are reached from lastTrack along prevSibling. When the base call returns false, nothing
// is queued.
bool CSequence::Mark() {
    if (!ZBObjectBase::Mark()) return false;
    if (messageEvents != nullptr) GC_QueueMark(messageEvents, false);
    if (moments != nullptr) GC_QueueMark(moments, false);
    for (CSequenceBaseTrack* t = lastTrack; t != nullptr; t = t->prevSibling) GC_QueueMark(t, false);
    return true;
}


CSequence* SequenceManager::CreateSequence(const char* name, float length) {
    const int32_t index = FirstFree(&g_sequences);
    auto* s = new CSequence();
    Keep(s);
    s->index = index;
    s->name = String_Duplicate(name);  // a script-made sequence has no name
    s->length = length;
    g_sequences[size_t(index)] = s;
    return s;
}

CSequence* SequenceManager::GetSequence(int32_t index) {
    if (index < 0 || size_t(index) >= g_sequences.size()) return nullptr;
    return g_sequences[size_t(index)];
}

bool SequenceManager::Contains(const ZBObjectBase* object) {
    // Only the pointer is compared, so an object of another kind can be passed; a match is what
    // makes the cast in Arg_GetSequence valid.
    return object != nullptr && std::find(g_sequences.begin(), g_sequences.end(), object) != g_sequences.end();
}

CSequence* SequenceManager::FindSequenceByName(const char* name) {
    if (name == nullptr) return nullptr;
    for (CSequence* s : g_sequences) {
        if (s != nullptr && s->name != nullptr && strcmp(s->name, name) == 0) return s;
    }
    return nullptr;
}

int32_t SequenceManager::Capacity() { return int32_t(g_sequences.size()); }

void SequenceManager::DestroySequence(CSequence* sequence) {
    if (sequence == nullptr) return;
    // A sequence that is not in the table, such as one destroyed before, is left alone. The slot
    // is emptied before LetGo, which may delete the object at once.
    auto slot = std::find(g_sequences.begin(), g_sequences.end(), sequence);
    if (slot == g_sequences.end()) return;
    *slot = nullptr;
    LetGo(sequence);
}

CSequenceInstance* SequenceManager::CreateInstance() {
    const int32_t id = FirstFree(&g_instances);
    auto* inst = new CSequenceInstance();
    Keep(inst);
    inst->id = id;
    g_instances[size_t(id)] = inst;
    return inst;
}

CSequenceInstance* SequenceManager::GetInstance(int32_t id) {
    if (id < 0 || size_t(id) >= g_instances.size()) return nullptr;
    return g_instances[size_t(id)];
}

void SequenceInstance_Release(CSequenceInstance* instance, bool endOfGame);

void SequenceManager::DestroyInstance(int32_t id) {
    CSequenceInstance* inst = GetInstance(id);
    if (inst == nullptr) return;
    // The release runs while GetInstance still finds the instance under its id; the slot is
    // emptied only afterwards.
    SequenceInstance_Release(inst, false);
    g_instances[size_t(id)] = nullptr;
    LetGo(inst);
}

void SequenceManager::AddRoomSequences(CRoom* room, const int32_t* ids, int32_t count) {
    if (room == nullptr || ids == nullptr || count <= 0) return;
    // The layer is made before the ids are checked, so a list in which no id names a sequence
    // still leaves an empty layer.
    CLayer* layer = room->CreateLayer(0, "Sequence", LAYER_SPACE_ROOM);
    if (layer == nullptr) return;
    Layer_SetIdFloor(layer->id);
    // Rooms are built while the package loads, after its sequence chunk has
    // filled every slot below its count, so an id under the live count and
    // the capacity that names a sequence is every loaded one.
    int32_t live = 0;
    for (CSequence* s : g_sequences) live += s != nullptr ? 1 : 0;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t id = ids[i];
        if (id < 0 || id >= live || id >= Capacity() || GetSequence(id) == nullptr) continue;
        CLayerElement* e = Layer_NewElement(LAYER_ELEMENT_SEQUENCE);
        if (e == nullptr) continue;
        e->sequence.sequence = id;
        e->sequence.sequenceInstance = -1;
        e->sequence.x = 0;
        e->sequence.y = 0;
        room->AddLayerElement(layer, e, false);
    }
}

// Sequences first, then the running ones; the end-of-game release of a
// running sequence reads only its own maps, never its sequence.
void SequenceManager::Clear() {
    for (CSequence*& s : g_sequences) {
        if (s != nullptr) LetGo(s);
        s = nullptr;
    }
    g_sequences.clear();
    for (CSequenceInstance*& inst : g_instances) {
        // The release must come before LetGo, which may delete the instance.
        if (inst != nullptr) {
            SequenceInstance_Release(inst, true);
            LetGo(inst);
        }
        inst = nullptr;
    }
    g_instances.clear();
    // Queued sprite messages name keys of sprites that go with the game.
    SpriteMessages_Reset();
}

CSequence* Arg_GetSequence(const RValue* args, int i) {
    const RValue* v = &args[i];
    switch (Value_Kind(v)) {
        case VALUE_OBJECT:
            // An object that is not in the table, a sequence already destroyed included, gives
            // null rather than a stale pointer.
            return SequenceManager::Contains(v->obj) ? static_cast<CSequence*>(v->obj) : nullptr;
        case VALUE_STRING:
            return SequenceManager::FindSequenceByName(Arg_GetString(args, i));
        default:
            return SequenceManager::GetSequence(int32_t(Arg_GetRefIndex(args, i, REF_SEQUENCE, true)));
    }
}

bool Sequence_Exists(int32_t index) { return SequenceManager::GetSequence(index) != nullptr; }

const char* Sequence_GetName(int32_t index) {
    const CSequence* s = SequenceManager::GetSequence(index);
    return s != nullptr ? s->name : nullptr;
}

int32_t Sequence_FindByName(const char* name) {
    const CSequence* s = SequenceManager::FindSequenceByName(name);
    return s != nullptr ? s->index : -1;
}

void Sequence_ListIds(std::vector<int32_t>* out) {
    for (size_t i = 0; i < g_sequences.size(); ++i)
        if (g_sequences[i] != nullptr) out->push_back(int32_t(i));
}

// Places a package sequence at slot index (the table grows to hold it).
void Sequence_PlaceAt(CSequence* s, int32_t index) {
    // For index 5 a table of 2 slots grows to 6, with nulls between. The index must be 0 or more.
    if (size_t(index) >= g_sequences.size()) g_sequences.resize(size_t(index) + 1, nullptr);
    if (CSequence* occupant = g_sequences[size_t(index)]) {
        // A sequence made before the chunk moves out of the package's slots.
        const int32_t to = FirstFree(&g_sequences);  // not index: that slot is taken
        // With A alone in slot 0 and a package sequence placed at 0, A moves to slot 1 and its
        // index becomes 1. An index to A kept from before then names the package sequence.
        g_sequences[size_t(to)] = occupant;
        occupant->index = to;
    }
    g_sequences[size_t(index)] = s;
    s->index = index;
    Keep(s);
}

bool Sequence_BindEventMethods() {
    int32_t methodId = -1;
    BuiltinRoutine method = nullptr;
    if (Function_FindIdByName("method", &methodId)) Builtin_GetEntry(methodId, nullptr, &method, nullptr);
    // Builds a method value by calling the script function "method" with undefined and the
    // function id. On false, out normally holds nothing to use, and the member keeps its earlier
    // value.
    auto makeMethod = [&](int32_t functionId, RValue* out) {
        Value_InitUndefined(out);
        if (method == nullptr) return false;
        RValue args[2];
        Value_InitUndefined(&args[0]);
        Value_InitReal(&args[1], functionId);
        method(out, nullptr, nullptr, 2, args);
        return Value_Kind(out) == VALUE_OBJECT && out->obj != nullptr && out->obj->kind == OBJECT_KIND_METHOD;
    };
    for (CSequence* s : g_sequences) {
        if (s == nullptr) continue;
        for (const auto& e : s->eventMethods) {
            if (e.first < 0 || e.first > 6) continue;
            RValue m;
            if (makeMethod(e.second, &m)) {
                // The member takes its own hold on the value, so the local one is freed below
                // whether or not binding worked.
                s->AddValue(kSequenceEventMembers[e.first], &m, kPropertyPut);
                GC_WriteBarrier(s, m.obj);
            }
            Value_Free(&m);
        }
        for (Keyframe* k : s->moments->keyframes) {
            auto* key = static_cast<CMomentEventKey*>(k->FirstChannelKey());
            if (key == nullptr) continue;
            int32_t id = -1;
            RValue m;
            // The tests run in order: a name that is missing or matches no function ends the chain
            // before a method is made, and the key gets no event value.
            if (key->eventName != nullptr && Function_FindIdByName(key->eventName, &id) && makeMethod(id, &m)) {
                key->AddValue("event", &m, kPropertyPut);
                GC_WriteBarrier(key, m.obj);
                Value_Free(&m);
            }
            Memory_Free(key->eventName);
            // The name is needed only once. Clearing it makes a second run skip this key instead
            // of reading freed memory.
            key->eventName = nullptr;
        }
    }
    return true;
}

void Sequence_FreeAll() {
    // Sequences and their instances are dropped before the curve table and the track and property
    // state are reset.
    SequenceManager::Clear();
    AnimCurveManager::Clear();
    SequenceTrack_ResetSerials();
    SequenceProps_Reset();
}
