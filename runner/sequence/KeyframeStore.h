// Channel keys, keyframes and keyframe stores.
//
// A keyframe store is the time-sorted list of keyframes of one track (or of a
// sequence's message-event or moment keys); each keyframe carries one key per
// channel. The store answers which keyframe is active at a head position and
// which keyframes the head crossed between two positions under a playback
// mode. Every store behaves the same; only the key type of its keyframes
// differs (SequenceKeyType).
//
// Invariants: a store's keyframes are sorted by time, ascending, with no two
// at the same time; a keyframe's channel map is sorted by channel number with
// at most one key per channel.
//
// Main thread only.
#pragma once

#include <stdint.h>

#include <utility>
#include <vector>

#include "runner/sequence/SequenceBase.h"

class CAnimCurve;

// Key types: the track kind that holds the key, or the sequence's own
// message-event and moment keys.
enum SequenceKeyType : int32_t {
    SEQ_KEY_GRAPHIC = 1,
    SEQ_KEY_AUDIO = 2,
    SEQ_KEY_REAL = 3,
    SEQ_KEY_COLOUR = 4,
    SEQ_KEY_BOOL = 5,
    SEQ_KEY_STRING = 6,
    SEQ_KEY_SEQUENCE = 7,
    SEQ_KEY_SPRITE_FRAMES = 13,
    SEQ_KEY_INSTANCE = 14,
    SEQ_KEY_MESSAGE = 15,
    SEQ_KEY_MOMENT = 16,
    SEQ_KEY_TEXT = 17,
    SEQ_KEY_PARTICLE = 18,
    SEQ_KEY_AUDIO_EFFECT = 19,
};
// True for a number above that names a key type.
bool SequenceKeyType_IsValid(int32_t type);

class CTrackKeyBase : public CSequenceBaseClass {
public:
    explicit CTrackKeyBase(int32_t keyType);
    // Binds the key type's keyframe-data prototype.
    virtual void SetupPrototype();
    int32_t keyType;
    int32_t channel = -1;
};

class CGraphicTrackKey : public CTrackKeyBase {
public:
    static constexpr int32_t kType = SEQ_KEY_GRAPHIC;
    CGraphicTrackKey() : CTrackKeyBase(SEQ_KEY_GRAPHIC) {}
    int32_t spriteIndex = -1;
};
class CInstanceTrackKey : public CTrackKeyBase {
public:
    static constexpr int32_t kType = SEQ_KEY_INSTANCE;
    CInstanceTrackKey() : CTrackKeyBase(SEQ_KEY_INSTANCE) {}
    int32_t objectIndex = -1;
};
class CParticleTrackKey : public CTrackKeyBase {
public:
    static constexpr int32_t kType = SEQ_KEY_PARTICLE;
    CParticleTrackKey() : CTrackKeyBase(SEQ_KEY_PARTICLE) {}
    int32_t particleSystemIndex = -1;
};
class CSequenceTrackKey : public CTrackKeyBase {
public:
    static constexpr int32_t kType = SEQ_KEY_SEQUENCE;
    CSequenceTrackKey() : CTrackKeyBase(SEQ_KEY_SEQUENCE) {}
    bool Mark() override;
    int32_t sequenceId = -1;
};
class CSpriteFramesTrackKey : public CTrackKeyBase {
public:
    static constexpr int32_t kType = SEQ_KEY_SPRITE_FRAMES;
    CSpriteFramesTrackKey() : CTrackKeyBase(SEQ_KEY_SPRITE_FRAMES) {}
    int32_t imageIndex = 0;
};
class CBoolTrackKey : public CTrackKeyBase {
public:
    static constexpr int32_t kType = SEQ_KEY_BOOL;
    CBoolTrackKey() : CTrackKeyBase(SEQ_KEY_BOOL) {}
    bool value = false;
};
class CStringTrackKey : public CTrackKeyBase {
public:
    static constexpr int32_t kType = SEQ_KEY_STRING;
    CStringTrackKey() : CTrackKeyBase(SEQ_KEY_STRING) {}
    ~CStringTrackKey() override;
    char* value = nullptr;  // owned
};
class CAudioTrackKey : public CTrackKeyBase {
public:
    static constexpr int32_t kType = SEQ_KEY_AUDIO;
    CAudioTrackKey() : CTrackKeyBase(SEQ_KEY_AUDIO) {}
    int32_t soundIndex = -1;
    int32_t emitterIndex = -1;
    int32_t playbackMode = 0;
};
// Keys whose value may follow an animation curve: real, colour and audio
// effect keys.
class CCurveTrackKey : public CTrackKeyBase {
public:
    explicit CCurveTrackKey(int32_t type) : CTrackKeyBase(type) {}
    bool Mark() override;
    // The embedded curve, else the table curve of curveIndex; null for none.
    CAnimCurve* GetCurve() const;
    void ClearCurve();
    int32_t embeddedFlag = 0;
    int32_t curveIndex = -1;          // an animation-curve asset id, or -1
    CAnimCurve* embedded = nullptr;   // belongs to the key; not in the curve table
};
class CRealTrackKey : public CCurveTrackKey {
public:
    static constexpr int32_t kType = SEQ_KEY_REAL;
    CRealTrackKey() : CCurveTrackKey(SEQ_KEY_REAL) {}
    float value = 0;
};
class CAudioEffectTrackKey : public CCurveTrackKey {
public:
    static constexpr int32_t kType = SEQ_KEY_AUDIO_EFFECT;
    CAudioEffectTrackKey() : CCurveTrackKey(SEQ_KEY_AUDIO_EFFECT) {}
    float value = 0;
};
class CColorTrackKey : public CCurveTrackKey {
public:
    static constexpr int32_t kType = SEQ_KEY_COLOUR;
    CColorTrackKey() : CCurveTrackKey(SEQ_KEY_COLOUR) {}
    uint32_t value = 0xFFFFFFFFu;  // red in bits 0-7, green 8-15, blue 16-23, alpha 24-31
};
class CTextTrackKey : public CTrackKeyBase {
public:
    static constexpr int32_t kType = SEQ_KEY_TEXT;
    CTextTrackKey() : CTrackKeyBase(SEQ_KEY_TEXT) {}
    ~CTextTrackKey() override;
    char* text = nullptr;  // owned
    bool wrap = false;
    int32_t alignment = 0;  // bits 0-7 horizontal, bits 8-15 vertical
    int32_t fontIndex = -1;
};
class CMessageEventKey : public CTrackKeyBase {
public:
    static constexpr int32_t kType = SEQ_KEY_MESSAGE;
    CMessageEventKey() : CTrackKeyBase(SEQ_KEY_MESSAGE) {}
    ~CMessageEventKey() override;
    void SetMessages(std::vector<char*> texts);
    std::vector<char*> messages;  // owned texts; entries may be null
};
class CMomentEventKey : public CTrackKeyBase {
public:
    static constexpr int32_t kType = SEQ_KEY_MOMENT;
    CMomentEventKey();  // also defines the member "event" as -1
    ~CMomentEventKey() override;
    char* eventName = nullptr;  // owned; the function to bind, until bound
};

// A new key of a type with its defaults; null for an unknown type.
CTrackKeyBase* TrackKey_Create(int32_t keyType);

// A keyframe's keys by channel, sorted by channel number.
using KeyChannelMap = std::vector<std::pair<int32_t, CTrackKeyBase*>>;
// Enters key under channel (a key already there is replaced).
void KeyChannelMap_Put(KeyChannelMap* map, int32_t channel, CTrackKeyBase* key);

class Keyframe : public CSequenceBaseClass {
public:
    explicit Keyframe(int32_t keyType);
    bool Mark() override;
    void Refresh() override;
    // The key that readers wanting one key of a keyframe take: the one in
    // the first occupied slot of the int-keyed hash table its channels fill
    // (not always the lowest channel's), or null.
    CTrackKeyBase* FirstChannelKey() const;
    CTrackKeyBase* KeyOfChannel(int32_t channel) const;

    int32_t keyType;
    float time = 0;    // frames
    float length = 0;  // frames
    bool stretch = false;   // lasts until the next keyframe (the last: without end)
    bool disabled = false;  // shown to scripts; playback does not consult it
    KeyChannelMap channels;
};

class IKeyframeStore : public CSequenceBaseClass {
public:
    explicit IKeyframeStore(int32_t keyType);
    ~IKeyframeStore() override;
    bool Mark() override;
    void Refresh() override;

    int32_t GetKeyframeCount() const { return int32_t(keyframes.size()); }
    // Adds a keyframe at time, taking the map; false (map not taken) when a
    // keyframe already stands at that time.
    bool AddKeyframe(float time, float length, bool stretch, bool disabled, KeyChannelMap map);
    // The keyframe whose span holds head, or -1; end is the sequence length.
    int32_t FindKeyframeAtTime(float head, float end) const;
    // The index range of keyframes the head touches moving from one position
    // to the other (first and last follow the motion); false when none.
    bool FindKeysInSpan(float from, float to, int32_t* first, int32_t* last, float direction, bool includeEnd,
                        float endValue) const;
    // The keyframes crossed from the previous head to the head under a
    // playback mode (a wrap or bounce gives two ranges).
    bool FindKeyframesInRange(int32_t mode, float inverseStep, float length, float from, float to, float direction,
                              int32_t firsts[2], int32_t lasts[2], bool includeEnd, bool wrapped) const;
    // Replaces the list (script setter); old keyframes not kept are deleted
    // when the collector is off.
    void SetKeyframes(std::vector<Keyframe*> list);

    int32_t keyType;
    std::vector<Keyframe*> keyframes;  // sorted by time
};

// The store of key type T: the type names which keys its keyframes hold.
template <typename T>
class CKeyFrameStore final : public IKeyframeStore {
public:
    CKeyFrameStore();
};

// A new empty store for a key type.
IKeyframeStore* KeyframeStore_Create(int32_t keyType);
