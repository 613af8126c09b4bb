// Parameter tracks (real, colour, audio effect) sampled at a time: each
// channel's keys (and the curves they follow) become a list of {time, value}
// points in time order, cached until the keyframe store or anything below it
// changes; a value is then a binary search and one interpolation.
#include <math.h>

#include <algorithm>

#include "runner/audio/AudioStructs.h"
#include "runner/base/Console.h"
#include "runner/sequence/AnimCurve.h"
#include "runner/sequence/SequenceTrack.h"
#include "runner/sequence/Sequence_Player.h"

namespace {

bool IsParameterKind(int32_t type) {
    return type == SEQ_TRACK_REAL || type == SEQ_TRACK_COLOUR || type == SEQ_TRACK_AUDIO_EFFECT;
}

// The value a key without a curve gives a channel.
float KeyValue(const CTrackKeyBase* key, int32_t channel, bool colour) {
    switch (key->keyType) {
        case SEQ_KEY_REAL: return static_cast<const CRealTrackKey*>(key)->value;
        case SEQ_KEY_AUDIO_EFFECT: return static_cast<const CAudioEffectTrackKey*>(key)->value;
        case SEQ_KEY_COLOUR: {
            if (!colour || channel < 0 || channel > 3) return 0;
            const uint32_t c = static_cast<const CColorTrackKey*>(key)->value;
            // The word 0xFF0000FF gives 1 for alpha and red and 0 for green and blue.
            static const int kShift[4] = {24, 0, 8, 16};  // alpha, red, green, blue
            return float((c >> kShift[channel]) & 0xFF) / 255.0f;
        }
        default: return 0;
    }
}

// The type check guards the downcast: a key of another type, like a null key, comes back as null
// and the caller looks elsewhere or skips it.
const CCurveTrackKey* AsCurveKey(const CTrackKeyBase* key) {
    if (key == nullptr) return nullptr;
    const bool curved = key->keyType == SEQ_KEY_REAL || key->keyType == SEQ_KEY_COLOUR || key->keyType == SEQ_KEY_AUDIO_EFFECT;
    return curved ? static_cast<const CCurveTrackKey*>(key) : nullptr;
}

bool HasCurve(const CCurveTrackKey* key) { return key->curveIndex != -1 || key->embedded != nullptr; }

void BuildChannelPoints(CSequenceParameterTrack* track, int32_t channel, float length) {
    if (size_t(channel) >= track->rows.size()) {
        track->rows.resize(size_t(channel) + 1);
        track->rowBuilt.resize(size_t(channel) + 1, 0);
    }
    // Set before the early return below, so a track without a store counts as built with an empty
    // row. Refresh asks for another build while the row is empty.
    track->rowBuilt[size_t(channel)] = 1;
    std::vector<CurveSample>& points = track->rows[size_t(channel)];
    points.clear();
    const bool colour = track->type == SEQ_TRACK_COLOUR;
    // Colour holds end one frame before the next key.
    const float holdEnd = colour ? 1.0f : 0.0f;
    const float end = length + 1;
    IKeyframeStore* store = track->GetLinkedKeyframeStore();
    if (store == nullptr) return;
    const int32_t n = store->GetKeyframeCount();
    for (int32_t i = 0; i < n; ++i) {
        const Keyframe* k = store->keyframes[size_t(i)];
        const Keyframe* next = i + 1 < n ? store->keyframes[size_t(i) + 1] : nullptr;
        const CCurveTrackKey* key = AsCurveKey(k->KeyOfChannel(channel));
        if (key == nullptr) {
            // Another channel's key serves when it follows a curve; a colour
            // key's packed colour holds all four channels.
            key = AsCurveKey(k->FirstChannelKey());
            if (key == nullptr || (!HasCurve(key) && !colour)) continue;
        }
        if (!HasCurve(key)) {
            const float v = KeyValue(key, channel, colour);
            // A held value becomes two points so that interpolation between them stays flat. A
            // real key at 10 with length 5 gives points at 10 and 15, a colour key at 10 and 14; a
            // length of 1 or less leaves the single start point.
            points.push_back({k->time, v});
            if (!k->stretch) {
                if (k->length > 1) points.push_back({k->time + k->length - holdEnd, v});
            } else if (next == nullptr) {
                if (end - k->time > 1) points.push_back({end, v});
            } else if (next->time > k->time + 1) {
                points.push_back({next->time - holdEnd, v});
            }
            continue;
        }
        // A curve is spread over whole frames. A stretched key at 10 whose next key stands at 25.5
        // gets truncf(15.5) = 15; if the next key is not later, the key's own truncated length
        // stays in use.
        float span = truncf(k->length);
        if (k->stretch) {
            if (next == nullptr) {
                if (!(end > 0)) continue;
                span = truncf(end - k->time);
            } else if (next->time > k->time) {
                span = truncf(next->time - k->time);
            }
        }
        // A key marked embedded whose embedded curve is gone (an audio-effect
        // key whose curve was set to a value naming none drops it and keeps
        // its live table curve) follows the table curve of its index.
        CAnimCurve* curve = key->embeddedFlag != 0 && key->embedded != nullptr ? key->embedded
                                                                               : AnimCurveManager::Get(key->curveIndex);
        if (curve == nullptr) {
            Console_Printf("Could not find anim curve.\n");
            continue;
        }
        if (curve->channels.empty()) continue;
        // A curve with too few channels serves its last one: asking for channel 2 of a one-channel
        // curve samples channel 0.
        const int32_t curveChannel = int32_t(curve->channels.size()) > channel ? channel : int32_t(curve->channels.size()) - 1;
        curve->AppendChannelSamples(track, curveChannel, channel, k->time, span, colour ? 1.0f / 255.0f : 1.0f);
    }
}

// Rebuilds the channel's points when it was never built or the store changed.
void Refresh(CSequenceParameterTrack* track, int32_t channel, float length) {
    bool rebuild = size_t(channel) >= track->rows.size() || !track->rowBuilt[size_t(channel)] ||
                   track->rows[size_t(channel)].empty();
    // The store is asked at most once per counter value, since nothing can have taken a newer
    // stamp while the counter stands still.
    if (track->validationStamp < g_SequenceChangeCounter) {
        track->validationStamp = g_SequenceChangeCounter;
        if (track->KeyframesChangedSince(track->changeStamp)) rebuild = true;
    }
    if (!rebuild) return;
    // Every channel built before is rebuilt with the one asked for; channels
    // never asked for stay unbuilt.
    const size_t known = track->rowBuilt.size();
    // rows and rowBuilt are resized together, so known covers both. The channel asked for may lie
    // past it, which is why the loop bound takes the larger of the two.
    const int32_t n = std::max(int32_t(known), channel + 1);
    for (int32_t i = 0; i < n; ++i) {
        if (i == channel || (size_t(i) < known && track->rowBuilt[size_t(i)])) BuildChannelPoints(track, i, length);
    }
    // Raised to the stamp of the keys just read, so that the same edit does not cause a second
    // rebuild.
    track->changeStamp = std::max(track->changeStamp, track->GetKeyframesStamp());
}

// The last point at or before time (the last of equal times).
int32_t Search(const std::vector<CurveSample>& p, float time) {
    int32_t lo = 0, hi = int32_t(p.size()), mid = hi / 2;
    while (mid != lo) {
        if (p[size_t(mid)].x <= time) lo = mid;
        else hi = mid;
        mid = (lo + hi) / 2;
    }
    return mid;
}

// The audio-effect parameter table of a track: the bus table for 34, else its effect's.
const EffectParamDesc* EffectTable(CSequenceParameterTrack* track, int32_t* count) {
    *count = 0;
    if (track->subType == 34) return AudioBus_GetParamTable(count);
    auto* effectTrack = static_cast<CSequenceAudioEffectTrack*>(track);
    if (effectTrack->effect == nullptr) return nullptr;
    return static_cast<AudioEffectStruct*>(effectTrack->effect)->GetParamTable(count);
}

// Refreshes the channel's points, then reads them. A channel without points gives false and leaves
// *out alone, which lets callers preset a default. Past the last point the last value holds;
// before the first, an audio-effect track works from its parameter table's default while the other
// kinds hold the first value.
bool EvaluateChannel(CSequenceParameterTrack* track, int32_t channel, float time, float length, float* out) {
    if (out == nullptr || channel < 0) return false;
    Refresh(track, channel, length);
    const std::vector<CurveSample>& p = track->rows[size_t(channel)];
    if (p.empty()) return false;
    if (track->type == SEQ_TRACK_AUDIO_EFFECT) {
        if (time > p.back().x) {
            *out = p.back().y;
            return true;
        }
        const int32_t i = Search(p, time);
        int32_t count = 0;
        const EffectParamDesc* table = EffectTable(track, &count);
        const double defaultValue = table != nullptr && channel < count ? table[channel].defaultValue : 0.0;
        const bool integer = table != nullptr && channel < count && table[channel].isInteger;
        const bool before = time < p[0].x;
        if (track->interpolation != 0 && size_t(i) + 1 < p.size()) {
            // Ahead of the first point the ramp runs from the default at time 0. With default 1, a
            // first point {10, 3} and time 5, f is 0.5 and the result is 2.
            const CurveSample a = before ? CurveSample{0, float(defaultValue)} : p[size_t(i)];
            const CurveSample b = before ? p[0] : p[size_t(i) + 1];
            // Channel 0 is not blended: it keeps the left point's value until the next point is
            // reached.
            if (channel == 0) {
                *out = a.y;
                return true;
            }
            const float span = b.x - a.x;
            if (!(span > 0)) return a.y != 0;
            const float f = (time - a.x) / span;
            float v = (1 - f) * a.y + f * b.y;
            // A blend halfway between 2 and 5 is 3.5, and an integer parameter takes 3.
            if (integer) v = floorf(v);
            *out = v;
            return true;
        }
        *out = before ? float(defaultValue) : p[size_t(i)].y;
        return true;
    }
    if (time < p[0].x) {
        *out = p[0].y;
        return true;
    }
    if (time > p.back().x) {
        *out = p.back().y;
        return true;
    }
    const int32_t i = Search(p, time);
    if (track->interpolation != 0 && size_t(i) + 1 < p.size()) {
        const CurveSample a = p[size_t(i)], b = p[size_t(i) + 1];
        // Two points at the same time would divide by zero, so f falls back to 0 and the left
        // value is used.
        const float f = b.x - a.x > 0 ? (time - a.x) / (b.x - a.x) : 0;
        *out = (1 - f) * a.y + f * b.y;
    } else {
        *out = p[size_t(i)].y;
    }
    return true;
}

bool Usable(CSequenceBaseTrack* track) {
    if (!track->IsEnabled()) return false;
    IKeyframeStore* store = track->GetKeyframeStore();
    return store != nullptr && store->GetKeyframeCount() > 0;
}

// The last track of the link chain.
CSequenceBaseTrack* ChainEnd(CSequenceBaseTrack* track) {
    // Ends at the last track before a link back to the starting one. The step limit also ends a
    // chain that runs into a loop which does not include the start.
    CSequenceBaseTrack* t = track;
    for (int32_t steps = 0; steps < 1024; ++steps) {
        CSequenceBaseTrack* next = t->GetLinkedTrack();
        if (next == nullptr || next == track) break;
        t = next;
    }
    return t;
}

}  // namespace

bool SequenceTrack_EvaluateLinked(CSequenceBaseTrack* track, int32_t channel, float time, float length, float* out) {
    CSequenceBaseTrack* t = ChainEnd(track);
    if (!IsParameterKind(t->type) || !Usable(t)) return false;
    return EvaluateChannel(static_cast<CSequenceParameterTrack*>(t), channel, time, length, out);
}

bool SequenceColorTrack_Evaluate(CSequenceBaseTrack* track, float time, float length, uint32_t* out) {
    CSequenceBaseTrack* t = ChainEnd(track);
    if (t->type != SEQ_TRACK_COLOUR || !Usable(t)) return false;
    // In channel order alpha, red, green, blue. All four must evaluate, or the caller's colour
    // stays unchanged.
    float v[4] = {1, 1, 1, 1};
    for (int32_t c = 0; c < 4; ++c)
        if (!EvaluateChannel(static_cast<CSequenceParameterTrack*>(t), c, time, length, &v[c])) return false;
    // Clamps to 0-255 before packing, so {1, 1, 0.5, 0} becomes 0xFF007FFF, with alpha on top and
    // red in the low byte.
    auto byte = [](float f) { return std::min<uint32_t>(255, uint32_t(std::max(0, int32_t(f * 255)))); };
    *out = (byte(v[0]) << 24) | (byte(v[3]) << 16) | (byte(v[2]) << 8) | byte(v[1]);
    return true;
}

// Computes the area under a channel's points from one time to another. It reads the rows as they
// were last built and does not build or refresh them, so the channel has to be evaluated on this
// track first; otherwise the result is false.
bool SequenceParameterTrack_Integrate(CSequenceParameterTrack* track, int32_t channel, float from, float to, float* out) {
    if (out == nullptr || channel < 0 || !Usable(track)) return false;
    if (size_t(channel) >= track->rows.size() || !track->rowBuilt[size_t(channel)]) return false;
    const std::vector<CurveSample>& p = track->rows[size_t(channel)];
    if (p.empty()) return false;
    const float d = to - from;
    if (d <= 0) {
        *out = 0;
        return true;
    }
    if (p.size() == 1) {
        *out = d * p[0].y;
        return true;
    }
    float sum = 0;
    // Time before the first point counts at that point's value: from 0 to 10 with a first point
    // {4, 2} adds 4 * 2 = 8 here.
    const float before = std::min(p[0].x, to) - from;
    if (before > 0) sum += before * p[0].y;
    size_t stop = 0;
    for (size_t i = 0; i + 1 < p.size() && to > p[i].x; ++i) {
        const CurveSample a = p[i], b = p[i + 1];
        stop = i + 1;
        if (from < b.x) {
            // w is the covered width of this segment and s the part of the segment that lies
            // before from. With points {0, 0} and {10, 10} and the range 2 to 6, w goes from 6 to
            // 4, the slope is 1 and the start value 2, so the linear case adds 8 + 8 = 16.
            float w = std::min(b.x, to) - a.x;
            if (w > 0) {
                const float s = from - a.x;
                if (s > 0) w -= s;
                if (track->interpolation == 1) {
                    const float slope = (b.y - a.y) / (b.x - a.x);
                    const float start = s > 0 ? a.y + slope * s : a.y;
                    sum += slope * 0.5f * w * w + start * w;
                } else {
                    sum += w * a.y;
                }
            }
        }
        if (b.x >= to) break;
    }
    if (to - p[stop].x > 0) sum += (to - p[stop].x) * p[stop].y;
    *out = sum > 0 ? sum : 0;
    return true;
}
