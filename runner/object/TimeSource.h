// Time sources: callbacks run after a period, once or repeatedly, counted in
// seconds or in frames. Sources form trees under three roots: the global root
// (id 0, real time), the game root (id 1, game time, pausable) and the
// internal root (id 2, the sources of call_later). The frame feeds real time
// to the global and internal roots before it starts (TimeSource_FrameStart);
// the step's time-source pass (Events_TimeSources) feeds game time to the game
// root, passes the time down every tree and fires the sources whose period
// has run out.
//
// Invariants:
// - A source owns its children; deleting it deletes its whole subtree.
// - The id map holds the roots 0 and 1 and the sources of
//   time_source_create; call_later sources are found only by walking the
//   internal root's tree. A deleted source is never left in the map.
// - A source whose callback is running is only marked for destruction; the
//   expiry pass deletes it after the callback returns.
//
// Main thread only.
#pragma once

#include <stdint.h>

#include <vector>

#include "runner/code/Code_Object.h"
#include "runner/code/Code_Value.h"

// Source kinds.
constexpr int32_t kTimeSourceRoot = 0;
constexpr int32_t kTimeSourceGameRoot = 1;
constexpr int32_t kTimeSourceConfigurable = 2;
constexpr int32_t kTimeSourceSelfDestructing = 3;

// Root ids.
constexpr int32_t kTimeSourceGlobalId = 0;
constexpr int32_t kTimeSourceGameId = 1;
constexpr int32_t kTimeSourceInternalId = 2;

// States of configurable sources (the game root uses 1 and 2).
constexpr int32_t kTimeSourceInactive = 0;
constexpr int32_t kTimeSourceActive = 1;
constexpr int32_t kTimeSourcePaused = 2;
constexpr int32_t kTimeSourceStopped = 3;

// Units.
constexpr int32_t kTimeSourceSeconds = 0;
constexpr int32_t kTimeSourceFrames = 1;

// Keeps a source's callback object and argument copy alive for the collector.
class TSCallback_GCProxy : public ZBObjectBase {
public:
    TSCallback_GCProxy();
    bool Mark() override;
    void Free(bool keepSmallMap) override;
    void FreeToList(bool keepSmallMap, DecrefList* list) override;
    // Slot 8 (main thread): lets go of the argument array, whose share count
    // the main thread's values change too, before the collector may delete
    // the proxy on its own thread.
    void ClearWeakRefs() override;

    RValue callback;   // the held method or struct, or undefined
    RValue arguments;  // the argument array copy, or undefined
};

class CTimeSource {
public:
    CTimeSource(int32_t kind, int32_t id);
    virtual ~CTimeSource();  // deletes every child
    CTimeSource(const CTimeSource&) = delete;
    CTimeSource& operator=(const CTimeSource&) = delete;

    // When source is this: deletes every child; else removes and deletes that child.
    virtual void DestroyChild(CTimeSource* source);
    // The parent; a root answers itself.
    virtual CTimeSource* GetParent() { return this; }
    // Takes delta microseconds of time.
    virtual void Update(int64_t delta) { pendingDelta += delta; }
    // The source of this subtree whose callback is running, or null.
    virtual CTimeSource* FindFiring();
    virtual void RequestDestroy(bool recursive);
    virtual void Start() {}
    virtual void Fire() {}

    // Hands the pending delta to every child; the pending delta returns to 0.
    void Propagate();
    // The expiry pass over the children (and theirs, recursively).
    void ExpireChildren();

    int64_t pendingDelta = 0;             // microseconds not yet passed on
    std::vector<CTimeSource*> children;   // owned, in creation order
    int32_t kind;
    int32_t id;
};

// The game root: a stateful root whose state follows pause and resume.
class CStatefulTimeSource : public CTimeSource {
public:
    explicit CStatefulTimeSource(int32_t id_) : CTimeSource(kTimeSourceGameRoot, id_) {}
    void Start() override;

    int32_t state = kTimeSourceActive;
};

class CConfigurableTimeSource : public CTimeSource {
public:
    CConfigurableTimeSource(int32_t kind_, int32_t id_, CTimeSource* parent_);
    ~CConfigurableTimeSource() override;

    void DestroyChild(CTimeSource* source) override;
    CTimeSource* GetParent() override { return parent; }
    void Update(int64_t delta) override;
    CTimeSource* FindFiring() override;
    void RequestDestroy(bool recursive) override;
    void Start() override;
    void Fire() override;

    // Checks and stores a configuration (runtime errors for invalid values);
    // the source and its descendants become inactive.
    void Configure(double periodValue, int32_t unitsValue, const RValue* callbackValue, const RValue* args,
                   int64_t repetitionsValue, int32_t expiryValue);
    void SetCallback(const RValue* value);
    void SetArguments(const RValue* args);

    int32_t state = kTimeSourceInactive;
    int64_t elapsed = 0;           // microseconds or frames
    int64_t period = 1;            // same unit
    bool destroyRequested = false;
    CTimeSource* parent;
    TSCallback_GCProxy* proxy = nullptr;  // null when nothing needs keeping alive
    RValue callback;               // the method, or a function id
    std::vector<RValue*> argumentPointers;  // into the proxy's argument copy
    int32_t units = kTimeSourceSeconds;
    int64_t repetitions = 1;       // -1 forever
    int64_t remaining = 1;
    int64_t completed = 0;
    int32_t expiryType = 1;
    bool firing = false;
};

// A call_later source: a finished source marks itself for destruction.
class CSelfDestructingTimeSource : public CConfigurableTimeSource {
public:
    CSelfDestructingTimeSource(int32_t id_, CTimeSource* parent_)
        : CConfigurableTimeSource(kTimeSourceSelfDestructing, id_, parent_) {}
};

// ---- operations behind the built-ins ----

// The source of an id in the map, or null.
CTimeSource* TimeSource_Find(int32_t id);
int32_t TimeSource_Create(int32_t parentId, double period, int32_t units, const RValue* callback, const RValue* args,
                          int64_t repetitions, int32_t expiry);
void TimeSource_Destroy(int32_t id);
void TimeSource_DestroyTree(int32_t id);
void TimeSource_Start(int32_t id);
void TimeSource_Pause(int32_t id);
void TimeSource_Resume(int32_t id);
void TimeSource_Stop(int32_t id);
void TimeSource_Reset(int32_t id);
void TimeSource_Reconfigure(int32_t id, double period, int32_t units, const RValue* callback, const RValue* args,
                            int64_t repetitions, int32_t expiry);
// Getters: -1 for an unknown id or a source of the wrong kind.
double TimeSource_GetPeriod(int32_t id);
double TimeSource_GetRepsCompleted(int32_t id);
double TimeSource_GetRepsRemaining(int32_t id);
double TimeSource_GetTimeRemaining(int32_t id);
double TimeSource_GetUnits(int32_t id);
double TimeSource_GetParent(int32_t id);
double TimeSource_GetState(int32_t id);
// The children's ids; false for an unknown id (reported).
bool TimeSource_GetChildren(int32_t id, std::vector<int32_t>* out);
bool TimeSource_Exists(int32_t id);
int32_t TimeSource_CallLater(double period, int32_t units, const RValue* callback, bool loop);
void TimeSource_CancelCall(int32_t id);
// Sources that exist, for the debug resource counts.
int32_t TimeSource_Count();
// Every root deletes all its children (game end).
void TimeSource_DestroyAll();

// ---- the frame ----

// Before the frame: the real microseconds since the previous frame start go
// to the global and internal roots, and become the frame's delta_time.
void TimeSource_FrameStart(int64_t deltaMicros);
// The microseconds between the starts of the last two frames.
int64_t TimeSource_DeltaTime();
// The step's pass: game time to the game root, time down every tree, expiry.
void Events_TimeSources();

// The time-source built-ins, call_later and call_cancel.
void TimeSource_RegisterBuiltins();
