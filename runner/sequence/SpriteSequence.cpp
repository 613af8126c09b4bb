// A sprite's own sequence: read from the sprite's record, it times the
// sprite's frames through its first track (a sprite-frames track) and carries
// message keys that are broadcast as "sprite event" when an animation of the
// sprite crosses them. The crossed keys wait in the sprite message queue
// until the step delivers them.
#include <math.h>

#include <algorithm>
#include <limits>
#include <vector>

#include "runner/base/Console.h"
#include "runner/code/Code_GC.h"
#include "runner/code/Code_Object.h"
#include "runner/code/Code_Operators.h"
#include "runner/object/Event_Dispatch.h"
#include "runner/object/Instance.h"
#include "runner/object/Object_Class.h"
#include "runner/room/Room_Layers.h"
#include "runner/sequence/KeyframeStore.h"
#include "runner/sequence/Sequence.h"
#include "runner/sequence/SequenceTrack.h"
#include "runner/sequence/Sequence_Internal.h"
#include "runner/sequence/Sequence_Player.h"
#include "runner/sequence/Sequence_Read.h"
#include "runner/sprite/Sprite.h"

namespace {

struct SpriteMessage {
    Keyframe* keyframe;
    int32_t id;
};
std::vector<SpriteMessage> g_spriteMessages;

}  // namespace

CSequence* Sequence_LoadSpriteSequence(const uint8_t* data, size_t size, size_t at, const char* spriteName) {
    SeqCursor cur;
    cur.data = data;
    cur.size = size;
    cur.pos = at;
    cur.U32();  // a word the sprite's sequence does not use
    auto* s = new CSequence();
    if (cur.failed || !Sequence_LoadRecord(s, &cur)) {
        Console_Printf("The sequence of sprite %s (offset %zu) cannot be read: it runs past the end of the game "
                       "file or holds records that do not fit it\n",
                       spriteName != nullptr ? spriteName : "", at);
        delete s;
        return nullptr;
    }
    s->fromPackage = true;
    if (g_GCEnabled) ObjectContainer_Add(s);
    return s;
}

void Sequence_ReleaseSpriteSequence(CSequence* sequence) {
    if (sequence == nullptr) return;
    ObjectContainer_Remove(sequence);
    if (sequence->slotIndex < 0) delete sequence;
}

CSequenceBaseTrack* Sequence_SpriteFramesTrack(const CSequence* sequence) {
    if (sequence == nullptr || sequence->lastTrack == nullptr) return nullptr;
    return sequence->lastTrack->type == SEQ_TRACK_SPRITE_FRAMES ? sequence->lastTrack : nullptr;
}

namespace {

// The image index of a keyframe's first channel key; false without one.
bool KeyImage(const Keyframe* k, float* out) {
    const CTrackKeyBase* key = k->FirstChannelKey();
    if (key == nullptr || key->keyType != SEQ_KEY_SPRITE_FRAMES) return false;
    *out = float(static_cast<const CSpriteFramesTrackKey*>(key)->imageIndex);
    return true;
}

// The keyframe holding head, with no special case at the sequence's end.
int32_t Holding(CSequenceBaseTrack* track, float head) {
    if (track == nullptr) return -1;
    return Sequence_ActiveKeyframe(track->GetLinkedKeyframeStore(), head, std::numeric_limits<float>::quiet_NaN());
}

}  // namespace

float SpriteFramesTrack_KeyFrameAt(CSequenceBaseTrack* track, float head) {
    const int32_t k = Holding(track, head);
    float image = -1;
    if (k >= 0) KeyImage(track->GetLinkedKeyframeStore()->keyframes[size_t(k)], &image);
    return image;
}

float SpriteFramesTrack_FrameAt(CSequenceBaseTrack* track, float head) {
    const int32_t k = Holding(track, head);
    if (k < 0) return -1;
    const IKeyframeStore* store = track->GetLinkedKeyframeStore();
    const Keyframe* key = store->keyframes[size_t(k)];
    const Keyframe* next = size_t(k) + 1 < store->keyframes.size() ? store->keyframes[size_t(k) + 1] : nullptr;
    float f0 = 0, f1 = 0;
    const bool has0 = KeyImage(key, &f0);
    const bool has1 = next != nullptr && KeyImage(next, &f1);
    if (has0 && has1) return (head - key->time) / (next->time - key->time) * (f1 - f0) + f0;
    if (has0) {
        float end = key->time + key->length;
        if (end == key->time) end += 1;
        return f0 + (head - key->time) / (end - key->time);
    }
    return has1 ? f1 : -1;
}

void Sequence_QueueSpriteMessages(CSequence* sequence, int32_t id, double gameSpeed, float speedScale,
                                  float direction, float previous, float head) {
    if (sequence == nullptr) return;
    std::vector<Keyframe*> crossed;
    Sequence_CrossedKeyframes(sequence, sequence->messageEvents, gameSpeed, speedScale, direction, previous, head,
                              false, &crossed);
    for (Keyframe* k : crossed) g_spriteMessages.push_back({k, id});
}

void SpriteMessages_Dispatch() {
    // Handlers may queue more or change rooms: deliver a copy.
    const std::vector<SpriteMessage> queue = g_spriteMessages;
    for (const SpriteMessage& q : queue) Sequence_BroadcastKeyframe(q.keyframe, q.id, "sprite event");
}

void SpriteMessages_Reset() { g_spriteMessages.clear(); }

float Sequence_SpriteSequenceRatio(const CSequence* spriteSequence, const CSequence* owner, double fps) {
    float r = spriteSequence->playbackSpeed;
    if (owner != nullptr && owner->playbackSpeed != 0) r /= owner->playbackSpeed;
    if (spriteSequence->speedType != 0) r = float(r * fps);
    return r;
}

bool Sequence_SpriteFirstKey(const CSprite* sprite, float* time) {
    CSequenceBaseTrack* frames = sprite != nullptr ? Sequence_SpriteFramesTrack(sprite->sequence) : nullptr;
    const IKeyframeStore* store = frames != nullptr ? frames->GetLinkedKeyframeStore() : nullptr;
    if (store == nullptr || store->GetKeyframeCount() == 0) return false;
    *time = store->keyframes[0]->time;
    return true;
}

// The wrapped head does not depend on the direction given (it only decides
// the finished and wrapped flags, which are not wanted here), so forwards is
// passed.
float Sequence_WrapSpriteHead(const CSequence* sequence, float t) {
    float direction = 1;
    bool finished, wrapped;
    Sequence_WrapHead(sequence, &t, &direction, &finished, &wrapped);
    return t;
}

namespace {

// Moves the instance's head in its sprite's sequence: the frame follows the
// head, crossed message keys are queued (unless quiet) and a wrap ends the
// animation (other event 7).
void SetSequencePosition(CInstance* inst, CSequence* sequence, CSequenceBaseTrack* frames, float position, bool quiet,
                         double fps) {
    inst->sequenceHeadPrevious = inst->sequenceHead;
    inst->sequenceHead = position;
    bool finished = false, wrapped = false;
    Sequence_WrapHead(sequence, &inst->sequenceHead, &inst->sequenceHeadDirection, &finished, &wrapped);
    if (frames != nullptr) inst->imageIndex = SpriteFramesTrack_FrameAt(frames, inst->sequenceHead);
    if (!quiet && sequence->playbackSpeed != 0 && sequence->messageEvents != nullptr &&
        sequence->messageEvents->GetKeyframeCount() > 0) {
        std::vector<Keyframe*> crossed;
        Sequence_CrossedKeyframes(sequence, sequence->messageEvents, fps, inst->imageSpeed,
                                  inst->sequenceHeadDirection, inst->sequenceHeadPrevious, inst->sequenceHead,
                                  wrapped, &crossed);
        for (Keyframe* k : crossed) g_spriteMessages.push_back({k, inst->id});
    }
    if (wrapped) Event_PerformOnInstance(inst, inst, EVENT_OTHER, 7);
}

}  // namespace

bool Sequence_AdvanceInstanceAnimation(CInstance* inst, double fps) {
    const CSprite* sprite = Sprite_Get(inst->spriteIndex);
    CSequence* sequence = sprite != nullptr ? sprite->sequence : nullptr;
    CSequenceBaseTrack* frames = Sequence_SpriteFramesTrack(sequence);
    if (frames == nullptr) return false;
    const IKeyframeStore* store = frames->GetLinkedKeyframeStore();
    const int32_t keys = frames->GetKeyframeCount();
    if (keys > 0 && sprite->frameCount > 0 &&
        fabs(double(inst->imageIndex) - SpriteFramesTrack_FrameAt(frames, inst->sequenceHead)) > g_RuntimeEpsilon) {
        // image_index was set from outside: the head goes to where that frame
        // stands in the keys.
        double f = double(inst->imageIndex) / sprite->frameCount;
        f -= floor(f);
        const double position = f * keys;
        int32_t key = int32_t(position);
        double remainder = position - key;
        if (remainder + g_RuntimeEpsilon >= 1) {
            ++key;
            remainder = 0;
        }
        key = std::clamp(key, 0, keys - 1);
        const Keyframe* k = store->keyframes[size_t(key)];
        SetSequencePosition(inst, sequence, frames, float(remainder * k->length + k->time), true, fps);
    }
    float speed = sequence->playbackSpeed;
    if (sequence->speedType == 0) speed = fps != 0 ? float(speed / fps) : 0;
    SetSequencePosition(inst, sequence, frames,
                        inst->sequenceHead + inst->imageSpeed * inst->sequenceHeadDirection * speed, false, fps);
    return true;
}

bool Sequence_AdvanceSpriteElement(CLayerElement* element, double fps) {
    auto& e = element->sprite;
    const CSprite* sprite = Sprite_Get(e.sprite);
    CSequence* sequence = sprite != nullptr ? sprite->sequence : nullptr;
    if (sequence == nullptr) return false;
    const double f = sprite->playbackSpeedType == 0 ? fps : 1.0;
    if (f == 0) return true;
    const float previous = e.headPosition;
    e.headPosition = float(e.headPosition + sprite->playbackSpeed / f * e.headDirection * e.imageSpeed);
    bool finished = false, wrapped = false;
    Sequence_WrapHead(sequence, &e.headPosition, &e.headDirection, &finished, &wrapped);
    if (CSequenceBaseTrack* frames = Sequence_SpriteFramesTrack(sequence))
        e.imageIndex = SpriteFramesTrack_KeyFrameAt(frames, e.headPosition);
    // Only the message keys are queued: a moment key calls its method with a
    // running sequence as self, and a sprite element plays its sprite's
    // sequence without one.
    std::vector<Keyframe*> crossed;
    Sequence_CrossedKeyframes(sequence, sequence->messageEvents, fps, e.imageSpeed, e.headDirection, previous,
                              e.headPosition, wrapped, &crossed);
    for (Keyframe* k : crossed) g_spriteMessages.push_back({k, element->id});
    return true;
}
