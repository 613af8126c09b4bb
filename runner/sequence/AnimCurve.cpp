/*
 * Holds the animation curves in a table of slots, reads them from the game's package, gives game
 * code access to their properties and works out a channel's value at a position. A curve holds
 * channels and a channel holds points; Resample turns the points into a list of samples, which
 * Evaluate searches and AppendChannelSamples copies into a sequence track. Sampling is put off
 * until a value is needed: edits either empty the sample list or raise a change stamp, and
 * NeedsResample notices both. Every removal from the table goes through LeaveTable, and who frees
 * a curve afterwards depends on whether the collector is on.
 */
#include "runner/sequence/AnimCurve.h"

#include <math.h>
#include <string.h>

#include <algorithm>

#include "runner/base/Console.h"
#include "runner/base/MemoryManager.h"
#include "runner/base/PackageRead.h"
#include "runner/code/Code_Array.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_GC.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Value.h"
#include "runner/sequence/SequenceTrack.h"
#include "runner/sequence/Sequence_Read.h"

namespace {

// The curve table: a curve's table index is its slot; emptied slots are
// reused first, and the table only grows.
std::vector<CAnimCurve*> g_curves;
// Number of filled slots, not the table's size. Create grows the table when the two are equal, so
// each change of a slot between null and a curve must be matched here.
int32_t g_liveCurves = 0;

// The constructors pass these by address to SetupAccessorPrototype, and AnimCurveManager::Clear
// sets them back to null.
ZBObjectBase* g_curvePrototype = nullptr;
ZBObjectBase* g_channelPrototype = nullptr;
ZBObjectBase* g_pointPrototype = nullptr;

// Catmull-Rom sampling works on normalised points in one scratch buffer,
// grown as needed and never shrunk.
std::vector<CurveSample> g_scratch;

// Out of the table: the slot is emptied and the curve leaves the object
// container (the collector frees it) or, with the collector off and release
// asked for, is deleted.
void LeaveTable(CAnimCurve* curve, bool release) {
    // The index is checked against the slot's content, so a curve that was never in the table, or
    // has already left it, is passed over. That lets Free, ClearWeakRefs and the destructor each
    // call this in turn, and lets the delete below come back here through the destructor without
    // harm.
    const int32_t i = curve->tableIndex;
    if (i < 0 || size_t(i) >= g_curves.size() || g_curves[size_t(i)] != curve) return;
    g_curves[size_t(i)] = nullptr;
    --g_liveCurves;
    // Out of the table for good: a later teardown step (the destructor, which
    // the collector may run on its own thread) does not look at the table.
    curve->tableIndex = -1;
    // Teardown (free, weak-reference clearing, destructor) leaves the
    // container too: it must never hold a curve that is being freed.
    if (g_GCEnabled) ObjectContainer_Remove(curve);
    else if (release) delete curve;
}

// Weighted mean of two values, where d is the sum of the weights and must not be 0. The products
// are formed in double and only the result is narrowed.
float Lerp2(double wa, float a, double wb, float b, double d) { return float((wa * a + wb * b) / d); }

CurveSample Combine(double wa, CurveSample a, double wb, CurveSample b, double d) {
    return {Lerp2(wa, a.x, wb, b.x, d), Lerp2(wa, a.y, wb, b.y, d)};
}

// Knot interval of the centripetal spline between two normalised points.
double KnotInterval(CurveSample a, CurveSample b) {
    // The interval is the square root of the distance: points 0.25 apart give 0.5. Coincident
    // points count as 0.01 apart and give 0.1, which keeps the divisors in SampleCatmullRom above
    // zero.
    const float dx = b.x - a.x;
    const float dy = b.y - a.y;
    double d2 = double(dx * dx + dy * dy);
    if (d2 == 0) d2 = 1e-4;  // coincident points still advance the knot
    return pow(sqrt(d2), 0.5);
}

// Needs at least two points, which Resample checks. It appends one sample per iteration for each
// segment and then the last point, so 3 points with 16 iterations give 33 samples.
void SampleCatmullRom(CAnimCurveChannel* c) {
    const size_t n = c->points.size();
    float lo = 3.4028235e38f;
    float hi = 1.1754944e-38f;
    for (const CCurvePoint* p : c->points) {
        lo = std::min(lo, p->value);
        hi = std::max(hi, p->value);
    }
    float range = hi - lo;
    // Values that span 1 or less keep their scale, which also avoids dividing by zero when all are
    // equal. With values from 10 to 30 the range is 20, and 15 becomes 0.25 for the knot
    // distances.
    if (!(range > 1)) range = 1;
    const float inv = 1.0f / range;
    if (g_scratch.size() < n + 2) g_scratch.resize(n + 2);
    for (size_t i = 0; i < n; ++i) g_scratch[i + 1] = {c->points[i]->posx, (c->points[i]->value - lo) * inv};
    // The spline needs a neighbour on both sides of each segment, so the first and last points are
    // doubled. Point i therefore sits at i + 1 in the buffer.
    g_scratch[0] = g_scratch[1];
    g_scratch[n + 1] = g_scratch[n];
    for (size_t k = 0; k + 1 < n; ++k) {
        // The segment drawn runs from q1 to q2, which are points k and k + 1; q0 and q3 only shape
        // it.
        const CurveSample q0 = g_scratch[k], q1 = g_scratch[k + 1], q2 = g_scratch[k + 2], q3 = g_scratch[k + 3];
        const double t0 = 0;
        const double t1 = t0 + KnotInterval(q0, q1);
        const double t2 = t1 + KnotInterval(q1, q2);
        const double t3 = t2 + KnotInterval(q2, q3);
        float previousX = q1.x;
        const float endX = q2.x;
        for (int32_t j = 0; j < c->iterations; ++j) {
            // t starts at t1 and stops short of t2, because the segment's end point is produced as
            // the start of the next segment or by the final sample after the loop.
            const double t = t1 + j * (t2 - t1) / c->iterations;
            // Repeated interpolation over the knots: three blends of neighbouring points, then
            // two, then one. At t = t1 the terms a1, a2 and b1 all equal q1, so the curve passes
            // through the point itself.
            const CurveSample a1 = Combine(t1 - t, q0, t - t0, q1, t1 - t0);
            const CurveSample a2 = Combine(t2 - t, q1, t - t1, q2, t2 - t1);
            const CurveSample a3 = Combine(t3 - t, q2, t - t2, q3, t3 - t2);
            const CurveSample b1 = Combine(t2 - t, a1, t - t0, a2, t2 - t0);
            const CurveSample b2 = Combine(t3 - t, a2, t - t1, a3, t3 - t1);
            const CurveSample cc = Combine(t2 - t, b1, t - t1, b2, t2 - t1);
            // x never runs backwards inside a segment nor past its end.
            float x = std::max(cc.x, previousX);
            // The negated test also catches NaN, which a plain x >= endX would let through into
            // the list that Evaluate searches by x.
            if (!(x < endX)) x = endX;
            previousX = x;
            *c->AddSample() = {x, cc.y * range + lo};
        }
    }
    *c->AddSample() = {c->points[n - 1]->posx, c->points[n - 1]->value};
}

// Takes twice the channel's iterations per segment, so 3 points with 16 iterations give 2 * 32 + 1
// = 65 samples. Like the other sampler, it relies on Resample for the minimum of two points.
void SampleBezier(CAnimCurveChannel* c) {
    const int32_t steps = 2 * c->iterations;
    const float step = 1.0f / float(steps);
    for (size_t k = 0; k + 1 < c->points.size(); ++k) {
        const CCurvePoint* a = c->points[k];
        const CCurvePoint* b = c->points[k + 1];
        // The handles are stored as offsets from their own point: the segment leaves a by its out
        // handle and reaches b by its in handle.
        const float c1x = a->posx + a->outX, c1y = a->value + a->outY;
        const float c2x = b->posx + b->inX, c2y = b->value + b->inY;
        for (int32_t j = 0; j < steps; ++j) {
            const float t = float(j) * step;
            const float u = 1 - t;
            // The cubic Bernstein weights, which add up to 1; at t = 0.5 they are 0.125, 0.375,
            // 0.375 and 0.125. Since x is weighted too, the samples need not be evenly spaced in
            // x.
            const float w0 = u * u * u, w1 = 3 * u * u * t, w2 = 3 * u * t * t, w3 = t * t * t;
            *c->AddSample() = {w0 * a->posx + w1 * c1x + w2 * c2x + w3 * b->posx,
                               w0 * a->value + w1 * c1y + w2 * c2y + w3 * b->value};
        }
    }
    const CCurvePoint* last = c->points.back();
    *c->AddSample() = {last->posx, last->value};
}

// ---- accessors ----

CAnimCurve* AsCurve(ZBObjectBase* o) {
    // The kind tag set by the constructor decides the cast. An object of another kind gives null,
    // and the accessors then do nothing.
    return o != nullptr && o->kind == kObjectKindAnimCurve ? static_cast<CAnimCurve*>(o) : nullptr;
}
CAnimCurveChannel* AsChannel(ZBObjectBase* o) {
    return o != nullptr && o->kind == kObjectKindCurveChannel ? static_cast<CAnimCurveChannel*>(o) : nullptr;
}
CCurvePoint* AsPoint(ZBObjectBase* o) {
    return o != nullptr && o->kind == kObjectKindCurvePoint ? static_cast<CCurvePoint*>(o) : nullptr;
}

// The signature shared by all accessors below. Getters find the optional index in args[0]; setters
// find the value in args[0] and the index in args[1].
#define SEQ_ACCESSOR(name) void name(RValue* result, ZBObjectBase* self, ZBObjectBase*, int, RValue* args)

// A list getter of the curve classes: out of range reads report with
// "entry" wording.
template <typename T>
void GetCurveList(RValue* result, const RValue* index, const std::vector<T*>& list) {
    const int32_t n = int32_t(list.size());
    if (!SeqAccessor_HasIndex(index)) {
        // The cast reads the derived pointers as base pointers without adjusting them, so
        // ZBObjectBase must lie at the very start of T.
        SeqAccessor_ObjectArray(result, reinterpret_cast<ZBObjectBase* const*>(list.data()), n);
        return;
    }
    const int64_t i = SeqAccessor_Index(index);
    // The range is tested on the 64-bit index, before anything narrows it, so a huge index cannot
    // wrap round to a valid entry.
    if (i < 0 || i >= n) {
        Error_ReportRuntime("Trying to access entry %d in an array with %d elements", int32_t(i), n);
        return;
    }
    SeqAccessor_ObjectOrMinusOne(result, list[size_t(i)]);
}

// Steps of replacing a channel or point list from a whole array; false when
// the value is ignored or refused (reported).
template <typename T>
bool ReadObjectList(const RValue* value, int32_t kind, const char* property, const char* entryText,
                    std::vector<T*>* out) {
    // A value that is not an array is ignored without a report, while an empty array is accepted
    // and gives an empty list.
    if (Value_Kind(value) != VALUE_ARRAY || value->arr == nullptr) return false;
    const ArrayData* arr = value->arr;
    if (arr->length > 0 && arr->elements == nullptr) {
        Error_ReportRuntime("Invalid array passed to %s property", property);
        return false;
    }
    for (int32_t i = 0; i < arr->length; ++i) {
        // Entries are collected in the caller's temporary list and the kind is checked before the
        // cast. If entry 3 is refused, the object still has its old list in full.
        ZBObjectBase* o = Sequence_ObjectOfKind(&arr->elements[i], kind);
        if (o == nullptr) {
            Error_ReportRuntime("Entry %d in array passed to %s property is not %s", i, property, entryText);
            return false;
        }
        out->push_back(static_cast<T*>(o));
    }
    return true;
}

SEQ_ACCESSOR(GetCurveName) {
    if (!SeqAccessor_NoIndex(&args[0])) return;
    if (CAnimCurve* c = AsCurve(self)) Seq_ResultText(result, c->name);
}
SEQ_ACCESSOR(SetCurveName) {
    CAnimCurve* c = AsCurve(self);
    if (c == nullptr || !SeqAccessor_NoIndex(&args[1])) return;
    Seq_SetTextFromValue(&c->name, &args[0]);
    c->IsNewerThan(c->changeStamp);
    c->Touch();
}
SEQ_ACCESSOR(GetCurveChannels) {
    if (CAnimCurve* c = AsCurve(self)) GetCurveList(result, &args[0], c->channels);
}
SEQ_ACCESSOR(SetCurveChannels) {
    CAnimCurve* c = AsCurve(self);
    if (c == nullptr) return;
    if (SeqAccessor_HasIndex(&args[1])) {
        Error_ReportRuntime("Can't currently set an individual element of the channels property");
        return;
    }
    // Filled in full before the curve is touched, so a refused array changes neither the channels
    // nor the stamp.
    std::vector<CAnimCurveChannel*> list;
    if (!ReadObjectList(&args[0], kObjectKindCurveChannel, "channels", "an animation curve channel", &list)) return;
    c->SetChannels(std::move(list));
    c->IsNewerThan(c->changeStamp);
    c->Touch();
}

SEQ_ACCESSOR(GetChannelName) {
    if (!SeqAccessor_NoIndex(&args[0])) return;
    if (CAnimCurveChannel* c = AsChannel(self)) Seq_ResultText(result, c->name);
}
SEQ_ACCESSOR(SetChannelName) {
    CAnimCurveChannel* c = AsChannel(self);
    if (c == nullptr || !SeqAccessor_NoIndex(&args[1])) return;
    Seq_SetTextFromValue(&c->name, &args[0]);
    // Pending point edits must be sampled before Touch: it gives the channel a stamp newer than
    // those edits, and NeedsResample would then no longer see them.
    if (c->NeedsResample()) c->Resample();
    c->Touch();
}
SEQ_ACCESSOR(GetChannelType) {
    if (!SeqAccessor_NoIndex(&args[0])) return;
    if (CAnimCurveChannel* c = AsChannel(self)) Value_InitReal(result, c->type);
}
SEQ_ACCESSOR(SetChannelType) {
    CAnimCurveChannel* c = AsChannel(self);
    if (c == nullptr || !SeqAccessor_NoIndex(&args[1])) return;
    c->type = Value_ToInt32(&args[0]);
    // An empty list makes NeedsResample true, so the next evaluation samples with the new type.
    // Touch alone would not do it, as only the points' stamps are compared there.
    c->samples.clear();
    c->Touch();
}
SEQ_ACCESSOR(GetChannelIterations) {
    if (!SeqAccessor_NoIndex(&args[0])) return;
    if (CAnimCurveChannel* c = AsChannel(self)) Value_InitReal(result, c->iterations);
}
SEQ_ACCESSOR(SetChannelIterations) {
    CAnimCurveChannel* c = AsChannel(self);
    if (c == nullptr || !SeqAccessor_NoIndex(&args[1])) return;
    c->iterations = Value_ToInt32(&args[0]);
    // The number of samples depends on this value, so the old ones are dropped and rebuilt at the
    // next use.
    c->samples.clear();
    c->Touch();
}
SEQ_ACCESSOR(GetChannelPoints) {
    if (CAnimCurveChannel* c = AsChannel(self)) GetCurveList(result, &args[0], c->points);
}
SEQ_ACCESSOR(SetChannelPoints) {
    CAnimCurveChannel* c = AsChannel(self);
    if (c == nullptr) return;
    if (SeqAccessor_HasIndex(&args[1])) {
        Error_ReportRuntime("Can't currently set an individual element of the points property");
        return;
    }
    std::vector<CCurvePoint*> list;
    if (!ReadObjectList(&args[0], kObjectKindCurvePoint, "points", "a point", &list)) return;
    c->SetPoints(std::move(list));
    // The new points may all carry stamps older than the channel's, in which case comparing stamps
    // would not show the change; emptying the list does.
    c->samples.clear();
    c->Touch();
}

SEQ_ACCESSOR(GetPointPosx) {
    if (!SeqAccessor_NoIndex(&args[0])) return;
    if (CCurvePoint* p = AsPoint(self)) Value_InitReal(result, p->posx);
}
SEQ_ACCESSOR(SetPointPosx) {
    CCurvePoint* p = AsPoint(self);
    if (p == nullptr || !SeqAccessor_NoIndex(&args[1])) return;
    p->posx = float(Value_ToReal(&args[0]));
    // The point holds no link to its channels. Its raised stamp is what a channel finds later in
    // NeedsResample or Refresh.
    p->Touch();
}
SEQ_ACCESSOR(GetPointValue) {
    if (!SeqAccessor_NoIndex(&args[0])) return;
    if (CCurvePoint* p = AsPoint(self)) Value_InitReal(result, p->value);
}
SEQ_ACCESSOR(SetPointValue) {
    CCurvePoint* p = AsPoint(self);
    if (p == nullptr || !SeqAccessor_NoIndex(&args[1])) return;
    p->value = float(Value_ToReal(&args[0]));
    p->Touch();
}

// Each row ties a property name to its getter and setter. The constructors pass the row count
// taken from the array's size, so a new row needs no other change.
const ZBObjectBase::AccessorRow kCurveRows[] = {
    {"name", GetCurveName, SetCurveName},
    {"channels", GetCurveChannels, SetCurveChannels},
};
const ZBObjectBase::AccessorRow kChannelRows[] = {
    {"name", GetChannelName, SetChannelName},
    {"type", GetChannelType, SetChannelType},
    {"iterations", GetChannelIterations, SetChannelIterations},
    {"points", GetChannelPoints, SetChannelPoints},
};
// The handle offsets have no row here, so these accessors reach only a point's position and value.
const ZBObjectBase::AccessorRow kPointRows[] = {
    {"posx", GetPointPosx, SetPointPosx},
    {"value", GetPointValue, SetPointValue},
};

// Reads one channel record at the cursor; null when it runs past the package.
CAnimCurveChannel* ReadChannel(SeqCursor* cur) {
    const char* name = cur->Text();
    const int32_t type = cur->I32();
    const int32_t iterations = cur->I32();
    const uint32_t count = cur->U32();
    // A point is six 4-byte floats, 24 bytes. The count is checked before reserve and before the
    // channel is made, so a damaged count neither asks for a huge block nor leaves a half-built
    // object behind.
    if (!cur->Fits(count, 24)) return nullptr;
    auto* channel = new CAnimCurveChannel();
    channel->name = Seq_CopyText(name);
    channel->type = type;
    channel->iterations = iterations;
    channel->points.reserve(count);
    channel->Touch();
    for (uint32_t p = 0; p < count; ++p) {
        auto* point = new CCurvePoint();
        point->posx = cur->F32();
        point->value = cur->F32();
        point->inX = cur->F32();
        point->inY = cur->F32();
        point->outX = cur->F32();
        point->outY = cur->F32();
        point->Touch();
        channel->points.push_back(point);
        // The collector is told of each new reference from channel to point as it is stored.
        GC_WriteBarrier(channel, point);
    }
    return channel;
}

// Reads count channel records into the curve; false when they run past the package.
bool ReadChannels(SeqCursor* cur, CAnimCurve* curve, uint32_t count) {
    if (!cur->Fits(count, 16)) return false;
    curve->channels.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        CAnimCurveChannel* channel = ReadChannel(cur);
        // The channels read so far stay in the curve on failure; the callers decide what becomes
        // of the curve.
        if (channel == nullptr) return false;
        curve->channels.push_back(channel);
        GC_WriteBarrier(curve, channel);
    }
    return true;
}

// Moves a curve that stands in slot i (made before the chunk was read) to a
// free slot after it, so that package curve i takes slot i.
void FreeSlotFor(int32_t i) {
    // Makes sure that slot i exists, even when the table was shorter. If it is empty, nothing has
    // to move.
    if (size_t(i) >= g_curves.size()) g_curves.resize(size_t(i) + 1, nullptr);
    CAnimCurve* occupant = g_curves[size_t(i)];
    if (occupant == nullptr) return;
    g_curves[size_t(i)] = nullptr;
    size_t j = size_t(i) + 1;
    while (j < g_curves.size() && g_curves[j] != nullptr) ++j;
    if (j == g_curves.size()) g_curves.push_back(nullptr);
    // The moved curve gets a new index, but the live count stays, as the curve is still in the
    // table. With slots 0 and 1 filled and i = 0, the occupant of slot 0 goes to slot 2.
    g_curves[j] = occupant;
    occupant->tableIndex = int32_t(j);
}

}  // namespace

// ---- points, channels, curves ----

CCurvePoint::CCurvePoint() {
    kind = kObjectKindCurvePoint;
    SetupAccessorPrototype(&g_pointPrototype, "CurvePoint", "CurvePointPrototype", kPointRows,
                           int(sizeof kPointRows / sizeof kPointRows[0]));
}

CAnimCurveChannel::CAnimCurveChannel() {
    kind = kObjectKindCurveChannel;
    SetupAccessorPrototype(&g_channelPrototype, "AnimationCurveChannel", "AnimationCurveChannelPrototype",
                           kChannelRows, int(sizeof kChannelRows / sizeof kChannelRows[0]));
}

CAnimCurveChannel::~CAnimCurveChannel() { Memory_Free(name); }

bool CAnimCurveChannel::Mark() {
    // When the base class gives false the points are not queued. Otherwise they are put in the
    // collector's queue instead of being marked from here by recursion.
    if (!ZBObjectBase::Mark()) return false;
    for (CCurvePoint* p : points)
        if (p != nullptr) GC_QueueMark(p, false);
    return true;
}

void CAnimCurveChannel::Refresh() {
    for (CCurvePoint* p : points) {
        // The first newer point is enough, since Resample takes in all the points and raises the
        // channel's stamp to the newest among them.
        if (p == nullptr || !p->IsNewerThan(changeStamp)) continue;
        Resample();
        return;
    }
}

// The pointer holds only until the next sample is added, because the vector may move. Callers
// write through it at once.
CurveSample* CAnimCurveChannel::AddSample() {
    samples.push_back({0, 0});
    return &samples.back();
}

// After a true answer for edited points the caller must resample right away: the check is recorded
// in validationStamp, so a second call with no edit in between gives false.
bool CAnimCurveChannel::NeedsResample() {
    if (samples.empty()) return true;
    // Nothing has changed anywhere since the last check, so the walk over the points is skipped.
    if (validationStamp >= g_SequenceChangeCounter) return false;
    bool stale = false;
    for (CCurvePoint* p : points) {
        if (p != nullptr && p->IsNewerThan(changeStamp)) {
            stale = true;
            break;
        }
    }
    validationStamp = g_SequenceChangeCounter;
    return stale;
}

// Leaves the list empty when there is a hole, or when a curved type has fewer than two points;
// Evaluate then gives 0.
void CAnimCurveChannel::Resample() {
    samples.clear();
    for (CCurvePoint* p : points)
        if (p == nullptr) return;  // a list with holes cannot be sampled
    if (type == kCurveTypeBezier || type == kCurveTypeCatmullRom) {
        if (points.size() < 2) {
            Console_Printf(type == kCurveTypeBezier
                               ? "Cannot evaluate bezier animation curve, a minimum of 2 points is required"
                               : "Cannot evaluate catmull-rom animation curve, a minimum of 2 points is required");
        } else if (type == kCurveTypeBezier) {
            SampleBezier(this);
        } else {
            SampleCatmullRom(this);
        }
    } else {
        // For the other types the points themselves are the samples, and Evaluate draws straight
        // lines between them.
        for (const CCurvePoint* p : points) *AddSample() = {p->posx, p->value};
    }
    // The stamp only rises, up to that of the newest point, so the edits just sampled no longer
    // count as newer.
    for (const CCurvePoint* p : points) changeStamp = std::max(changeStamp, p->changeStamp);
}

float CAnimCurveChannel::Evaluate(float x) {
    if (NeedsResample()) {
        Resample();
        // A fresh stamp rather than the counter's current value, which the
        // next edit of a point would take too and so go unseen.
        Touch();
    }
    if (!(x > 0)) x = 0;  // NaN too
    if (x > 1) x = 1;
    const int32_t c = int32_t(samples.size());
    if (c == 0) return 0;
    if (c == 1) return samples[0].y;
    // Halves the range until lo and hi are neighbours, so mid + 1 is always a valid index. With
    // samples at 0, 0.5 and 1 and x = 0.75, lo moves to 1 and the value lies halfway between the
    // last two samples. The search needs x in ascending order.
    int32_t lo = 0, hi = c - 1, mid = hi >> 1;
    while (mid != lo) {
        if (samples[size_t(mid)].x <= x) lo = mid;
        else hi = mid;
        mid = (lo + hi) >> 1;
    }
    const CurveSample a = samples[size_t(mid)];
    const CurveSample b = samples[size_t(mid) + 1];
    // Two samples at the same x form a step; the left value is taken and a division by zero
    // avoided.
    if (a.x == b.x) return a.y;
    return a.y + (x - a.x) / (b.x - a.x) * (b.y - a.y);
}

void CAnimCurveChannel::SetPoints(std::vector<CCurvePoint*> list) {
    // With the collector off nobody else frees replaced points, so those missing from the new list
    // are deleted here. This must happen before the assignment, while the old list still exists.
    if (!g_GCEnabled) {
        for (CCurvePoint* old : points)
            if (old != nullptr && std::find(list.begin(), list.end(), old) == list.end()) delete old;
    }
    points = std::move(list);
    for (CCurvePoint* p : points) GC_WriteBarrier(this, p);
}

CAnimCurve::CAnimCurve() {
    kind = kObjectKindAnimCurve;
    SetupAccessorPrototype(&g_curvePrototype, "AnimationCurve", "AnimationCurvePrototype", kCurveRows,
                           int(sizeof kCurveRows / sizeof kCurveRows[0]));
}

CAnimCurve::~CAnimCurve() {
    // No release is asked for, as the object is already being destroyed. The name is freed
    // afterwards.
    LeaveTable(this, false);
    Memory_Free(name);
}

void CAnimCurve::Free(bool keepSmallMap) {
    // The slot is emptied before the base class tears the object down, so the table no longer
    // leads to it.
    LeaveTable(this, false);
    CSequenceBaseClass::Free(keepSmallMap);
}

void CAnimCurve::ClearWeakRefs() {
    LeaveTable(this, false);
    CSequenceBaseClass::ClearWeakRefs();
}

bool CAnimCurve::Mark() {
    if (!ZBObjectBase::Mark()) return false;
    for (CAnimCurveChannel* c : channels)
        if (c != nullptr) GC_QueueMark(c, false);
    return true;
}

void CAnimCurve::Refresh() {
    // All channels are compared with the stamp from before the loop, while changeStamp climbs to
    // the newest: a curve at 5 with channels at 7, 4 and 9 ends at 9.
    const int32_t start = changeStamp;
    for (CAnimCurveChannel* c : channels) {
        if (c != nullptr && c->IsNewerThan(start)) changeStamp = std::max(changeStamp, c->changeStamp);
    }
}

void CAnimCurve::SetChannels(std::vector<CAnimCurveChannel*> list) {
    // As with a channel's points, only channels that do not return in the new list are deleted,
    // and only with the collector off.
    if (!g_GCEnabled) {
        for (CAnimCurveChannel* old : channels)
            if (old != nullptr && std::find(list.begin(), list.end(), old) == list.end()) delete old;
    }
    channels = std::move(list);
    for (CAnimCurveChannel* c : channels) GC_WriteBarrier(this, c);
}

void CAnimCurve::AppendChannelSamples(CSequenceParameterTrack* track, int32_t channelIndex, int32_t row,
                                      float xOffset, float xScale, float yScale) {
    // A bad index or an empty entry adds nothing to the track and is not reported.
    if (channelIndex < 0 || size_t(channelIndex) >= channels.size()) return;
    CAnimCurveChannel* c = channels[size_t(channelIndex)];
    if (c == nullptr) return;
    if (c->NeedsResample()) {
        c->Resample();
        // A fresh stamp, as in Evaluate: the counter's current value is the
        // stamp the next point edit takes, which would then go unseen.
        c->Touch();
    }
    // Both axes are scaled but only x is shifted: sample (0.5, 2) with offset 10, x scale 20 and y
    // scale 3 becomes (20, 6).
    for (const CurveSample& s : c->samples) *track->AddSample(row) = {xScale * s.x + xOffset, yScale * s.y};
}

// ---- the table ----

CAnimCurve* AnimCurveManager::Create() {
    auto* curve = new CAnimCurve();
    // Doubles only when every slot is filled, so the size goes 1, 2, 4 and so on, and the search
    // below finds an empty slot.
    if (size_t(g_liveCurves) == g_curves.size()) g_curves.resize(g_curves.empty() ? 1 : g_curves.size() * 2, nullptr);
    for (size_t i = 0; i < g_curves.size(); ++i) {
        if (g_curves[i] != nullptr) continue;
        g_curves[i] = curve;
        curve->tableIndex = int32_t(i);
        ++g_liveCurves;
        if (g_GCEnabled) ObjectContainer_Add(curve);
        return curve;
    }
    delete curve;
    return nullptr;
}

CAnimCurve* AnimCurveManager::Get(int32_t index) {
    // Null covers both an index outside the table and a slot that has been emptied.
    return index >= 0 && size_t(index) < g_curves.size() ? g_curves[size_t(index)] : nullptr;
}

bool AnimCurveManager::Contains(const CAnimCurve* curve) {
    // Compares addresses only and reads nothing through the pointer.
    return curve != nullptr && std::find(g_curves.begin(), g_curves.end(), curve) != g_curves.end();
}

void AnimCurveManager::Destroy(CAnimCurve* curve) {
    // Contains comes first because LeaveTable reads the curve's index; a pointer that is not in
    // the table is never followed.
    if (curve != nullptr && Contains(curve)) LeaveTable(curve, true);
}

// Counts empty slots too, so a loop up to this number must expect null from Get.
int32_t AnimCurveManager::Capacity() { return int32_t(g_curves.size()); }

void AnimCurveManager::Clear() {
    // Walks a copy, as LeaveTable writes to the table during the loop. With the collector on the
    // curves are only taken out of the object container, otherwise they are deleted.
    for (CAnimCurve* c : std::vector<CAnimCurve*>(g_curves)) {
        if (c != nullptr) LeaveTable(c, true);
    }
    g_curves.clear();
    g_curves.shrink_to_fit();
    g_liveCurves = 0;
    // The shared prototypes go with the game that made them.
    g_curvePrototype = g_channelPrototype = g_pointPrototype = nullptr;
}

bool AnimCurve_Exists(int32_t index) { return AnimCurveManager::Get(index) != nullptr; }

int32_t AnimCurve_Find(const char* name) {
    if (name == nullptr) return -1;
    for (size_t i = 0; i < g_curves.size(); ++i) {
        const CAnimCurve* c = g_curves[i];
        // The comparison is case-sensitive, curves without a name are skipped, and of several
        // equal names the lowest slot wins.
        if (c != nullptr && c->name != nullptr && strcmp(c->name, name) == 0) return int32_t(i);
    }
    return -1;
}

const char* AnimCurve_GetName(int32_t index) {
    // Null means either no such curve or a curve without a name; AnimCurve_Exists tells the two
    // apart.
    const CAnimCurve* c = AnimCurveManager::Get(index);
    return c != nullptr ? c->name : nullptr;
}

void AnimCurve_ListIds(std::vector<int32_t>* out) {
    // Appends to the list without clearing it, in ascending order of index.
    for (size_t i = 0; i < g_curves.size(); ++i)
        if (g_curves[i] != nullptr) out->push_back(int32_t(i));
}

CAnimCurve* AnimCurve_LoadEmbedded(SeqCursor* cursor, bool inTable) {
    // This word is read only to move the cursor on to the channel count.
    cursor->U32();
    const uint32_t count = cursor->U32();
    if (cursor->failed) return nullptr;
    CAnimCurve* curve = inTable ? AnimCurveManager::Create() : new CAnimCurve();
    if (curve == nullptr) {
        cursor->failed = true;
        return nullptr;
    }
    if (!ReadChannels(cursor, curve, count)) {
        // A failed curve in the table is taken out through Destroy. One outside it is deleted here
        // only when the collector is off.
        if (inTable) AnimCurveManager::Destroy(curve);
        else if (!g_GCEnabled) delete curve;
        return nullptr;
    }
    return curve;
}

bool AnimCurve_LoadChunk(const DataPackage_Chunk& chunk) {
    SeqCursor cur;
    uint32_t count = 0;
    size_t table = 0;
    if (!SeqCursor_OpenTable(chunk, "curves", &cur, &count, &table)) return false;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t offset = cur.RecordOffset(table, i);
        // Slots below i were filled by the earlier rounds and this call empties slot i, so it is
        // the first free one and Create takes it. The two calls must stay in this order for
        // package curve i to get index i.
        FreeSlotFor(int32_t(i));
        CAnimCurve* curve = AnimCurveManager::Create();
        if (curve == nullptr) return false;
        // A zero offset means no record. The curve just made stays in its slot, without name or
        // channels, so that later curves keep their numbers.
        if (offset == 0) continue;
        cur.pos = offset;
        curve->name = Seq_CopyText(cur.Text());
        cur.U32();
        const uint32_t channels = cur.U32();
        curve->Touch();
        // On failure the curves already read stay in the table, and this one stays without the
        // fromPackage mark.
        if (cur.failed || !ReadChannels(&cur, curve, channels)) {
            Console_Printf("ACRV: curve %u (offset %u) runs past the end of the game file\n", i, offset);
            return false;
        }
        curve->fromPackage = true;
    }
    return true;
}
