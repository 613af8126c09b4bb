/*
 * Turns the held state and window position of the input devices into tap, double tap, drag, flick,
 * pinch and rotate events for object instances. Gesture_Process runs one step: it frees the
 * previous step's events, samples the fingers into tracks, lets the active recognisers advance and
 * queue events, dispatches the queue, deletes finished recognisers and starts new ones. One-finger
 * recognisers hand over to each other by appending a successor to the active list and finishing
 * themselves. Two-finger recognisers are started from the track history and look up their tracks
 * by id at each visit, because a track can be deleted between steps.
 */
#include "runner/input/Gesture.h"

#include <math.h>

#include <algorithm>
#include <vector>

#include "runner/base/Timing.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Value.h"
#include "runner/input/IO_Builtins.h"
#include "runner/input/IO_Main.h"
#include "runner/input/Input_Walk.h"
#include "runner/object/Event_Dispatch.h"

// Times are held in microseconds, distances in inches, flickSpeed in inches per second and angles
// in degrees. An objectCount of -1 means the gesture events have not been counted yet.
GestureSettings g_GestureSettings;
// Replaces Timing_Time when set. It has to count microseconds, since time differences are divided
// by kMicrosPerSecond and compared with the stored settings.
int64_t (*g_GestureClock)() = nullptr;

namespace {

constexpr double kMicrosPerSecond = 1000000.0;
constexpr float kDegreesPerRadian = 57.295776f;
constexpr float kPi = 3.14159265358979f;
// A finger that moved less than this (inches) counts as still for pinches.
constexpr float kPinchStillInches = 0.001f;
constexpr float kDefaultDpi = 96.0f;
constexpr int32_t kTrackSamples = 64;

// Recogniser kinds and states.
constexpr int32_t kKindUnknown = 0;
constexpr int32_t kKindTap = 1;
constexpr int32_t kKindDoubleTap = 2;
constexpr int32_t kKindDrag = 3;
constexpr int32_t kKindPinch = 4;
constexpr int32_t kKindRotate = 5;
// State 0 is where Append puts a recogniser before its first Process; values above 0 mean
// something different in each class.
constexpr int32_t kStateFinished = -1;

// Each recogniser takes an id when constructed, even one that queues no event, so the ids seen in
// event maps can have gaps.
int32_t g_nextGestureId = 0;
int32_t g_nextTrackId = 0;

int64_t Now() { return g_GestureClock != nullptr ? g_GestureClock() : Timing_Time(); }

float DpiX() {
    // Zero, negative and NaN readings fail the test below and become 96, so the divisions by DPI
    // elsewhere cannot divide by zero.
    const float d = g_InputServices.dpiX != nullptr ? g_InputServices.dpiX() : kDefaultDpi;
    return d > 0.0f ? d : kDefaultDpi;
}
float DpiY() {
    const float d = g_InputServices.dpiY != nullptr ? g_InputServices.dpiY() : kDefaultDpi;
    return d > 0.0f ? d : kDefaultDpi;
}

bool LeftHeld(int32_t device) { return IO_MouseButtonDown(1, device); }

// ---- event maps ----

struct MapBuilder {
    // Keys are stored as bare pointers, so they must live until Create has run; the callers pass
    // string literals. Add relies on the caller to stay within 32 entries: the one-finger map has
    // 20 keys and the two-finger map 23.
    const char* keys[32];
    double values[32];
    int32_t count = 0;
    void Add(const char* key, double value) {
        keys[count] = key;
        values[count] = value;
        ++count;
    }
    int32_t Create() const {
        // Without a map service the id is -1, which EmptyQueue and CreateWith take as "no map";
        // the event is still queued and dispatched.
        return g_InputServices.createNumberMap != nullptr ? g_InputServices.createNumberMap(count, keys, values)
                                                          : -1;
    }
    // The map of these keys with one more added to it after it is made, as
    // tap and drag-end events carry their count and flick flag.
    int32_t CreateWith(const char* key, double value) const {
        const int32_t map = Create();
        if (map >= 0 && g_InputServices.addNumberToMap != nullptr) g_InputServices.addNumberToMap(map, key, value);
        return map;
    }
};

// View -1 stands for "no view found" and uses the general window-to-room conversion. With a view,
// a gesture keeps being measured through that view even after the finger leaves it.
void RoomPoint(int32_t view, float x, float y, float* rx, float* ry) {
    if (view != -1) {
        Input_WindowToView(view, x, y, rx, ry);
    } else {
        Input_WindowToRoom(x, y, rx, ry);
    }
}

// ---- events ----

struct GestureEvent {
    int32_t kind;
    // Owned by the queue and destroyed by EmptyQueue; -1 when no map was made.
    int32_t mapId;
    std::vector<int32_t> instances;  // the captured ids when the event was queued
};

std::vector<GestureEvent> g_queue;

// The ids are copied, so a recogniser can collect a new set or be deleted without changing an
// event that is already waiting.
void Queue(int32_t kind, int32_t mapId, const std::vector<int32_t>& instances) {
    g_queue.push_back(GestureEvent{kind, mapId, instances});
}

// Adds the ids of the instances under window point (x, y) that have (13, subtype).
void CollectInstances(int32_t subtype, float x, float y, std::vector<int32_t>* ids, bool append) {
    // The first of several calls for one gesture passes append false to drop old ids; the later
    // ones pass true to build a union.
    if (!append) ids->clear();
    float rx, ry;
    Input_WindowToRoom(x, y, &rx, &ry);
    float gx, gy;
    Input_WindowToGui(x, y, &gx, &gy);
    const int64_t pass = Input_NewPass();
    Input_WalkList(EVENT_GESTURE, subtype, pass, [&](CInstance* inst) {
        // Each instance is tested in the space it is drawn in: room coordinates by default, GUI
        // coordinates for the GUI flag, plain window pixels for the other flag.
        float px = rx, py = ry;
        if (inst->instanceFlags & kInstTreeGui) {
            px = gx;
            py = gy;
        } else if (inst->instanceFlags & kInstTreeOther) {
            px = x;
            py = y;
        }
        if (!Input_CollidePoint(inst, px, py)) return;
        // An instance that handles several of the collected kinds would otherwise be listed more
        // than once and get its event more than once.
        if (append && std::find(ids->begin(), ids->end(), inst->id) != ids->end()) return;
        ids->push_back(inst->id);
    });
}

// Runs the handlers of the queued events in order. The loop holds references into g_queue, so
// nothing called from a handler may add to the queue or empty it. Each event goes first to its
// captured instances and then to those with the global variant of the same kind.
void DispatchEvents() {
    for (const GestureEvent& e : g_queue) {
        const int64_t pass = Input_NewPass();
        g_GestureEventData = e.mapId;
        for (int32_t id : e.instances) {
            // Looked up again by id because an earlier handler may have removed the instance since
            // it was captured.
            CInstance* inst = Instance_FindById(id);
            if (inst == nullptr || !Input_OlderLiveInstance(inst, pass)) continue;
            // The captured list is a union over related kinds, so an instance caught for its
            // drag-end event alone must be passed over when a dragging event comes by.
            if (inst->objectRecord == nullptr || !inst->objectRecord->HasEvent(EVENT_GESTURE, e.kind)) continue;
            Event_PerformOnInstance(inst, inst, EVENT_GESTURE, e.kind);
        }
        Input_WalkList(EVENT_GESTURE, kGestureGlobalBase + e.kind, pass, [&](CInstance* inst) {
            Event_PerformOnInstance(inst, inst, EVENT_GESTURE, kGestureGlobalBase + e.kind);
        });
        g_GestureEventData = -1;
    }
}

// Called at the start of the next step rather than after dispatch, so an event's map stays
// readable until then. A script that wants the values longer has to copy them.
void EmptyQueue() {
    for (const GestureEvent& e : g_queue) {
        if (e.mapId >= 0 && g_InputServices.destroyMap != nullptr) g_InputServices.destroyMap(e.mapId);
    }
    g_queue.clear();
}

// ---- touch tracks ----

struct TouchSample {
    int64_t time;
    int32_t x, y;    // window pixels
    float ix, iy;    // inches
    float vx, vy;    // inches per second
};

// The history of one finger from press to release. The ring holds at most 63 of its 64 places,
// because write == read has to mean empty. Newest needs at least one sample, which UpdateTracks
// ensures by adding one before a track joins the list.
struct TouchTrack {
    int32_t device;
    // Differs for each press, unlike the device number, so a recogniser cannot mistake a new press
    // on the same device for its old finger.
    int32_t trackId;
    // Kept apart from the ring, which overwrites its oldest samples; DetectPinch measures the
    // whole travel from here.
    TouchSample first;
    TouchSample samples[kTrackSamples];  // a ring: read .. write - 1 hold samples
    int32_t write = 0;
    int32_t read = 0;
    bool released = false;
    int64_t releaseTime = 0;

    // The added 64 keeps the result positive after write has wrapped: write 2 and read 60 give (2
    // - 60 + 64) % 64 = 6.
    int32_t Count() const { return (write - read + kTrackSamples) % kTrackSamples; }
    int32_t Back(int32_t i) const { return (i - 1 + kTrackSamples) % kTrackSamples; }
    const TouchSample& Newest() const { return samples[Back(write)]; }

    void AddSample(int64_t now, int32_t x, int32_t y) {
        TouchSample& s = samples[write];
        s.time = now;
        s.x = x;
        s.y = y;
        s.ix = float(x) / DpiX();
        s.iy = float(y) / DpiY();
        s.vx = s.vy = 0.0f;
        if (Count() > 0) {
            // Write has not advanced yet, so Back(write) is the sample before this one.
            const TouchSample& before = samples[Back(write)];
            // Two samples with the same time would divide by zero, so the speed stays 0.
            if (before.time != now) {
                const float dt = float(double(now - before.time) / kMicrosPerSecond);
                s.vx = (s.ix - before.ix) / dt;
                s.vy = (s.iy - before.iy) / dt;
            }
        }
        write = (write + 1) % kTrackSamples;
        // The ring is full, so the oldest sample is given up to keep write and read apart.
        if (write == read) read = (read + 1) % kTrackSamples;
    }
};

std::vector<TouchTrack*> g_tracks;

TouchTrack* FindTrack(int32_t trackId) {
    for (TouchTrack* t : g_tracks) {
        if (t->trackId == trackId) return t;
    }
    return nullptr;
}

// Deletes the tracks released in the previous step, samples or releases the others, then opens
// tracks for newly held devices. Deleting first lets a finger that lifted one step ago and is down
// again get a new track in this same call.
void UpdateTracks(int64_t now) {
    for (size_t i = 0; i < g_tracks.size();) {
        TouchTrack* t = g_tracks[i];
        if (t->released) {
            delete t;
            g_tracks.erase(g_tracks.begin() + long(i));
            continue;
        }
        if (LeftHeld(t->device)) {
            t->AddSample(now, Input_GetDeviceWindowX(t->device), Input_GetDeviceWindowY(t->device));
        } else {
            // The track stays in the list for one more step, so that two-finger recognisers can
            // still read the last position and device for their end event.
            t->released = true;
            t->releaseTime = now;
        }
        ++i;
    }
    for (int32_t d = 0; d < kIODeviceCount; ++d) {
        if (!LeftHeld(d)) continue;
        bool tracked = false;
        for (TouchTrack* t : g_tracks) tracked = tracked || t->device == d;
        if (tracked) continue;
        TouchTrack* t = new TouchTrack();
        t->device = d;
        t->trackId = g_nextTrackId++;
        t->AddSample(now, Input_GetDeviceWindowX(d), Input_GetDeviceWindowY(d));
        t->first = t->Newest();
        g_tracks.push_back(t);
    }
}

// ---- recognisers ----

class CGesture {
public:
    explicit CGesture(int32_t kind_) : id(g_nextGestureId++), kind(kind_) {}
    virtual ~CGesture() = default;
    // Called once per step while the recogniser is active. It may append others to g_active, and
    // it ends itself by setting state to kStateFinished; Gesture_Process does the deleting.
    virtual void Process(int64_t now) = 0;
    virtual bool ClaimsDevice(int32_t device) const = 0;
    virtual bool UsesTrack(int32_t trackId) const = 0;
    virtual int32_t FingerCount() const = 0;

    int32_t id;
    int32_t kind;
    std::vector<int32_t> captured;  // instance ids
    int32_t state = 0;
    // When the current wait began. CGestureTap restarts it at presses and releases in counting
    // mode.
    int64_t startTime = 0;
    // Written after Process returns, so inside Process it still holds the time of the previous
    // visit, or of Append on the first one.
    int64_t lastUpdateTime = 0;
};

std::vector<CGesture*> g_active;

// Gives ownership to g_active. A recogniser appended from within Process is visited later in the
// same step, while one appended by the detection at the end of a step waits for the next step.
void Append(CGesture* g, int64_t now) {
    g->state = 0;
    g->startTime = g->lastUpdateTime = now;
    g_active.push_back(g);
}

class CSingleFingerGesture : public CGesture {
public:
    CSingleFingerGesture(int32_t kind_, int32_t device_) : CGesture(kind_), device(device_) {}
    bool ClaimsDevice(int32_t d) const override { return d == device; }
    bool UsesTrack(int32_t) const override { return false; }
    int32_t FingerCount() const override { return 1; }

    void UpdatePosition(int64_t now) {
        // With the finger up, the current and previous positions keep their last held values;
        // release events and the flick speed depend on that.
        if (!LeftHeld(device)) return;
        prevX = curX;
        prevY = curY;
        curX = Input_GetDeviceWindowX(device);
        curY = Input_GetDeviceWindowY(device);
        deltaX = curX - prevX;
        deltaY = curY - prevY;
        // A recogniser appended in this step has lastUpdateTime equal to now, which would divide
        // by zero.
        if (now > lastUpdateTime) {
            speed = Gesture_DistanceInches(float(deltaX), float(deltaY)) /
                    float(double(now - lastUpdateTime) / kMicrosPerSecond);
        }
        // The first view found is kept; the search is repeated only while there is none.
        if (view == -1) view = Input_ViewAtPoint(float(curX), float(curY));
    }

    // The one-finger event map of (x, y) against (px, py).
    MapBuilder EventMap(int32_t x, int32_t y, int32_t px, int32_t py) const {
        // Differences are taken after converting both points, so under a scaled view diffX is a
        // room distance while rawdiffX stays in pixels.
        MapBuilder m;
        float rx, ry, rpx, rpy, gx, gy, gpx, gpy, gsx, gsy, vsx, vsy;
        RoomPoint(view, float(x), float(y), &rx, &ry);
        RoomPoint(view, float(px), float(py), &rpx, &rpy);
        Input_WindowToGui(float(x), float(y), &gx, &gy);
        Input_WindowToGui(float(px), float(py), &gpx, &gpy);
        Input_WindowToGui(float(startX), float(startY), &gsx, &gsy);
        RoomPoint(view, float(startX), float(startY), &vsx, &vsy);
        m.Add("gesture", id);
        m.Add("touch", device);
        m.Add("posX", rx);
        m.Add("posY", ry);
        m.Add("rawposX", x);
        m.Add("rawposY", y);
        m.Add("guiposX", gx);
        m.Add("guiposY", gy);
        m.Add("diffX", rx - rpx);
        m.Add("diffY", ry - rpy);
        m.Add("rawdiffX", x - px);
        m.Add("rawdiffY", y - py);
        m.Add("guidiffX", gx - gpx);
        m.Add("guidiffY", gy - gpy);
        m.Add("rawstartposX", startX);
        m.Add("rawstartposY", startY);
        m.Add("guistartposX", gsx);
        m.Add("guistartposY", gsy);
        m.Add("viewstartposX", vsx);
        m.Add("viewstartposY", vsy);
        return m;
    }

    // The deltas cover one update, not the whole way from the press. A fast move starts a drag at
    // once; a slow one becomes a drag when dragTime runs out.
    bool MovedPastDragDistance() const {
        return Gesture_DistanceInches(float(deltaX), float(deltaY)) > g_GestureSettings.dragDistance;
    }

    void QueueTap(int32_t tapCount, int32_t x, int32_t y, int32_t px, int32_t py) {
        CollectInstances(GESTURE_TAP, float(x), float(y), &captured, false);
        Queue(GESTURE_TAP, EventMap(x, y, px, py).CreateWith("tapcount", tapCount), captured);
    }

    int32_t device;
    int32_t view = -1;
    int32_t curX = 0, curY = 0;
    int32_t prevX = 0, prevY = 0;
    int32_t startX = 0, startY = 0;
    int32_t deltaX = 0, deltaY = 0;
    int32_t reserved[2] = {0, 0};
    float speed = 0.0f;
};

// Captures its receivers at the start point on the first visit and keeps them to the end, so an
// instance goes on getting drag events after the finger has moved off it.
class CGestureDrag final : public CSingleFingerGesture {
public:
    // Starts at the given start position (current = start).
    CGestureDrag(int32_t device_, int32_t x, int32_t y) : CSingleFingerGesture(kKindDrag, device_) {
        curX = startX = x;
        curY = startY = y;
    }

    void Process(int64_t now) override {
        UpdatePosition(now);
        if (state == 0) {
            MapBuilder m = EventMap(startX, startY, startX, startY);
            // The four calls form one union, so an instance with just a drag-end event is also
            // remembered. The first call must be the one that clears.
            CollectInstances(GESTURE_DRAG_START, float(startX), float(startY), &captured, false);
            CollectInstances(GESTURE_DRAGGING, float(startX), float(startY), &captured, true);
            CollectInstances(GESTURE_DRAG_END, float(startX), float(startY), &captured, true);
            CollectInstances(GESTURE_FLICK, float(startX), float(startY), &captured, true);
            Queue(GESTURE_DRAG_START, m.Create(), captured);
            state = 1;
            return;
        }
        if (LeftHeld(device)) {
            // A finger that rests sends no dragging events.
            if (curX == prevX && curY == prevY) return;
            Queue(GESTURE_DRAGGING, EventMap(curX, curY, prevX, prevY).Create(), captured);
            return;
        }
        // The time runs from the last held step to this one, and cur and prev are the last two
        // held positions. With 32 pixels between them, 0.016 s and 96 DPI, the speed is 2000
        // pixels per second, or about 20.8 inches per second, which is compared with flickSpeed.
        const double dt = double(now - lastUpdateTime) / kMicrosPerSecond;
        const float vx = dt != 0.0 ? float((curX - prevX) / dt) : 0.0f;
        const float vy = dt != 0.0 ? float((curY - prevY) / dt) : 0.0f;
        const bool flick = Gesture_DistanceInches(vx, vy) > g_GestureSettings.flickSpeed;
        Queue(GESTURE_DRAG_END, EventMap(curX, curY, prevX, prevY).CreateWith("isflick", flick ? 1.0 : 0.0), captured);
        if (flick) {
            // A flick also reaches instances under the release point. A copy is used so that they
            // do not join the captured list.
            std::vector<int32_t> receivers = captured;
            CollectInstances(GESTURE_FLICK, float(curX), float(curY), &receivers, true);
            Queue(GESTURE_FLICK, EventMap(curX, curY, prevX, prevY).Create(), receivers);
        }
        state = kStateFinished;
    }
};

// Follows the second press near a first tap. A release gives a double tap; holding for longer than
// dragTime or moving fast drops it.
class CGestureDoubleTap final : public CSingleFingerGesture {
public:
    CGestureDoubleTap(int32_t device_, int32_t x, int32_t y) : CSingleFingerGesture(kKindDoubleTap, device_) {
        curX = startX = x;
        curY = startY = y;
    }

    void Process(int64_t now) override {
        UpdatePosition(now);
        if (LeftHeld(device)) {
            if (now - startTime > g_GestureSettings.dragTime || MovedPastDragDistance()) {
                // In counting mode CGestureTap is still active on this device and has already sent
                // its tap and starts the drag itself, so doing it here too would send both twice.
                if (!g_GestureSettings.tapCount) {
                    Append(new CGestureDrag(device, startX, startY), now);
                    // The first tap was held back while a double tap was possible and is sent now.
                    // The new drag is visited later in this step, so its start event is queued
                    // after this tap.
                    QueueTap(1, startX, startY, prevX, prevY);
                }
                state = kStateFinished;
            }
            return;
        }
        MapBuilder m = EventMap(curX, curY, prevX, prevY);
        CollectInstances(GESTURE_DOUBLE_TAP, float(curX), float(curY), &captured, false);
        Queue(GESTURE_DOUBLE_TAP, m.Create(), captured);
        state = kStateFinished;
    }
};

// Created on release, with x, y as the release point and sx, sy as the point of the first press.
// It stays active while the finger is up and claims the device, so a second press comes to it and
// not to a new CGestureUnknown.
class CGestureTap final : public CSingleFingerGesture {
public:
    CGestureTap(int32_t device_, int32_t x, int32_t y, int32_t sx, int32_t sy)
        : CSingleFingerGesture(kKindTap, device_) {
        curX = x;
        curY = y;
        startX = sx;
        startY = sy;
    }

    void Process(int64_t now) override {
        UpdatePosition(now);
        if (g_GestureSettings.tapCount) {
            ProcessCounting(now);
        } else {
            ProcessSingle(now);
        }
    }

    int32_t tapCount = 0;

private:
    // Start is never moved, so in counting mode each further press is measured from the first one
    // and a series of taps cannot wander across the window.
    bool NearStart() const {
        return Gesture_DistanceInches(float(curX - startX), float(curY - startY)) <
               g_GestureSettings.doubleTapDistance;
    }

    // Sends a tap at once on each release with a rising count. State 1 waits with the finger up
    // for the next press, state 2 waits with it down for the release. Three quick taps give counts
    // 1, 2 and 3.
    void ProcessCounting(int64_t now) {
        if (state == 0) {
            tapCount = 1;
            QueueTap(1, curX, curY, prevX, prevY);
            startTime = now;
            state = 1;
        } else if (state == 1) {
            if (now - startTime > g_GestureSettings.doubleTapTime) {
                state = kStateFinished;
            } else if (LeftHeld(device)) {
                if (NearStart()) {
                    state = 2;
                    startTime = now;
                    // Just the second press can make a double tap; from the third on tapCount is
                    // above 1 and no recogniser is added.
                    if (tapCount == 1) Append(new CGestureDoubleTap(device, curX, curY), now);
                } else {
                    state = kStateFinished;
                }
            }
        } else if (state == 2) {
            if (LeftHeld(device)) {
                if (now - startTime > g_GestureSettings.dragTime || MovedPastDragDistance()) {
                    Append(new CGestureDrag(device, startX, startY), now);
                    state = kStateFinished;
                }
            } else {
                ++tapCount;
                QueueTap(tapCount, curX, curY, prevX, prevY);
                startTime = now;
                state = 1;
            }
        }
    }

    // Holds the tap back until a double tap is ruled out, so a lone tap arrives after
    // doubleTapTime has passed since the release.
    void ProcessSingle(int64_t now) {
        if (now - startTime > g_GestureSettings.doubleTapTime) {
            QueueTap(1, curX, curY, prevX, prevY);
            state = kStateFinished;
        } else if (!LeftHeld(device)) {
            // waiting for a second press
        } else if (NearStart()) {
            Append(new CGestureDoubleTap(device, curX, curY), now);
            state = kStateFinished;
        } else {
            // The second press is too far away to belong to the first. After this finishes, the
            // device is unclaimed and Gesture_Process gives the press its own CGestureUnknown in
            // the same step.
            QueueTap(1, curX, curY, prevX, prevY);
            state = kStateFinished;
        }
    }
};

// The first recogniser of a press, active until it is clear whether the press is a tap or a drag.
// It queues nothing itself.
class CGestureUnknown final : public CSingleFingerGesture {
public:
    CGestureUnknown(int32_t device_, int32_t x, int32_t y) : CSingleFingerGesture(kKindUnknown, device_) {
        curX = startX = x;
        curY = startY = y;
    }

    void Process(int64_t now) override {
        UpdatePosition(now);
        if (LeftHeld(device)) {
            if (now - startTime > g_GestureSettings.dragTime || MovedPastDragDistance()) {
                Append(new CGestureDrag(device, startX, startY), now);
                state = kStateFinished;
            }
            return;
        }
        Append(new CGestureTap(device, curX, curY, startX, startY), now);
        state = kStateFinished;
    }
};

// ---- two-finger recognisers ----

// The angle of the pair A -> B in inches, 0 .. 2 pi; false when they coincide.
bool PairAngle(const TouchSample& a, const TouchSample& b, float* angle) {
    const float vx = b.ix - a.ix;
    const float vy = b.iy - a.iy;
    const float length = sqrtf(vx * vx + vy * vy);
    if (!(length > 0.0f)) return false;
    float t = vy / length;
    // Rounding can push the ratio slightly past 1, where acosf returns NaN.
    t = t > 1.0f ? 1.0f : t < -1.0f ? -1.0f : t;
    *angle = acosf(t);
    // The angle is measured from the +y axis, and acosf alone covers half a turn. A pair pointing
    // along +x gives pi / 2; one along -x also gives pi / 2 at first and is mirrored here to 3 pi
    // / 2.
    if (vx < 0.0f) *angle = 2.0f * kPi - *angle;
    return true;
}

// to - from, brought into (-pi, pi].
float AngleChange(float from, float to) {
    // Takes the short way round the jump at 2 pi: from 6.2 to 0.1 the plain difference is -6.1,
    // which becomes about +0.18.
    float d = to - from;
    while (d > kPi) d -= 2.0f * kPi;
    while (d <= -kPi) d += 2.0f * kPi;
    return d;
}

class CTwoFingerGesture : public CGesture {
public:
    CTwoFingerGesture(int32_t kind_, int32_t a, int32_t b) : CGesture(kind_), trackA(a), trackB(b) {}
    // While this recogniser lives, its fingers get no new one-finger recogniser. Those already
    // running on them are not stopped, so drag events can arrive beside pinch events.
    bool ClaimsDevice(int32_t d) const override {
        const TouchTrack* a = FindTrack(trackA);
        const TouchTrack* b = FindTrack(trackB);
        return (a != nullptr && a->device == d) || (b != nullptr && b->device == d);
    }
    bool UsesTrack(int32_t t) const override { return t == trackA || t == trackB; }
    int32_t FingerCount() const override { return 2; }

    // The fingers; false when the gesture has ended (a track gone or released).
    bool Fingers(TouchTrack** a, TouchTrack** b) const {
        *a = FindTrack(trackA);
        *b = FindTrack(trackB);
        // Both pointers are filled in even when the result is false, and either may be null then;
        // the end events are built from them.
        return *a != nullptr && *b != nullptr && !(*a)->released && !(*b)->released;
    }

    // The first visit: the midpoint of both fingers becomes the centre; false
    // (and the gesture finished) when a finger is already gone.
    bool StartAtMidpoint(const TouchTrack* a, const TouchTrack* b) {
        if (a == nullptr || b == nullptr) {
            state = kStateFinished;
            return false;
        }
        centreX = float(a->Newest().x + b->Newest().x) / 2.0f;
        centreY = float(a->Newest().y + b->Newest().y) / 2.0f;
        return true;
    }

    // The keys both kinds share: the id, the devices and the two fingers.
    void AddFingers(MapBuilder* m, const TouchTrack* a, const TouchTrack* b) const {
        m->Add("gesture", id);
        // A finger whose track is already deleted is reported as device -1 at window position 0,
        // 0. One released in this step still has its track and reports its last position.
        m->Add("touch1", a != nullptr ? a->device : -1);
        m->Add("touch2", b != nullptr ? b->device : -1);
        AddFinger(m, a, "posX1", "posY1", "rawposX1", "rawposY1", "guiposX1", "guiposY1");
        AddFinger(m, b, "posX2", "posY2", "rawposX2", "rawposY2", "guiposX2", "guiposY2");
    }

    void AddPoint(MapBuilder* m, float x, float y, const char* const names[6]) const {
        float rx, ry, gx, gy;
        RoomPoint(view, x, y, &rx, &ry);
        Input_WindowToGui(x, y, &gx, &gy);
        m->Add(names[0], rx);
        m->Add(names[1], ry);
        m->Add(names[2], x);
        m->Add(names[3], y);
        m->Add(names[4], gx);
        m->Add(names[5], gy);
    }

    int32_t trackA, trackB;
    float centreX = 0.0f, centreY = 0.0f;  // start midpoint or pivot, window pixels
    int32_t view = -1;

private:
    void AddFinger(MapBuilder* m, const TouchTrack* t, const char* px, const char* py, const char* rx,
                   const char* ry, const char* gx, const char* gy) const {
        const char* names[6] = {px, py, rx, ry, gx, gy};
        const float x = t != nullptr ? float(t->Newest().x) : 0.0f;
        const float y = t != nullptr ? float(t->Newest().y) : 0.0f;
        AddPoint(m, x, y, names);
    }
};

float FingerDistance(const TouchTrack* a, const TouchTrack* b) {
    return Gesture_DistanceInches(float(b->Newest().x - a->Newest().x), float(b->Newest().y - a->Newest().y));
}

// Compares the two newest samples. One sample is not enough to tell and counts as still.
bool NewestMoved(const TouchTrack* t) {
    if (t->Count() < 2) return false;
    const TouchSample& n = t->Newest();
    const TouchSample& before = t->samples[t->Back(t->Back(t->write))];
    return n.x != before.x || n.y != before.y;
}

// Reports the finger distance as scales. If it goes from 2 to 2.5 to 3 inches, relativescale is
// 1.25 and then 1.2, while absolutescale is 1.25 and then 1.5.
class CGesturePinch final : public CTwoFingerGesture {
public:
    CGesturePinch(int32_t a, int32_t b) : CTwoFingerGesture(kKindPinch, a, b) {}

    void Process(int64_t) override {
        TouchTrack* a;
        TouchTrack* b;
        const bool running = Fingers(&a, &b);
        if (state == 0) {
            if (!StartAtMidpoint(a, b)) return;
            // Captured at the midpoint for all four kinds and kept for the whole pinch; dispatch
            // picks out those that handle each kind.
            CollectInstances(GESTURE_PINCH_IN, centreX, centreY, &captured, false);
            CollectInstances(GESTURE_PINCH_OUT, centreX, centreY, &captured, true);
            CollectInstances(GESTURE_PINCH_START, centreX, centreY, &captured, true);
            CollectInstances(GESTURE_PINCH_END, centreX, centreY, &captured, true);
            initialDistance = previousDistance = FingerDistance(a, b);
            view = Input_ViewAtPoint(centreX, centreY);
            QueuePinch(GESTURE_PINCH_START, a, b, 1.0, 1.0);
            state = 1;
            return;
        }
        if (!running) {
            // The end event carries 1 for both scales; a handler that needs the final size has to
            // keep it from the last in or out event.
            QueuePinch(GESTURE_PINCH_END, a, b, 1.0, 1.0);
            state = kStateFinished;
            return;
        }
        if (!NewestMoved(a) && !NewestMoved(b)) return;
        const float d = FingerDistance(a, b);
        if (!(previousDistance > 0.0f)) return;
        const float relative = d / previousDistance;
        const float absolute = initialDistance != 0.0f ? d / initialDistance : 1.0f;
        previousDistance = d;
        // Fingers moving in parallel keep their distance, the ratio is exactly 1 and nothing is
        // queued.
        if (relative > 1.0f) {
            QueuePinch(GESTURE_PINCH_OUT, a, b, relative, absolute);
        } else if (relative < 1.0f) {
            QueuePinch(GESTURE_PINCH_IN, a, b, relative, absolute);
        }
    }

    float initialDistance = 0.0f;   // inches
    float previousDistance = 0.0f;  // inches

private:
    void QueuePinch(int32_t kind_, const TouchTrack* a, const TouchTrack* b, double relative, double absolute) {
        static const char* const kMid[6] = {"midpointX",    "midpointY",    "rawmidpointX",
                                            "rawmidpointY", "guimidpointX", "guimidpointY"};
        MapBuilder m;
        AddFingers(&m, a, b);
        AddPoint(&m, centreX, centreY, kMid);
        m.Add("relativescale", relative);
        m.Add("absolutescale", absolute);
        Queue(kind_, m.Create(), captured);
    }
};

// Adds up the turning of the line between the fingers. The sum is not wrapped, so two full turns
// report an absoluteangle of about 720 degrees.
class CGestureRotate final : public CTwoFingerGesture {
public:
    CGestureRotate(int32_t a, int32_t b) : CTwoFingerGesture(kKindRotate, a, b) {}

    void Process(int64_t) override {
        TouchTrack* a;
        TouchTrack* b;
        const bool running = Fingers(&a, &b);
        if (state == 0) {
            if (!StartAtMidpoint(a, b)) return;
            CollectInstances(GESTURE_ROTATING, centreX, centreY, &captured, false);
            CollectInstances(GESTURE_ROTATE_START, centreX, centreY, &captured, true);
            CollectInstances(GESTURE_ROTATE_END, centreX, centreY, &captured, true);
            float angle;
            if (PairAngle(a->Newest(), b->Newest(), &angle)) startAngle = previousAngle = angle;
            view = Input_ViewAtPoint(centreX, centreY);
            QueueRotate(GESTURE_ROTATE_START, a, b, 0.0, 0.0);
            state = 1;
            return;
        }
        if (!running) {
            QueueRotate(GESTURE_ROTATE_END, a, b, 0.0, double(totalAngle * kDegreesPerRadian));
            state = kStateFinished;
            return;
        }
        float angle;
        // Coinciding fingers have no direction. previousAngle is left alone then, so the next
        // usable angle reports the whole change since the last event.
        if (!PairAngle(a->Newest(), b->Newest(), &angle) || angle == previousAngle) return;
        const float change = AngleChange(previousAngle, angle);
        totalAngle += change;
        QueueRotate(GESTURE_ROTATING, a, b, double(change * kDegreesPerRadian),
                    double(totalAngle * kDegreesPerRadian));
        previousAngle = angle;
    }

    float startAngle = 0.0f;     // radians
    float previousAngle = 0.0f;  // radians
    float totalAngle = 0.0f;     // radians

private:
    void QueueRotate(int32_t kind_, const TouchTrack* a, const TouchTrack* b, double relative, double absolute) {
        static const char* const kPivot[6] = {"pivotX", "pivotY", "rawpivotX", "rawpivotY", "guipivotX", "guipivotY"};
        MapBuilder m;
        AddFingers(&m, a, b);
        AddPoint(&m, centreX, centreY, kPivot);
        m.Add("relativeangle", relative);
        m.Add("absoluteangle", absolute);
        Queue(kind_, m.Create(), captured);
    }
};

// ---- two-finger detection ----

// Skip the pair when a recogniser of this kind uses both tracks, or any
// two-finger recogniser uses exactly one of them.
bool PairTaken(int32_t kind, const TouchTrack* a, const TouchTrack* b) {
    for (const CGesture* g : g_active) {
        if (g->FingerCount() != 2) continue;
        const bool usesA = g->UsesTrack(a->trackId);
        const bool usesB = g->UsesTrack(b->trackId);
        if (usesA && usesB && g->kind == kind) return true;
        // Pinch and rotate may share one pair, but a finger cannot serve two pairs. With a pinch
        // on tracks 1 and 2, a rotate on 1 and 2 is allowed, while 1 with 3 and 2 with 3 are
        // refused.
        if (usesA != usesB) return true;
    }
    return false;
}

// Starts a pinch when a finger has travelled far enough and the movement runs along the line
// between the two. Recognisers appended here are seen by PairTaken for the later pairs of the same
// loop.
void DetectPinch(int64_t now) {
    const GestureSettings& s = g_GestureSettings;
    const float degrees = kPi / 180.0f;
    const float cT = cosf(s.pinchAngleTowards * degrees);
    const float cA = cosf(s.pinchAngleAway * degrees);
    const float cO = cosf(s.pinchOppositionAngle * degrees);
    for (size_t i = 0; i < g_tracks.size(); ++i) {
        for (size_t j = i + 1; j < g_tracks.size(); ++j) {
            const TouchTrack* A = g_tracks[i];
            const TouchTrack* B = g_tracks[j];
            if (A->released || B->released || PairTaken(kKindPinch, A, B)) continue;
            // Travel since each finger's press, in inches, so the test does not depend on how many
            // steps the movement took.
            const float ax = A->Newest().ix - A->first.ix, ay = A->Newest().iy - A->first.iy;
            const float bx = B->Newest().ix - B->first.ix, by = B->Newest().iy - B->first.iy;
            const float a2 = ax * ax + ay * ay, b2 = bx * bx + by * by;
            const float limit = s.pinchDistance * s.pinchDistance;
            // Squared lengths are compared, which avoids two square roots for pairs that have not
            // moved enough. One finger past the limit is sufficient.
            if (!(a2 > limit || b2 > limit)) continue;
            const float la = sqrtf(a2), lb = sqrtf(b2);
            float ux = B->Newest().ix - A->Newest().ix, uy = B->Newest().iy - A->Newest().iy;
            const float lu = sqrtf(ux * ux + uy * uy);
            if (lu > 0.0f) {
                ux /= lu;
                uy /= lu;
            } else {
                ux = uy = 0.0f;
            }
            const float nax = la > 0.0f ? ax / la : 0.0f, nay = la > 0.0f ? ay / la : 0.0f;
            const float nbx = lb > 0.0f ? bx / lb : 0.0f, nby = lb > 0.0f ? by / lb : 0.0f;
            // dA is the cosine between A's travel and the direction to B: 1 is straight towards,
            // -1 straight away. The sign is turned for B, whose partner lies the other way.
            const float dA = nax * ux + nay * uy;
            const float dB = -(nbx * ux + nby * uy);
            // A larger cosine is a smaller angle. With pinchAngleTowards at 45, cT is about 0.707,
            // so a move 30 degrees off the line (0.866) passes and one 60 degrees off (0.5) does
            // not.
            const bool aPoints = dA > cT || dA < -cA;
            const bool bPoints = dB > cT || dB < -cA;
            bool start;
            // A still finger has no usable direction, so the moving finger decides alone.
            if (lb < kPinchStillInches) {
                start = aPoints;
            } else if (la < kPinchStillInches) {
                start = bPoints;
            } else {
                // Both moved, so they must also go roughly opposite ways. With
                // pinchOppositionAngle at 45 the dot product has to be below -0.707, meaning more
                // than 135 degrees between the two moves.
                start = nax * nbx + nay * nby < -cO && (aPoints || bPoints);
            }
            if (start) Append(new CGesturePinch(A->trackId, B->trackId), now);
        }
    }
}

// Starts a rotate when the pair has turned by more than rotateAngle over the last rotateTime. It
// walks both rings from the newest sample back, pairing samples by time and adding up the angle
// changes. The sum therefore has the opposite sign to the real turn, which does not matter as its
// size alone is tested.
void DetectRotate(int64_t now) {
    const GestureSettings& s = g_GestureSettings;
    const int64_t horizon = now - s.rotateTime;
    const float minimum = s.rotateAngle * kPi / 180.0f;
    for (size_t i = 0; i < g_tracks.size(); ++i) {
        for (size_t j = i + 1; j < g_tracks.size(); ++j) {
            const TouchTrack* A = g_tracks[i];
            const TouchTrack* B = g_tracks[j];
            if (A->released || B->released || PairTaken(kKindRotate, A, B)) continue;
            int32_t ia = A->Back(A->write), ib = B->Back(B->write);
            int32_t leftA = A->Count(), leftB = B->Count();
            int64_t f = now;
            bool haveAngle = false;
            float previous = 0.0f, total = 0.0f;
            while (leftA > 0 && leftB > 0) {
                const TouchSample& sa = A->samples[ia];
                const TouchSample& sb = B->samples[ib];
                // The earliest time reached so far, set before the exits below so that the final
                // test knows how far back the walk got.
                f = sa.time < sb.time ? sa.time : sb.time;
                if (sa.time < horizon && sb.time < horizon) break;
                float angle;
                if (PairAngle(sa, sb, &angle)) {
                    if (!haveAngle) {
                        haveAngle = true;
                        total = 0.0f;
                    } else {
                        const float next = total + AngleChange(previous, angle);
                        // Stops where the running sum would change sign. A sum of 0.3 survives a
                        // change of -0.1, giving 0.2, but a change of -0.4 would give -0.1 and
                        // ends the walk.
                        if (next * total < 0.0f) break;
                        total = next;
                    }
                    previous = angle;
                }
                // Steps back in the ring whose sample is later, or in both when the times match,
                // so fingers pressed at different moments stay aligned.
                if (sa.time >= sb.time) {
                    ia = A->Back(ia);
                    --leftA;
                }
                if (sb.time >= sa.time) {
                    ib = B->Back(ib);
                    --leftB;
                }
            }
            // The walk must have reached back over the whole rotateTime. A pair held for less, or
            // one that turned back within it, leaves f after the horizon and starts nothing.
            if (f <= horizon && fabsf(total) > minimum) Append(new CGestureRotate(A->trackId, B->trackId), now);
        }
    }
}

// An object with several gesture events is counted several times; the caller just needs to tell
// zero from more than zero.
int32_t CountGestureObjects() {
    int32_t total = 0;
    for (int32_t k = 0; k < kGestureKindCount; ++k) {
        int32_t count = 0;
        ObjectLists_Get(EVENT_GESTURE, k, &count);
        total += count;
        ObjectLists_Get(EVENT_GESTURE, kGestureGlobalBase + k, &count);
        total += count;
    }
    return total;
}

// ---- built-ins ----

template <int64_t GestureSettings::*Field>
void F_SetTime(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    // Scripts give seconds, and fractions of a microsecond are cut off: 0.16 is stored as about
    // 160000.
    g_GestureSettings.*Field = int64_t(Arg_GetReal(args, 0) * kMicrosPerSecond);
}
template <int64_t GestureSettings::*Field>
void F_GetTime(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue*) {
    Value_InitReal(result, double(g_GestureSettings.*Field) / kMicrosPerSecond);
}
template <float GestureSettings::*Field>
void F_SetFloat(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    g_GestureSettings.*Field = Arg_GetFloat(args, 0);
}
template <float GestureSettings::*Field>
void F_GetFloat(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue*) {
    Value_InitReal(result, g_GestureSettings.*Field);
}
void F_SetTapCount(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    g_GestureSettings.tapCount = Arg_GetBool(args, 0);
}
void F_GetTapCount(RValue* result, ZBObjectBase*, ZBObjectBase*, int, RValue*) {
    Value_InitReal(result, g_GestureSettings.tapCount ? 1.0 : 0.0);
}

}  // namespace

// Each axis uses its own DPI. Since it only scales, a vector in pixels per second gives inches per
// second, as the flick test uses it.
float Gesture_DistanceInches(float dx, float dy) {
    const float x = dx / DpiX();
    const float y = dy / DpiY();
    return sqrtf(x * x + y * y);
}

void Gesture_Process() {
    // Counted on the first step and then kept. With no gesture events in the program the step ends
    // here, before any track is made.
    if (g_GestureSettings.objectCount == -1) g_GestureSettings.objectCount = CountGestureObjects();
    if (g_GestureSettings.objectCount == 0) return;

    EmptyQueue();
    const int64_t now = Now();
    UpdateTracks(now);

    std::vector<CGesture*> finished;
    // Goes by index and reads the size again each time, because Process may append to g_active,
    // which can move the vector's storage and would break iterators.
    for (size_t i = 0; i < g_active.size(); ++i) {
        CGesture* g = g_active[i];
        g->Process(now);
        g->lastUpdateTime = now;
        if (g->state == kStateFinished) finished.push_back(g);
    }
    DispatchEvents();
    // Must come before the claim test below, so that a finger whose recogniser has just ended is
    // free to get a new one in this step.
    for (CGesture* g : finished) {
        g_active.erase(std::find(g_active.begin(), g_active.end(), g));
        delete g;
    }

    for (int32_t d = 0; d < kIODeviceCount; ++d) {
        if (!LeftHeld(d)) continue;
        bool claimed = false;
        for (const CGesture* g : g_active) claimed = claimed || g->ClaimsDevice(d);
        if (claimed) continue;
        Append(new CGestureUnknown(d, Input_GetDeviceWindowX(d), Input_GetDeviceWindowY(d)), now);
    }
    // Runs after the tracks were sampled and works on them alone, so a pair can start a pinch and
    // a rotate in the same step.
    DetectPinch(now);
    DetectRotate(now);
}

void Gesture_Shutdown() {
    // Recognisers are dropped without their end events, and events still queued are released
    // without being dispatched.
    for (CGesture* g : g_active) delete g;
    g_active.clear();
    // A finger still down gets a fresh track at the next step.
    for (TouchTrack* t : g_tracks) delete t;
    g_tracks.clear();
    EmptyQueue();
    // Makes the next Gesture_Process count the gesture events again.
    g_GestureSettings.objectCount = -1;
}

// The last argument is 1 for the setters, which read argument 0, and 0 for the getters, which read
// none. Times go through the second-to-microsecond pair; distances, speeds and angles are stored
// as given.
void Gesture_RegisterBuiltins() {
    Builtin_Register("gesture_drag_time", F_SetTime<&GestureSettings::dragTime>, 1);
    Builtin_Register("gesture_drag_distance", F_SetFloat<&GestureSettings::dragDistance>, 1);
    Builtin_Register("gesture_flick_speed", F_SetFloat<&GestureSettings::flickSpeed>, 1);
    Builtin_Register("gesture_double_tap_time", F_SetTime<&GestureSettings::doubleTapTime>, 1);
    Builtin_Register("gesture_double_tap_distance", F_SetFloat<&GestureSettings::doubleTapDistance>, 1);
    Builtin_Register("gesture_pinch_distance", F_SetFloat<&GestureSettings::pinchDistance>, 1);
    Builtin_Register("gesture_pinch_angle_towards", F_SetFloat<&GestureSettings::pinchAngleTowards>, 1);
    Builtin_Register("gesture_pinch_angle_away", F_SetFloat<&GestureSettings::pinchAngleAway>, 1);
    Builtin_Register("gesture_rotate_time", F_SetTime<&GestureSettings::rotateTime>, 1);
    Builtin_Register("gesture_rotate_angle", F_SetFloat<&GestureSettings::rotateAngle>, 1);
    Builtin_Register("gesture_tap_count", F_SetTapCount, 1);
    Builtin_Register("gesture_get_drag_time", F_GetTime<&GestureSettings::dragTime>, 0);
    Builtin_Register("gesture_get_drag_distance", F_GetFloat<&GestureSettings::dragDistance>, 0);
    Builtin_Register("gesture_get_flick_speed", F_GetFloat<&GestureSettings::flickSpeed>, 0);
    Builtin_Register("gesture_get_double_tap_time", F_GetTime<&GestureSettings::doubleTapTime>, 0);
    Builtin_Register("gesture_get_double_tap_distance", F_GetFloat<&GestureSettings::doubleTapDistance>, 0);
    Builtin_Register("gesture_get_pinch_distance", F_GetFloat<&GestureSettings::pinchDistance>, 0);
    Builtin_Register("gesture_get_pinch_angle_towards", F_GetFloat<&GestureSettings::pinchAngleTowards>, 0);
    Builtin_Register("gesture_get_pinch_angle_away", F_GetFloat<&GestureSettings::pinchAngleAway>, 0);
    Builtin_Register("gesture_get_rotate_time", F_GetTime<&GestureSettings::rotateTime>, 0);
    Builtin_Register("gesture_get_rotate_angle", F_GetFloat<&GestureSettings::rotateAngle>, 0);
    Builtin_Register("gesture_get_tap_count", F_GetTapCount, 0);
}
