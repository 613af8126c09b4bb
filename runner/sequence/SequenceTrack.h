// Tracks of a sequence: a tree of tracks, each (but group and clip-mask
// kinds) holding a keyframe store; parameter tracks (real, colour, audio
// effect) also keep a cache of sampled channel rows for evaluation.
//
// Track lists (a sequence's top-level list and a track's child list) are
// appended to at their last end, and every walk over a list starts at the
// last track and follows the previous-sibling links: list order is the
// reverse of the order of appending.
//
// Every track takes a serial from a process-wide counter and is entered in
// the track map under it until it is released; link tags name tracks by
// serial.
//
// Main thread only.
#pragma once

#include <stdint.h>

#include <vector>

#include "runner/sequence/AnimCurve.h"
#include "runner/sequence/KeyframeStore.h"

// SequenceTrackKind.
enum SequenceTrackKind : int32_t {
    SEQ_TRACK_GRAPHIC = 1,
    SEQ_TRACK_AUDIO = 2,
    SEQ_TRACK_REAL = 3,
    SEQ_TRACK_COLOUR = 4,
    SEQ_TRACK_BOOL = 5,
    SEQ_TRACK_STRING = 6,
    SEQ_TRACK_SEQUENCE = 7,
    SEQ_TRACK_CLIP_MASK = 8,
    SEQ_TRACK_CLIP_MASK_MASK = 9,
    SEQ_TRACK_CLIP_MASK_SUBJECT = 10,
    SEQ_TRACK_GROUP = 11,
    SEQ_TRACK_SPRITE_FRAMES = 13,
    SEQ_TRACK_INSTANCE = 14,
    SEQ_TRACK_TEXT = 17,
    SEQ_TRACK_PARTICLE = 18,
    SEQ_TRACK_AUDIO_EFFECT = 19,
};

// Tag kinds; a track holds at most one tag of each.
constexpr int32_t kTrackTagLink = 0;
constexpr int32_t kTrackTagInvisible = 1;
constexpr int32_t kTrackTagDisable = 2;
constexpr int32_t kTrackTagKinds = 3;

class TrackTag {
public:
    explicit TrackTag(int32_t tagKind) : kind(tagKind) {}
    virtual ~TrackTag() = default;
    int32_t kind;
};
class TagLink : public TrackTag {
public:
    explicit TagLink(int32_t serial) : TrackTag(kTrackTagLink), linkedSerial(serial) {}
    int32_t linkedSerial;
};
class TagInvisible : public TrackTag {
public:
    TagInvisible() : TrackTag(kTrackTagInvisible) {}
};
class TagDisable : public TrackTag {
public:
    TagDisable() : TrackTag(kTrackTagDisable) {}
};

class CSequenceBaseTrack : public CSequenceBaseClass {
public:
    explicit CSequenceBaseTrack(int32_t trackType);
    ~CSequenceBaseTrack() override;
    bool Mark() override;
    void Free(bool keepSmallMap) override;
    void ClearWeakRefs() override;

    virtual void SetupPrototype();
    // Address of the keyframe-store field; null for kinds without a store.
    virtual IKeyframeStore** GetKeyframeStoreSlot();
    IKeyframeStore* GetKeyframeStore();

    // The track the link tag names (looked up by serial), or null.
    CSequenceBaseTrack* GetLinkedTrack() const;
    // The store at the end of the link chain (the own store without a link).
    IKeyframeStore* GetLinkedKeyframeStore();
    int32_t GetKeyframeCount();
    bool IsVisible() const { return tags[kTrackTagInvisible] == nullptr; }
    bool IsEnabled() const { return tags[kTrackTagDisable] == nullptr; }
    // Puts a tag in its kind's place (replacing one there); null removes it.
    void SetTag(int32_t tagKind, TrackTag* tag);
    bool HasTagMap() const { return hasTagMap; }

    // Appends a child at the last end of the child list.
    void AppendChild(CSequenceBaseTrack* child);
    // Replaces the first child of that type by node (null unlinks it), or
    // appends node when no child has the type; a node standing in another
    // list is taken out of it first. False, nothing changed, when node is this
    // track or one of its parents.
    bool SetChildOfType(CSequenceBaseTrack* node, int32_t childType);
    // subType from the name (case-insensitive), 0 when unlisted.
    void SetSubTypeFromName();
    // The track release steps: owned curves leave the curve table, the
    // serial leaves the track map. Runs once.
    void Release();

    int32_t serial;
    int32_t type;
    char* name = nullptr;  // owned
    int32_t subType = 0;   // SequenceParameter
    int32_t traits = 0;
    bool creationFlag = false;   // the parameter is applied once, at creation
    std::vector<CAnimCurve*> ownedCurves;  // curves read with the track (also in the curve table)
    CSequenceBaseTrack* parent = nullptr;
    CSequenceBaseTrack* lastChild = nullptr;   // first in list order
    CSequenceBaseTrack* firstChild = nullptr;
    CSequenceBaseTrack* prevSibling = nullptr;
    CSequenceBaseTrack* nextSibling = nullptr;
    TrackTag* tags[kTrackTagKinds] = {};  // by kind; owned
    bool hasTagMap = false;                // a tag was ever made
    IKeyframeStore* keyframeStore = nullptr;  // null for kinds without a store
    bool released = false;
};

// The kinds without anything of their own.
#define KW_SEQ_TRACK_CLASS(Name, Type)                      \
    class Name : public CSequenceBaseTrack {                 \
    public:                                                  \
        Name() : CSequenceBaseTrack(Type) {}                 \
    };
KW_SEQ_TRACK_CLASS(CSequenceGraphicTrack, SEQ_TRACK_GRAPHIC)
KW_SEQ_TRACK_CLASS(CSequenceInstanceTrack, SEQ_TRACK_INSTANCE)
KW_SEQ_TRACK_CLASS(CSequenceParticleTrack, SEQ_TRACK_PARTICLE)
KW_SEQ_TRACK_CLASS(CSequenceSequenceTrack, SEQ_TRACK_SEQUENCE)
KW_SEQ_TRACK_CLASS(CSequenceTextTrack, SEQ_TRACK_TEXT)
KW_SEQ_TRACK_CLASS(CSequenceClipMaskTrack, SEQ_TRACK_CLIP_MASK)
KW_SEQ_TRACK_CLASS(CSequenceClipMask_MaskTrack, SEQ_TRACK_CLIP_MASK_MASK)
KW_SEQ_TRACK_CLASS(CSequenceClipMask_SubjectTrack, SEQ_TRACK_CLIP_MASK_SUBJECT)
KW_SEQ_TRACK_CLASS(CSequenceGroupTrack, SEQ_TRACK_GROUP)
KW_SEQ_TRACK_CLASS(CSequenceSpriteFramesTrack, SEQ_TRACK_SPRITE_FRAMES)
KW_SEQ_TRACK_CLASS(CSequenceBoolTrack, SEQ_TRACK_BOOL)
KW_SEQ_TRACK_CLASS(CSequenceStringTrack, SEQ_TRACK_STRING)
#undef KW_SEQ_TRACK_CLASS

class CSequenceAudioTrack : public CSequenceBaseTrack {
public:
    CSequenceAudioTrack() : CSequenceBaseTrack(SEQ_TRACK_AUDIO) {}
    ~CSequenceAudioTrack() override;
    bool Mark() override;
    ZBObjectBase* bus = nullptr;  // the track's audio bus struct, made on first evaluation
};

// Real, colour and audio-effect tracks: one sample row per channel, rebuilt
// from the keys (and their curves) when the store changed.
class CSequenceParameterTrack : public CSequenceBaseTrack {
public:
    explicit CSequenceParameterTrack(int32_t trackType) : CSequenceBaseTrack(trackType) {}
    // Appends a zeroed sample to a row (rows grow as needed).
    CurveSample* AddSample(int32_t row);
    bool KeyframesChangedSince(int32_t stamp);
    int32_t GetKeyframesStamp();

    int32_t interpolation = 0;  // 0 hold, 1 linear
    std::vector<std::vector<CurveSample>> rows;  // channel points {time, value} by channel, in time order
    std::vector<int8_t> rowBuilt;                // 0: the channel was never asked for
};

class CSequenceRealTrack : public CSequenceParameterTrack {
public:
    CSequenceRealTrack() : CSequenceParameterTrack(SEQ_TRACK_REAL) {}
};
class CSequenceColorTrack : public CSequenceParameterTrack {
public:
    CSequenceColorTrack() : CSequenceParameterTrack(SEQ_TRACK_COLOUR) {}
};
class CSequenceAudioEffectTrack : public CSequenceParameterTrack {
public:
    CSequenceAudioEffectTrack() : CSequenceParameterTrack(SEQ_TRACK_AUDIO_EFFECT) {}
    ~CSequenceAudioEffectTrack() override;
    bool Mark() override;
    // Deletes the effect (collector off), first taking it out of the slots of
    // the bus given (its audio track's), if any.
    void FreeEffect(ZBObjectBase* bus);
    ZBObjectBase* effect = nullptr;  // the track's audio effect struct, made on first evaluation
};

// The key type a track kind's store holds; -1 for kinds without a store.
int32_t SequenceTrack_KeyTypeOf(int32_t trackType);
// A new track of the kind with its store and prototype; null for an unknown kind.
CSequenceBaseTrack* SequenceTrack_Create(int32_t trackType);
// The kind named by a package type name (after its two prefix characters), or -1.
int32_t SequenceTrack_KindFromName(const char* name);
// Serials start again from 0 (a new package); live tracks leave the map.
void SequenceTrack_ResetSerials();
// The live track with that serial, or null.
CSequenceBaseTrack* SequenceTrack_FindBySerial(int32_t serial);

// Appends a track at the last end of a list.
void TrackList_Append(CSequenceBaseTrack** first, CSequenceBaseTrack** last, CSequenceBaseTrack* track);
// Takes a track out of the list that holds it (its parent's child list, or
// the top-level list of a sequence of the table); its parent link stays.
void Track_Unlink(CSequenceBaseTrack* track);
// The tracks of a list in list order (from the last through previous links).
std::vector<CSequenceBaseTrack*> TrackList_Collect(CSequenceBaseTrack* last);
// Rebuilds a list so that it holds the tracks in that list order; children
// get parent as their parent.
void TrackList_Replace(CSequenceBaseTrack** first, CSequenceBaseTrack** last, const std::vector<CSequenceBaseTrack*>& tracks,
                       CSequenceBaseTrack* parent, ZBObjectBase* owner);
