// What the sequence area's own files share and no other area needs: the
// accessor prototypes of each class, bound by the constructors.
#pragma once

#include <stdint.h>

#include <vector>

class ZBObjectBase;
class CSequence;
class IKeyframeStore;
class Keyframe;
class CTrackKeyBase;
class CSequenceBaseTrack;

// Binds the keyframe-data prototype of the key's type.
void SequenceProps_SetupKey(CTrackKeyBase* key);
// Binds the track prototype of the track's kind.
void SequenceProps_SetupTrack(CSequenceBaseTrack* track);
void SequenceProps_SetupSequence(ZBObjectBase* sequence);
void SequenceProps_SetupInstance(ZBObjectBase* instance);
void SequenceProps_SetupKeyframe(ZBObjectBase* keyframe);
// The "keyframes" member of a store: an accessor whose target is the store.
void SequenceProps_SetupStore(ZBObjectBase* store);
// Forgets every shared prototype (the runner's reset).
void SequenceProps_Reset();

struct RValue;

// The signature of every accessor of the family.
#define KW_SEQ_ACCESSOR(name) void name(RValue* result, ZBObjectBase* self, ZBObjectBase*, int, RValue* args)

// The "keyframes" getter and setter over a store (missing store: the getter
// gives -1; the setter reports corruptText).
void SequenceProps_GetKeyframes(RValue* result, const RValue* index, ZBObjectBase* store);
void SequenceProps_SetKeyframes(ZBObjectBase* store, const RValue* value, const RValue* index, const char* corruptText);
// A colour array [a, r, g, b] of 0-1 reals, or one element of it.
void SequenceProps_GetColour(RValue* result, const RValue* index, const float argb[4]);

void SequenceProps_ResetClasses();
void SequenceProps_ResetKeys();
void SequenceProps_ResetNode();

// The keyframes of a store of the sequence crossed between previous and
// head, in crossing order: the step is the sequence's speed (per second
// speeds divided by fps) times speedScale when that is not 0.
void Sequence_CrossedKeyframes(const CSequence* sequence, IKeyframeStore* store, double fps, float speedScale,
                               float headDirection, float previous, float head, bool wrapped,
                               std::vector<Keyframe*>* out);
// Delivers one message text: to the running sequences, then to every
// instance whose object handles the broadcast event (instances that exist
// when the delivery starts), with async_load naming the event type and id.
void Sequence_Broadcast(const char* text, int32_t id, const char* eventType);
// Broadcasts each text of a message keyframe's first key, in order.
void Sequence_BroadcastKeyframe(const Keyframe* keyframe, int32_t id, const char* eventType);
