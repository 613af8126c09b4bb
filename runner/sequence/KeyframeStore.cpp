/*
 * Answers which keyframes a playback head stands on or has just crossed, and builds the keys and
 * stores those answers come from. A store holds keyframes, a keyframe holds keys by channel, and a
 * curve key leads on to an animation curve. Marking runs down that chain and change stamps run up
 * it, each Refresh taking the newest stamp it finds below. FindKeyframesInRange splits a step at a
 * wrap or bounce and hands the legs to FindKeysInSpan. That search and FindKeyframeAtTime are
 * binary, so they need the time order AddKeyframe keeps.
 */
#include "runner/sequence/KeyframeStore.h"

#include <algorithm>

#include "runner/base/HashMap.h"
#include "runner/base/MemoryManager.h"
#include "runner/code/Code_GC.h"
#include "runner/sequence/AnimCurve.h"
#include "runner/sequence/Sequence.h"
#include "runner/sequence/Sequence_Internal.h"

// The numbers have a gap: 8 to 12 name no key type and give false. A new type has to be entered
// here, in TrackKey_Create and in KeyframeStore_Create, or the three disagree.
bool SequenceKeyType_IsValid(int32_t type) {
    return (type >= SEQ_KEY_GRAPHIC && type <= SEQ_KEY_SEQUENCE) || (type >= SEQ_KEY_SPRITE_FRAMES && type <= SEQ_KEY_AUDIO_EFFECT);
}

// ---- keys ----

CTrackKeyBase::CTrackKeyBase(int32_t type) : keyType(type) {
    kind = kObjectKindTrackKey;
    SetupPrototype();
}

// The constructor's call reaches this version even for a derived key, whose own part is not
// constructed yet. keyType, set before the call, is what tells the types apart.
void CTrackKeyBase::SetupPrototype() { SequenceProps_SetupKey(this); }

bool CSequenceTrackKey::Mark() {
    if (!ZBObjectBase::Mark()) return false;
    // The key holds an id, not a pointer, so the sequence is looked up afresh on each mark.
    if (CSequence* s = SequenceManager::GetSequence(sequenceId)) GC_QueueMark(s, false);
    return true;
}

CStringTrackKey::~CStringTrackKey() { Memory_Free(value); }

bool CCurveTrackKey::Mark() {
    if (!ZBObjectBase::Mark()) return false;
    // Both curves are queued, although GetCurve prefers the embedded one: a table curve named by
    // curveIndex stays marked behind it.
    if (CAnimCurve* c = AnimCurveManager::Get(curveIndex)) GC_QueueMark(c, false);
    if (embedded != nullptr) GC_QueueMark(embedded, false);
    return true;
}

CAnimCurve* CCurveTrackKey::GetCurve() const {
    return embedded != nullptr ? embedded : AnimCurveManager::Get(curveIndex);
}

// With both sources reset GetCurve gives null, because index -1 lies outside the curve table.
void CCurveTrackKey::ClearCurve() {
    curveIndex = -1;
    embedded = nullptr;
    embeddedFlag = 0;
}

CTextTrackKey::~CTextTrackKey() { Memory_Free(text); }

CMessageEventKey::~CMessageEventKey() { SetMessages({}); }

// The old texts are freed before the new list is taken over, so a pointer already in messages must
// not be passed in again. The destructor passes an empty list just to free them.
void CMessageEventKey::SetMessages(std::vector<char*> texts) {
    for (char* m : messages) Memory_Free(m);
    messages = std::move(texts);
}

CMomentEventKey::CMomentEventKey() : CTrackKeyBase(SEQ_KEY_MOMENT) { AddReal("event", -1, kPropertyPut); }

CMomentEventKey::~CMomentEventKey() { Memory_Free(eventName); }

CTrackKeyBase* TrackKey_Create(int32_t keyType) {
    switch (keyType) {
        case SEQ_KEY_GRAPHIC: return new CGraphicTrackKey();
        case SEQ_KEY_AUDIO: return new CAudioTrackKey();
        case SEQ_KEY_REAL: return new CRealTrackKey();
        case SEQ_KEY_COLOUR: return new CColorTrackKey();
        case SEQ_KEY_BOOL: return new CBoolTrackKey();
        case SEQ_KEY_STRING: return new CStringTrackKey();
        case SEQ_KEY_SEQUENCE: return new CSequenceTrackKey();
        case SEQ_KEY_SPRITE_FRAMES: return new CSpriteFramesTrackKey();
        case SEQ_KEY_INSTANCE: return new CInstanceTrackKey();
        case SEQ_KEY_MESSAGE: return new CMessageEventKey();
        case SEQ_KEY_MOMENT: return new CMomentEventKey();
        case SEQ_KEY_TEXT: return new CTextTrackKey();
        case SEQ_KEY_PARTICLE: return new CParticleTrackKey();
        case SEQ_KEY_AUDIO_EFFECT: return new CAudioEffectTrackKey();
        default: return nullptr;
    }
}

void KeyChannelMap_Put(KeyChannelMap* map, int32_t channel, CTrackKeyBase* key) {
    // The search needs a sorted map and stops at the first channel not below the new one: with 0
    // and 2 present, 1 lands before 2, while a second 2 replaces the key in place.
    auto at = std::lower_bound(map->begin(), map->end(), channel,
                               [](const std::pair<int32_t, CTrackKeyBase*>& e, int32_t c) { return e.first < c; });
    if (at != map->end() && at->first == channel) at->second = key;
    else map->insert(at, {channel, key});
}

// ---- keyframes ----

CTrackKeyBase* Keyframe::FirstChannelKey() const {
    if (channels.size() <= 1) return channels.empty() ? nullptr : channels.front().second;
    // The table the channels fill from one bucket, doubling as it grows, in
    // channel order.
    CHashMap<int32_t, CTrackKeyBase*, IntHashPolicy> table(1);
    // Insertion order matters too, since colliding channels may swap slots depending on which came
    // first.
    for (const auto& c : channels) table.Insert(c.first, c.second);
    for (int32_t i = 0; i < table.capacity; ++i)
        if (table.entries[i].hash != 0) return table.entries[i].value;
    return nullptr;
}

Keyframe::Keyframe(int32_t type) : keyType(type) {
    kind = kObjectKindKeyframe;
    SequenceProps_SetupKeyframe(this);
}

bool Keyframe::Mark() {
    if (!ZBObjectBase::Mark()) return false;
    for (auto& e : channels)
        if (e.second != nullptr) GC_QueueMark(e.second, false);
    return true;
}

CTrackKeyBase* Keyframe::KeyOfChannel(int32_t channel) const {
    for (const auto& e : channels)
        if (e.first == channel) return e.second;
    return nullptr;
}

void Keyframe::Refresh() {
    // Children are compared with the stamp held on entry, not the one rising in the loop, and max
    // keeps the largest: from 5, keys stamped 9 and 7 give 9 in either order.
    const int32_t start = changeStamp;
    for (auto& e : channels) {
        if (e.second == nullptr) continue;
        // The cast below is valid only for these three types, whose classes derive from
        // CCurveTrackKey, so the keys must be of the keyframe's own type.
        if (keyType == SEQ_KEY_REAL || keyType == SEQ_KEY_AUDIO_EFFECT || keyType == SEQ_KEY_COLOUR) {
            // These keyframes follow the table curves their keys name. A real
            // or effect key's own stamp is not looked at, so an edit of its
            // value alone does not make the track sample its keys again.
            // Colour keys are looked at themselves as well, and their table
            // curves too: a colour track samples those curves, and without
            // them an edit of a curve point would leave it drawing the old
            // colours.
            CAnimCurve* c = AnimCurveManager::Get(static_cast<CCurveTrackKey*>(e.second)->curveIndex);
            if (c != nullptr && c->IsNewerThan(start)) changeStamp = std::max(changeStamp, c->changeStamp);
        }
        if (keyType == SEQ_KEY_REAL || keyType == SEQ_KEY_AUDIO_EFFECT) continue;
        if (e.second->IsNewerThan(start)) {
            changeStamp = std::max(changeStamp, e.second->changeStamp);
        }
    }
}

// ---- stores ----

IKeyframeStore::IKeyframeStore(int32_t type) : keyType(type) {
    kind = kObjectKindKeyframeStore;
    Struct_SetupPlain(this);
    className = "SequenceKeyframeStore";
    SequenceProps_SetupStore(this);
}

IKeyframeStore::~IKeyframeStore() {
    // Without the collector the store owns its keyframes; with it, deleting them here would
    // compete with the collector.
    if (!g_GCEnabled) {
        for (Keyframe* k : keyframes) delete k;
    }
}

// The body is visible only in this source file, so stores are made through KeyframeStore_Create,
// which instantiates it for each key type.
template <typename T>
CKeyFrameStore<T>::CKeyFrameStore() : IKeyframeStore(T::kType) {}

bool IKeyframeStore::Mark() {
    if (!ZBObjectBase::Mark()) return false;
    for (Keyframe* k : keyframes)
        if (k != nullptr) GC_QueueMark(k, false);
    return true;
}

void IKeyframeStore::Refresh() {
    const int32_t start = changeStamp;
    for (Keyframe* k : keyframes) {
        if (k != nullptr && k->IsNewerThan(start)) changeStamp = std::max(changeStamp, k->changeStamp);
    }
}

bool IKeyframeStore::AddKeyframe(float time, float length, bool stretch, bool disabled, KeyChannelMap map) {
    for (const Keyframe* k : keyframes)
        if (k->time == time) return false;
    // Finds the first keyframe later than time: among 0, 10 and 20, a new 15 gets index 2, ahead
    // of 20.
    size_t at = 0;
    while (at < keyframes.size() && !(keyframes[at]->time > time)) ++at;
    auto* k = new Keyframe(keyType);
    k->time = time;
    k->length = length;
    k->stretch = stretch;
    k->disabled = disabled;
    k->channels = std::move(map);
    for (auto& e : k->channels) GC_WriteBarrier(k, e.second);
    keyframes.insert(keyframes.begin() + std::ptrdiff_t(at), k);
    GC_WriteBarrier(this, k);
    k->Touch();
    Touch();
    return true;
}

int32_t IKeyframeStore::FindKeyframeAtTime(float head, float end) const {
    const int32_t n = GetKeyframeCount();
    if (n == 0) return -1;
    // A span includes its start but not its end: time 10 with length 5 holds 10 but not 15. A
    // stretched keyframe ignores its length and runs to the next start.
    auto holds = [&](int32_t i) {
        const Keyframe* k = keyframes[size_t(i)];
        if (!(k->time <= head)) return false;
        if (!k->stretch) return head < k->time + k->length;
        if (i + 1 >= n) return true;  // the last stretched keyframe never ends
        return head < keyframes[size_t(i) + 1]->time;
    };
    int32_t lo = 0, hi = n, mid = n / 2;
    // Keyframes at 0, 10 and 20, each 5 long, with head 17: mid goes 1, 2, then back to 1, which
    // equals lo and ends the loop. Keyframe 1 ended at 15, so the result is -1.
    while (mid != lo) {
        if (holds(mid)) return mid;
        if (head < keyframes[size_t(mid)]->time) hi = mid;
        else lo = mid;
        mid = (lo + hi) / 2;
    }
    if (holds(mid)) return mid;
    const Keyframe* k = keyframes[size_t(mid)];
    // The open end would lose the last keyframe when the head rests on the sequence end: time 50,
    // length 10 and head 60 still give it if end is 60.
    if (mid == n - 1 && head == end && !k->stretch && k->time + k->length == end) return mid;
    return -1;
}

bool IKeyframeStore::FindKeysInSpan(float from, float to, int32_t* first, int32_t* last, float direction,
                                    bool includeEnd, float endValue) const {
    const int32_t n = GetKeyframeCount();
    if (n == 0) return false;
    const float lo = std::min(from, to), hi = std::max(from, to);
    const bool reversed = from > to;
    bool lowClosed, highClosed;
    // A step counts the edge it leaves and not the one it reaches, so a zero-length keyframe at 20
    // is skipped by 10 to 20 and taken once by 20 to 30. includeEnd also closes the far edge when
    // it is the sequence's end, or 0 going backwards.
    if (direction > 0) {
        lowClosed = true;
        highClosed = includeEnd && hi == endValue;
    } else {
        highClosed = true;
        lowClosed = includeEnd && lo == 0;
    }
    auto pastHigh = [&](float t) { return highClosed ? t > hi : t >= hi; };
    auto endsBeforeLow = [&](const Keyframe* k) {
        const float e = k->time + k->length;
        return e < lo || (e == lo && !lowClosed);
    };
    if (pastHigh(keyframes[0]->time)) return false;
    const Keyframe* lastKey = keyframes[size_t(n) - 1];
    if (!lastKey->stretch && endsBeforeLow(lastKey)) return false;
    int32_t loI = 0, hiI = n, mid = n / 2;
    while (mid != loI) {
        if (keyframes[size_t(mid)]->time <= lo) loI = mid;
        else hiI = mid;
        mid = (loI + hiI) / 2;
    }
    // mid is the last keyframe starting at or before lo, or 0 if none does. If it is already over,
    // the range starts at the next one.
    int32_t f = mid;
    if (endsBeforeLow(keyframes[size_t(mid)])) f = mid + 1;
    // Finds the last keyframe not past the high edge. The early return above guarantees that
    // keyframe 0 qualifies.
    loI = 0, hiI = n, mid = n / 2;
    while (mid != loI) {
        if (pastHigh(keyframes[size_t(mid)]->time)) hiI = mid;
        else loI = mid;
        mid = (loI + hiI) / 2;
    }
    const int32_t l = mid;
    // The span fell into a gap: with keyframes 0 to 5 and 20 to 25, moving 8 to 12 gives f = 1 and
    // l = 0.
    if (l < f) return false;
    *first = reversed ? l : f;
    *last = reversed ? f : l;
    return true;
}

bool IKeyframeStore::FindKeyframesInRange(int32_t mode, float inverseStep, float length, float from, float to,
                                          float d, int32_t firsts[2], int32_t lasts[2], bool includeEnd,
                                          bool wrapped) const {
    firsts[0] = firsts[1] = lasts[0] = lasts[1] = -1;
    // Leg k writes slot k; a leg that touches nothing leaves its slot at -1.
    auto span = [&](float a, float b, int k, float dir, bool inc, float e) {
        return FindKeysInSpan(a, b, &firsts[k], &lasts[k], dir, inc, e);
    };
    const float L = length;
    switch (mode) {
        case 0: return span(from, to, 0, d, includeEnd, L);
        case 1:
            if (d > 0) {
                if (!wrapped && from <= to) return span(from, to, 0, d, includeEnd, L);
                // With length 60, going 55 to 3 gives the legs 55 to 60 and 0 to 3. A head already
                // at the end skips the first leg when includeEnd is set, since the step that
                // arrived there counted that edge.
                const bool r = (includeEnd && from == L) ? false : span(from, L, 0, d, includeEnd, L);
                // The span call stands left of the || so that it runs, and fills slot 1, even when
                // the first leg found something.
                return span(0, to, 1, d, includeEnd, L) || r;
            } else {
                if (!wrapped && to <= from) return span(from, to, 0, d, includeEnd, L);
                const bool r = (includeEnd && from == 0) ? false : span(from, 0, 0, d, includeEnd, L);
                return span(L, to, 1, d, includeEnd, L) || r;
            }
        case 2: {
            // A straight move covers about a whole step, so a shorter distance reveals a bounce.
            // With step 1, going 0.3 to 0.7 upwards covers only 0.4, so it is read as 0.3 down to
            // 0 and up to 0.7. The 0.99 leaves room for rounding.
            const float step = inverseStep > 0 ? 1 / inverseStep : 0;
            if (d > 0) {
                if (!wrapped && from <= to && step * 0.99f <= to - from) return span(from, to, 0, d, false, -1.0f);
                // d is the direction after the bounce, so this leg runs against it. It leaves the
                // turning point open and the second leg counts it, which takes a zero-length
                // keyframe at 0 once.
                const bool r = (includeEnd && from <= 0) ? false : span(from, 0, 0, -d, false, -1.0f);
                return span(0, to, 1, d, includeEnd, L) || r;
            }
            if (!wrapped && to <= from && step * 0.99f <= from - to) return span(from, to, 0, d, false, -1.0f);
            const bool r = (includeEnd && L <= from) ? false : span(from, L, 0, -d, false, -1.0f);
            return span(L, to, 1, d, includeEnd, L) || r;
        }
        default: return false;
    }
}

// The list is stored as given, so the caller must pass it in ascending time, without repeated
// times, for the binary searches to work.
void IKeyframeStore::SetKeyframes(std::vector<Keyframe*> list) {
    if (!g_GCEnabled) {
        // Keyframes that are also in the new list must survive, hence the lookup before each
        // delete.
        for (Keyframe* old : keyframes)
            if (std::find(list.begin(), list.end(), old) == list.end()) delete old;
    }
    keyframes = std::move(list);
    for (Keyframe* k : keyframes) GC_WriteBarrier(this, k);
}

// An unknown type gives null, as in TrackKey_Create, so callers have to check the result.
IKeyframeStore* KeyframeStore_Create(int32_t keyType) {
    switch (keyType) {
        case SEQ_KEY_GRAPHIC: return new CKeyFrameStore<CGraphicTrackKey>();
        case SEQ_KEY_AUDIO: return new CKeyFrameStore<CAudioTrackKey>();
        case SEQ_KEY_REAL: return new CKeyFrameStore<CRealTrackKey>();
        case SEQ_KEY_COLOUR: return new CKeyFrameStore<CColorTrackKey>();
        case SEQ_KEY_BOOL: return new CKeyFrameStore<CBoolTrackKey>();
        case SEQ_KEY_STRING: return new CKeyFrameStore<CStringTrackKey>();
        case SEQ_KEY_SEQUENCE: return new CKeyFrameStore<CSequenceTrackKey>();
        case SEQ_KEY_SPRITE_FRAMES: return new CKeyFrameStore<CSpriteFramesTrackKey>();
        case SEQ_KEY_INSTANCE: return new CKeyFrameStore<CInstanceTrackKey>();
        case SEQ_KEY_MESSAGE: return new CKeyFrameStore<CMessageEventKey>();
        case SEQ_KEY_MOMENT: return new CKeyFrameStore<CMomentEventKey>();
        case SEQ_KEY_TEXT: return new CKeyFrameStore<CTextTrackKey>();
        case SEQ_KEY_PARTICLE: return new CKeyFrameStore<CParticleTrackKey>();
        case SEQ_KEY_AUDIO_EFFECT: return new CKeyFrameStore<CAudioEffectTrackKey>();
        default: return nullptr;
    }
}
