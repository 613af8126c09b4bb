#include "runner/sequence/SequenceTrack.h"

#include <string.h>
#include <strings.h>

#include <unordered_map>

#include "runner/audio/AudioFrontEnd.h"
#include "runner/audio/AudioStructs.h"
#include "runner/base/MemoryManager.h"
#include "runner/code/Code_GC.h"
#include "runner/sequence/Sequence.h"
#include "runner/sequence/Sequence_Internal.h"

namespace {

int32_t g_trackSerial = 0;
std::unordered_map<int32_t, CSequenceBaseTrack*> g_trackMap;

struct KindName {
    const char* name;
    int32_t kind;
};
const KindName kKindNames[] = {
    {"GraphicTrack", SEQ_TRACK_GRAPHIC},
    {"AudioTrack", SEQ_TRACK_AUDIO},
    {"RealTrack", SEQ_TRACK_REAL},
    {"ColourTrack", SEQ_TRACK_COLOUR},
    {"BoolTrack", SEQ_TRACK_BOOL},
    {"StringTrack", SEQ_TRACK_STRING},
    {"SequenceTrack", SEQ_TRACK_SEQUENCE},
    {"ClipMaskTrack", SEQ_TRACK_CLIP_MASK},
    {"ClipMask_Mask", SEQ_TRACK_CLIP_MASK_MASK},
    {"ClipMask_Subject", SEQ_TRACK_CLIP_MASK_SUBJECT},
    {"GroupTrack", SEQ_TRACK_GROUP},
    {"SpriteFramesTrack", SEQ_TRACK_SPRITE_FRAMES},
    {"InstanceTrack", SEQ_TRACK_INSTANCE},
    {"TextTrack", SEQ_TRACK_TEXT},
    {"ParticleTrack", SEQ_TRACK_PARTICLE},
    {"AudioEffectTrack", SEQ_TRACK_AUDIO_EFFECT},
};

// Track names that select the parameter a track drives.
struct ParameterName {
    const char* name;
    int32_t parameter;
};
const ParameterName kParameterNames[] = {
    {"gain", 5},
    {"pitch", 6},
    {"falloff", 7},
    {"rotation", 8},
    {"image_angle", 8},
    {"blend_add", 9},
    {"blend_multiply", 10},
    {"image_blend", 10},
    {"mask", 12},
    {"subject", 13},
    {"position", 14},
    {"scale", 15},
    {"origin", 16},
    {"image_speed", 17},
    {"image_index", 18},
    {"frameSize", 20},
    {"frame_size", 20},
    {"characterSpacing", 21},
    {"character_spacing", 21},
    {"lineSpacing", 22},
    {"line_spacing", 22},
    {"paragraphSpacing", 23},
    {"paragraph_spacing", 23},
    {"texteffect_thickness", 24},
    {"texteffect_coreColour", 25},
    {"texteffect_glowStart", 26},
    {"texteffect_glowEnd", 27},
    {"texteffect_glowColour", 28},
    {"texteffect_outlineDist", 29},
    {"texteffect_outlineColour", 30},
    {"textEffect_shadowSoftness", 31},
    {"textEffect_shadowOffset", 32},
    {"textEffect_shadowColour", 33},
    {"audioEffect_bus", 34},
    {"audioEffect_bitcrusher", 35},
    {"audioEffect_compressor", 36},
    {"audioEffect_delay", 37},
    {"audioEffect_gain", 38},
    {"audioEffect_hishelf", 39},
    {"audioEffect_hpf2", 40},
    {"audioEffect_loshelf", 41},
    {"audioEffect_lpf2", 42},
    {"audioEffect_peakeq", 43},
    {"audioEffect_reverb1", 44},
    {"audioEffect_tremolo", 45},
};

}  // namespace

CSequenceBaseTrack::CSequenceBaseTrack(int32_t trackType) : serial(g_trackSerial++), type(trackType) {
    g_trackMap[serial] = this;
    kind = kObjectKindTrack;
    const int32_t keyType = SequenceTrack_KeyTypeOf(trackType);
    if (keyType >= 0) {
        keyframeStore = KeyframeStore_Create(keyType);
        GC_WriteBarrier(this, keyframeStore);
    }
    SetupPrototype();
}

CSequenceBaseTrack::~CSequenceBaseTrack() {
    if (!g_GCEnabled) {
        delete keyframeStore;
        for (CSequenceBaseTrack* c = lastChild; c != nullptr;) {
            CSequenceBaseTrack* prev = c->prevSibling;
            delete c;
            c = prev;
        }
    }
    Release();
    for (TrackTag*& t : tags) {
        delete t;
        t = nullptr;
    }
    Memory_Free(name);
}

void CSequenceBaseTrack::Release() {
    if (released) return;
    released = true;
    for (CAnimCurve* c : ownedCurves) AnimCurveManager::Destroy(c);
    auto it = g_trackMap.find(serial);
    if (it != g_trackMap.end() && it->second == this) g_trackMap.erase(it);
}

void CSequenceBaseTrack::Free(bool keepSmallMap) {
    Release();
    CSequenceBaseClass::Free(keepSmallMap);
}

void CSequenceBaseTrack::ClearWeakRefs() {
    Release();
    CSequenceBaseClass::ClearWeakRefs();
}

bool CSequenceBaseTrack::Mark() {
    if (!ZBObjectBase::Mark()) return false;
    for (CAnimCurve* c : ownedCurves)
        if (c != nullptr) GC_QueueMark(c, false);
    if (parent != nullptr) GC_QueueMark(parent, false);
    for (CSequenceBaseTrack* c = lastChild; c != nullptr; c = c->prevSibling) GC_QueueMark(c, false);
    for (CSequenceBaseTrack* s = prevSibling; s != nullptr; s = s->prevSibling) GC_QueueMark(s, false);
    if (IKeyframeStore* store = GetLinkedKeyframeStore()) GC_QueueMark(store, false);
    // A linked track's own store holds no keys, but the track still points at
    // it and deletes it: it stays alive as long as the track.
    if (keyframeStore != nullptr) GC_QueueMark(keyframeStore, false);
    if (CSequenceBaseTrack* linked = GetLinkedTrack()) GC_QueueMark(linked, false);
    return true;
}

void CSequenceBaseTrack::SetupPrototype() { SequenceProps_SetupTrack(this); }

IKeyframeStore** CSequenceBaseTrack::GetKeyframeStoreSlot() {
    return SequenceTrack_KeyTypeOf(type) >= 0 ? &keyframeStore : nullptr;
}

IKeyframeStore* CSequenceBaseTrack::GetKeyframeStore() {
    IKeyframeStore** slot = GetKeyframeStoreSlot();
    return slot != nullptr ? *slot : nullptr;
}

CSequenceBaseTrack* CSequenceBaseTrack::GetLinkedTrack() const {
    // Looked up by serial each time rather than cached, so that a link whose
    // target was released never reaches a freed track.
    const auto* link = static_cast<const TagLink*>(tags[kTrackTagLink]);
    return link != nullptr ? SequenceTrack_FindBySerial(link->linkedSerial) : nullptr;
}

IKeyframeStore* CSequenceBaseTrack::GetLinkedKeyframeStore() {
    CSequenceBaseTrack* t = this;
    // A chain of links that loops ends where it first comes back.
    for (int32_t steps = 0; steps < 1024; ++steps) {
        CSequenceBaseTrack* next = t->GetLinkedTrack();
        if (next == nullptr || next == this) break;
        t = next;
    }
    return t->GetKeyframeStore();
}

int32_t CSequenceBaseTrack::GetKeyframeCount() {
    IKeyframeStore* store = GetLinkedKeyframeStore();
    return store != nullptr ? store->GetKeyframeCount() : 0;
}

void CSequenceBaseTrack::SetTag(int32_t tagKind, TrackTag* tag) {
    if (tagKind < 0 || tagKind >= kTrackTagKinds) {
        delete tag;
        return;
    }
    delete tags[tagKind];
    tags[tagKind] = tag;
    hasTagMap = true;
}

void CSequenceBaseTrack::AppendChild(CSequenceBaseTrack* child) {
    child->parent = this;
    TrackList_Append(&firstChild, &lastChild, child);
    GC_WriteBarrier(this, child);
}

bool CSequenceBaseTrack::SetChildOfType(CSequenceBaseTrack* node, int32_t childType) {
    // A node that is this track or one of its parents would make the tree
    // hold itself, and every walk down it would never end.
    for (const CSequenceBaseTrack* up = this; node != nullptr && up != nullptr; up = up->parent)
        if (up == node) return false;
    CSequenceBaseTrack* c = lastChild;
    while (c != nullptr && c->type != childType) c = c->prevSibling;
    // Putting the child in its own place would clear its links and cut the list.
    if (c != nullptr && c == node) return true;
    // A node still standing in a list (another child of this track, or of
    // another track or sequence) leaves it first: taking the old child's
    // links while its old neighbours still point at it would loop or cross
    // the two lists.
    if (node != nullptr) Track_Unlink(node);
    if (c != nullptr) {
        if (node != nullptr) {
            node->prevSibling = c->prevSibling;
            node->nextSibling = c->nextSibling;
        }
        CSequenceBaseTrack* replacement = node;
        if (c->prevSibling != nullptr) c->prevSibling->nextSibling = replacement != nullptr ? replacement : c->nextSibling;
        if (c->nextSibling != nullptr) c->nextSibling->prevSibling = replacement != nullptr ? replacement : c->prevSibling;
        if (firstChild == c) firstChild = replacement != nullptr ? replacement : c->nextSibling;
        if (lastChild == c) lastChild = replacement != nullptr ? replacement : c->prevSibling;
        c->prevSibling = c->nextSibling = nullptr;
        if (node != nullptr) GC_WriteBarrier(this, node);
        return true;
    }
    if (node == nullptr) return true;
    node->parent = this;
    TrackList_Append(&firstChild, &lastChild, node);
    GC_WriteBarrier(this, node);
    return true;
}

void CSequenceBaseTrack::SetSubTypeFromName() {
    subType = 0;
    if (name == nullptr) return;
    for (const ParameterName& p : kParameterNames) {
        if (strcasecmp(p.name, name) == 0) {
            subType = p.parameter;
            return;
        }
    }
}

// With the collector off a track's audio objects go with it. An audio
// track's bus goes first (its end takes the effects out of the engine), then
// its effect tracks' effects, so the child tracks deleted after it find
// nothing left to free.
CSequenceAudioTrack::~CSequenceAudioTrack() {
    if (g_GCEnabled) return;
    delete bus;
    bus = nullptr;
    for (CSequenceBaseTrack* c = lastChild; c != nullptr; c = c->prevSibling) {
        if (c->type == SEQ_TRACK_AUDIO_EFFECT) static_cast<CSequenceAudioEffectTrack*>(c)->FreeEffect(nullptr);
    }
}

// An effect track deleted on its own leaves its audio track's bus, which
// holds the effect in a slot: the slot is emptied first, so it never names a
// freed effect.
CSequenceAudioEffectTrack::~CSequenceAudioEffectTrack() {
    if (g_GCEnabled || effect == nullptr) return;
    const bool underAudio = parent != nullptr && parent->type == SEQ_TRACK_AUDIO;
    FreeEffect(underAudio ? static_cast<CSequenceAudioTrack*>(parent)->bus : nullptr);
}

void CSequenceAudioEffectTrack::FreeEffect(ZBObjectBase* busObject) {
    if (effect == nullptr) return;
    if (auto* bus = static_cast<AudioBusStruct*>(busObject)) {
        const bool engine = Audio_GetState() == kAudioRunning && !Audio_IsNoAudio();
        for (int32_t slot = 0; slot < kAudioBusSlots; ++slot) {
            if (bus->effects[slot] != effect) continue;
            if (engine) bus->SetEffect(slot, nullptr);
            bus->effects[slot] = nullptr;
        }
    }
    delete effect;
    effect = nullptr;
}

bool CSequenceAudioTrack::Mark() {
    if (!CSequenceBaseTrack::Mark()) return false;
    if (bus != nullptr) GC_QueueMark(bus, false);
    return true;
}

bool CSequenceAudioEffectTrack::Mark() {
    if (!CSequenceBaseTrack::Mark()) return false;
    if (effect != nullptr) GC_QueueMark(effect, false);
    return true;
}

CurveSample* CSequenceParameterTrack::AddSample(int32_t row) {
    if (row < 0) row = 0;
    if (size_t(row) >= rows.size()) {
        rows.resize(size_t(row) + 1);
        rowBuilt.resize(size_t(row) + 1, 0);
    }
    rows[size_t(row)].push_back({0, 0});
    return &rows[size_t(row)].back();
}

bool CSequenceParameterTrack::KeyframesChangedSince(int32_t stamp) {
    IKeyframeStore* store = GetKeyframeStore();
    return store != nullptr && store->IsNewerThan(stamp);
}

int32_t CSequenceParameterTrack::GetKeyframesStamp() {
    IKeyframeStore* store = GetKeyframeStore();
    return store != nullptr ? store->changeStamp : -1;
}

int32_t SequenceTrack_KeyTypeOf(int32_t trackType) {
    switch (trackType) {
        case SEQ_TRACK_CLIP_MASK:
        case SEQ_TRACK_CLIP_MASK_MASK:
        case SEQ_TRACK_CLIP_MASK_SUBJECT:
        case SEQ_TRACK_GROUP: return -1;
        default: return SequenceKeyType_IsValid(trackType) && trackType != SEQ_KEY_MESSAGE && trackType != SEQ_KEY_MOMENT
                            ? trackType
                            : -1;
    }
}

CSequenceBaseTrack* SequenceTrack_Create(int32_t trackType) {
    switch (trackType) {
        case SEQ_TRACK_GRAPHIC: return new CSequenceGraphicTrack();
        case SEQ_TRACK_AUDIO: return new CSequenceAudioTrack();
        case SEQ_TRACK_REAL: return new CSequenceRealTrack();
        case SEQ_TRACK_COLOUR: return new CSequenceColorTrack();
        case SEQ_TRACK_BOOL: return new CSequenceBoolTrack();
        case SEQ_TRACK_STRING: return new CSequenceStringTrack();
        case SEQ_TRACK_SEQUENCE: return new CSequenceSequenceTrack();
        case SEQ_TRACK_CLIP_MASK: return new CSequenceClipMaskTrack();
        case SEQ_TRACK_CLIP_MASK_MASK: return new CSequenceClipMask_MaskTrack();
        case SEQ_TRACK_CLIP_MASK_SUBJECT: return new CSequenceClipMask_SubjectTrack();
        case SEQ_TRACK_GROUP: return new CSequenceGroupTrack();
        case SEQ_TRACK_SPRITE_FRAMES: return new CSequenceSpriteFramesTrack();
        case SEQ_TRACK_INSTANCE: return new CSequenceInstanceTrack();
        case SEQ_TRACK_TEXT: return new CSequenceTextTrack();
        case SEQ_TRACK_PARTICLE: return new CSequenceParticleTrack();
        case SEQ_TRACK_AUDIO_EFFECT: return new CSequenceAudioEffectTrack();
        default: return nullptr;
    }
}

int32_t SequenceTrack_KindFromName(const char* name) {
    if (name == nullptr) return -1;
    for (const KindName& k : kKindNames)
        if (strcmp(k.name, name) == 0) return k.kind;
    return -1;
}

void SequenceTrack_ResetSerials() {
    g_trackSerial = 0;
    g_trackMap.clear();
}

CSequenceBaseTrack* SequenceTrack_FindBySerial(int32_t serial) {
    auto it = g_trackMap.find(serial);
    return it != g_trackMap.end() ? it->second : nullptr;
}

void TrackList_Append(CSequenceBaseTrack** first, CSequenceBaseTrack** last, CSequenceBaseTrack* track) {
    track->prevSibling = *last;
    track->nextSibling = nullptr;
    if (*last != nullptr) (*last)->nextSibling = track;
    *last = track;
    if (*first == nullptr) *first = track;
}

namespace {

bool ListHolds(const CSequenceBaseTrack* last, const CSequenceBaseTrack* track) {
    for (const CSequenceBaseTrack* t = last; t != nullptr; t = t->prevSibling)
        if (t == track) return true;
    return false;
}

void ListUnlink(CSequenceBaseTrack** first, CSequenceBaseTrack** last, CSequenceBaseTrack* track) {
    if (*first == track) *first = track->nextSibling;
    if (*last == track) *last = track->prevSibling;
}

}  // namespace

void Track_Unlink(CSequenceBaseTrack* track) {
    if (track->parent != nullptr && ListHolds(track->parent->lastChild, track)) {
        ListUnlink(&track->parent->firstChild, &track->parent->lastChild, track);
    } else {
        for (int32_t i = 0; i < SequenceManager::Capacity(); ++i) {
            CSequence* s = SequenceManager::GetSequence(i);
            if (s == nullptr || !ListHolds(s->lastTrack, track)) continue;
            ListUnlink(&s->firstTrack, &s->lastTrack, track);
            break;
        }
    }
    // The neighbours close the gap whichever list holds the track.
    if (track->prevSibling != nullptr && track->prevSibling->nextSibling == track)
        track->prevSibling->nextSibling = track->nextSibling;
    if (track->nextSibling != nullptr && track->nextSibling->prevSibling == track)
        track->nextSibling->prevSibling = track->prevSibling;
    track->prevSibling = track->nextSibling = nullptr;
}

std::vector<CSequenceBaseTrack*> TrackList_Collect(CSequenceBaseTrack* last) {
    std::vector<CSequenceBaseTrack*> out;
    for (CSequenceBaseTrack* t = last; t != nullptr; t = t->prevSibling) out.push_back(t);
    return out;
}

void TrackList_Replace(CSequenceBaseTrack** first, CSequenceBaseTrack** last, const std::vector<CSequenceBaseTrack*>& tracks,
                       CSequenceBaseTrack* parent, ZBObjectBase* owner) {
    // A track that stands in another list (of another sequence or track)
    // leaves it first: taking it with its old neighbours still pointing at it
    // would cut that list short and cross it into this one.
    for (CSequenceBaseTrack* t : tracks)
        if (!ListHolds(*last, t)) Track_Unlink(t);
    *first = *last = nullptr;
    // List order runs from the last appended, so the array is appended backwards.
    for (auto it = tracks.rbegin(); it != tracks.rend(); ++it) {
        TrackList_Append(first, last, *it);
        if (parent != nullptr) (*it)->parent = parent;
        GC_WriteBarrier(owner, *it);
    }
}
