#include "runner/sequence/Sequence.h"

#include <string.h>

#include <vector>

#include "runner/base/MemoryManager.h"
#include "runner/code/Code_GC.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Text.h"
#include "runner/code/Code_Value.h"

namespace {

std::vector<CSequence*> g_sequences;
std::vector<CSequenceInstance*> g_instances;

// Registered with the collector and kept alive by the object container while
// a table holds it.
void Keep(ZBObjectBase* object) {
    GC_RegisterObject(object);
    Struct_SetupPlain(object);
    ObjectContainer_Add(object);
}

// Out of the object container: the collector frees it once nothing refers to
// it; one made while the collector was off has no slot and is deleted here.
void LetGo(ZBObjectBase* object) {
    ObjectContainer_Remove(object);
    if (object->slotIndex < 0) delete object;
}

template <typename T>
int32_t FirstFree(std::vector<T*>* table) {
    for (size_t i = 0; i < table->size(); ++i) {
        if ((*table)[i] == nullptr) return int32_t(i);
    }
    table->push_back(nullptr);
    return int32_t(table->size() - 1);
}

}  // namespace

CSequence::CSequence() : ZBObjectBase(0, VALUE_UNSET) {}

CSequence::~CSequence() { Memory_Free(name, 0); }

CSequenceInstance::CSequenceInstance() : ZBObjectBase(0, VALUE_UNSET) {}

void CSequenceInstance::Pause() { paused = true; }

void CSequenceInstance::Resume() { paused = false; }

int32_t SequenceManager::Create(const char* name, float length) {
    const int32_t index = FirstFree(&g_sequences);
    auto* s = new CSequence();
    Keep(s);
    s->className = "Sequence";
    s->index = index;
    s->name = String_Duplicate(name != nullptr ? name : "");
    s->length = length;
    g_sequences[size_t(index)] = s;
    return index;
}

CSequence* SequenceManager::GetSequence(int32_t index) {
    if (index < 0 || size_t(index) >= g_sequences.size()) return nullptr;
    return g_sequences[size_t(index)];
}

int32_t SequenceManager::FindByName(const char* name) {
    if (name == nullptr) return -1;
    for (CSequence* s : g_sequences) {
        if (s != nullptr && strcmp(s->name, name) == 0) return s->index;
    }
    return -1;
}

CSequenceInstance* SequenceManager::CreateInstance() {
    const int32_t id = FirstFree(&g_instances);
    auto* inst = new CSequenceInstance();
    Keep(inst);
    inst->kind = kObjectKindSequenceInstance;
    inst->className = "SequenceInstance";
    inst->id = id;
    g_instances[size_t(id)] = inst;
    return inst;
}

CSequenceInstance* SequenceManager::GetInstance(int32_t id) {
    if (id < 0 || size_t(id) >= g_instances.size()) return nullptr;
    return g_instances[size_t(id)];
}

void SequenceManager::DestroyInstance(int32_t id) {
    CSequenceInstance* inst = GetInstance(id);
    if (inst == nullptr) return;
    g_instances[size_t(id)] = nullptr;
    LetGo(inst);
}

void SequenceManager::CallInstanceEvent(CSequenceInstance*, int32_t, int32_t) {}

int32_t SequenceManager::InstanceCount() {
    int32_t n = 0;
    for (CSequenceInstance* inst : g_instances) n += inst != nullptr ? 1 : 0;
    return n;
}

void SequenceManager::Clear() {
    for (CSequenceInstance*& inst : g_instances) {
        if (inst != nullptr) LetGo(inst);
        inst = nullptr;
    }
    g_instances.clear();
    for (CSequence*& s : g_sequences) {
        if (s != nullptr) LetGo(s);
        s = nullptr;
    }
    g_sequences.clear();
}

CSequence* Arg_GetSequence(const RValue* args, int i) {
    const RValue* v = &args[i];
    switch (Value_Kind(v)) {
        case VALUE_OBJECT:
            for (CSequence* s : g_sequences) {
                if (s != nullptr && static_cast<ZBObjectBase*>(s) == v->obj) return s;
            }
            return nullptr;
        case VALUE_STRING:
            return SequenceManager::GetSequence(SequenceManager::FindByName(Arg_GetString(args, i)));
        default:
            return SequenceManager::GetSequence(int32_t(Arg_GetRefIndex(args, i, REF_SEQUENCE, true)));
    }
}
