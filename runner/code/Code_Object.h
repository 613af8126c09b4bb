// Managed objects: the base of every object script code can hold in an object
// or accessor value, and of every array holder. Variables live in a dense slot
// array (indexed by id) when the object has one, else in an id-keyed map of
// pooled value cells; lookups that miss walk the prototype chain.
//
// Invariants:
// - A live object has null nextFree and prevFree; a recycled one sits on the
//   free list of its kind (only kinds 0, 2 and 4 are recycled).
// - slotIndex is the object's entry in the collector's object table, or -1.
// - Every cell in varMap is a separate 16-byte cell from the value-cell pool.
#pragma once

#include <stdint.h>

#include "runner/code/Code_Builtin.h"
#include "runner/code/Code_Value.h"

struct DecrefList;
class VarHashMap;
class PtrHashMap;
class CWeakRef;
class ZBObjectBase;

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
// Object kinds run from 0 to 29: one recycling list per kind.
constexpr int32_t kObjectKindCount = 30;

// ObjectFlags: the object's flags word.
constexpr int32_t kObjectFlagExtensible = 0x1;   // variables may be defined
constexpr int32_t kObjectFlagDisposed = 0x2;     // its dispose method has run
constexpr int32_t kObjectFlagConstructor = 0x4;  // a method usable with new
constexpr int32_t kObjectFlagQueued = 0x10;      // on the collector's mark stack
constexpr int32_t kObjectFlagRemembered = 0x20;  // in a generation's remembered set

// PropertyFlags: bits of a member cell's flags word.
constexpr uint32_t kPropertyEnumerable = 0x1;
constexpr uint32_t kPropertyConfigurable = 0x2;
constexpr uint32_t kPropertyWritable = 0x4;
constexpr uint32_t kPropertyBuiltin = 0x6;  // members the runtime defines on built-in objects
constexpr uint32_t kPropertyPut = 0x7;      // members made by literals and puts

// The hooks of the object layer's property protocol (Code_Property.h); null
// on objects that take no part in it. The define hook gives 0 refused, 1 done,
// 2 refused with a throw asked for.
typedef bool (*ObjectGetOwnPropertyHook)(ZBObjectBase* object, RValue* out, const char* name);
typedef bool (*ObjectDeletePropertyHook)(ZBObjectBase* object, RValue* out, const char* name, bool strict);
typedef int32_t (*ObjectDefineOwnPropertyHook)(ZBObjectBase* object, const char* name, RValue* value,
                                               bool throwOnFail);

class CInstanceBase {
public:
    RValue* slots = nullptr;  // dense variables by id, or null
    virtual ~CInstanceBase() = default;
    // Slot 1: id -> cell through the prototype chain (an own cell when nowhere found).
    virtual RValue* FindVarInChain(int32_t id) = 0;
    // Slot 2: id -> own map cell, created when missing.
    virtual RValue* GetOrCreateOwnVar(int32_t id) = 0;
};

class ZBObjectBase : public CInstanceBase {
public:
    // Does not register the object: subclass constructors and
    // ZBObjectBase_Alloc do (GC_RegisterObject).
    ZBObjectBase(uint32_t slotNumber, uint32_t defaultKind);
    ZBObjectBase(const ZBObjectBase&) = delete;
    ZBObjectBase& operator=(const ZBObjectBase&) = delete;

    // ---- the virtual operations, in slot order ----
    ~ZBObjectBase() override;                       // 0: releases cells, map, slots, weak list
    RValue* FindVarInChain(int32_t id) override;    // 1
    RValue* GetOrCreateOwnVar(int32_t id) override; // 2
    virtual bool Mark();                            // 3: stamps, queues children; false when left
    virtual void MarkOnly();                        // 4: stamps and sets the mark bit only
    virtual void MarkChildrenOnly();                // 5: MarkOnly on prototype and object variables
    virtual void Free(bool keepSmallMap);           // 6: clears weak refs, releases variables
    virtual void FreeToList(bool keepSmallMap, DecrefList* list);  // 7: releases into a decrement list
    virtual void ClearWeakRefs();                   // 8: nulls every weak reference to this object
    virtual ZBObjectBase* GetDisposeMethod();       // 9: the "@@Dispose@@" method, or null

    // ---- variables by id ----
    RValue* GetOrCreateVarSlot(int32_t id);  // dense slot when slots exist, else map cell
    RValue* GetOrCreateVarById(int32_t id);  // map cell, created when missing
    RValue* FindVarById(int32_t id);         // map cell, or null
    // ---- variables by name ----
    RValue* FindVarByName(const char* name);
    RValue* GetOrCreateVarByName(const char* name);
    bool SetVariable(int32_t id, int32_t arrayIndex, RValue* value);  // built-in setters, accessors, else own slot (Code_Variable)

    // Empties the variables; with keepSmallMap a map of at most 8 buckets stays
    // (empty) for the next life. With a list, strings and arrays are handed to it.
    void ReleaseVars(bool keepSmallMap, DecrefList* list);

    // ---- the Add family: defines one variable; null when not extensible ----
    RValue* AddValueAtId(int32_t id, const RValue* value, uint32_t propertyFlags);
    RValue* AddValue(const char* name, const RValue* value, uint32_t propertyFlags);
    RValue* AddIntAtId(int32_t id, int32_t value, uint32_t propertyFlags);
    RValue* AddInt(const char* name, int32_t value, uint32_t propertyFlags);
    RValue* AddRealAtId(int32_t id, double value, uint32_t propertyFlags);
    RValue* AddReal(const char* name, double value, uint32_t propertyFlags);
    RValue* AddStringAtId(int32_t id, const char* text, uint32_t propertyFlags);
    RValue* AddString(const char* name, const char* text, uint32_t propertyFlags);
    RValue* AddBoolAtId(int32_t id, int32_t value, uint32_t propertyFlags);
    RValue* AddBool(const char* name, int32_t value, uint32_t propertyFlags);
    RValue* AddRefAtId(int32_t id, int64_t payload, uint32_t propertyFlags);
    RValue* AddRef(const char* name, int64_t payload, uint32_t propertyFlags);
    RValue* AddInt64(const char* name, int64_t value, uint32_t propertyFlags);
    RValue* AddObject(const char* name, ZBObjectBase* object, uint32_t propertyFlags);

    // Enters a weak reference that points at this object.
    void AddWeakRef(CWeakRef* ref);
    bool IsExtensible() const { return (flags & kObjectFlagExtensible) != 0; }

    // Makes this object extensible with class text className and the
    // property-protocol hooks, and gives it the shared prototype kept in
    // *prototypeSlot (built once from rows: each row's name becomes an accessor
    // member calling its getter and setter).
    struct AccessorRow {
        const char* name;
        BuiltinRoutine getter;
        BuiltinRoutine setter;
    };
    void SetupAccessorPrototype(ZBObjectBase** prototypeSlot, const char* classText, const char* prototypeClassText,
                                const AccessorRow* rows, int rowCount);

    ZBObjectBase* nextFree = nullptr;   // recycling list link; null in a live object
    ZBObjectBase* prevFree = nullptr;   // back link in that list
    ZBObjectBase* prototype = nullptr;  // next object of the lookup chain, or null
    const char* className = nullptr;    // "Object", "[[Method]]", "WeakRef", ... or null
    ObjectGetOwnPropertyHook getOwnProperty = nullptr;
    ObjectDeletePropertyHook deleteProperty = nullptr;
    ObjectDefineOwnPropertyHook defineOwnProperty = nullptr;
    VarHashMap* varMap = nullptr;       // null until the first variable is made
    CWeakRef** weakRefs = nullptr;      // weak references pointing here; exactly weakRefCount long
    uint32_t weakRefCount = 0;
    uint32_t slotCount;                 // slots in use in slots
    int32_t flags = kObjectFlagExtensible;  // ObjectFlags
    uint32_t slotCapacity;              // slots allocated in slots
    uint32_t markStamp = 0;             // collection stamp of the last mark
    int32_t generation = 0;             // collector generation, 0..4
    uint32_t birthStamp = 0;            // collection stamp when the object was made
    int32_t slotIndex = -1;             // index in the collector's object table, or -1
    int32_t kind = OBJECT_KIND_STRUCT;  // ObjectKind
    uint32_t defaultKind;               // value kind of a newly created variable cell

private:
    void ReleaseMapCells(DecrefList* list, bool keepEntries);
    void ReleaseDenseSlots();
    void DetachWeakRefs();
};

// A weak reference: its member "ref" reads the target, or undefined once the
// target is found unreachable. The weak reference never keeps its target
// alive.
//
// Every weak reference is listed from its construction until it is freed
// (slot 8) or deleted, so that the collector can clear those whose target it
// found dead before it frees the target.
class CWeakRef : public ZBObjectBase {
public:
    CWeakRef();
    ~CWeakRef() override;
    void Free(bool keepSmallMap) override;
    void FreeToList(bool keepSmallMap, DecrefList* list) override;
    void ClearWeakRefs() override;
    // Leaves the old target's list when the target changes. Entering the new
    // target's list is the caller's step (target->AddWeakRef(this)).
    void SetTarget(ZBObjectBase* object);

    ZBObjectBase* target = nullptr;  // null once cleared
    int32_t listIndex = -1;          // place in the list of weak references; -1 once off it
};

// Main thread: clears every listed weak reference whose target isGone
// answers true for.
void WeakRef_ClearWhere(bool (*isGone)(const ZBObjectBase* target));

// A method value: a routine and its bound self. Calling it is the call
// runtime's; this record holds its fields.
class CScriptRef : public ZBObjectBase {
public:
    CScriptRef();
    ~CScriptRef() override;
    bool Mark() override;
    void Free(bool keepSmallMap) override;
    void FreeToList(bool keepSmallMap, DecrefList* list) override;

    BuiltinRoutine nativeRoutine = nullptr;  // built-in signature routine, or null
    void* script = nullptr;           // script resource whose bytecode it runs, or null
    void* compiledRoutine = nullptr;  // compiled routine, or null
    RValue first;                     // first value field; starts unset
    RValue boundSelf;                 // kind object when bound; any other kind: unbound
    ZBObjectBase* statics = nullptr;  // static struct of its script, or null
    const char* name = nullptr;       // name of the function it runs, or null
};

// The object container: keeps objects alive that no script value refers to.
class GCObjectContainer : public ZBObjectBase {
public:
    GCObjectContainer();
    ~GCObjectContainer() override;
    bool Mark() override;
    void Free(bool keepSmallMap) override;
    void FreeToList(bool keepSmallMap, DecrefList* list) override;

    PtrHashMap* map;  // object -> object
};

// The global object container; null until the game file is loaded.
extern GCObjectContainer* g_ObjectContainer;
// The variable access of compiled code: virtual slot 1 (the cell of id
// through the prototype chain, an unset own one when no object of the chain
// has it, an accessor read through its getter) and slot 2 (the object's own
// cell of id, created unset when missing).
RValue* Object_CallSlot1(ZBObjectBase* object, int32_t id);
RValue* Object_CallSlot2(ZBObjectBase* object, int32_t id);

void ObjectContainer_Add(ZBObjectBase* object);
void ObjectContainer_Remove(ZBObjectBase* object);

// A registered object of the given kind: recycled from the kind's free list
// when one waits there, else a new plain object.
ZBObjectBase* ZBObjectBase_Alloc(uint32_t slotNumber, uint32_t defaultKind, int32_t objectKind, bool allocateSlots);
// Deletes every object waiting on the recycling lists.
void ZBObjectBase_DeleteRecycled();

// Recycling lists (main thread), and the pending lists that objects freed off
// the main thread wait on until the main thread splices them in.
void ObjectRecycle_Push(ZBObjectBase* object);
void ObjectRecycle_PushPending(ZBObjectBase* object);
void ObjectRecycle_SplicePending();
// The heads of the recycling lists, one per object kind (main thread).
extern ZBObjectBase* g_ObjectFreeLists[kObjectKindCount];
bool ObjectKind_IsRecycled(int32_t kind);

// The root prototype "Object", made on first use with its "toString"
// function (struct text).
ZBObjectBase* Object_GetRootPrototype();
// Makes a freshly allocated object a plain extensible struct with class
// "Object" and the root prototype.
void Struct_SetupPlain(ZBObjectBase* object);
// The statics object of a script: a plain struct of class "[[Method]]" kept
// alive by the object container.
ZBObjectBase* Statics_NewObject();
// result := "function", or "function <name>" for a method with a name.
void Method_ToStringText(RValue* result, ZBObjectBase* method);

// Set while the game runs; dispose methods are answered only then.
extern bool g_GameRunning;

// The lock under which string records are released; any thread may release one.
// Made once at start-up (Enter makes it when it is missing).
void MemoryManagerMutex_Create();
void MemoryManagerMutex_Enter();
void MemoryManagerMutex_Leave();

// The global object: the struct holding the game's globals; null until the
// game file is loaded.
extern ZBObjectBase* g_GlobalObject;
