// Running sequences: the per-frame update of a sequence element (head
// advance, playback mode, track evaluation into evaluation nodes), the
// instances and voices instance and audio tracks make, and the queues of
// crossed message and moment keys with their delivery.
#include <math.h>
#include <string.h>

#include <algorithm>
#include <string>

#include "runner/audio/AudioFrontEnd.h"
#include "runner/audio/AudioPlayParams.h"
#include "runner/audio/AudioStructs.h"
#include "runner/audio/zbal/AudioMain.h"
#include "runner/code/Code_Call.h"
#include "runner/code/Code_Error.h"
#include "runner/code/Code_GC.h"
#include "runner/code/Code_Value.h"
#include "runner/function/Ds.h"
#include "runner/net/AsyncEvent.h"
#include "runner/object/Event_Dispatch.h"
#include "runner/object/Instance.h"
#include "runner/object/Instance_Create.h"
#include "runner/object/Object_Class.h"
#include "runner/room/Room.h"
#include "runner/room/Room_Layers.h"
#include "runner/run/MainLoop.h"
#include "runner/sequence/Particle.h"
#include "runner/sequence/Sequence.h"
#include "runner/sequence/SequenceTrack.h"
#include "runner/sequence/Sequence_Internal.h"
#include "runner/sequence/Sequence_Player.h"
#include "runner/sequence/TrackEvalNode.h"
#include "runner/sprite/Sprite.h"

namespace {

// Nested sequences deeper than this are not entered: a sequence that holds
// itself would otherwise evaluate without end.
constexpr int32_t kMaxNesting = 32;
constexpr int32_t kBusSlots = 8;

// Holds the sequence, track, keyframe and key objects that the current walk stands on, nested
// sequences included. Copies of it are the keys of an instance's maps, so a walk that looks an
// entry up must push the same objects in the same order as the walk that made it.
std::vector<ZBObjectBase*> g_trackStack;

// Crossed keys of the frame, delivered after every element was updated.
struct QueuedKey {
    Keyframe* keyframe;
    int32_t elementId;
    CSequenceInstance* instance;
    int32_t instanceId;  // the instance's slot when it was queued
    CSequence* sequence;  // the sequence whose store held the key, and its slot
    int32_t sequenceIndex;
};

// Whether a queued key may still be delivered: its sequence still stands in
// its slot and the store still holds the key. A handler that destroys the
// sequence or gives the store other keys takes the key out of the frame's
// delivery; with the collector off the key is already deleted then. Only
// the table and the store are read before that is known.
bool StillHeld(const QueuedKey& q, IKeyframeStore* CSequence::*store) {
    if (q.sequence == nullptr || SequenceManager::GetSequence(q.sequenceIndex) != q.sequence) return false;
    const IKeyframeStore* s = q.sequence->*store;
    // The queued keyframe pointer is compared here and not read, so a key that was deleted merely
    // fails to match.
    return s != nullptr && std::find(s->keyframes.begin(), s->keyframes.end(), q.keyframe) != s->keyframes.end();
}
std::vector<QueuedKey> g_messages;
std::vector<QueuedKey> g_moments;

// Wider than the range of kinds that can be sampled as numbers: bool and string tracks count too.
// EvaluateTracks uses it to leave such tracks without a node of their own, because they are read
// by the track that owns them.
bool IsParameterKind(int32_t type) {
    return (type >= SEQ_TRACK_REAL && type <= SEQ_TRACK_STRING) || type == SEQ_TRACK_AUDIO_EFFECT;
}

double Fps() { return GameSpeed_GetFPS(&g_GameSpeed); }

bool AudioRunning() { return Audio_GetState() == kAudioRunning && !Audio_IsNoAudio(); }

bool EmitterExists(int32_t emitter) {
    return AudioRunning() && Audio_Get<bool>("audio_emitter_exists", false, ZBAL_EmitterExists, emitter);
}

// Does nothing for an entry at -1, so it may be called again on the same entry. The voice is reset
// even when audio is not running, so a later evaluation can start a new one. Callers that release
// the whole entry pass a null track, which leaves the bus alone.
void StopVoice(AudioMapEntry* e, CSequenceBaseTrack* track) {
    if (e->voice == -1) return;
    if (e->voice >= 0 && AudioRunning()) Audio_Forward("audio_stop_sound", ZBAL_AudioStop, e->voice);
    e->voice = -1;
    if (track != nullptr && track->type == SEQ_TRACK_AUDIO) {
        if (auto* bus = static_cast<AudioBusStruct*>(static_cast<CSequenceAudioTrack*>(track)->bus)) {
            Audio_Forward("audio_bus_clear_emitters", ZBAL_BusClearEmitters, bus->GetHandle());
        }
    }
}

// Ids in the maps can outlast their instances. Going through this lookup makes a destroyed
// instance and one flagged as not live look the same to the callers: null.
CInstance* LiveInstance(int32_t id) {
    CInstance* inst = Instance_FindById(id);
    return inst != nullptr && (inst->instanceFlags & kInstNotLive) == 0 ? inst : nullptr;
}

// ---- starting: instances and emitters ----

// The first child of a type, in list order.
CSequenceBaseTrack* FirstChildOfType(CSequenceBaseTrack* t, int32_t type) {
    // List order runs from lastChild through prevSibling, as in the other track loops, so a walk
    // started at the track found here covers the rest of the list too.
    for (CSequenceBaseTrack* c = t->lastChild; c != nullptr; c = c->prevSibling)
        if (c->type == type) return c;
    return nullptr;
}

// Walks a track list as the maps see it: each track pushed, its keys visited
// (keyframe and key pushed), nested sequences entered through their keys.
// With maskFirst, a clip-mask track's list from its first mask track and then
// its list from its first subject track are walked before its children as
// usual (the visitor finds what it made on the first pass already there).
template <typename Visit>
void WalkKeys(CSequenceBaseTrack* last, int32_t depth, const Visit& visit, bool maskFirst = false) {
    // Depth grows with child tracks as well as with nested sequences, so deep track nesting uses
    // up the same limit.
    if (depth > kMaxNesting) return;
    for (CSequenceBaseTrack* t = last; t != nullptr; t = t->prevSibling) {
        TrackStackHold trackHold(t);
        if (maskFirst && t->type == SEQ_TRACK_CLIP_MASK) {
            WalkKeys(FirstChildOfType(t, SEQ_TRACK_CLIP_MASK_MASK), depth + 1, visit, maskFirst);
            WalkKeys(FirstChildOfType(t, SEQ_TRACK_CLIP_MASK_SUBJECT), depth + 1, visit, maskFirst);
        }
        // The keys come from the linked store while the path holds t itself. Two tracks that share
        // one store therefore get separate map entries for the same key.
        if (IKeyframeStore* store = t->GetLinkedKeyframeStore()) {
            for (Keyframe* k : store->keyframes) {
                TrackStackHold keyframeHold(k);
                for (auto& e : k->channels) {
                    if (e.second == nullptr) continue;
                    TrackStackHold keyHold(e.second);
                    visit(t, e.second);
                    if (t->type != SEQ_TRACK_SEQUENCE || e.second->keyType != SEQ_KEY_SEQUENCE) continue;
                    CSequence* nested = SequenceManager::GetSequence(static_cast<CSequenceTrackKey*>(e.second)->sequenceId);
                    if (nested == nullptr) continue;
                    // The nested sequence goes on the path as well, under the key that names it.
                    // When two keys show the same sequence, its tracks get different paths and so
                    // their own instances and emitters.
                    TrackStackHold nestedHold(nested);
                    WalkKeys(nested->lastTrack, depth + 1, visit, maskFirst);
                }
            }
        }
        WalkKeys(t->lastChild, depth + 1, visit, maskFirst);
    }
}

// Ids above this name instances rather than objects.
constexpr int32_t kFirstInstanceId = 10000;

CInstance* CreateFor(CSequenceInstance* instance, int32_t object, int32_t layerId) {
    return layerId != -1 ? Instance_CreateLayer(object, 0, 0, layerId, instance, nullptr)
                         : Instance_CreateDepth(object, 0, 0, 0, instance, nullptr);
}

// Makes the instances of the instance tracks below the sequence, or (with a
// filter: -3 every object, else one object index) replaces them.
void SyncInstanceTracks(CSequenceInstance* instance, CSequence* sequence, int32_t filter, int32_t replacement,
                        int32_t layerId) {
    // Makes the maps when the instance has none yet, so an override can be recorded before the
    // first update.
    SequenceInstanceMaps& maps = SequenceInstance_Maps(instance);
    WalkKeys(sequence->lastTrack, 0, [&](CSequenceBaseTrack* t, CTrackKeyBase* key) {
        if (t->type != SEQ_TRACK_INSTANCE || key->keyType != SEQ_KEY_INSTANCE) return;
        const int32_t object = static_cast<CInstanceTrackKey*>(key)->objectIndex;
        if (object == -1) return;
        const TrackPath path = SequenceTrackStack_CopyPath();
        auto found = maps.instances.find(path);
        // The first update passes -1 as the filter. Keys with object -1 have already returned
        // above, so that call matches no key and goes on to create what is missing.
        if (filter == -3 || filter == object) {
            if (found != maps.instances.end()) {
                // An instance that the track made is destroyed with its entry. One that was handed
                // in as a replacement belongs to someone else and stays alive.
                if (found->second.createdByTrack) {
                    if (CInstance* own = LiveInstance(found->second.instanceId)) Instance_DestroyWithEvents(own);
                }
                maps.instances.erase(found);
            }
            InstanceMapEntry entry;
            entry.key = key;
            // A replacement of 10000 or more is an existing instance and is used directly, without
            // createdByTrack, so that releasing the sequence leaves it alive. A smaller one, say
            // 12, is an object index: it is noted here, and the last branch below makes its
            // instance when a later pass does not match the filter.
            if (replacement >= kFirstInstanceId) {
                entry.instanceId = replacement;
            } else {
                entry.objectIndex = replacement;
                entry.createdByTrack = true;
            }
            maps.instances[path] = entry;
            return;
        }
        if (found == maps.instances.end()) {
            CInstance* made = CreateFor(instance, object, layerId);
            if (made == nullptr) return;
            InstanceMapEntry entry;
            entry.key = key;
            entry.instanceId = made->id;
            entry.createdByTrack = true;
            maps.instances[path] = entry;
            // The sequence instance now reaches the new instance (its marking
            // follows the map).
            GC_WriteBarrier(instance, made);
        } else if (found->second.objectIndex != -1 && found->second.instanceId == -1) {
            if (CInstance* made = CreateFor(instance, found->second.objectIndex, layerId)) {
                found->second.instanceId = made->id;
                GC_WriteBarrier(instance, made);
            }
        }
    });
}

void CreateAudioEmitters(CSequenceInstance* instance, CSequence* sequence) {
    SequenceInstanceMaps& maps = SequenceInstance_Maps(instance);
    WalkKeys(sequence->lastTrack, 0, [&](CSequenceBaseTrack* t, CTrackKeyBase* key) {
        if (t->type != SEQ_TRACK_AUDIO || key->keyType != SEQ_KEY_AUDIO) return;
        // A key without a sound gets no entry, so the evaluation finds nothing for it and passes
        // on.
        if (static_cast<CAudioTrackKey*>(key)->soundIndex == -1) return;
        TrackPath path = SequenceTrackStack_CopyPath();
        if (maps.audio.count(path) != 0) return;
        // Without a running front end no emitter can be made, and a key
        // without one is not entered.
        if (!AudioRunning()) return;
        AudioMapEntry entry;
        entry.emitter = Audio_Get<int32_t>("audio_emitter_create", -1, ZBAL_EmitterCreate);
        if (entry.emitter < 0) return;
        maps.audio[path] = entry;
    }, true);
}

// Ties the instances in the map to the running sequence or lets them go. The maps are read
// directly and not created, since an instance without maps has nothing to change.
void SequenceInstance_SetTrackInstancesOwned(CSequenceInstance* instance, bool owned) {
    if (instance->maps == nullptr) return;
    for (auto& e : instance->maps->instances) {
        CInstance* inst = LiveInstance(e.second.instanceId);
        if (inst == nullptr) continue;
        if (owned) {
            inst->instanceFlags |= kInstInSequence;
            inst->sequenceInstance = instance;
            // The instance now refers to the running sequence, so the collector has to hear of it.
            // Clearing the reference below needs no such call.
            GC_WriteBarrier(inst, instance);
        } else {
            inst->instanceFlags &= ~kInstInSequence;
            inst->sequenceInstance = nullptr;
        }
    }
}

// ---- parameters ----

// Which track kinds may drive a parameter. Rotation, colours, position,
// scale and origin take a track of any parameter kind (a bool or string
// track sets the parameter without a value of its own); the text colours
// only colour tracks, the audio bus and effect parameters only audio-effect
// tracks, the rest only real tracks.
bool Accepts(int32_t parameter, int32_t kind) {
    switch (parameter) {
        case 8: case 9: case 10: case 14: case 15: case 16: return IsParameterKind(kind);
        case 25: case 28: case 30: case 33: return kind == SEQ_TRACK_COLOUR;
        default:
            if (parameter >= 34 && parameter <= 45) return kind == SEQ_TRACK_AUDIO_EFFECT;
            return kind == SEQ_TRACK_REAL;
    }
}

// Writes only on success. The caller's value stays when the track is disabled, has no keys or
// gives no points, so a node field keeps what it held.
void Channel(CSequenceBaseTrack* t, int32_t channel, float head, float length, float* value) {
    float v;
    if (SequenceTrack_EvaluateLinked(t, channel, head, length, &v)) *value = v;
}

// Red comes first and alpha last, unlike the channel order of a colour track. The word 0x80FF0000
// gives {0, 0, 1, 0.502}.
void UnpackRgba(uint32_t c, float rgba[4]) {
    rgba[0] = float(c & 0xFF) / 255.0f;
    rgba[1] = float((c >> 8) & 0xFF) / 255.0f;
    rgba[2] = float((c >> 16) & 0xFF) / 255.0f;
    rgba[3] = float((c >> 24) & 0xFF) / 255.0f;
}

// Both targets stay unchanged when the track gives no colour. The word is stored with its alpha
// byte, and the same alpha is also stored as a float.
void TextColour(CSequenceBaseTrack* t, float head, float length, uint32_t* colour, float* alpha) {
    uint32_t c;
    if (!SequenceColorTrack_Evaluate(t, head, length, &c)) return;
    *colour = c;
    *alpha = float((c >> 24) & 0xFF) / 255.0f;
}

// The active key's index of a graphic or instance track, for image frames.
int32_t ActiveOwnerKey(CSequenceBaseTrack* owner, float head, float length) {
    // Other owners have no sprite frames to count from, so they answer -1 and the caller leaves
    // imageFrames unset.
    if (owner->type != SEQ_TRACK_GRAPHIC && owner->type != SEQ_TRACK_INSTANCE) return -1;
    return Sequence_ActiveKeyframe(owner->GetLinkedKeyframeStore(), head, length);
}

// Audio-effect children of an audio track: the bus's and the effects' parameters.
void EvaluateAudioEffect(CSequenceBaseTrack* owner, CSequenceBaseTrack* t, float head, float length) {
    if (owner->type != SEQ_TRACK_AUDIO) return;
    auto* audio = static_cast<CSequenceAudioTrack*>(owner);
    auto* effectTrack = static_cast<CSequenceAudioEffectTrack*>(t);
    // Makes the bus on first need and tells the collector that the track holds it. The result is
    // null while audio is not running and no bus exists, so both users check it.
    auto bus = [&]() {
        if (audio->bus == nullptr && AudioRunning()) {
            audio->bus = Audio_BusCreate();
            if (audio->bus != nullptr) GC_WriteBarrier(audio, audio->bus);
        }
        return static_cast<AudioBusStruct*>(audio->bus);
    };
    if (t->subType == 34) {
        AudioBusStruct* b = bus();
        if (b == nullptr) return;
        std::vector<double> params = b->GetParams();
        for (size_t j = 0; j < params.size(); ++j) {
            // Starts from the parameter's current value, so a channel without keys writes back
            // what the bus already has.
            float v = float(params[j]);
            Channel(t, int32_t(j), head, length, &v);
            b->SetParameter(int32_t(j), v);
        }
        return;
    }
    static const int32_t kTypes[] = {0, 11, 1, 2, 8, 3, 9, 4, 7, 5, 6};  // parameters 35 to 45
    // Guards the table lookup below: 35 maps to entry 0 and 45 to entry 10, so parameter 37 reads
    // entry 2 and asks for type 1.
    if (t->subType < 35 || t->subType > 45) return;
    if (effectTrack->effect == nullptr) {
        if (!AudioRunning()) return;
        effectTrack->effect = Audio_EffectStructCreate(kTypes[t->subType - 35], nullptr);
        if (effectTrack->effect == nullptr) return;
        GC_WriteBarrier(effectTrack, effectTrack->effect);
        AudioBusStruct* b = bus();
        // Looks for a free slot from 7 down to 0. If all eight are taken, slot ends at -1, the
        // error is reported and the effect stays on its track without a place on the bus.
        int32_t slot = kBusSlots - 1;
        while (b != nullptr && slot >= 0 && b->GetEffectSlot(slot) != nullptr) --slot;
        if (b != nullptr && slot < 0) {
            Error_ReportRuntime(
                "Failed to push effect to bus. Audio tracks cannot hold more than %d audio effect tracks\n", kBusSlots);
        } else if (b != nullptr) {
            b->SetEffect(slot, static_cast<AudioEffectStruct*>(effectTrack->effect));
        }
    }
    auto* effect = static_cast<AudioEffectStruct*>(effectTrack->effect);
    std::vector<double> params = effect->GetParams();
    for (size_t j = 0; j < params.size(); ++j) {
        float v = float(params[j]);
        Channel(t, int32_t(j), head, length, &v);
        effect->SetParameter(int32_t(j), v);
    }
}

// Samples the parameter children of a track into its node. setMask collects the parameters driven
// in this evaluation and starts from 0, while creationMask lasts between evaluations and marks the
// creation tracks already sampled. flagsWord says which of those marks may stay.
void TrackEvaluation_Parameters(TrackEvalNode* node, CSequenceBaseTrack* owner, float head, float length,
                                uint32_t flagsWord) {
    node->xorigin = node->yorigin = 0;
    node->setMask = 0;
    node->flags = 0;
    // Bit 16 is the origin, which was just reset to 0. Its creation mark is dropped each time so
    // that a creation track for the origin is sampled again; with the mark kept it would be
    // skipped and the origin would stay at 0.
    const uint64_t f = uint64_t(flagsWord & ~(uint32_t(1) << 16));
    node->creationMask &= f;
    for (CSequenceBaseTrack* t = owner->lastChild; t != nullptr; t = t->prevSibling) {
        if (!IsParameterKind(t->type) || !t->IsEnabled()) continue;
        const int32_t p = t->subType;
        // The masks have 64 bits, and a shift by a parameter outside 0-63 would be undefined.
        if (p < 0 || p > 63) continue;
        const uint64_t bit = uint64_t(1) << p;
        // The audio bus and effect parameters are evaluated every time, a
        // creation track too, and leave the masks alone: each effect track
        // drives its own effect, so a second one of the same parameter is
        // never passed over.
        if (p >= 34 && p <= 45) {
            if (Accepts(p, t->type)) EvaluateAudioEffect(owner, t, head, length);
            continue;
        }
        // A creation track is sampled once: the first pass sets its mark, later passes stop here
        // and the node keeps the value. An ordinary track for the same parameter clears the mark,
        // so from then on both are sampled and list order decides.
        if (t->creationFlag) {
            if ((node->creationMask & bit) != 0) continue;
            if ((node->setMask & bit) == 0) node->creationMask |= bit;
        } else {
            node->creationMask &= ~bit;
        }
        // A parameter that an earlier track of this pass has set is not overwritten by a creation
        // track further down the list.
        if (t->creationFlag && (node->setMask & bit) != 0) continue;
        if (!Accepts(p, t->type)) continue;
        // fx is null outside 24 to 33, so only the cases for those parameters may use it.
        TextEffects* fx = p >= 24 && p <= 33 ? node->Effects() : nullptr;
        switch (p) {
            case 5: Channel(t, 0, head, length, &node->gain); break;
            case 6: Channel(t, 0, head, length, &node->pitch); break;
            case 7:
                Channel(t, 0, head, length, &node->falloffRef);
                Channel(t, 1, head, length, &node->falloffMax);
                Channel(t, 2, head, length, &node->falloffFactor);
                break;
            case 8: Channel(t, 0, head, length, &node->rotation); break;
            case 9:
            case 10: {
                // Starts from the neutral colour, nothing added or multiplied by white, so a track
                // that yields no colour still sets the parameter without changing the look.
                uint32_t c = p == 9 ? 0u : 0xFFFFFFFFu;
                SequenceColorTrack_Evaluate(t, head, length, &c);
                UnpackRgba(c, p == 9 ? node->colourAdd : node->colourMultiply);
                break;
            }
            case 14:
                Channel(t, 0, head, length, &node->posx);
                Channel(t, 1, head, length, &node->posy);
                break;
            case 15:
                Channel(t, 0, head, length, &node->scalex);
                Channel(t, 1, head, length, &node->scaley);
                break;
            case 16:
                Channel(t, 0, head, length, &node->xorigin);
                Channel(t, 1, head, length, &node->yorigin);
                break;
            case 17: {
                Channel(t, 0, head, length, &node->imagespeed);
                node->flags |= kNodeFlagImageSpeed;
                // -1 stands for unknown, and readers test for 0 or more. It is replaced below only
                // when the owner has an active key and the speed can be integrated.
                node->imageFrames = -1;
                const int32_t k = ActiveOwnerKey(owner, head, length);
                if (k >= 0 && IsParameterKind(t->type) && t->type == SEQ_TRACK_REAL) {
                    const float from = owner->GetLinkedKeyframeStore()->keyframes[size_t(k)]->time;
                    float frames;
                    // The frames shown so far are the speed summed over time since the active key
                    // began: a steady speed of 2 from a key at 10 to a head at 15 gives 10. The
                    // Channel call above comes first because the integration needs built points.
                    if (SequenceParameterTrack_Integrate(static_cast<CSequenceParameterTrack*>(t), 0, from, head, &frames))
                        node->imageFrames = frames;
                }
                break;
            }
            case 18:
                Channel(t, 0, head, length, &node->imageindex);
                node->flags |= kNodeFlagImageIndex;
                break;
            case 20:
                Channel(t, 0, head, length, &node->frameSizeX);
                Channel(t, 1, head, length, &node->frameSizeY);
                break;
            case 21: Channel(t, 0, head, length, &node->characterSpacing); break;
            case 22: Channel(t, 0, head, length, &node->lineSpacing); break;
            case 23: Channel(t, 0, head, length, &node->paragraphSpacing); break;
            case 24: Channel(t, 0, head, length, &fx->thickness); break;
            case 25: TextColour(t, head, length, &fx->coreColour, &fx->coreAlpha); break;
            case 26: Channel(t, 0, head, length, &fx->glowStart); break;
            case 27: Channel(t, 0, head, length, &fx->glowEnd); break;
            case 28: TextColour(t, head, length, &fx->glowColour, &fx->glowAlpha); break;
            case 29: Channel(t, 0, head, length, &fx->outlineDist); break;
            case 30: TextColour(t, head, length, &fx->outlineColour, &fx->outlineAlpha); break;
            case 31: Channel(t, 0, head, length, &fx->shadowSoftness); break;
            case 32:
                Channel(t, 0, head, length, &fx->shadowOffsetX);
                Channel(t, 1, head, length, &fx->shadowOffsetY);
                break;
            case 33: TextColour(t, head, length, &fx->shadowColour, &fx->shadowAlpha); break;
            // An unknown parameter must not reach the line that sets its bit, or Inherit and the
            // instance code would take it as driven.
            default: continue;
        }
        node->setMask |= bit;
    }
    // Repeated because the loop may have set new creation marks, and those that flagsWord rules
    // out must not last into the next evaluation.
    node->creationMask &= f;
}

// The node takes what its parent set and combines what both set.
void Inherit(TrackEvalNode* node, const TrackEvalNode* parent) {
    // The node's own mask is read before the parent's bits are merged in. Afterwards the two could
    // not be told apart, and a parameter that only the parent set would be combined instead of
    // copied.
    const uint64_t own = node->setMask;
    const uint64_t theirs = parent->setMask;
    node->setMask |= theirs;
    auto bit = [](int p) { return uint64_t(1) << p; };
    // A parameter set on both sides is combined, one set only by the parent is copied: gains of
    // 0.5 and 0.5 give 0.25, and a node without a gain of its own takes 0.5. Added colours and
    // image indexes sum up, the others multiply. Position, scale and rotation are not handled
    // here, since they reach the children through the world matrix.
    auto apply = [&](int p, auto copy, auto combine) {
        if ((own & bit(p)) != 0) combine();
        else if ((theirs & bit(p)) != 0) copy();
    };
    apply(10, [&] { memcpy(node->colourMultiply, parent->colourMultiply, sizeof node->colourMultiply); },
          [&] { for (int i = 0; i < 4; ++i) node->colourMultiply[i] *= parent->colourMultiply[i]; });
    apply(9, [&] { memcpy(node->colourAdd, parent->colourAdd, sizeof node->colourAdd); },
          [&] { for (int i = 0; i < 4; ++i) node->colourAdd[i] += parent->colourAdd[i]; });
    apply(5, [&] { node->gain = parent->gain; }, [&] { node->gain *= parent->gain; });
    apply(6, [&] { node->pitch = parent->pitch; }, [&] { node->pitch *= parent->pitch; });
    apply(7,
          [&] {
              node->falloffRef = parent->falloffRef;
              node->falloffMax = parent->falloffMax;
              node->falloffFactor = parent->falloffFactor;
          },
          [&] {
              node->falloffRef *= parent->falloffRef;
              node->falloffMax *= parent->falloffMax;
              node->falloffFactor *= parent->falloffFactor;
          });
    apply(17, [&] { node->imagespeed = parent->imagespeed; }, [&] { node->imagespeed *= parent->imagespeed; });
    apply(18, [&] { node->imageindex = parent->imageindex; }, [&] { node->imageindex += parent->imageindex; });
}

// ---- kinds ----

}  // namespace

float Sequence_SpriteSequenceHead(const TrackEvalNode* node, const Keyframe* key, const Keyframe* next,
                                  const CSprite* s, const CSequence* sequence, float head) {
    const CSequence* own = s->sequence;
    float span = key->length;
    // A stretched key lasts until one frame before the next key.
    if (key->stretch) span = (next != nullptr ? next->time : own->length) - key->time - 1;
    // The head is held inside the key, then counted from the key's start: for a key at 10 with
    // length 20, a head of 15 gives 5, one of 40 gives 20 and one before the key gives 0.
    float t = std::min(std::max(head, key->time), key->time + span) - key->time;
    const float r = Sequence_SpriteSequenceRatio(own, sequence, Fps());
    t *= r;
    // With an image speed track the integrated frame count replaces the time since the key's
    // start, so a changing speed moves the sprite by the sum of its speeds.
    if ((node->flags & kNodeFlagImageSpeed) != 0 && node->imageFrames >= 0) t = node->imageFrames * r;
    return Sequence_WrapSpriteHead(own, t);
}

namespace {

// A sprite with its own sequence: the message keys its frames crossed since
// the last evaluation are queued for the step's delivery.
void TrackEvaluation_SpriteSequence(TrackEvalNode* node, CSequenceBaseTrack* t, const CSprite* s,
                                    const CSequence* sequence, const CSequenceInstance* instance, float head,
                                    float previous, float direction) {
    // A driven image index picks the frame directly, and a sprite with fewer than two frames has
    // nothing to advance through, so no message keys count as crossed.
    if (s->sequence == nullptr || (node->flags & kNodeFlagImageIndex) != 0 || s->frameCount < 2) return;
    IKeyframeStore* store = t->GetLinkedKeyframeStore();
    const int32_t k = Sequence_ActiveKeyframe(store, head, s->sequence->length);
    if (k < 0) return;
    const Keyframe* key = store->keyframes[size_t(k)];
    const Keyframe* next = size_t(k) + 1 < store->keyframes.size() ? store->keyframes[size_t(k) + 1] : nullptr;
    const float to = Sequence_SpriteSequenceHead(node, key, next, s, sequence, head);
    if (Sequence_SpriteFramesTrack(s->sequence) == nullptr) return;
    // The previous head is measured against the same key as the current one. If it lay before that
    // key it clamps to the key's start, so the crossing begins with this key's first frame.
    const float from = Sequence_SpriteSequenceHead(node, key, next, s, sequence, previous);
    Sequence_QueueSpriteMessages(s->sequence, instance->id, Fps(), s->sequence->playbackSpeed, direction, from, to);
}

void TrackEvaluation_Graphic(TrackEvalNode* node, CSequenceBaseTrack* t, const CSequence* sequence,
                             const CSequenceInstance* instance, float head, float previous, float direction) {
    const float length = sequence->length;
    // Reset first, so that the early returns below leave no sprite from an earlier evaluation on
    // the node.
    node->spriteIndex = -1;
    IKeyframeStore* store = t->GetLinkedKeyframeStore();
    const int32_t k = Sequence_ActiveKeyframe(store, head, length);
    if (k < 0) return;
    const CTrackKeyBase* key = store->keyframes[size_t(k)]->FirstChannelKey();
    if (key == nullptr || key->keyType != SEQ_KEY_GRAPHIC) return;
    const int32_t sprite = static_cast<const CGraphicTrackKey*>(key)->spriteIndex;
    CSprite* s = Sprite_Get(sprite);
    if (s == nullptr) return;
    node->spriteIndex = sprite;
    // The sprite's origin is added to what an origin track gave the node. That is why
    // EvaluateTracks calls this before it rebuilds the matrix.
    if ((node->flags & kNodeFlagOriginX) == 0) node->xorigin += float(s->originX);
    if ((node->flags & kNodeFlagOriginY) == 0) node->yorigin += float(s->originY);
    TrackEvaluation_SpriteSequence(node, t, s, sequence, instance, head, previous, direction);
}

void TrackEvaluation_Instance(TrackEvalNode* node, const float w[16], CSequenceBaseTrack* t,
                              CSequenceInstance* instance, CLayerElement* element, const CSequence* sequence,
                              float head) {
    const float length = sequence->length;
    node->instanceId = -4;
    IKeyframeStore* store = t->GetLinkedKeyframeStore();
    if (store == nullptr || instance->maps == nullptr) return;
    // Takes the angle and scales back out of the world matrix, so that parents and the element
    // count too. With w[0] = 0 and w[1] = 2 the angle is -90 and sx is 2.
    float angle = atan2f(w[1], w[0]) * -57.295776f;
    float sx = sqrtf(w[0] * w[0] + w[1] * w[1]);
    float sy = sqrtf(w[4] * w[4] + w[5] * w[5]);
    // A negative determinant means the matrix mirrors, and the lengths above have lost that sign.
    // If the angle agrees with the node's own rotation, the y scale is flipped; otherwise the x
    // scale is flipped with a half turn. For w[0] = -1, w[5] = 1 and rotation 0 the angle reads as
    // -180, so sx becomes -1 and the angle -360, an upright image.
    if (w[0] * w[5] - w[4] * w[1] < 0) {
        if (fabsf(angle - node->rotation) > 0.0001f) {
            angle -= 180;
            sx = -sx;
        } else {
            sy = -sy;
        }
    }
    const uint64_t changed = element != nullptr ? element->sequence.overrides : 0;
    const CLayer* layer = element != nullptr ? element->layer : nullptr;
    const bool layerOffset = layer != nullptr && (layer->xOffset != 0 || layer->yOffset != 0);
    const int32_t active = Sequence_ActiveKeyframe(store, head, length);
    for (size_t i = 0; i < store->keyframes.size(); ++i) {
        Keyframe* k = store->keyframes[i];
        TrackStackHold keyframeHold(k);
        for (auto& e : k->channels) {
            if (e.second == nullptr) continue;
            TrackStackHold keyHold(e.second);
            // Looked up by the same path that SyncInstanceTracks stored. Keys that got no instance
            // have no entry and are skipped, and nothing is created here.
            auto found = instance->maps->instances.find(SequenceTrackStack_CopyPath());
            if (found == instance->maps->instances.end()) continue;
            CInstance* inst = LiveInstance(found->second.instanceId);
            if (inst == nullptr) continue;
            // Set on the instances of inactive keys too, before the test below, so the whole track
            // stays tied to the sequence and the tie is renewed after a pause had removed it.
            inst->instanceFlags |= kInstInSequence | kInstOwnedBySequence;
            inst->sequenceInstance = instance;
            GC_WriteBarrier(inst, instance);
            // Each key has its own instance. Hiding those of the other keys leaves the active one
            // as the one shown.
            if (int32_t(i) != active) {
                inst->instanceFlags &= ~kInstVisible;
                continue;
            }
            node->instanceId = inst->id;
            inst->instanceFlags |= kInstVisible;
            // True when a track, own or inherited, drives the parameter or the element was changed
            // from outside. Otherwise the instance's own value is left alone, so code that moves
            // or turns the instance keeps its effect.
            auto keyed = [&](int p) { return (node->setMask & (uint64_t(1) << p)) != 0 || (changed & (uint64_t(1) << p)) != 0; };
            // The colour follows the track's own colour key or the element's
            // colour, not the element's changed mask.
            const bool colourKeyed = (node->setMask & (uint64_t(1) << 10)) != 0;
            // An instance on a layer outside room space always takes the
            // track's place.
            if ((inst->instanceFlags & kInstTreeOther) != 0 || keyed(14) || layerOffset) {
                inst->SetPosition(w[12], w[13]);
            }
            // Through the instance's own setters: they mark its box for
            // measuring again and take it off the plain draw, which would
            // draw it unturned at scale 1.
            if (keyed(8)) inst->SetImageAngle(angle);
            if (keyed(15)) {
                inst->SetImageXScale(sx);
                inst->SetImageYScale(sy);
            }
            const uint32_t blend = element != nullptr ? uint32_t(element->sequence.blendColour) : 0xFFFFFFFFu;
            const float alpha = element != nullptr ? element->sequence.alpha : 1.0f;
            // Without a colour key and with a plain white, opaque element the instance keeps its
            // own blend and alpha.
            if (colourKeyed || (blend & 0xFFFFFF) != 0xFFFFFF || alpha != 1) {
                const bool white = (blend & 0xFFFFFF) == 0xFFFFFF;
                float rgb[3];
                for (int c = 0; c < 3; ++c) {
                    // The node's multiplier is scaled by the element's blend byte of the same
                    // channel. A multiplier of {1, 0.5, 0} under a white element packs to
                    // 0x007FFF, with red in the low byte.
                    rgb[c] = node->colourMultiply[c];
                    if (!white) rgb[c] *= float((blend >> (8 * c)) & 0xFF) / 255.0f;
                }
                auto byte = [](float v) { return uint32_t(std::min(255.0f, std::max(0.0f, v * 255.0f))); };
                inst->imageBlend = byte(rgb[0]) | (byte(rgb[1]) << 8) | (byte(rgb[2]) << 16);
                inst->imageAlpha = alpha * node->colourMultiply[3];
                inst->UpdatePlainDrawFlag();
            }
            const bool indexKeyed = (node->setMask & (uint64_t(1) << 18)) != 0;
            if ((node->setMask & (uint64_t(1) << 17)) != 0) {
                inst->imageSpeed = node->imagespeed;
                // The frames the image speed advanced, read through the
                // instance sprite's own sequence.
                const CSprite* sprite = Sprite_Get(inst->spriteIndex);
                // A driven image index takes precedence, and an unknown frame count of -1 leaves
                // the image index as it is; in both cases the speed set above still applies.
                if (!indexKeyed && sprite != nullptr && sprite->sequence != nullptr && node->imageFrames >= 0) {
                    const float m = Sequence_WrapSpriteHead(
                        sprite->sequence,
                        node->imageFrames * Sequence_SpriteSequenceRatio(sprite->sequence, sequence, Fps()));
                    if (CSequenceBaseTrack* frames = Sequence_SpriteFramesTrack(sprite->sequence))
                        inst->imageIndex = SpriteFramesTrack_KeyFrameAt(frames, m);
                }
            }
            if (indexKeyed) inst->imageIndex = node->imageindex;
        }
    }
}

// A particle track keeps one system per key: made unplaced from the key's
// system asset, placed by the track's world matrix and stepped once per
// evaluation; a change of key destroys the old key's system.
void TrackEvaluation_Particle(TrackEvalNode* node, const float w[16], CSequenceBaseTrack* t,
                              CSequenceInstance* instance, float head, float length) {
    node->particleSystemId = -1;
    const int32_t k = Sequence_ActiveKeyframe(t->GetLinkedKeyframeStore(), head, length);
    CTrackKeyBase* key = k >= 0 ? t->GetLinkedKeyframeStore()->keyframes[size_t(k)]->FirstChannelKey() : nullptr;
    if (key != nullptr && key->keyType != SEQ_KEY_PARTICLE) key = nullptr;
    TrackStackHold trackHold(t);
    SequenceInstanceMaps& maps = SequenceInstance_Maps(instance);
    // The path ends at the track and holds no key, so the track has one entry whichever key is
    // active. A change of key is noticed by comparing the key stored in the entry.
    const TrackPath path = SequenceTrackStack_CopyPath();
    auto found = maps.particles.find(path);
    // Also taken when no key is active any more, since key is null then and differs from the
    // stored one. The old system is destroyed before a new one is made, so the two do not run side
    // by side.
    if (found != maps.particles.end() && found->second.system != -1 && found->second.key != key) {
        ParticleSystem_Destroy(found->second.system);
        found->second.system = -1;
    }
    if (key != nullptr) {
        const int32_t asset = static_cast<CParticleTrackKey*>(key)->particleSystemIndex;
        if (asset != -1) {
            if (found == maps.particles.end()) found = maps.particles.emplace(path, ParticleMapEntry{}).first;
            // Tests the system and not the entry, so an entry whose system was destroyed above
            // gets a new one in the same evaluation.
            if (found->second.system == -1) found->second.system = ParticleSystem_CreateUnplaced(asset);
            found->second.key = key;
        }
    }
    // Covers a track without an entry, one without an active key, and a system that could not be
    // made or was destroyed from elsewhere. The node's id stays -1 in these cases.
    if (found == maps.particles.end() || !ParticleSystem_Exists(found->second.system)) return;
    const int32_t id = found->second.system;
    node->particleSystemId = id;
    ParticleSystem_SetMatrix(id, w);
    // When playback wrapped in this update the emitters begin again: each existing one draws a new
    // start delay, and an enabled one in mode 1 bursts at once if that delay is 0 or less. This
    // has to come before the update below, which then already works with the new delays.
    if (instance->wrapped) {
        ParticleSystem* s = ParticleSystem_Get(id);
        for (size_t i = 0; i < s->emitters.size(); ++i) {
            ParticleEmitter* e = s->emitters[i];
            if (e == nullptr || !e->exists) continue;
            e->delayRemaining = ParticleEmitter_DrawTime(e->delayMin, e->delayMax, e->delayUnit);
            if (e->mode == 1 && e->enabled && e->delayRemaining <= 0)
                ParticleEmitter_Burst(id, int32_t(i), e->type, e->number);
        }
    }
    ParticleSystem_Update(id);
}

// Destroys the systems of every particle track (only systems still made for
// a track: after the particle tables were emptied an id may name another).
void SequenceInstance_DestroyParticleSystems(SequenceInstanceMaps* maps) {
    for (auto& e : maps->particles) {
        const ParticleSystem* s = ParticleSystem_Get(e.second.system);
        if (s != nullptr && s->unplaced) ParticleSystem_Destroy(e.second.system);
    }
    maps->particles.clear();
}

// The effects of an audio track's effect children fill its bus from slot 7
// down, in child order; lower slots are emptied and the emitter routed there.
void SeatEffects(CSequenceAudioTrack* audio, int32_t emitter) {
    int32_t slot = kBusSlots - 1;
    for (CSequenceBaseTrack* c = audio->lastChild; c != nullptr; c = c->prevSibling) {
        if (c->type != SEQ_TRACK_AUDIO_EFFECT) continue;
        auto* effect = static_cast<AudioEffectStruct*>(static_cast<CSequenceAudioEffectTrack*>(c)->effect);
        if (effect == nullptr) continue;
        // The bus may be missing although an effect exists, because evaluating the effect makes
        // the bus only while audio runs.
        if (audio->bus == nullptr) {
            audio->bus = Audio_BusCreate();
            if (audio->bus == nullptr) return;
            GC_WriteBarrier(audio, audio->bus);
        }
        if (slot < 0) {
            Error_ReportRuntime(
                "Failed to assign effect to bus. Audio tracks cannot hold more than %d audio effect tracks\n", kBusSlots);
            break;
        }
        auto* bus = static_cast<AudioBusStruct*>(audio->bus);
        // Slots that already hold the right effect are left alone, since this runs in each
        // evaluation while a voice plays.
        if (bus->GetEffectSlot(slot) != effect) bus->SetEffect(slot, effect);
        --slot;
    }
    auto* bus = static_cast<AudioBusStruct*>(audio->bus);
    if (bus == nullptr) return;
    // Continues from the slot after the last effect: with two effects in 7 and 6, slots 5 to 0 are
    // emptied, which removes effects whose track is gone.
    for (; slot >= 0; --slot)
        if (bus->GetEffectSlot(slot) != nullptr) bus->SetEffect(slot, nullptr);
    if (Audio_Get<int32_t>("audio_emitter_get_bus", -1, ZBAL_EmitterGetBus, emitter) != bus->GetHandle())
        Audio_Forward("audio_emitter_bus", ZBAL_EmitterSetBus, emitter, bus->GetHandle());
}

void TrackEvaluation_Audio(TrackEvalNode* node, const float w[16], CSequenceBaseTrack* t, CSequence* sequence,
                           CSequenceInstance* instance, float head, float previous, float direction) {
    // Both read as -1 unless an active key with an emitter is found below.
    node->emitterIndex = node->soundIndex = -1;
    IKeyframeStore* store = t->GetLinkedKeyframeStore();
    if (store == nullptr || instance->maps == nullptr) return;
    auto* audio = static_cast<CSequenceAudioTrack*>(t);
    const float gain = node->gain * instance->volume * sequence->volume;
    int32_t active = Sequence_ActiveKeyframe(store, head, sequence->length);
    // With no active key, each key below takes the stop branch, which is how a finished instance
    // or a hidden track falls silent.
    if (instance->finished || instance->paused || !t->IsVisible()) active = -1;
    for (size_t i = 0; i < store->keyframes.size(); ++i) {
        Keyframe* k = store->keyframes[i];
        TrackStackHold keyframeHold(k);
        for (auto& e : k->channels) {
            if (e.second == nullptr || e.second->keyType != SEQ_KEY_AUDIO) continue;
            TrackStackHold keyHold(e.second);
            auto found = instance->maps->audio.find(SequenceTrackStack_CopyPath());
            if (found == instance->maps->audio.end()) continue;
            AudioMapEntry& entry = found->second;
            if (int32_t(i) != active) {
                // The voice of a key the head has left is stopped here. There is no separate pass
                // for it, so the loop has to go over the whole store and not just the active key.
                StopVoice(&entry, t);
                continue;
            }
            // A voice plays one way, so it is stopped when the direction turns or the head has
            // jumped against it. With a stored direction of 1, a loop from 58 back to 2 gives a
            // negative product. The branch below then starts the sound afresh in the same
            // evaluation.
            if (entry.voice != -1 && (float(entry.direction) * direction < 0 || (head - previous) * float(entry.direction) < 0))
                StopVoice(&entry, t);
            const auto* key = static_cast<const CAudioTrackKey*>(e.second);
            if (entry.voice == -1) {
                entry.direction = int32_t(direction);
                // The distance played into the key. Forward it is counted from the key's start;
                // backward from its last frame, so a key at 10 with length 20 and a head of 25
                // gives 20 - 1 + 10 - 25 = 4.
                const float into = entry.direction > 0 ? head - k->time : std::max(0.0f, k->length - 1 + k->time - head);
                const float speed = instance->speedScale * sequence->playbackSpeed;
                AudioPlayParams params;
                AudioPlayParams_Init(&params);
                params.kind = 2;
                params.emitter = entry.emitter;
                params.sound = key->soundIndex;
                params.gain = 1.0;
                params.loop = key->playbackMode == 1;
                // Turns frames into a start offset: 30 frames in at a speed of 60 give 0.5. A
                // speed of 0 or less cannot be divided by usefully, so the frame count is passed
                // as it is.
                params.offset = speed > 0 ? into / speed : into;
                // A play that fails (or the front end having stopped) leaves
                // the voice at -1: the next evaluation tries again.
                if (AudioRunning() && entry.emitter >= 0) {
                    // Bus and position are set before the play call, so that the sound does not
                    // begin on the bus or at the place the emitter had before.
                    if (audio->bus != nullptr)
                        Audio_Forward("audio_emitter_bus", ZBAL_EmitterSetBus, entry.emitter,
                                      static_cast<AudioBusStruct*>(audio->bus)->GetHandle());
                    Audio_Forward("audio_emitter_position", ZBAL_EmitterSetPosition, entry.emitter, double(w[12]),
                                  double(w[13]), 0.0);
                    entry.voice = Audio_SoundPlay(&params);
                }
            }
            // Sent in each evaluation while a voice exists, because gain, pitch, falloff and
            // position may be keyed and change from frame to frame. The emitter is checked first,
            // since it may have been freed from elsewhere.
            if (entry.voice >= 0 && EmitterExists(entry.emitter)) {
                Audio_Forward("audio_emitter_gain", ZBAL_EmitterSetGain, entry.emitter, double(gain));
                Audio_Forward("audio_emitter_pitch", ZBAL_EmitterSetPitch, entry.emitter, double(node->pitch));
                Audio_Forward("audio_emitter_falloff", ZBAL_EmitterSetFalloff, entry.emitter, double(node->falloffRef),
                              double(node->falloffMax), double(node->falloffFactor));
                Audio_Forward("audio_emitter_position", ZBAL_EmitterSetPosition, entry.emitter, double(w[12]),
                              double(w[13]), 0.0);
                SeatEffects(audio, entry.emitter);
            }
            node->emitterIndex = entry.emitter;
            node->soundIndex = entry.voice;
        }
    }
}

void TrackEvaluation_Text(TrackEvalNode* node, CSequenceBaseTrack* t, float head, float length) {
    if (Sequence_ActiveKeyframe(t->GetLinkedKeyframeStore(), head, length) < 0) return;
    TextEffects* fx = node->textEffects;
    // The block exists once an effect parameter or other code has asked for it. Without it there
    // are no switches to set.
    if (fx == nullptr) return;
    auto set = [&](int p) { return (node->setMask & (uint64_t(1) << p)) != 0; };
    fx->effectsEnabled = false;
    // Without a text-effect track the switches a script set are kept.
    constexpr uint64_t kTextEffectBits = ((uint64_t(1) << 34) - 1) & ~((uint64_t(1) << 24) - 1);
    if ((node->setMask & kTextEffectBits) == 0) return;
    // A parameter turns an effect on when it is driven and differs from its neutral value, so a
    // thickness keyed to 0 or a white, opaque core colour costs no effect drawing.
    if (set(24) && fx->thickness != 0) fx->effectsEnabled = true;
    if (set(25) && ((fx->coreColour & 0xFFFFFF) != 0xFFFFFF || fx->coreAlpha != 1)) fx->effectsEnabled = true;
    fx->glowEnabled = (set(26) && fx->glowStart != 0) || (set(27) && fx->glowEnd != 0);
    fx->outlineEnabled = set(29) && fx->outlineDist != 0;
    fx->dropShadowEnabled =
        (set(31) && fx->shadowSoftness != 0) || (set(32) && (fx->shadowOffsetX != 0 || fx->shadowOffsetY != 0));
    // The general switch must be on whenever one of the three special effects is, so it is
    // gathered last.
    fx->effectsEnabled = fx->effectsEnabled || fx->glowEnabled || fx->outlineEnabled || fx->dropShadowEnabled;
}

// A key of a sequence track that the head touched on its way from the
// previous head, whose first channel names a sequence.
struct NestedKey {
    Keyframe* keyframe;
    CTrackKeyBase* channel;
    CSequence* nested;
    float start, span;
    bool active;  // the head, truncated, lies inside the key's span
};

// The keys of a sequence track crossed between the previous head and the
// head, in ascending order; a range the store gives in descending order (the
// head moving backwards over more than one key) is not walked.
std::vector<NestedKey> CrossedNestedKeys(CSequenceBaseTrack* t, const CSequence* sequence, float head, float previous,
                                         float direction) {
    std::vector<NestedKey> out;
    IKeyframeStore* store = t->GetLinkedKeyframeStore();
    if (store == nullptr) return out;
    const float speed = sequence->playbackSpeed;
    int32_t firsts[2], lasts[2];
    // The store gets the speed without its sign. A negative speed turns the direction instead, so
    // that the direction matches the way the head really moves.
    if (!store->FindKeyframesInRange(sequence->playbackMode, fabsf(speed), sequence->length, previous, head,
                                     speed < 0 ? -direction : direction, firsts, lasts, false, false)) {
        return out;
    }
    // The truncated head decides which key is active: 29.9 counts as frame 29 and still belongs to
    // a key that ends at 30.
    const float h = truncf(head);
    const int32_t n = store->GetKeyframeCount();
    // There can be two ranges, because a head that passes the end of the sequence crosses keys on
    // both sides of it. A first index below 0 marks an unused one.
    for (int r = 0; r < 2; ++r) {
        if (firsts[r] < 0 || lasts[r] < firsts[r]) continue;
        for (int32_t i = firsts[r]; i <= lasts[r] && i < n; ++i) {
            Keyframe* k = store->keyframes[size_t(i)];
            CTrackKeyBase* key = k->FirstChannelKey();
            if (key == nullptr || key->keyType != SEQ_KEY_SEQUENCE) continue;
            CSequence* nested = SequenceManager::GetSequence(static_cast<const CSequenceTrackKey*>(key)->sequenceId);
            if (nested == nullptr) continue;
            float d = k->length;
            // A stretched key reaches to the next key, or to the end of the sequence for the last
            // one. The span is half open: a key at 10 with a span of 20 is active from 10 up to
            // but not including 30.
            if (k->stretch) d = (i + 1 < n ? store->keyframes[size_t(i) + 1]->time : sequence->length) - k->time;
            out.push_back({k, key, nested, k->time, d, k->time <= h && h < k->time + d});
        }
    }
    return out;
}

// Holds the head inside the key and scales the distance from its start: head 25, start 10, span 20
// and ratio 2 give 30, and a head of 5 gives 0.
float LocalHead(float h, float start, float span, float ratio) {
    return (std::min(std::max(h, start), start + span) - start) * ratio;
}

// A sequence track over the keys crossed since the previous head, each on the
// track stack in turn. The first pass (before the node's matrix is made) adds
// the active key's sequence origin to the node's origin; the second (after)
// evaluates that sequence's tracks below the node at the key's local head.
void TrackEvaluation_Sequence(CLayerElement* element, TrackEvalNode* node, float world[16], CSequenceBaseTrack* t,
                              CSequence* sequence, CSequenceInstance* instance, float head, float previous,
                              float direction, bool changed, int32_t depth, bool post) {
    // Cleared in both passes, so a node whose head has left the sequence keys does not keep naming
    // the last one.
    node->nestedSequence = nullptr;
    node->sequenceId = -1;
    for (const NestedKey& n : CrossedNestedKeys(t, sequence, head, previous, direction)) {
        TrackStackHold keyframeHold(n.keyframe);
        TrackStackHold channelHold(n.channel);
        TrackStackHold nestedHold(n.nested);
        if (!n.active) continue;
        if (!post) {
            if ((node->flags & kNodeFlagOriginX) == 0) node->xorigin += n.nested->xOrigin;
            if ((node->flags & kNodeFlagOriginY) == 0) node->yorigin += n.nested->yOrigin;
            continue;
        }
        // A sequence that contains itself ends here: its origin was still counted in the first
        // pass, but its tracks are not evaluated.
        if (depth >= kMaxNesting) continue;
        CSequence* nested = n.nested;
        node->nestedSequence = nested;
        node->sequenceId = nested->index;
        GC_WriteBarrier(node, nested);
        // The ratio is how far the inner head moves per outer frame. With speedType 0, an inner
        // speed of 30 under an outer one of 60 gives 0.5; with another type the inner speed is the
        // ratio itself. An outer speed of 0 cannot divide, so the ratio stays 1.
        float ratio = 1;
        if (sequence->playbackSpeed != 0) {
            ratio = nested->playbackSpeed;
            if (sequence->speedType == 0) ratio /= sequence->playbackSpeed;
        }
        float j = LocalHead(head, n.start, n.span, ratio);
        const float k = LocalHead(previous, n.start, n.span, ratio);
        // Taken from the way the head moved in this step, not from the outer direction, so a seek
        // backward also runs the inner sequence backward.
        float localDirection = head < previous ? -1.0f : 1.0f;
        bool finished, wrapped;
        // Applies the inner sequence's own playback mode, so a looping one repeats inside a longer
        // key. The finished and wrapped results are dropped, as they describe the inner sequence
        // and not the running instance.
        Sequence_WrapHead(nested, &j, &localDirection, &finished, &wrapped);
        // The same running instance is passed on, so instances and emitters of inner tracks live
        // in its maps under longer paths.
        SequenceManager::EvaluateTracks(element, nested, instance, &node->firstChild, node, world, t,
                                        nested->lastTrack, j, k, localDirection, changed, depth + 1);
    }
}

}  // namespace

// ---- shared pieces ----

void SequenceTrackStack_Push(ZBObjectBase* object) { g_trackStack.push_back(object); }
void SequenceTrackStack_Pop() {
    // An extra pop on an empty stack is ignored. The hold objects pair each push with a pop on the
    // way out of a scope, also on an early return.
    if (!g_trackStack.empty()) g_trackStack.pop_back();
}
// Returns a copy, because the live stack goes on changing while the map entry must keep the path
// as it was.
TrackPath SequenceTrackStack_CopyPath() { return g_trackStack; }

size_t TrackPathHash::operator()(const TrackPath& path) const {
    // Each object's low 32 address bits are shifted by an amount that depends on its place, so the
    // same objects in another order usually hash differently. At k = 25 the shift is 0 and the
    // word is used as it is. Equal paths give equal hashes, which the map requires; different
    // paths may collide and are told apart by comparison.
    uint32_t hash = 0;
    for (size_t k = 0; k < path.size(); ++k) {
        const uint32_t w = uint32_t(reinterpret_cast<uintptr_t>(path[k]));
        const uint32_t d = uint32_t((k + 7) % 32);
        hash ^= d == 0 ? w : ((w << (31 - d)) | (w >> d));
    }
    return hash & 0x7FFFFFFFu;
}

// Creates the maps on first use, and the instance's destructor deletes them. Code that merely
// reads tests the pointer instead, so that it does not make empty maps.
SequenceInstanceMaps& SequenceInstance_Maps(CSequenceInstance* instance) {
    if (instance->maps == nullptr) instance->maps = new SequenceInstanceMaps();
    return *instance->maps;
}

int32_t Sequence_ActiveKeyframe(IKeyframeStore* store, float head, float end) {
    // Callers treat any negative result as no key, so a missing store and a head between keys look
    // alike to them.
    return store != nullptr ? store->FindKeyframeAtTime(head, end) : -1;
}

CSequenceInstance::CSequenceInstance() {
    kind = kObjectKindSequenceInstance;
    SequenceProps_SetupInstance(this);
}

CSequenceInstance::~CSequenceInstance() {
    // With the collector on, the evaluation nodes are its objects and it frees them. With it off
    // nobody else would, so the top-level list is deleted here, and the next pointer is read
    // before its node goes.
    if (!g_GCEnabled) {
        for (TrackEvalNode* n = evalRoot; n != nullptr;) {
            TrackEvalNode* next = n->nextSibling;
            delete n;
            n = next;
        }
    }
    delete maps;
}

bool CSequenceInstance::Mark() {
    // When the base call answers false, the references are not queued again.
    if (!ZBObjectBase::Mark()) return false;
    // The sequence is held by index and the instances by id, which the collector cannot follow by
    // itself. They are looked up and queued here, or they could be collected while a running
    // sequence still uses them.
    if (CSequence* s = SequenceManager::GetSequence(sequence)) GC_QueueMark(s, false);
    if (evalRoot != nullptr) GC_QueueMark(evalRoot, false);
    if (maps != nullptr) {
        for (auto& e : maps->instances)
            if (CInstance* inst = Instance_FindById(e.second.instanceId)) GC_QueueMark(inst, false);
    }
    return true;
}

void CSequenceInstance::ClearWeakRefs() {
    if (maps != nullptr) {
        for (auto& e : maps->audio) {
            // Entries without an existing emitter are passed over, as there is nothing to stop or
            // free for them. The map is emptied afterwards either way, so a second call finds
            // nothing to free twice.
            if (e.second.emitter < 0 || !EmitterExists(e.second.emitter)) continue;
            StopVoice(&e.second, nullptr);
            Audio_Forward("audio_emitter_free", ZBAL_EmitterFree, e.second.emitter);
        }
        maps->audio.clear();
        SequenceInstance_DestroyParticleSystems(maps);
    }
    // The base part runs last, after the voices, emitters and particle systems have been let go.
    CSequenceBaseClass::ClearWeakRefs();
}

void CSequenceInstance::Pause() { SequenceLayer_PauseVoices(this); }

void CSequenceInstance::Resume() { SequenceLayer_ResumeVoices(this); }

void SequenceInstance_Release(CSequenceInstance* instance, bool endOfGame) {
    if (instance->maps == nullptr) return;
    // At the end of the game the instances are not destroyed and the emitters not freed from here;
    // the particle systems and the map entries still go.
    if (!endOfGame) {
        for (auto& e : instance->maps->instances) {
            CInstance* inst = LiveInstance(e.second.instanceId);
            if (inst != nullptr) {
                // The tie is cut before the destroy call, so the destroy events already see an
                // instance without a sequence. Instances that were handed in as replacements are
                // untied in the same way but stay alive.
                inst->instanceFlags &= ~(kInstInSequence | kInstOwnedBySequence);
                inst->sequenceInstance = nullptr;
                if (e.second.createdByTrack) Instance_DestroyWithEvents(inst);
            }
            e.second.instanceId = -1;
        }
        for (auto& e : instance->maps->audio) {
            if (!EmitterExists(e.second.emitter)) continue;
            StopVoice(&e.second, nullptr);
            Audio_Forward("audio_emitter_free", ZBAL_EmitterFree, e.second.emitter);
            e.second.emitter = -1;
        }
    }
    SequenceInstance_DestroyParticleSystems(instance->maps);
    instance->maps->audio.clear();
    instance->maps->instances.clear();
}

void SequenceLayer_PauseVoices(CSequenceInstance* instance) {
    // A second pause must not repeat the work below, and a resume without a pause must not start
    // voices, so both functions test the flag first.
    if (instance->paused) return;
    instance->paused = true;
    if (instance->maps != nullptr && AudioRunning()) {
        for (auto& e : instance->maps->audio) {
            if (e.second.voice < 0) continue;
            // Voices that are already paused are left alone. The default is true here and false in
            // the resume function, so a query that falls back to it leads to no call in either.
            if (!Audio_Get<bool>("audio_is_paused", true, ZBAL_AudioIsPaused, e.second.voice))
                Audio_Forward("audio_pause_sound", ZBAL_AudioPause, e.second.voice);
        }
    }
    // A paused sequence lets go of its instances, which may then be moved freely. Resuming does
    // not need to undo this, because the next evaluation of the instance track sets the flags and
    // the reference again.
    SequenceInstance_SetTrackInstancesOwned(instance, false);
}

void SequenceLayer_ResumeVoices(CSequenceInstance* instance) {
    if (!instance->paused) return;
    instance->paused = false;
    if (instance->maps == nullptr || !AudioRunning()) return;
    for (auto& e : instance->maps->audio) {
        // An entry without a voice has nothing to resume; its key starts one in a later evaluation
        // if it is active.
        if (e.second.voice < 0) continue;
        if (Audio_Get<bool>("audio_is_paused", false, ZBAL_AudioIsPaused, e.second.voice))
            Audio_Forward("audio_resume_sound", ZBAL_AudioResume, e.second.voice);
    }
}

// Lists the distinct objects that the instance tracks name, in the order they are first met and
// including nested sequences. A null sequence gives an empty list.
std::vector<int32_t> SequenceGetObjects(CSequence* sequence) {
    std::vector<int32_t> objects;
    if (sequence == nullptr) return objects;
    TrackStackHold hold(sequence);
    WalkKeys(sequence->lastTrack, 0, [&](CSequenceBaseTrack* t, CTrackKeyBase* key) {
        if (t->type != SEQ_TRACK_INSTANCE || key->keyType != SEQ_KEY_INSTANCE) return;
        const int32_t object = static_cast<CInstanceTrackKey*>(key)->objectIndex;
        if (object != -1 && std::find(objects.begin(), objects.end(), object) == objects.end()) objects.push_back(object);
    });
    return objects;
}

void SequenceInstance_OverrideObject(CSequenceInstance* instance, int32_t object, int32_t replacement) {
    CSequence* sequence = SequenceManager::GetSequence(instance->sequence);
    if (sequence == nullptr) return;
    // The sequence has to be at the bottom of the stack, as it is during an update, or the paths
    // made here would not match those used by the evaluation.
    TrackStackHold hold(sequence);
    // Keys that do not match the filter still get an instance if theirs is missing. As no layer is
    // given here, it is made through Instance_CreateDepth.
    SyncInstanceTracks(instance, sequence, object, replacement, -1);
}

// ---- the playback mode ----

void Sequence_WrapHead(const CSequence* sequence, float* head, float* direction, bool* finished, bool* wrapped) {
    *finished = false;
    *wrapped = false;
    const float L = sequence->length;
    switch (sequence->playbackMode) {
        case kSequencePlayOnce:
            // The head is held at the ends, but playback finishes only when it is moving toward
            // that end. A sequence that starts at 0 and runs forward is therefore not finished at
            // once, and one that starts at its length and runs backward is not either.
            if (*head <= 0) {
                *head = 0;
                if (*direction < 0) *finished = *wrapped = true;
            } else if (*head >= L) {
                *head = L;
                if (*direction > 0) *finished = *wrapped = true;
            }
            break;
        case kSequencePlayLoop:
            // The length itself already counts as past the end, so with a length of 60 a head of
            // 60 becomes 0 and one of 62 becomes 2.
            if (*head < 0 || *head >= L) {
                *wrapped = true;
                *head = Math_WrapModulo(*head, L);
            }
            break;
        case kSequencePlayPingPong:
            if (*head < 0 || *head >= L) {
                // A head below 0 is mirrored at the start: -3 becomes 3 and runs forward again.
                if (*head < 0) *head = -*head;
                const float r = Math_WrapModulo(*head, L);
                // Counts the lengths passed; an odd count means the way back. With a length of 60,
                // a head of 65 gives r = 5 and n = 1, so the head becomes 55 and the direction -1.
                // A length of 0 gives n = 0, which avoids the division.
                const int64_t n = L > 0 ? int64_t(*head / L) : 0;
                if (n % 2 != 0) {
                    *head = L - r;
                    *direction = -1.0f;
                } else {
                    *head = r;
                    *direction = 1.0f;
                }
                *wrapped = true;
            }
            break;
        default: break;
    }
}

// ---- evaluation ----

void SequenceManager::EvaluateTracks(CLayerElement* element, CSequence* sequence, CSequenceInstance* instance,
                                     TrackEvalNode** slot, TrackEvalNode* parent, float world[16],
                                     CSequenceBaseTrack* parentTrack, CSequenceBaseTrack* firstTrack, float head,
                                     float previous, float direction, bool forced, int32_t depth) {
    // The object that will hold a newly made node, for the write barrier: the parent node, or the
    // running instance at the top level.
    ZBObjectBase* owner = parent != nullptr ? static_cast<ZBObjectBase*>(parent) : instance;
    for (CSequenceBaseTrack* t = firstTrack; t != nullptr; t = t->prevSibling) {
        // Parameter tracks get no node, since TrackEvaluation_Parameters reads them for their
        // owner. A disabled track is skipped with its children.
        if (IsParameterKind(t->type) || !t->IsEnabled()) continue;
        TrackStackHold trackHold(t);
        // Nodes are matched to tracks by position, not by identity: slot moves one node on for
        // each track evaluated. When a track is switched off, the later tracks move up to earlier
        // nodes, which is why the node's track is set anew each time.
        TrackEvalNode* node = *slot;
        if (node == nullptr) {
            node = new TrackEvalNode();
            node->parent = parent;
            GC_WriteBarrier(owner, node);
            *slot = node;
        }
        node->track = t;
        GC_WriteBarrier(node, t);
        // Parameters and matrix are reused while the head stands still. forced carries a parent's
        // change down, because the children's values and matrices build on the parent's.
        const bool changed = forced || head != node->lastHead;
        if (changed) {
            // A bit is clear where the parent drives the parameter other than by a creation track.
            // The child then forgets its creation mark and samples the value again, so that
            // Inherit combines a fresh value. With the mark kept, the child's setMask bit would be
            // missing and the parent's value would be copied over its own.
            const uint32_t f = parent != nullptr ? uint32_t(~parent->setMask | parent->creationMask) : 0xFFFFFFFFu;
            TrackEvaluation_Parameters(node, t, head, sequence->length, f);
            node->lastHead = head;
        }
        if (t->type == SEQ_TRACK_GRAPHIC)
            TrackEvaluation_Graphic(node, t, sequence, instance, head, previous, direction);
        node->nestedSequence = nullptr;
        node->sequenceId = -1;
        // First pass, for the origin only. It must come before the matrix is rebuilt, while the
        // second pass below needs the finished world matrix.
        if (t->type == SEQ_TRACK_SEQUENCE)
            TrackEvaluation_Sequence(element, node, world, t, sequence, instance, head, previous, direction, changed,
                                     depth, false);
        if (changed) {
            node->RebuildMatrix();
            // Children are shifted by the parent's origin unless the parent track's traits say
            // otherwise: with a parent xorigin of 16, a child at position 0 is placed at 16.
            if (parent != nullptr && parentTrack != nullptr && (parentTrack->traits & 1) == 0) {
                float shift[16];
                SeqMatrix_Identity(shift);
                shift[12] = parent->xorigin;
                shift[13] = parent->yorigin;
                SeqMatrix_Multiply(node->matrix, shift, node->matrix);
            }
            if (parent != nullptr) Inherit(node, parent);
        }
        // world is changed in place for this track and its children and restored after them, so
        // the next sibling starts from the parent's matrix again.
        float saved[16];
        memcpy(saved, world, sizeof saved);
        SeqMatrix_Multiply(node->matrix, saved, world);
        switch (t->type) {
            case SEQ_TRACK_AUDIO:
                TrackEvaluation_Audio(node, world, t, sequence, instance, head, previous, direction);
                break;
            case SEQ_TRACK_INSTANCE: TrackEvaluation_Instance(node, world, t, instance, element, sequence, head); break;
            case SEQ_TRACK_TEXT: TrackEvaluation_Text(node, t, head, sequence->length); break;
            case SEQ_TRACK_PARTICLE:
                TrackEvaluation_Particle(node, world, t, instance, head, sequence->length);
                break;
            case SEQ_TRACK_SEQUENCE:
                TrackEvaluation_Sequence(element, node, world, t, sequence, instance, head, previous, direction,
                                         changed, depth, true);
                break;
            default: break;
        }
        // Children continue in the same sequence with the same head, so depth does not grow here;
        // it counts nested sequences. They are evaluated after this track's own work, when world
        // already includes its matrix.
        if (t->lastChild != nullptr)
            SequenceManager::EvaluateTracks(element, sequence, instance, &node->firstChild, node, world, t,
                                            t->lastChild, head, previous, direction, changed, depth);
        memcpy(world, saved, sizeof saved);
        slot = &node->nextSibling;
    }
}

// ---- the update ----

namespace {

// The keys of a store of the sequence that the instance's last advance crossed.
std::vector<Keyframe*> CrossedKeys(CSequenceInstance* instance, CSequence* sequence, IKeyframeStore* store,
                                   double fps) {
    std::vector<Keyframe*> crossed;
    Sequence_CrossedKeyframes(sequence, store, fps, instance->speedScale, instance->headDirection,
                              instance->lastHeadPosition, instance->headPosition, instance->wrapped, &crossed);
    return crossed;
}

// Crossed message keys, queued with the id of the element that shows the instance.
void SequenceInstance_QueueMessages(CSequenceInstance* instance, CSequence* sequence, int32_t elementId, double fps) {
    if (instance == nullptr || sequence == nullptr) return;
    // The sequence pointer is stored with its slot number, so that StillHeld can find out whether
    // the sequence still exists without reading through the pointer.
    for (Keyframe* k : CrossedKeys(instance, sequence, sequence->messageEvents, fps))
        g_messages.push_back({k, elementId, nullptr, -1, sequence, sequence->index});
}

// Crossed moment keys, queued with the instance whose methods they call.
void SequenceInstance_QueueMoments(CSequenceInstance* instance, CSequence* sequence, double fps) {
    if (instance == nullptr || sequence == nullptr) return;
    // Unlike messages, moments need the running instance as self, so it is stored with its slot.
    // The element id has no use for them and is -1.
    for (Keyframe* k : CrossedKeys(instance, sequence, sequence->moments, fps))
        g_moments.push_back({k, -1, instance, instance->id, sequence, sequence->index});
}

// Calls the method a member holds (nothing for anything else) with the
// running sequence as self; the method is unbound first and stays so.
void InvokeMember(ZBObjectBase* holder, const char* member, CSequenceInstance* instance) {
    RValue* cell = holder->FindVarByName(member);
    if (cell == nullptr) return;
    RValue method = *cell;
    if (Value_Kind(&method) != VALUE_OBJECT || method.obj == nullptr || method.obj->kind != OBJECT_KIND_METHOD) return;
    auto* ref = static_cast<CScriptRef*>(method.obj);
    Value_Free(&ref->boundSelf);
    // With the bound self replaced by 0 the method does not carry its own self into the call, and
    // the instance passed to Method_Invoke is the one it runs on.
    Value_InitReal(&ref->boundSelf, 0);
    RValue result;
    Value_InitUnset(&result);
    Method_Invoke(instance, &result, &method, 0, nullptr);
    Value_Free(&result);
}

// Broadcasts the texts of every queued message key ("sequence event", with
// the id of the element that queued it). It walks a copy: handlers may change
// rooms and sequences.
void SequenceMessages_Dispatch() {
    const std::vector<QueuedKey> messages = g_messages;
    for (const QueuedKey& q : messages) {
        if (StillHeld(q, &CSequence::messageEvents))
            Sequence_BroadcastKeyframe(q.keyframe, q.elementId, "sequence event");
    }
}

const char* StepMember(int32_t subtype) {
    switch (subtype) {
        case 0: return "event_step";
        case 1: return "event_step_begin";
        case 2: return "event_step_end";
        // An unknown step subtype gives null, and both callers then call nothing.
        default: return nullptr;
    }
}


}  // namespace

void Sequence_CrossedKeyframes(const CSequence* sequence, IKeyframeStore* store, double fps, float speedScale,
                               float headDirection, float previous, float head, bool wrapped,
                               std::vector<Keyframe*>* out) {
    if (sequence == nullptr || store == nullptr || store->GetKeyframeCount() == 0) return;
    // step is the distance in frames per update. With speedType 0, a speed of 30 at 60 updates per
    // second gives 0.5, and a speedScale of 2 makes that 1.
    float step = sequence->playbackSpeed;
    if (sequence->speedType == 0) step = float(step / fps);
    if (speedScale != 0) step *= speedScale;
    // A negative speed moves the head against headDirection, so the direction is turned to match
    // the real movement.
    const float direction = step < 0 ? -headDirection : headDirection;
    int32_t firsts[2], lasts[2];
    if (!store->FindKeyframesInRange(sequence->playbackMode, step != 0 ? 1 / fabsf(step) : 0, sequence->length,
                                     previous, head, direction, firsts, lasts, true, wrapped))
        return;
    for (int r = 0; r < 2; ++r) {
        if (firsts[r] < 0) continue;
        // A range may run downward when the head moves backward: first 5 and last 3 give keys 5,
        // 4, 3, the order in which they were crossed. Both ends are included, which is why the
        // loop tests after the push.
        const int32_t dir = lasts[r] >= firsts[r] ? 1 : -1;
        for (int32_t i = firsts[r];; i += dir) {
            out->push_back(store->keyframes[size_t(i)]);
            if (i == lasts[r]) break;
        }
    }
}

// Delivers one message text: to the running sequences, then to every
// instance whose object handles the broadcast event (instances that exist
// when the delivery starts).
void Sequence_Broadcast(const char* text, int32_t id, const char* eventType) {
    const int32_t map = DsMap_CreateFromPairs(3, "event_type", 0.0, eventType, "element_id", double(id), nullptr,
                                              "message", 0.0, text != nullptr ? text : "");
    // A handler may itself cause another broadcast, so the current map id is kept and put back at
    // the end.
    const int32_t savedMap = AsyncLoadMapId;
    AsyncLoadMapId = map;
    g_SequenceEventDataMap = map;
    SequenceManager::DispatchRoomEvents(CurrentRoom, kSequenceEventOther, 76);
    // Collected as ids before the first handler runs, since handlers can create and destroy
    // instances and so change the lists walked here. Each id is looked up again below, and one
    // that is no longer live is skipped.
    std::vector<int32_t> receivers;
    for (int32_t o = 0; o < Object_Count(); ++o) {
        CObject* object = Object_FindByIndex(o);
        if (object == nullptr || !object->HasEvent(EVENT_OTHER, 76)) continue;
        for (SLinkedListNode* n = object->instances.head; n != nullptr; n = n->next)
            if (n->instance != nullptr) receivers.push_back(n->instance->id);
    }
    for (int32_t instanceId : receivers) {
        CInstance* inst = LiveInstance(instanceId);
        if (inst != nullptr) Event_PerformOnInstance(inst, inst, EVENT_OTHER, 76);
    }
    {
        DsMutexHold hold;
        // Destroyed after the last receiver has run, as handlers read the message from this map.
        // The inner scope limits the lock to the destruction.
        DsMap_DestroyById(map);
    }
    AsyncLoadMapId = savedMap;
    g_SequenceEventDataMap = -1;
}

void Sequence_BroadcastKeyframe(const Keyframe* keyframe, int32_t id, const char* eventType) {
    // Only the key in the first channel is delivered, and a keyframe of any other type sends
    // nothing.
    const CTrackKeyBase* key = keyframe != nullptr ? keyframe->FirstChannelKey() : nullptr;
    if (key == nullptr || key->keyType != SEQ_KEY_MESSAGE) return;
    // The texts are copied first: a handler may give the key new texts, which
    // frees the old ones while later broadcasts of this key are still to come.
    std::vector<std::string> texts;
    for (const char* text : static_cast<const CMessageEventKey*>(key)->messages)
        texts.emplace_back(text != nullptr ? text : "");
    for (const std::string& text : texts) Sequence_Broadcast(text.c_str(), id, eventType);
}

// Runs one update of the sequence an element shows: it creates what the tracks need on the first
// call, advances and wraps the head, evaluates the tracks, queues the crossed keys and handles the
// end. In draw mode the head does not move and no keys are queued.
void SequenceManager::UpdateElement(CLayerElement* element, bool drawMode) {
    if (element == nullptr) return;
    CSequenceInstance* instance = GetInstance(element->sequence.sequenceInstance);
    if (instance == nullptr) return;
    // A change made to the element from outside forces an evaluation even when drawing, paused or
    // finished, so that the change shows at once. A paused instance that has not started is let
    // through as well, so that its instances are made.
    if (element->sequence.overrides == 0) {
        if (drawMode) return;
        if (instance->paused && instance->started) return;
        if (instance->finished) return;
    }
    const double fps = Fps();
    instance->wrapped = false;
    CSequence* sequence = GetSequence(instance->sequence);
    if (!instance->started) {
        if (sequence != nullptr) {
            // This hold is limited to the inner block so that it is popped before the hold below
            // pushes the sequence. With both on the stack, paths would begin with the sequence
            // twice and the evaluation would not find the entries made here.
            TrackStackHold hold(sequence);
            SyncInstanceTracks(instance, sequence, -1, -1, element->layer != nullptr ? element->layer->id : -1);
            CreateAudioEmitters(instance, sequence);
        }
        // Set even when the sequence is missing, so creation is tried on the first update only.
        instance->started = true;
    }
    if (sequence == nullptr) return;
    TrackStackHold hold(sequence);
    // Stored before the advance. The two positions then enclose exactly this step, which is what
    // the search for crossed keys works on.
    instance->lastHeadPosition = instance->headPosition;
    const bool advancing = !drawMode && !instance->paused && !instance->finished;
    if (advancing) {
        float speed = sequence->playbackSpeed;
        if (sequence->speedType == 0) speed = float(double(speed) / fps);
        // With speedType 0, a playback speed of 30 at 60 updates per second moves the head by 0.5,
        // and a headDirection of -1 makes it -0.5.
        instance->headPosition += instance->speedScale * instance->headDirection * speed;
    }
    bool finishedNow = false, wrapped = false;
    // Runs even when the head did not move, so a head that was set from outside is brought back
    // into range. For a finished sequence it finds the same end again, so finished stays true.
    Sequence_WrapHead(sequence, &instance->headPosition, &instance->headDirection, &finishedNow, &wrapped);
    instance->wrapped = wrapped;

    float world[16];
    SeqMatrix_Identity(world);
    const auto& e = element->sequence;
    const float lx = element->layer != nullptr ? element->layer->xOffset : 0;
    const float ly = element->layer != nullptr ? element->layer->yOffset : 0;
    // With nothing to move, turn or scale, the identity matrix set above is already right and the
    // composition is skipped.
    if (sequence->xOrigin != 0 || sequence->yOrigin != 0 || e.x != 0 || e.y != 0 || e.angle != 0 || e.xScale != 1 ||
        e.yScale != 1 || lx != 0 || ly != 0)
        Matrix_ComposeTransform(world, lx + e.x, ly + e.y, e.angle, e.xScale, e.yScale, sequence->xOrigin, sequence->yOrigin);
    SequenceManager::EvaluateTracks(element, sequence, instance, &instance->evalRoot, nullptr, world, nullptr,
                                    sequence->lastTrack, instance->headPosition, instance->lastHeadPosition,
                                    instance->headDirection, false, 0);
    // Queued after the evaluation and only for a head that moved on its own, so a forced
    // evaluation of a paused sequence does not repeat its messages.
    if (advancing) {
        SequenceInstance_QueueMessages(instance, sequence, element->id, fps);
        SequenceInstance_QueueMoments(instance, sequence, fps);
    }
    if (finishedNow) {
        // At the end the instances are let go but not destroyed; they stay in the room until the
        // sequence instance is released.
        SequenceInstance_SetTrackInstancesOwned(instance, false);
        if (instance->maps != nullptr) {
            for (auto& entry : instance->maps->audio) {
                if (entry.second.voice >= 0 && AudioRunning()) {
                    Audio_Forward("audio_stop_sound", ZBAL_AudioStop, entry.second.voice);
                    const int32_t bus = Audio_Get<int32_t>("audio_emitter_get_bus", -1, ZBAL_EmitterGetBus, entry.second.emitter);
                    AudioBusStruct* main = AudioBus_GetMain();
                    // The main bus is left out because other sounds use it too; only a bus of the
                    // track's own has its emitters cleared.
                    if (bus >= 0 && (main == nullptr || bus != main->GetHandle()))
                        Audio_Forward("audio_bus_clear_emitters", ZBAL_BusClearEmitters, bus);
                }
                entry.second.voice = -1;
            }
        }
    }
    // Stored after the evaluation, so the last frame is still evaluated as a running one. The
    // assignment also clears the flag when the head has been moved away from the end.
    instance->finished = finishedNow;
    // The changes are used up by this one evaluation. Kept, they would force an update on each
    // later call, even for a paused or finished instance.
    element->sequence.overrides = 0;
}

// Calls one event method on behalf of a single running sequence. The method is looked up on the
// sequence, which its running instances share, and runs with this instance as self. Paused and
// finished instances are not skipped here, unlike in DispatchRoomEvents.
void SequenceManager::CallInstanceEvent(CSequenceInstance* instance, int32_t event, int32_t subtype) {
    if (instance == nullptr) return;
    const char* member = nullptr;
    switch (event) {
        case kSequenceEventCreate: member = "event_create"; break;
        case kSequenceEventDestroy: member = "event_destroy"; break;
        case kSequenceEventStep: member = StepMember(subtype); break;
        case kSequenceEventCleanUp: member = "event_clean_up"; break;
        default: break;
    }
    CSequence* sequence = GetSequence(instance->sequence);
    if (member != nullptr && sequence != nullptr) InvokeMember(sequence, member, instance);
}

void SequenceManager::DispatchRoomEvents(CRoom* room, int32_t event, int32_t subtype) {
    if (room == nullptr) return;
    const char* member = nullptr;
    if (event == kSequenceEventStep) member = StepMember(subtype);
    if (event == kSequenceEventOther && subtype == 75) member = "event_async_system";
    if (event == kSequenceEventOther && subtype == 76) member = "event_broadcast_message";
    if (member == nullptr) return;
    // A copy of the ids, because a handler may add or remove elements. Each id is looked up again,
    // so an element that an earlier handler removed is passed over.
    const std::vector<int32_t> ids = room->sequenceElementIds;
    for (int32_t id : ids) {
        CLayerElement* e = room->GetLayerElement(id);
        if (e == nullptr || e->kind != LAYER_ELEMENT_SEQUENCE) continue;
        CSequenceInstance* instance = GetInstance(e->sequence.sequenceInstance);
        // Tested right before the call, so a sequence that an earlier handler paused gets no event
        // in this round.
        if (instance == nullptr || instance->paused || instance->finished) continue;
        if (CSequence* sequence = GetSequence(instance->sequence)) InvokeMember(sequence, member, instance);
    }
}

// Updates the room's sequence elements first and delivers afterwards, messages before moments.
// Handlers therefore see the heads of the whole room already advanced, and they do not run in the
// middle of an evaluation that uses the track stack.
void SequenceRoom_Update(CRoom* room) {
    // Emptied before the room is checked, so keys queued for an earlier step are dropped even when
    // there is no room to update.
    g_messages.clear();
    g_moments.clear();
    if (room == nullptr) return;
    const std::vector<int32_t> ids = room->sequenceElementIds;
    for (int32_t id : ids) {
        CLayerElement* e = room->GetLayerElement(id);
        if (e != nullptr && e->kind == LAYER_ELEMENT_SEQUENCE) SequenceManager::UpdateElement(e, false);
    }
    SequenceMessages_Dispatch();
    // Delivery may queue nothing new; it walks a copy so that handlers can
    // change rooms and sequences safely.
    const std::vector<QueuedKey> moments = g_moments;
    for (const QueuedKey& q : moments) {
        if (q.keyframe == nullptr || q.instance == nullptr) continue;
        // A running sequence that an earlier handler destroyed (its element
        // removed, its clean-up run) gets none of its queued moments: with the
        // collector off it is already deleted. Only its table slot is read,
        // never the instance itself.
        if (SequenceManager::GetInstance(q.instanceId) != q.instance || !StillHeld(q, &CSequence::moments)) continue;
        // The member is read from the keyframe's first key, not from the sequence, so each moment
        // key can hold its own method.
        if (CTrackKeyBase* key = q.keyframe->FirstChannelKey()) InvokeMember(key, "event", q.instance);
    }
}
