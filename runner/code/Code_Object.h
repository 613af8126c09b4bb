// Managed objects: the base of every object script code can hold in an object
// value, and of every array holder. This holds the fields of the base record;
// the object layer's operations build on it.
#pragma once

#include <stdint.h>

struct RValue;
class VarHashMap;
class CWeakRef;

enum ObjectKind : int32_t {
    OBJECT_KIND_STRUCT = 0,
    OBJECT_KIND_INSTANCE = 1,
    OBJECT_KIND_PROPERTY_PAIR = 2,
    OBJECT_KIND_METHOD = 3,
    OBJECT_KIND_ACCESSOR = 4,
    OBJECT_KIND_ARRAY_HOLDER = 5,
    OBJECT_KIND_WEAK_REF = 6,
    OBJECT_KIND_CONTAINER = 7,
    OBJECT_KIND_PROTOTYPE = 29,
};

class CInstanceBase {
public:
    RValue* slots = nullptr;  // dense variables by id, or null
    virtual ~CInstanceBase() = default;
};

class ZBObjectBase : public CInstanceBase {
public:
    ZBObjectBase(uint32_t slotNumber, uint32_t defaultKind)
        : slotCount(slotNumber), slotCapacity(slotNumber), defaultKind(defaultKind) {}

    ZBObjectBase* nextFree = nullptr;   // recycling list link; null in a live object
    ZBObjectBase* prevFree = nullptr;
    ZBObjectBase* prototype = nullptr;  // next object of the lookup chain, or null
    const char* className = nullptr;
    void* getOwnProperty = nullptr;
    void* deleteProperty = nullptr;
    void* defineOwnProperty = nullptr;
    VarHashMap* varMap = nullptr;       // null until the first variable is made
    CWeakRef** weakRefs = nullptr;
    uint32_t weakRefCount = 0;
    uint32_t slotCount;
    int32_t flags = 1;                  // bit 0 extensible
    uint32_t slotCapacity;
    uint32_t markStamp = 0;
    int32_t generation = 0;             // collector generation, 0..4
    uint32_t birthStamp = 0;
    int32_t slotIndex = -1;             // index in the collector's object table
    int32_t kind = OBJECT_KIND_STRUCT;  // ObjectKind
    uint32_t defaultKind;               // kind of a newly created variable cell
};

// The lock under which string records are released; any thread may release one.
void MemoryManagerMutex_Create();
void MemoryManagerMutex_Enter();
void MemoryManagerMutex_Leave();

// The global object: the struct holding the game's globals; null until the
// game file is loaded.
extern ZBObjectBase* g_GlobalObject;
