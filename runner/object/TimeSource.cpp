/*
 * Runs script timers, kept as trees under three fixed roots. Each frame has two steps:
 * TimeSource_FrameStart gives the frame's time to the global and internal roots, then
 * Events_TimeSources hands it down so that active sources count up, and only after that calls back
 * those whose period is full. The script operations find sources by id through one map, while
 * delayed calls hang under the internal root outside it. A source that is inside its own callback
 * is not deleted on the spot: it is marked, and the expiry pass of its parent removes it
 * afterwards.
 */
#include "runner/object/TimeSource.h"

#include <math.h>

#include <algorithm>
#include <unordered_map>

#include "runner/base/Console.h"
#include "runner/code/Code_Array.h"
#include "runner/code/Code_Call.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_GC.h"
#include "runner/code/Code_Internal.h"

namespace {

constexpr double kMicrosPerSecond = 1000000.0;
// The shortest periods: one microsecond, one frame.
constexpr double kMinSecondsPeriod = 0.000001;
constexpr double kMinFramesPeriod = 1.0;
// Periods past this do not fit a signed 64-bit count and take the largest
// count a double holds below 2^63.
constexpr double kMaxPeriod = 9.223372036854775e18;
constexpr int64_t kMaxPeriodCount = 0x7FFFFFFFFFFFFC00;

constexpr char kIndexText[] = "Error: Index %d does not correspond to an existing time source\n";

// The three roots: the global root (id 0), the game root (id 1, stateful)
// and the internal root (id 2). They exist from the start of the process, so
// that the next id handed out is 3; the global and game roots are in the map
// by id, the internal one is reached only by the runner.
struct Roots {
    CStatefulTimeSource* game;
    CTimeSource* global;
    CTimeSource* internal;
};

int32_t g_nextId = 0;
// The map is on the heap and never deleted, so a source destroyed late in the process can still
// take its id out.
std::unordered_map<int32_t, CTimeSource*>& g_map = *new std::unordered_map<int32_t, CTimeSource*>();
int64_t g_deltaTime = 0;

// Built here, after the map above (same file, so in this order) and before
// the program entry; they live until the process ends.
Roots MakeRoots() {
    Roots r;
    r.global = new CTimeSource(kTimeSourceRoot, kTimeSourceGlobalId);
    r.game = new CStatefulTimeSource(kTimeSourceGameId);
    r.internal = new CTimeSource(kTimeSourceRoot, kTimeSourceInternalId);
    g_nextId = kTimeSourceInternalId + 1;
    g_map[kTimeSourceGlobalId] = r.global;
    g_map[kTimeSourceGameId] = r.game;
    return r;
}

Roots g_roots = MakeRoots();

Roots& TheRoots() { return g_roots; }

bool IsConfigurable(const CTimeSource* s) {
    return s->kind == kTimeSourceConfigurable || s->kind == kTimeSourceSelfDestructing;
}

CConfigurableTimeSource* AsConfigurable(CTimeSource* s) {
    return s != nullptr && IsConfigurable(s) ? static_cast<CConfigurableTimeSource*>(s) : nullptr;
}

// The source of a map id, or null with the index message.
CTimeSource* Lookup(int32_t id) {
    CTimeSource* s = TimeSource_Find(id);
    if (s == nullptr) Console_Printf(kIndexText, id);
    return s;
}

// Visits the source and every descendant, parents first.
template <class Fn>
void ForTree(CTimeSource* s, Fn fn) {
    // The child list is walked in place, so fn must not add or remove children.
    fn(s);
    for (CTimeSource* c : s->children) ForTree(c, fn);
}

void RemoveChild(CTimeSource* parent, CTimeSource* child) {
    auto at = std::find(parent->children.begin(), parent->children.end(), child);
    if (at != parent->children.end()) parent->children.erase(at);
}

CTimeSource* FindInTree(CTimeSource* s, int32_t id) {
    // s itself is not compared, so a caller that wants the root too tests its id first.
    for (CTimeSource* c : s->children) {
        if (c->id == id) return c;
        if (CTimeSource* found = FindInTree(c, id)) return found;
    }
    return nullptr;
}

// Sets the state of every configurable source of the subtree below s.
void SetDescendantStates(CTimeSource* s, int32_t state) {
    for (CTimeSource* c : s->children) {
        ForTree(c, [state](CTimeSource* t) {
            if (CConfigurableTimeSource* cs = AsConfigurable(t)) cs->state = state;
        });
    }
}

}  // namespace

// ---- the callback proxy ----

TSCallback_GCProxy::TSCallback_GCProxy() : ZBObjectBase(0, VALUE_UNSET) {
    Value_InitUndefined(&callback);
    Value_InitUndefined(&arguments);
    GC_RegisterObject(this);
    kind = OBJECT_KIND_CONTAINER;
    ObjectContainer_Add(this);
}

bool TSCallback_GCProxy::Mark() {
    if (!ZBObjectBase::Mark()) return false;
    GC_MarkValue(&callback);
    GC_MarkValue(&arguments);
    return true;
}

void TSCallback_GCProxy::Free(bool keepSmallMap) {
    ClearWeakRefs();
    ReleaseVars(keepSmallMap, nullptr);
    delete this;
}

void TSCallback_GCProxy::FreeToList(bool keepSmallMap, DecrefList* list) {
    ReleaseVars(keepSmallMap, list);
    delete this;
}

void TSCallback_GCProxy::ClearWeakRefs() {
    Value_Free(&arguments);
    ZBObjectBase::ClearWeakRefs();
}

namespace {

// Lets go of a proxy: out of the object container, so the collector frees it.
void ReleaseProxy(TSCallback_GCProxy** proxy) {
    if (*proxy == nullptr) return;
    ObjectContainer_Remove(*proxy);
    *proxy = nullptr;
}

TSCallback_GCProxy* EnsureProxy(TSCallback_GCProxy** proxy) {
    // A proxy exists only when there is something for the collector to see: a source with a
    // numeric callback and no arguments has none.
    if (*proxy == nullptr) *proxy = new TSCallback_GCProxy();
    return *proxy;
}

}  // namespace

// ---- CTimeSource ----

CTimeSource::CTimeSource(int32_t kind_, int32_t id_) : kind(kind_), id(id_) {}

CTimeSource::~CTimeSource() {
    std::vector<CTimeSource*> owned;
    owned.swap(children);
    for (CTimeSource* c : owned) delete c;
    auto at = g_map.find(id);
    if (at != g_map.end() && at->second == this) g_map.erase(at);
}

void CTimeSource::DestroyChild(CTimeSource* source) {
    // Passing the source itself means clear it: the children go and the source stays.
    // TimeSource_DestroyAll empties the three roots this way.
    if (source == this) {
        std::vector<CTimeSource*> owned;
        owned.swap(children);
        for (CTimeSource* c : owned) delete c;
        return;
    }
    RemoveChild(this, source);
    delete source;
}

CTimeSource* CTimeSource::FindFiring() {
    for (CTimeSource* c : children) {
        if (CTimeSource* f = c->FindFiring()) return f;
    }
    return nullptr;
}

void CTimeSource::RequestDestroy(bool recursive) {
    if (!recursive) return;
    for (CTimeSource* c : children) c->RequestDestroy(true);
}

void CTimeSource::Propagate() {
    // Taken and cleared first, so one frame's time is handed down once even if Propagate runs
    // again.
    const int64_t delta = pendingDelta;
    pendingDelta = 0;
    for (CTimeSource* c : children) c->Update(delta);
}

void CTimeSource::ExpireChildren() {
    // Callbacks may add or delete children, so the pass runs over a copy; a child added to this
    // source meanwhile waits for the next pass.
    const std::vector<CTimeSource*> copy = children;
    for (CTimeSource* c : copy) {
        // A child deleted by an earlier callback of this pass is gone.
        if (std::find(children.begin(), children.end(), c) == children.end()) continue;
        CConfigurableTimeSource* cs = AsConfigurable(c);
        if (cs == nullptr) continue;
        if (!cs->destroyRequested) {
            if (cs->state == kTimeSourceActive && cs->elapsed >= cs->period) cs->Fire();
            // The callback may have deleted the source through its parent.
            if (std::find(children.begin(), children.end(), c) == children.end()) continue;
            // Children are looked at whatever the state of their parent, so a stopped source does
            // not hold them back.
            cs->ExpireChildren();
            if (!cs->destroyRequested) continue;
        }
        // The source's own callback and those of its subtree have returned by now, which makes
        // this the point where a marked source can be deleted.
        RemoveChild(this, c);
        delete c;
    }
}

void CStatefulTimeSource::Start() {
    // The root's own state is what time_source_get_state reads back: a
    // paused game root that is started runs again, like its tree.
    state = kTimeSourceActive;
    SetDescendantStates(this, kTimeSourceActive);
}

// ---- CConfigurableTimeSource ----

CConfigurableTimeSource::CConfigurableTimeSource(int32_t kind_, int32_t id_, CTimeSource* parent_)
    : CTimeSource(kind_, id_), parent(parent_) {
    Value_InitUndefined(&callback);
}

CConfigurableTimeSource::~CConfigurableTimeSource() {
    Value_Free(&callback);
    ReleaseProxy(&proxy);
}

void CConfigurableTimeSource::DestroyChild(CTimeSource* source) {
    RemoveChild(this, source);
    delete source;
}

void CConfigurableTimeSource::Update(int64_t delta) {
    pendingDelta = delta;
    // Sources in seconds count microseconds; sources in frames count 1 per update whatever delta
    // is. At 16667 microseconds a frame, a period of 1 second (1000000) is reached on the 60th
    // update, with 1000020. A source that is not active stands still, but its children are still
    // updated.
    if (state == kTimeSourceActive) elapsed += units == kTimeSourceSeconds ? delta : 1;
    for (CTimeSource* c : children) c->Update(delta);
    pendingDelta = 0;
}

// The source answers before its children, so TimeSource_CancelCall can compare the result with the
// source itself.
CTimeSource* CConfigurableTimeSource::FindFiring() { return firing ? this : CTimeSource::FindFiring(); }

void CConfigurableTimeSource::RequestDestroy(bool recursive) {
    destroyRequested = true;
    CTimeSource::RequestDestroy(recursive);
}

void CConfigurableTimeSource::Start() {
    ForTree(this, [](CTimeSource* t) {
        CConfigurableTimeSource* cs = AsConfigurable(t);
        if (cs == nullptr) return;
        // With 0 left the source has run out, so it begins again from full. Otherwise it goes on
        // from its present elapsed time and repetitions; an endless source has -1 here and does
        // not come to 0.
        if (cs->remaining == 0) {
            cs->remaining = cs->repetitions;
            cs->elapsed = 0;
        }
        cs->state = kTimeSourceActive;
    });
}

// The counters and state are settled before the call, so the callback reads the new values and may
// start its own source again.
void CConfigurableTimeSource::Fire() {
    ++completed;
    // Endless sources hold -1, which is neither lowered nor equal to 0.
    if (remaining > 0) --remaining;
    if (remaining == 0) {
        if (kind == kTimeSourceSelfDestructing) {
            destroyRequested = true;
        } else {
            state = kTimeSourceStopped;
        }
        elapsed = period;
    } else if (elapsed < period) {
        elapsed -= period;
    } else {
        // The part past the period carries over to keep the rhythm, but whole missed periods are
        // dropped: with period 100000 and elapsed 350000 there is one call and 50000 is left.
        elapsed %= period;
    }
    // While the flag is set FindFiring reports this source, and the destroy operations then mark
    // it instead of deleting it under the running call. The destructor clears the flag when the
    // call throws as well.
    struct Firing {
        bool& flag;
        explicit Firing(bool& f) : flag(f) { flag = true; }
        ~Firing() { flag = false; }
    } hold(firing);
    // The call works on its own copy of the callback value, so a callback
    // that reconfigures its own source does not change the value being called.
    RValue method;
    Value_CopyInto(&method, &callback);
    std::vector<RValue*> args = argumentPointers;
    TempValue result;
    try {
        Method_Call(g_GlobalObject, g_GlobalObject, &result.v, static_cast<int>(args.size()), &method, args.data());
    } catch (...) {
        Value_Free(&method);
        throw;
    }
    Value_Free(&method);
}

void CConfigurableTimeSource::SetCallback(const RValue* value) {
    // Dropping the proxy also drops the arguments it held, so SetArguments has to follow, as in
    // Configure; the other order would lose the new arguments.
    ReleaseProxy(&proxy);
    Value_Free(&callback);
    if (Value_Kind(value) == VALUE_OBJECT && value->obj != nullptr) {
        // The object is held twice: callback is what gets called, and the copy in the proxy is
        // what the collector marks.
        TSCallback_GCProxy* p = EnsureProxy(&proxy);
        Value_InitObject(&p->callback, value->obj);
        GC_WriteBarrier(p, value->obj);
        Value_InitObject(&callback, value->obj);
    } else {
        Value_CopyInto(&callback, value);
    }
}

void CConfigurableTimeSource::SetArguments(const RValue* args) {
    // These point into the array released on the next line, so they go first.
    argumentPointers.clear();
    if (proxy != nullptr) Value_Free(&proxy->arguments);
    if (args == nullptr || Value_Kind(args) != VALUE_ARRAY || args->arr == nullptr) return;
    TSCallback_GCProxy* p = EnsureProxy(&proxy);
    // The source keeps its own array, so storing new elements in the script's array later does not
    // change the arguments.
    ArrayData* copy = Array_Create();
    RValue held;
    held.arr = copy;
    held.flags = 0;
    held.kind = VALUE_ARRAY;
    for (int32_t i = 0; i < args->arr->length; ++i) Array_EnsureSlot(&held, &args->arr->elements[i], nullptr, i);
    p->arguments = held;
    GC_WriteBarrier(p, copy->holder);
    // Pointers are taken after the array has its full length, as growing could move the elements.
    for (int32_t i = 0; i < copy->length; ++i) argumentPointers.push_back(&copy->elements[i]);
}

void CConfigurableTimeSource::Configure(double periodValue, int32_t unitsValue, const RValue* callbackValue,
                                        const RValue* args, int64_t repetitionsValue, int32_t expiryValue) {
    if (unitsValue != kTimeSourceSeconds && unitsValue != kTimeSourceFrames) {
        Error_ReportRuntime("Illegal time source unit type: %d", unitsValue);
        Console_Printf("Error: Time source units were invalid and so the period could not be validated.\n");
        Error_ReportRuntime("Illegal time source unit type: %d", unitsValue);
    } else if (unitsValue == kTimeSourceFrames) {
        if (periodValue < kMinFramesPeriod) {
            Console_Printf("Warning: Frame-based time source period was too low and will be clipped (min: 1).\n");
        }
        if (periodValue != floor(periodValue)) {
            Console_Printf("Warning: Non-integral period for a frame-based time source will be converted to an "
                           "integer.\n");
        }
    } else if (periodValue < kMinSecondsPeriod) {
        Console_Printf("Warning: Second-based time source period was too low and will be clipped (min: 1e-6).\n");
    }
    const uint32_t callbackKind = Value_Kind(callbackValue);
    const bool callable = JS_IsCallable(callbackValue) || callbackKind == VALUE_REAL ||
                          callbackKind == VALUE_INT32 || callbackKind == VALUE_INT64;
    if (!callable) Error_ReportRuntime("Time source callback must be a method or function");
    if (args != nullptr && Value_Kind(args) != VALUE_ARRAY) {
        Error_ReportRuntime("Time source callback arguments must be an array");
    }
    // Legal values are -1 for endless and 1 or more. A count of 0 is refused because 0 remaining
    // stands for a source that has run out.
    if (repetitionsValue == 0 || repetitionsValue < -1) {
        Error_ReportRuntime("Illegal time source repetition value: %d", static_cast<int>(repetitionsValue));
    }
    if (expiryValue != 0 && expiryValue != 1) Error_ReportRuntime("Illegal time source expiry type: %d", expiryValue);

    // A period that is not a number takes the shortest period.
    double count;
    // 1.5 seconds gives 1500000, and 2.9 frames gives 2 in the cast below. The minimum makes the
    // count at least 1, so the remainder in Fire does not divide by 0.
    if (unitsValue == kTimeSourceSeconds) {
        count = (periodValue > kMinSecondsPeriod ? periodValue : kMinSecondsPeriod) * kMicrosPerSecond;
    } else {
        count = periodValue > kMinFramesPeriod ? periodValue : kMinFramesPeriod;
    }
    // The limit is tested before the cast, because converting a double outside the int64 range is
    // undefined: 1e13 seconds would be 1e19 microseconds.
    period = count > kMaxPeriod ? kMaxPeriodCount : static_cast<int64_t>(count);

    units = unitsValue;
    repetitions = repetitionsValue;
    expiryType = expiryValue;
    SetCallback(callbackValue);
    SetArguments(args);
    // The descendants only become inactive; the counters below are reset for this source alone.
    ForTree(this, [](CTimeSource* t) {
        if (CConfigurableTimeSource* cs = AsConfigurable(t)) cs->state = kTimeSourceInactive;
    });
    elapsed = 0;
    completed = 0;
    remaining = repetitions;
}

// ---- operations ----

CTimeSource* TimeSource_Find(int32_t id) {
    auto at = g_map.find(id);
    return at != g_map.end() ? at->second : nullptr;
}

int32_t TimeSource_Create(int32_t parentId, double period, int32_t units, const RValue* callback, const RValue* args,
                          int64_t repetitions, int32_t expiry) {
    // The parent may be the global root, the game root or another configurable source; the
    // internal root is not in the map and so is not found.
    CTimeSource* parent = Lookup(parentId);
    if (parent == nullptr) {
        Console_Printf("Error: Failed to create the time source\n");
        return -1;
    }
    auto* source = new CConfigurableTimeSource(kTimeSourceConfigurable, g_nextId++, parent);
    parent->children.push_back(source);
    g_map[source->id] = source;
    source->Configure(period, units, callback, args, repetitions, expiry);
    return source->id;
}

void TimeSource_Destroy(int32_t id) {
    CTimeSource* s = Lookup(id);
    if (s == nullptr) return;
    if (!IsConfigurable(s)) {
        Console_Printf("Error: Cannot destroy a built-in time source\n");
        return;
    }
    if (!s->children.empty()) {
        Console_Printf("Error: Cannot destroy the time source (index %d) until its children have been destroyed\n",
                       id);
        return;
    }
    // The id stops working at once, even when the source itself lives on until its callback has
    // returned.
    g_map.erase(id);
    if (s->FindFiring() != nullptr) {
        s->RequestDestroy(false);
    } else {
        s->GetParent()->DestroyChild(s);
    }
}

void TimeSource_DestroyTree(int32_t id) {
    CTimeSource* s = Lookup(id);
    if (s == nullptr) return;
    // The global and game roots can be passed here as well and keep their ids.
    ForTree(s, [](CTimeSource* t) {
        if (t->id != kTimeSourceGlobalId && t->id != kTimeSourceGameId) g_map.erase(t->id);
    });
    // One running callback anywhere in the tree puts off the deletion of the whole tree; the marks
    // then let the expiry pass remove it.
    if (s->FindFiring() != nullptr) {
        s->RequestDestroy(true);
    } else {
        s->GetParent()->DestroyChild(s);
    }
}

namespace {

// The source of a state change: the game root or a configurable source.
CTimeSource* Stateful(int32_t id) {
    CTimeSource* s = Lookup(id);
    if (s == nullptr) return nullptr;
    // The global root is turned away here, having no state. Sources of TimeSource_CallLater do not
    // get this far, since Lookup does not find them.
    if (s->kind != kTimeSourceGameRoot && s->kind != kTimeSourceConfigurable) {
        Console_Printf("Error: Cannot change the state of a stateless built-in time source\n");
        return nullptr;
    }
    return s;
}

CConfigurableTimeSource* Configurable(int32_t id, const char* refusal) {
    CTimeSource* s = Lookup(id);
    if (s == nullptr) return nullptr;
    if (!IsConfigurable(s)) {
        Console_Printf("%s", refusal);
        return nullptr;
    }
    return static_cast<CConfigurableTimeSource*>(s);
}

// Changes from one state to another over the source (the game root included)
// and every configurable descendant.
void ChangeState(CTimeSource* s, int32_t from, int32_t to) {
    if (s->kind == kTimeSourceGameRoot) {
        auto* root = static_cast<CStatefulTimeSource*>(s);
        if (root->state == from) root->state = to;
    }
    ForTree(s, [from, to](CTimeSource* t) {
        CConfigurableTimeSource* cs = AsConfigurable(t);
        // Only sources in the from state change: resuming leaves stopped and inactive ones as they
        // are.
        if (cs != nullptr && cs->state == from) cs->state = to;
    });
}

constexpr char kCannotStop[] = "Error: Cannot stop a built-in time source\n";
constexpr char kCannotReset[] = "Error: Cannot reset a built-in time source\n";

}  // namespace

void TimeSource_Start(int32_t id) {
    if (CTimeSource* s = Stateful(id)) s->Start();
}

void TimeSource_Pause(int32_t id) {
    if (CTimeSource* s = Stateful(id)) ChangeState(s, kTimeSourceActive, kTimeSourcePaused);
}

void TimeSource_Resume(int32_t id) {
    if (CTimeSource* s = Stateful(id)) ChangeState(s, kTimeSourcePaused, kTimeSourceActive);
}

void TimeSource_Stop(int32_t id) {
    CConfigurableTimeSource* s = Configurable(id, kCannotStop);
    if (s == nullptr) return;
    ForTree(s, [](CTimeSource* t) {
        CConfigurableTimeSource* cs = AsConfigurable(t);
        // Sources not yet started or already run out are left alone, so a finished one keeps
        // showing no time left. The others lose their elapsed time but keep their remaining
        // repetitions for the next start.
        if (cs != nullptr && cs->state != kTimeSourceInactive && cs->remaining != 0) {
            cs->state = kTimeSourceStopped;
            cs->elapsed = 0;
        }
    });
}

void TimeSource_Reset(int32_t id) {
    CConfigurableTimeSource* s = Configurable(id, kCannotReset);
    if (s == nullptr) return;
    ForTree(s, [](CTimeSource* t) {
        CConfigurableTimeSource* cs = AsConfigurable(t);
        if (cs == nullptr) return;
        cs->state = kTimeSourceInactive;
        cs->remaining = cs->repetitions;
        cs->elapsed = 0;
        cs->completed = 0;
    });
}

void TimeSource_Reconfigure(int32_t id, double period, int32_t units, const RValue* callback, const RValue* args,
                            int64_t repetitions, int32_t expiry) {
    CConfigurableTimeSource* s = Configurable(id, kCannotReset);
    if (s != nullptr) s->Configure(period, units, callback, args, repetitions, expiry);
}

namespace {

// A missing id gives null with a message, a root gives null without one; the getters answer -1 for
// both.
CConfigurableTimeSource* Getter(int32_t id) { return AsConfigurable(Lookup(id)); }

// A count of the source's units as a number: seconds or frames.
double InUnits(const CConfigurableTimeSource* s, int64_t count) {
    return s->units == kTimeSourceSeconds ? double(count) / kMicrosPerSecond : double(count);
}

}  // namespace

double TimeSource_GetPeriod(int32_t id) {
    const CConfigurableTimeSource* s = Getter(id);
    return s != nullptr ? InUnits(s, s->period) : -1;
}

double TimeSource_GetRepsCompleted(int32_t id) {
    const CConfigurableTimeSource* s = Getter(id);
    return s != nullptr ? double(s->completed) : -1;
}

double TimeSource_GetRepsRemaining(int32_t id) {
    const CConfigurableTimeSource* s = Getter(id);
    // An endless source also answers -1, so that value does not prove the id missing.
    return s != nullptr ? double(s->remaining) : -1;
}

double TimeSource_GetTimeRemaining(int32_t id) {
    const CConfigurableTimeSource* s = Getter(id);
    // elapsed can pass the period between the counting and the call, as with 116667 against
    // 100000; the result is then 0, not negative.
    return s != nullptr ? InUnits(s, std::max<int64_t>(s->period - s->elapsed, 0)) : -1;
}

double TimeSource_GetUnits(int32_t id) {
    const CConfigurableTimeSource* s = Getter(id);
    return s != nullptr ? s->units : -1;
}

double TimeSource_GetParent(int32_t id) {
    const CConfigurableTimeSource* s = Getter(id);
    return s != nullptr ? s->parent->id : -1;
}

double TimeSource_GetState(int32_t id) {
    CTimeSource* s = Lookup(id);
    if (s == nullptr) return -1;
    if (s->kind == kTimeSourceGameRoot) return static_cast<CStatefulTimeSource*>(s)->state;
    if (s->kind == kTimeSourceConfigurable) return static_cast<CConfigurableTimeSource*>(s)->state;
    return -1;
}

bool TimeSource_GetChildren(int32_t id, std::vector<int32_t>* out) {
    CTimeSource* s = Lookup(id);
    if (s == nullptr) return false;
    for (const CTimeSource* c : s->children) out->push_back(c->id);
    return true;
}

bool TimeSource_Exists(int32_t id) { return TimeSource_Find(id) != nullptr; }

// The source goes under the internal root and not into the map, so the other operations do not
// find its id; TimeSource_CancelCall does. Ids come from the same counter as those of
// TimeSource_Create.
int32_t TimeSource_CallLater(double period, int32_t units, const RValue* callback, bool loop) {
    CTimeSource* internal = TheRoots().internal;
    auto* source = new CSelfDestructingTimeSource(g_nextId++, internal);
    internal->children.push_back(source);
    source->Configure(period, units, callback, nullptr, loop ? -1 : 1, 1);
    source->state = kTimeSourceActive;
    return source->id;
}

void TimeSource_CancelCall(int32_t id) {
    CTimeSource* internal = TheRoots().internal;
    // The root of the calls answers for its own index: it is refused below.
    CTimeSource* s = internal->id == id ? internal : FindInTree(internal, id);
    if (s == nullptr) {
        Console_Printf(kIndexText, id);
        return;
    }
    if (!IsConfigurable(s)) {
        Console_Printf("Error: Cannot destroy a built-in time source\n");
        return;
    }
    // A call cancelled from its own callback is marked. One cancelled by another callback is
    // deleted at once, and ExpireChildren skips it when it comes to it.
    if (s->FindFiring() == s) {
        s->RequestDestroy(false);
    } else {
        s->GetParent()->DestroyChild(s);
    }
}

int32_t TimeSource_Count() {
    // The 2 are the global and game roots, in the map from the start; with no sources this gives 0
    // + 2 - 2 = 0.
    return static_cast<int32_t>(TheRoots().internal->children.size() + g_map.size()) - 2;
}

void TimeSource_DestroyAll() {
    Roots& r = TheRoots();
    r.global->DestroyChild(r.global);
    r.game->DestroyChild(r.game);
    r.internal->DestroyChild(r.internal);
}

// ---- the frame ----

void TimeSource_FrameStart(int64_t deltaMicros) {
    Roots& r = TheRoots();
    g_deltaTime = deltaMicros;
    r.global->Update(deltaMicros);
    r.internal->Update(deltaMicros);
}

int64_t TimeSource_DeltaTime() { return g_deltaTime; }

void Events_TimeSources() {
    // The counting is finished in the three trees before the first callback runs. Callbacks then
    // come from the global root's tree first, next the internal root's and last the game root's.
    Roots& r = TheRoots();
    r.global->Propagate();
    r.internal->Propagate();
    r.game->Update(g_deltaTime);
    r.game->Propagate();
    r.global->ExpireChildren();
    r.internal->ExpireChildren();
    r.game->ExpireChildren();
}
