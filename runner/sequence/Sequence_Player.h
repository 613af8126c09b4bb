// What a running sequence keeps beside its fields and what its update, its
// drawing and its built-ins share: the track stack and the paths it gives,
// the three maps from a channel key's path to what the sequence made for it
// (voices and emitters, instances, particle systems), and the evaluation
// entry points.
//
// Main thread only.
#pragma once

#include <stdint.h>

#include <unordered_map>
#include <vector>

class ZBObjectBase;
class CSequence;
class CSequenceInstance;
class CSequenceBaseTrack;
class CSequenceParameterTrack;
class CTrackKeyBase;
class IKeyframeStore;
class Keyframe;
class TrackEvalNode;
class CSprite;
struct CLayerElement;

// The global track stack: from the bottom, the sequence, each track entered,
// then the keyframe and channel key being handled.
void SequenceTrackStack_Push(ZBObjectBase* object);
void SequenceTrackStack_Pop();
// Pushes for a scope.
struct TrackStackHold {
    explicit TrackStackHold(ZBObjectBase* object) { SequenceTrackStack_Push(object); }
    ~TrackStackHold() { SequenceTrackStack_Pop(); }
    TrackStackHold(const TrackStackHold&) = delete;
    TrackStackHold& operator=(const TrackStackHold&) = delete;
};

// A copy of the track stack: the key of the maps below.
using TrackPath = std::vector<ZBObjectBase*>;
TrackPath SequenceTrackStack_CopyPath();
struct TrackPathHash {
    size_t operator()(const TrackPath& path) const;
};

struct AudioMapEntry {
    int32_t voice = -1;      // -1 when not playing
    int32_t direction = 1;   // the playing direction, whole
    int32_t emitter = -1;
};
struct InstanceMapEntry {
    CTrackKeyBase* key = nullptr;
    int32_t objectIndex = -1;   // object the track creates (after any override)
    int32_t instanceId = -1;    // -1: none
    bool createdByTrack = false;
};

struct ParticleMapEntry {
    CTrackKeyBase* key = nullptr;  // the channel key the system was made for
    int32_t system = -1;           // -1: none
};

struct SequenceInstanceMaps {
    std::unordered_map<TrackPath, AudioMapEntry, TrackPathHash> audio;
    std::unordered_map<TrackPath, InstanceMapEntry, TrackPathHash> instances;
    std::unordered_map<TrackPath, ParticleMapEntry, TrackPathHash> particles;
};
SequenceInstanceMaps& SequenceInstance_Maps(CSequenceInstance* instance);


// The key of the store active at head (end: the sequence's length), or -1.
int32_t Sequence_ActiveKeyframe(IKeyframeStore* store, float head, float end);
// The head of a sprite's own sequence that a graphic key (next: the key after
// it, or null) stands at for the evaluated sequence's head: the time into the
// key's span (a stretched key reaches to the next key), scaled into the
// sprite's sequence and wrapped by its mode. Evaluation and drawing share it.
float Sequence_SpriteSequenceHead(const TrackEvalNode* node, const Keyframe* key, const Keyframe* next,
                                  const CSprite* s, const CSequence* sequence, float head);

// Parameter-track evaluation: the value of one channel at a time, following
// the track's links; false when it gives none.
bool SequenceTrack_EvaluateLinked(CSequenceBaseTrack* track, int32_t channel, float time, float length, float* out);
// A colour track's packed colour (alpha 24-31, blue 16-23, green 8-15, red 0-7).
bool SequenceColorTrack_Evaluate(CSequenceBaseTrack* track, float time, float length, uint32_t* out);
bool SequenceParameterTrack_Integrate(CSequenceParameterTrack* track, int32_t channel, float from, float to, float* out);

namespace SequenceManager {
// Evaluates a track list into the node chain that starts in *slot.
void EvaluateTracks(CLayerElement* element, CSequence* sequence, CSequenceInstance* instance, TrackEvalNode** slot,
                    TrackEvalNode* parent, float world[16], CSequenceBaseTrack* parentTrack,
                    CSequenceBaseTrack* firstTrack, float head, float previous, float direction, bool forced,
                    int32_t depth);
}  // namespace SequenceManager

// Row-vector 4 x 4 matrices stored row by row.
void SeqMatrix_Identity(float m[16]);
void SeqMatrix_Multiply(const float a[16], const float b[16], float out[16]);
