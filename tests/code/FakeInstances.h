// A small stand-in for the instance layer, for the call runtime's and the
// game-code layer's tests: objects with parents, instances (managed objects of
// object kind 1) in one room list, and the two pending lists, installed as
// the code layer's instance directory.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "runner/code/Code_GC.h"
#include "runner/code/Code_Instances.h"
#include "runner/code/Code_Object.h"

namespace fakeinst {

// Static callbacks answer the directory's queries from plain vectors, which they reach through
// s_current because their signatures carry no world. Constructing a World swaps g_Instances for
// these callbacks and destroying it puts the saved directory back, so the lifetimes of two worlds
// must not overlap. Tests fill the vectors and flags directly, and the callbacks read them at call
// time, so a change shows in the next query.
constexpr uint32_t kDestroyed = 0x1;
constexpr uint32_t kDeactivated = 0x2;
constexpr uint32_t kDestroyPending = 0x100000;
constexpr int32_t kFirstId = 100001;

class World {
public:
    struct Object {
        std::string name;
        int32_t parent;  // -1: none
    };
    struct Instance {
        ZBObjectBase* object;
        int32_t id;
        int32_t objectIndex;
        uint32_t flags;
    };

    // Installs this world as the instance directory until it is destroyed.
    World() {
        s_current = this;
        m_saved = g_Instances;
        g_Instances = InstanceDirectory{FindById,   IsLive,        IsNotDestroyed, InstanceId,
                                        ObjectIndex, ObjectName,   ObjectExists,   ForEachInRoom,
                                        ForEachOfObject, ForEachPendingChange, ForEachPendingActivation, HasRoom};
    }
    ~World() {
        // The old directory returns before the frees, so a lookup made during them does not land
        // in these callbacks with s_current already null.
        g_Instances = m_saved;
        s_current = nullptr;
        for (Instance& i : instances) GC_FreeObject(i.object, false);
    }
    // A copy would free the same objects a second time.
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The result is the position in objects (0, then 1), so entries must not be erased or
    // reordered.
    int32_t AddObject(const char* name, int32_t parent = -1) {
        objects.push_back(Object{name, parent});
        return static_cast<int32_t>(objects.size()) - 1;
    }

    // A new instance of objectIndex at the end of the room list.
    ZBObjectBase* Create(int32_t objectIndex) {
        ZBObjectBase* object = ZBObjectBase_Alloc(0, VALUE_UNSET, OBJECT_KIND_INSTANCE, false);
        object->flags |= kObjectFlagExtensible;
        instances.push_back(Instance{object, m_nextId++, objectIndex, 0});
        return object;
    }

    // The pointer goes into the vector, so a later Create may invalidate it. Callers here
    // dereference it unchecked and need an object from this world's Create.
    Instance* Find(ZBObjectBase* object) {
        for (Instance& i : instances) {
            if (i.object == object) return &i;
        }
        return nullptr;
    }
    int32_t IdOf(ZBObjectBase* object) { return Find(object)->id; }
    // Replaces the whole set: pass kDestroyed | kDeactivated to have both.
    void SetFlags(ZBObjectBase* object, uint32_t flags) { Find(object)->flags = flags; }

    // True when object index k is objectIndex or one of its ancestors.
    bool IsA(int32_t objectIndex, int32_t k) const {
        // The walk ends at -1 or any index out of range. Parents must not form a cycle, or a
        // search for an absent k would not end.
        for (int32_t o = objectIndex; o >= 0 && o < static_cast<int32_t>(objects.size()); o = objects[o].parent) {
            if (o == k) return true;
        }
        return false;
    }

    std::vector<Object> objects;
    std::vector<Instance> instances;  // the room's active list, in creation order
    // Entries must also be in instances, where their object index is looked up.
    std::vector<ZBObjectBase*> pendingChange;
    std::vector<ZBObjectBase*> pendingActivation;

private:
    static World* W() { return s_current; }
    static ZBObjectBase* FindById(int32_t id) {
        for (Instance& i : W()->instances) {
            if (i.id == id) return i.object;
        }
        return nullptr;
    }
    // With flags 0x2 this is false but IsNotDestroyed is true, as that mask omits kDeactivated.
    static bool IsLive(ZBObjectBase* o) { return (W()->Find(o)->flags & (kDestroyed | kDeactivated | kDestroyPending)) == 0; }
    static bool IsNotDestroyed(ZBObjectBase* o) { return (W()->Find(o)->flags & (kDestroyed | kDestroyPending)) == 0; }
    static int32_t InstanceId(ZBObjectBase* o) { return W()->Find(o)->id; }
    static int32_t ObjectIndex(ZBObjectBase* o) { return W()->Find(o)->objectIndex; }
    static bool ObjectExists(int32_t k) { return k >= 0 && k < static_cast<int32_t>(W()->objects.size()); }
    static const char* ObjectName(int32_t k) { return ObjectExists(k) ? W()->objects[k].name.c_str() : nullptr; }
    static bool HasRoom() { return true; }
    static void ForEachInRoom(bool (*fn)(ZBObjectBase*, void*), void* user) {
        // Indexing anew each pass lets fn create instances: growth may move the vector, and the
        // additions are visited too. Flags are not checked.
        for (size_t n = 0; n < W()->instances.size(); ++n) {
            if (!fn(W()->instances[n].object, user)) return;
        }
    }
    static void ForEachOfObject(int32_t k, bool (*fn)(ZBObjectBase*, void*), void* user) {
        for (size_t n = 0; n < W()->instances.size(); ++n) {
            const Instance& i = W()->instances[n];
            // A mismatch skips to the next instance; a false from fn ends the walk.
            if (W()->IsA(i.objectIndex, k) && !fn(i.object, user)) return;
        }
    }
    static void ForEachPending(const std::vector<ZBObjectBase*>& list, int32_t k, bool (*fn)(ZBObjectBase*, void*),
                               void* user) {
        // Unlike the room walks, this one holds iterators, so fn must not add to or remove from
        // the list.
        for (ZBObjectBase* o : list) {
            if (W()->IsA(W()->Find(o)->objectIndex, k) && !fn(o, user)) return;
        }
    }
    static void ForEachPendingChange(int32_t k, bool (*fn)(ZBObjectBase*, void*), void* user) {
        ForEachPending(W()->pendingChange, k, fn, user);
    }
    static void ForEachPendingActivation(int32_t k, bool (*fn)(ZBObjectBase*, void*), void* user) {
        ForEachPending(W()->pendingActivation, k, fn, user);
    }

    inline static World* s_current = nullptr;
    InstanceDirectory m_saved;
    int32_t m_nextId = kFirstId;
};

}  // namespace fakeinst
