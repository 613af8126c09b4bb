// Source spatialisation: a source's position, velocity and direction relative
// to the listener give a distance gain by its distance model, a cone gain, a
// doppler pitch factor and a panning over the device's speakers.
#include <math.h>

#include <algorithm>

#include "runner/audio/zbal/ZBOpenAL/AL.h"
#include "runner/audio/zbal/ZBOpenAL/ALdevice.h"
#include "runner/audio/zbal/ZBOpenAL/ALtypes.h"

namespace {

struct Vec3 {
    float x, y, z;
};

Vec3 Load(const float* v) { return {v[0], v[1], v[2]}; }
Vec3 Sub(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 Cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float Length(Vec3 a) { return sqrtf(Dot(a, a)); }
// A zero vector stays zero.
Vec3 Normalise(Vec3 a) {
    float length = Length(a);
    if (length == 0.0f) return a;
    return {a.x / length, a.y / length, a.z / length};
}

// The lower bound is applied first, so with maximum below reference the result is maximum. The
// clamped models test for that order before calling.
float Clamp(float distance, float reference, float maximum) { return std::min(std::max(distance, reference), maximum); }

// With ref 1 and roll 1, a distance of 4 gives 1 / 4. Unclamped distances below ref can exceed 1:
// ref 1, roll 0.5 and distance 0 give 1 / 0.5 = 2.
float InverseGain(float distance, float ref, float roll) {
    float denominator = ref + roll * (distance - ref);
    return ref > 0.0f && denominator > 0.0f ? ref / denominator : 1.0f;
}

// Only the far end is capped here. A roll above 1 can take the result below zero, which the
// minGain floor in CalcSourceGains then lifts.
float LinearGain(float distance, float ref, float max, float roll) {
    return max != ref ? 1.0f - roll * (std::min(distance, max) - ref) / (max - ref) : 1.0f;
}

// Distance zero returns 1 because a negative power of zero would be infinite. With ref 1 and roll
// 2, distance 4 gives 1 / 16.
float ExponentGain(float distance, float ref, float roll) {
    return distance > 0.0f && ref > 0.0f ? static_cast<float>(pow(static_cast<double>(distance) / ref, -roll)) : 1.0f;
}

float DistanceGain(int32_t model, float distance, float ref, float max, float roll) {
    switch (model) {
        case kZbalInverseDistance: return InverseGain(distance, ref, roll);
        case kZbalInverseDistanceClamped:
            return max < ref ? 1.0f : InverseGain(Clamp(distance, ref, max), ref, roll);
        case kZbalLinearDistance: return LinearGain(distance, ref, max, roll);
        case kZbalLinearDistanceClamped:
            return max < ref ? 1.0f : LinearGain(Clamp(distance, ref, max), ref, max, roll);
        case kZbalExponentDistance: return ExponentGain(distance, ref, roll);
        case kZbalExponentDistanceClamped:
            return max < ref ? 1.0f : ExponentGain(Clamp(distance, ref, max), ref, roll);
        // The inverse curve times a fade that is 1 at ref and 0 at max. With ref 1, max 5, roll 1
        // and distance 3, the fade is 0.5 to the power 0.6, about 0.66, and the gain about 0.22.
        case kZbalInverseDistanceScaled: {
            if (!(ref < max && ref > 0.0f)) return 1.0f;
            float c = Clamp(distance, ref, max);
            float d = ref + roll * (c - ref);
            if (!(d > 0.0f)) return 1.0f;
            double fade = pow(static_cast<double>(max - c) / (max - ref), static_cast<double>(c) / max);
            return static_cast<float>(fade * ref / d);
        }
        case kZbalExponentDistanceScaled: {
            if (!(ref < max && ref > 0.0f)) return 1.0f;
            float c = Clamp(distance, ref, max);
            double fade = pow(static_cast<double>(max - c) / (max - ref), static_cast<double>(c) / max);
            return static_cast<float>(fade * pow(static_cast<double>(c) / ref, -roll));
        }
        default: return 1.0f;
    }
}

// Angles are in degrees. With inner 60, outer 120 and outerGain 0.2, an angle of 90 is halfway
// through the band and gives 1 + 0.5 * -0.8 = 0.6.
float ConeGain(float angle, float inner, float outer, float outerGain) {
    if (angle < inner) return angle > outer ? outerGain : 1.0f;
    if (angle <= outer) {
        // Equal angles leave no band to fade over: the edge is inside the cone.
        if (outer <= inner) return 1.0f;
        return 1.0f + (angle - inner) / (outer - inner) * (outerGain - 1.0f);
    }
    return outerGain;
}

}  // namespace

// Rows run clockwise from straight ahead: right is 128, behind 256, left 384. The position within
// a quadrant is the ratio r / (f + r), not a true angle, so no trigonometry is needed. A zero
// vector gives row 0.
int32_t PanTableRow(float forward, float rightward) {
    float f = fabsf(forward), r = fabsf(rightward);
    int32_t e = f + r == 0.0f ? 0 : static_cast<int32_t>(r * 128.0f / (f + r) + 0.5f);
    int32_t q = forward >= 0.0f ? e : 256 - e;
    int32_t row = rightward >= 0.0f ? q : 512 - q;
    // A direction barely left of ahead rounds e to 0 and yields 512, one full turn, which has to
    // wrap to the front row.
    return row == kPanTableRows ? 0 : row;
}

void CalcSourceGains(const ALsource* source, const ALCcontext_struct* context, const ALCdevice_struct* device, float g,
                     SourceGains* out, bool pan) {
    // 1. Listener space.
    Vec3 p, v, d, w;
    if (source->relative) {
        p = Load(source->position);
        v = Load(source->velocity);
        d = Load(source->direction);
        w = {0.0f, 0.0f, 0.0f};
    } else {
        Vec3 a = Normalise(Load(context->listenerAt));
        Vec3 u = Normalise(Load(context->listenerUp));
        Vec3 r = Normalise(Cross(a, u));
        // Axes are right, up and backward, so a source ahead has negative z. The default
        // orientation leaves vectors unchanged.
        auto toListener = [&](Vec3 x) { return Vec3{Dot(r, x), Dot(u, x), -Dot(a, x)}; };
        // Only the position is taken relative to the listener's; velocities and direction are just
        // rotated.
        p = toListener(Sub(Load(source->position), Load(context->listenerPosition)));
        v = toListener(Load(source->velocity));
        d = toListener(Load(source->direction));
        w = toListener(Load(context->listenerVelocity));
    }
    // 2. Towards the listener.
    Vec3 t = Normalise(Vec3{-p.x, -p.y, -p.z});
    Vec3 dn = Normalise(d);
    float distance = Length(p);

    // 3-5. Distance gain, cone gain, the source's gain.
    float ref = source->referenceDistance, max = source->maxDistance;
    float distanceGain = DistanceGain(source->distanceModel, distance, ref, max, source->rolloffFactor);
    // Rounding can push the dot product of two unit vectors slightly past 1, where acosf returns
    // NaN.
    float cosine = std::min(1.0f, std::max(-1.0f, Dot(t, dn)));
    float angle = acosf(cosine) * 180.0f / 3.1415927f;
    float cone = ConeGain(angle, source->coneInnerAngle, source->coneOuterAngle, source->coneOuterGain);
    // The minGain floor comes before the listener gain, so a listener gain of zero still silences
    // the source.
    float gain = std::max(source->minGain, distanceGain * g * cone) * context->listenerGain;

    for (float& value : out->gains) value = 0.0f;
    const int32_t channels = std::min(device->channelCount, kMaxSpeakers);
    // 6. Not spatialised.
    if (source->direct) {
        for (int32_t i = 0; i < channels; ++i) out->gains[i] = gain;
        out->pitchFactor = 1.0f;
        return;
    }

    // 7. Doppler.
    float df = source->dopplerFactor * context->dopplerFactor;
    if (df == 0.0f) {
        out->pitchFactor = 1.0f;
    } else {
        float ss = context->speedOfSound * context->dopplerVelocity;
        float limit = ss / df;
        float vs = Dot(t, v), vl = Dot(t, w);
        // Positive vs means approaching, which raises the pitch: at speed of sound 343.3 and
        // factor 1, vs 34.33 gives about 1.11. Setting vs to one below the limit leaves a divisor
        // of df instead of zero.
        if (vs >= limit) vs = limit - 1.0f;
        else if (vs <= -limit) vs = 1.0f - limit;
        if (vl >= limit) vl = limit - 1.0f;
        else if (vl <= -limit) vl = 1.0f - limit;
        out->pitchFactor = (ss - df * vl) / (ss - df * vs);
    }

    // 8. Panning.
    float m = std::max(ref, distance);
    float x = m > 0.0f ? p.x / m : p.x;
    float z = m > 0.0f ? p.z / m : p.z;
    int32_t row = PanTableRow(-z, x);
    float h = sqrtf(x * x + z * z);
    float base = (1.0f - h) / sqrtf(static_cast<float>(device->channelCount));
    for (int32_t i = 0; i < channels; ++i) {
        // Output gains are indexed by channel, the panning table by speaker id.
        int32_t speaker = device->speakerMap[i];
        if (speaker == kSpeakerLowFrequency || !pan) out->gains[i] = gain;
        else out->gains[i] = (h * device->panning[row][speaker] + base) * gain;
    }
}
