// The effects: each one's impulse and step responses against references
// written here from the effects' formulas, their clamping, bypass and
// device-change behaviour.
#include <float.h>
#include <gtest/gtest.h>
#include <math.h>

#include <functional>
#include <memory>
#include <vector>

#include "runner/audio/zbal/AudioEffects.h"

namespace {

constexpr AudioDeviceFormat kStereo48{48000, 2};
constexpr AudioDeviceFormat kMono48{48000, 1};

// The cast gives null when the effect created for the type is not a T, and a test then fails at
// its first use. The vector ends with this call, so the parameter pointer is good only during
// creation. Entry 0 is the bypass flag; the effect's own parameters follow in SetParameter's
// order.
template <typename T>
std::shared_ptr<T> Make(int32_t type, std::vector<double> params, AudioDeviceFormat format = kStereo48) {
    return std::dynamic_pointer_cast<T>(AudioEffect_Create(type, params.data(), format));
}

// An impulse (1 then 0) or a step (0.5 throughout) on every channel.
std::vector<float> Signal(bool impulse, int32_t frames, int32_t channels) {
    // Samples are interleaved by frame, so the first `channels` entries are frame 0, and setting
    // just those puts the impulse on every channel at once.
    std::vector<float> s(static_cast<size_t>(frames * channels), impulse ? 0.0f : 0.5f);
    if (impulse)
        for (int32_t c = 0; c < channels; ++c) s[static_cast<size_t>(c)] = 1.0f;
    return s;
}

// Runs the effect in blocks of 64 frames.
std::vector<float> Feed(AudioEffect& effect, std::vector<float> s, int32_t channels) {
    // The division drops an incomplete last frame, whose samples come back unprocessed.
    const int32_t frames = static_cast<int32_t>(s.size()) / channels;
    // The last block holds what is left: 200 frames go through as 64, 64, 64 and 8, so state
    // carried over block edges is exercised too.
    for (int32_t f = 0; f < frames; f += 64)
        effect.Process(s.data() + f * channels, channels, std::min(64, frames - f));
    return s;
}

// Compares an effect's output with a per-sample reference (frame, channel, input) -> output.
void ExpectResponse(AudioEffect& effect, bool impulse, int32_t frames, int32_t channels,
                    const std::function<float(int32_t, int32_t, float)>& reference, float tolerance = 0.0f) {
    std::vector<float> in = Signal(impulse, frames, channels);
    std::vector<float> out = Feed(effect, in, channels);
    for (int32_t f = 0; f < frames; ++f)
        for (int32_t c = 0; c < channels; ++c) {
            const size_t i = static_cast<size_t>(f * channels + c);
            ASSERT_NEAR(out[i], reference(f, c, in[i]), tolerance) << "frame " << f << " channel " << c;
        }
}

TEST(ZbalEffect, FactoryRefusesUnknownTypesWithoutTakingAnId) {
    // Only the id outlives this statement, since the effect itself is released at its end. The two
    // refused types must not use up an id, so the next effect gets exactly before + 1.
    const int32_t before = AudioEffect_Create(kEffectGain, nullptr, kStereo48)->id;
    EXPECT_EQ(AudioEffect_Create(12, nullptr, kStereo48), nullptr);
    EXPECT_EQ(AudioEffect_Create(-1, nullptr, kStereo48), nullptr);
    EXPECT_EQ(AudioEffect_Create(kEffectGain, nullptr, kStereo48)->id, before + 1);
    // Null parameters must be accepted for every type in the range.
    for (int32_t type = 0; type < kEffectTypeCount; ++type) EXPECT_NE(AudioEffect_Create(type, nullptr, kStereo48), nullptr);
}

TEST(ZbalEffect, BypassAndClampingRules) {
    auto gain = Make<GainEffect>(kEffectGain, {0, -1});
    EXPECT_EQ(gain->Gain(), 0.0);
    struct Case {
        double value;
        // The order matters: -3 comes after a true case, so a value that was ignored instead of
        // clamped would leave the effect bypassed and fail. Any positive value, however small,
        // counts as on.
        bool bypassed;
    } cases[] = {{0.0001, true}, {-3, false}, {NAN, false}, {7, true}, {0, false}};
    for (const Case& c : cases) {
        gain->SetParameter(0, c.value);
        EXPECT_EQ(gain->Bypassed(), c.bypassed) << c.value;
    }
    gain->SetParameter(5, 3.0);  // not a gain parameter: nothing changes
    EXPECT_EQ(gain->Gain(), 0.0);
    // NaN has to come out as the lower bound. A plain std::clamp would hand it back, because both
    // of its comparisons with NaN are false.
    EXPECT_EQ(AudioEffect_Clamp(NAN, 1, 100), 1.0);

    // The parameters after the bypass flag are frequency and Q. Q is held to 1..100, so 500
    // becomes 100 and a later 0 becomes 1.
    auto lpf = Make<LPF2Effect>(kEffectLPF2, {0, 500, 500});
    EXPECT_EQ(lpf->Q(), 100.0);
    lpf->SetParameter(2, 0);
    EXPECT_EQ(lpf->Q(), 1.0);
    lpf->SetParameter(1, 30000);
    // The upper frequency limit follows the sample rate at 0.45 of it: 0.45 * 48000 = 21600 here,
    // and 0.45 * 44100 = 19845 for the 44.1 kHz effect below. The lower limit is 10.
    EXPECT_EQ(lpf->Freq(), 21600.0);
    lpf->SetParameter(1, 5);
    EXPECT_EQ(lpf->Freq(), 10.0);
    auto lpf44 = Make<LPF2Effect>(kEffectLPF2, {0, 30000, 1}, {44100, 2});
    EXPECT_EQ(lpf44->Freq(), 19845.0);
}

TEST(ZbalEffect, SmoothedAndRampedParametersFollowTheirTargets) {
    EXPECT_NEAR(SmoothedParam::kCoefficient, 0.9741597840043463, 1e-15);
    SmoothedParam smoothed(0.0);
    smoothed.Set(1.0);
    // The distance to the target shrinks by the coefficient at each step. After 26 steps it is
    // about 0.506, so the value is 0.494; step 27 leaves 0.493 and takes the value to 0.507, just
    // past the middle.
    for (int i = 0; i < 26; ++i) smoothed.Advance();
    EXPECT_LT(smoothed.current, 0.5);
    EXPECT_GT(smoothed.Advance(), 0.5);

    RampedParam ramp(0.0f);
    ramp.Set(1.0f);
    EXPECT_EQ(ramp.Advance(), 1.0f / 720.0f);
    // With the call above this makes 720 steps. Their summed float increments may miss 1 by a
    // rounding error, so exact equality is asked only of the following call.
    for (int i = 1; i < 720; ++i) ramp.Advance();
    EXPECT_EQ(ramp.Advance(), 1.0f);  // frame 721 on: the target exactly
    ramp.Set(0.0f);
    for (int i = 0; i < 360; ++i) ramp.Advance();
    const float mid = ramp.current;
    ramp.Set(1.0f);  // a full new ramp from where it stands
    // The ramp was cut off halfway, at about 0.5, yet the count goes back to the full 720 rather
    // than to the 360 that were left, and the step is the remaining distance spread over all 720
    // frames.
    EXPECT_EQ(ramp.remaining, 720);
    EXPECT_FLOAT_EQ(ramp.step, (1.0f - mid) / 720.0f);
}

TEST(ZbalEffect, GainScalesEveryChannel) {
    auto gain = Make<GainEffect>(kEffectGain, {0, 0.25});
    // Ten channels go through an effect created for a stereo device, so gain must work from the
    // channel count given to Process. Scaling by 0.25 is exact in float, which allows the zero
    // tolerance.
    for (bool impulse : {true, false})
        ExpectResponse(*gain, impulse, 16, 10, [](int32_t, int32_t, float x) { return x * 0.25f; });
}

// ---- bit crusher ----

TEST(ZbalEffect, BitcrusherMatchesItsHoldAndQuantiser) {
    const double gain = 1.5, mix = 0.6;
    const int32_t factor = 4, resolution = 4;
    auto crusher = Make<BitcrusherEffect>(kEffectBitcrusher, {0, gain, factor, resolution, mix});
    // Resolution 4 gives 8 levels: negative values are rounded to eighths and positive ones to
    // sevenths, so that both 1 and -1 can be reached exactly.
    const double levels = pow(2.0, resolution - 1);
    double held[2] = {};
    for (bool impulse : {true, false}) {
        // 200 is a multiple of the hold factor 4, so the frame number f, which restarts at 0 for
        // the step, stays in line with a hold count that runs on in the effect.
        ExpectResponse(*crusher, impulse, 200, 2, [&](int32_t f, int32_t c, float x) {
            // The gain is applied before the clamp. The impulse becomes 1.5, then 1, and is held
            // for frames 0 to 3. The step becomes 0.75, then round(5.25) / 7 = 5/7. Between
            // samplings the held value is quantised again, which leaves it where it was.
            if (f % factor == 0) held[c] = std::clamp(x * gain, -1.0, 1.0);
            const double q = held[c] > 0 ? levels - 1 : levels;
            held[c] = round(held[c] * q) / q;
            return static_cast<float>(static_cast<float>((1 - static_cast<float>(mix)) * x) +
                                      static_cast<float>(mix) * held[c]);
        });
    }
}

TEST(ZbalEffect, BitcrusherEdgeCases) {
    // Resolution 2, full mix, every frame sampled: one positive step, two negative.
    auto crusher = Make<BitcrusherEffect>(kEffectBitcrusher, {0, 1, 1, 2, 1});
    // Resolution 2 gives 2 levels: 0.3 rounds to 0 and 0.6 to 1 on the positive side, while -0.6 *
    // 2 = -1.2 rounds to -1 and is divided back to -0.5.
    std::vector<float> s = {0.3f, 0.6f, -0.6f, 1.0f, -1.0f};
    crusher->Process(s.data(), 1, 5);
    EXPECT_EQ(s, (std::vector<float>{0.0f, 1.0f, -0.5f, 1.0f, -1.0f}));
    // Mix 0: the output is the input; the integer parameters are truncated.
    auto dry = Make<BitcrusherEffect>(kEffectBitcrusher, {0, 1, 3.7, 16.9, 0});
    EXPECT_EQ(dry->Factor(), 3);
    EXPECT_EQ(dry->Resolution(), 16);
    ExpectResponse(*dry, false, 32, 2, [](int32_t, int32_t, float x) { return x; });
}

// ---- compressor ----

TEST(ZbalEffect, CompressorFollowsItsEnvelope) {
    const double ingain = 2, threshold = 0.25, ratio = 4, attack = 0.01, release = 0.1, outgain = 0.5;
    auto comp = Make<CompressorEffect>(kEffectCompressor, {0, ingain, threshold, ratio, attack, release, outgain},
                                       kMono48);
    // One-pole coefficients for the time constants in samples: 480 for the attack and 4800 for the
    // release. After that many samples the distance to the target has fallen to 1/e.
    const double ka = exp(-1.0 / (48000 * attack)), kr = exp(-1.0 / (48000 * release));
    double envelope = 0;
    for (bool impulse : {true, false}) {
        ExpectResponse(
            *comp, impulse, 400, 1,
            [&](int32_t, int32_t, float x) {
                const double v = x * ingain;
                // Level above the threshold in decibels. A zero sample gives minus infinity, which
                // the next line turns into 0, so silence never reaches the envelope as an infinity
                // or a NaN.
                const double level = 20 * log10(fabs(v)) - 20 * log10(threshold);
                const double over = level > 0 ? level : 0;
                // A level above the envelope uses the attack coefficient, any other the release.
                // The envelope is declared outside the loop because the step run starts from what
                // the impulse left.
                envelope = over + (envelope - over) * (over > envelope ? ka : kr);
                // The step gives v = 1, which is 12.04 dB over the threshold. A settled envelope
                // at ratio 4 would take off 9.03 dB, a factor of 0.354, and the output gain would
                // bring the sample to 0.177.
                return static_cast<float>(v * pow(10.0, (envelope / ratio - envelope) / 20) * outgain);
            },
            1e-6f);
    }
}

TEST(ZbalEffect, CompressorWithRatioOneOrSilenceDoesNotReduce) {
    // At ratio 1 the reduction envelope / ratio - envelope is 0 whatever the envelope holds, so
    // even a signal far above the 0.001 threshold keeps its level.
    auto flat = Make<CompressorEffect>(kEffectCompressor, {0, 1, 0.001, 1, 0.001, 0.01, 1});
    ExpectResponse(*flat, false, 64, 2, [](int32_t, int32_t, float x) { return x; }, 1e-7f);
    auto comp = Make<CompressorEffect>(kEffectCompressor, {0, 1, 0.01, 10, 0.001, 0.01, 1});
    Feed(*comp, Signal(false, 64, 2), 2);
    const double loud = comp->Envelope();
    EXPECT_GT(loud, 0);
    // 128 stereo frames, or 2.7 ms, of silence against a release of 10 ms: the envelope is on its
    // way down, and zero input must still give exact zeros.
    std::vector<float> silence = Feed(*comp, std::vector<float>(256, 0.0f), 2);
    EXPECT_LT(comp->Envelope(), loud);
    for (float s : silence) EXPECT_EQ(s, 0.0f);
}

// ---- delay ----

TEST(ZbalEffect, DelayRecordsWithFeedbackAndMixes) {
    const float time = 0.001f, feedback = 0.5f, mix = 0.75f;  // 48 frames
    auto delay = Make<DelayEffect>(kEffectDelay, {0, time, feedback, mix});
    const int32_t length = 1 + 5 * 48000;
    ASSERT_EQ(delay->Line().frames, length);
    // The float 0.001f is slightly more than 0.001, so the span is about 48.000002 and not 48. The
    // tiny fraction still enters the interpolation below, and it has to, because the comparison is
    // exact.
    const double span = 48000.0 * time;
    const int32_t d = static_cast<int32_t>(span);
    std::vector<std::vector<float>> line(2, std::vector<float>(static_cast<size_t>(length), 0.0f));
    int32_t w[2] = {};
    for (bool impulse : {true, false}) {
        ExpectResponse(*delay, impulse, 300, 2, [&](int32_t, int32_t c, float x) {
            auto& l = line[static_cast<size_t>(c)];
            // w is the frame written last, and reading comes before writing, so the delay is one
            // frame longer than d. The impulse of frame 0 is stored at index 1 and is read back at
            // frame 49, where the output is about 0.75.
            int32_t r0 = w[c] - d;
            while (r0 < 0) r0 += length;
            // The neighbour is the next older frame, wrapping at the start of the line; the
            // fraction of the span leans the result towards it.
            const int32_t r1 = r0 == 0 ? length - 1 : r0 - 1;
            const float a = l[static_cast<size_t>(r0)], b = l[static_cast<size_t>(r1)];
            const float delayed = static_cast<float>(a + (b - a) * (span - d));
            w[c] = (w[c] + 1) % length;
            // Feedback stores the delayed sample with the input, so each echo returns at half the
            // height of the one before.
            l[static_cast<size_t>(w[c])] = delayed * feedback + x;
            return static_cast<float>(static_cast<float>(x * (1 - mix)) + delayed * mix);
        });
    }
}

TEST(ZbalEffect, DelayTimeZeroReadsThePreviousFrameAndBypassKeepsRecording) {
    auto delay = Make<DelayEffect>(kEffectDelay, {0, 0, 0, 1}, kMono48);
    std::vector<float> s = {1, 2, 3};
    delay->Process(s.data(), 1, 3);
    // With a full mix only the delayed signal is heard: the first output is the still empty line,
    // then 1 and 2 follow one frame late.
    EXPECT_EQ(s, (std::vector<float>{0, 1, 2}));
    delay->SetParameter(0, 1);
    s = {7, 8};
    delay->Process(s.data(), 1, 2);
    EXPECT_EQ(s, (std::vector<float>{7, 8}));
    delay->SetParameter(0, 0);
    s = {0};
    delay->Process(s.data(), 1, 1);
    // The 8 went in while the effect was bypassed. Getting it back shows that the line was written
    // and moved on in that time; a line that had stood still would give 3.
    EXPECT_EQ(s[0], 8.0f);
    // A device change clears the line.
    delay->Configure({44100, 1});
    EXPECT_EQ(delay->Line().frames, 1 + 5 * 44100);
    s = {0};
    delay->Process(s.data(), 1, 1);
    EXPECT_EQ(s[0], 0.0f);
}

TEST(ZbalEffect, DelayTimeChangeGlidesOverTheRamp) {
    auto delay = Make<DelayEffect>(kEffectDelay, {0, 0.2, 0, 1}, kMono48);
    // A ramp through the line: each output is the line position read, so its
    // change per frame shows how fast the read point moves.
    std::vector<float> ramp(48000 * 3);
    // The values stay below 2^24, so each is an exact float and differences of outputs can be
    // compared exactly.
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<float>(i);
    // The first second fills the line far enough for the longer delay. At the end of the glide the
    // read point is about 720 frames into the ramp; with less material it would reach frames never
    // written.
    std::vector<float> before(ramp.begin(), ramp.begin() + 48000), after(ramp.begin() + 48000, ramp.end());
    Feed(*delay, before, 1);
    delay->SetParameter(1, 1.0);
    std::vector<float> out = Feed(*delay, after, 1);
    // The delay grows from 9600 to 48000 frames over 720 frames, 53.3 per frame, while the write
    // position advances by 1. The read point therefore runs backwards by about 52.3 per frame.
    const double perFrame = 0.8 * 48000 / 720;  // the glide; a jump would be 38400 at once
    for (size_t i = 1; i < 720; ++i) ASSERT_NEAR(out[i] - out[i - 1], 1.0 - perFrame, 1.0) << i;
    // The two differences around the end of the glide are left out. After them the delay is a
    // whole number of frames, so each output is exactly one above the last.
    for (size_t i = 722; i < out.size(); ++i) ASSERT_EQ(out[i] - out[i - 1], 1.0f) << i;
    EXPECT_NEAR(out.back(), after.back() - 48001, 1.0);
}

// ---- tremolo ----

TEST(ZbalEffect, TremoloMultipliesByItsWave) {
    const double rate = 100.0 / 48, intensity = 0.7, offset = 0.25;  // 2.0833 Hz, 48000 Hz
    for (int32_t shape = 0; shape < kLfoShapeCount; ++shape) {
        auto trem = Make<TremoloEffect>(kEffectTremolo, {0, rate, intensity, offset, double(shape)});
        const double* table = LfoShapeTables_Get(shape);
        // The second channel starts a quarter of a cycle ahead, so the channels read different
        // parts of the wave.
        double phase[2] = {0, offset};
        ExpectResponse(*trem, false, 3000, 2, [&](int32_t, int32_t c, float x) {
            const double pos = phase[c] * 512;
            const int32_t i = static_cast<int32_t>(pos);
            // The wave is read between two neighbours of its 512 entries, the last one paired with
            // the first. At intensity 0.7 a wave value of 0 leaves 0.3 of the input and a value of
            // 1 leaves all of it.
            const double v = table[i % 512] + (table[(i + 1) % 512] - table[i % 512]) * (pos - i);
            phase[c] += rate / 48000;
            if (phase[c] >= 1) phase[c] -= 1;
            return static_cast<float>(static_cast<float>((1 - intensity) * x) + x * v * intensity);
        });
    }
    EXPECT_DOUBLE_EQ(LfoShapeTables_Get(kLfoSine)[128], 0.5);
    EXPECT_DOUBLE_EQ(LfoShapeTables_Get(kLfoTriangle)[256], 1.0);
}

TEST(ZbalEffect, TremoloSquareAlternatesChannelsAndRateZeroStandsStill) {
    auto trem = Make<TremoloEffect>(kEffectTremolo, {0, 20, 1, 0.5, 3});
    std::vector<float> out = Feed(*trem, Signal(false, 2400, 2), 2);  // one period of 20 Hz
    // The frames lie 10 away from the edges at 0, 1200 and 2400. One table entry lasts 2400 / 512
    // = 4.7 frames, so the interpolated slope between the two square levels is avoided.
    for (int32_t f : {10, 1190, 1210, 2390}) {
        const float even = out[static_cast<size_t>(2 * f)], odd = out[static_cast<size_t>(2 * f + 1)];
        EXPECT_TRUE((even == 0 && odd == 0.5f) || (even == 0.5f && odd == 0)) << f;
        // The offset of 0.5 puts the channels in opposite halves: the first is silent for 1200
        // frames while the second is at full level, and then they swap.
        EXPECT_EQ(even == 0, f < 1200) << f;
    }
    auto still = Make<TremoloEffect>(kEffectTremolo, {0, 0, 1, 0, 1});
    Feed(*still, Signal(false, 100, 2), 2);
    EXPECT_EQ(still->Lfo(0).phase, 0.0);
    // A device change re-aligns the phases on oscillator 0 plus each one's offset.
    auto moving = Make<TremoloEffect>(kEffectTremolo, {0, 10, 1, 0.75, 0});
    Feed(*moving, Signal(false, 1000, 2), 2);
    moving->Configure({44100, 2});
    const double p = moving->Lfo(0).phase;
    // After 1000 frames at 10 Hz oscillator 0 stands near 0.208, so oscillator 1 belongs near
    // 0.958. The increment must also be worked out anew for the new rate, or the tremolo would
    // change speed.
    EXPECT_DOUBLE_EQ(moving->Lfo(1).phase, fmod(p + 0.75, 1.0));
    EXPECT_DOUBLE_EQ(moving->Lfo(1).increment, 10.0 / 44100);
}

// ---- filters ----

TEST(ZbalEffect, BiquadsMatchTheirDifferenceEquation) {
    struct Case {
        int32_t type;
        double freq, q, gain;
    } cases[] = {{kEffectHPF2, 1000, 0.7, 1},  {kEffectLPF2, 800, 2, 1},    {kEffectPeakEQ, 1500, 3, 4},
                 {kEffectHiShelf, 5000, 1, 0.25}, {kEffectLoShelf, 300, 1.5, 8}};
    for (const Case& k : cases) {
        for (bool impulse : {true, false}) {
            // Each run gets a new effect because the reference histories below start at zero. The
            // temporary vector lives until the end of this statement, long enough for the pointer
            // passed to the call.
            auto effect = AudioEffect_Create(k.type, std::vector<double>{0, k.freq, k.q, k.gain}.data(), kStereo48);
            // The constant is 2 pi rounded to float and widened again, not the double value. Q is
            // raised to at least 1 as the effects do, so the high-pass entry with 0.7 is computed
            // with 1.
            const double w0 = k.freq * 6.2831854820251465 / 48000, c = cos(w0), alpha = sin(w0) / (2 * std::max(k.q, 1.0));
            // A is the square root of the linear gain. The peak band's response at its centre
            // frequency is A squared, so a gain of 4 gives A = 2 and a peak of 4.
            const double A = sqrt(k.gain), sk = 2 * sqrt(A) * alpha;
            double b[3], a[3];
            switch (k.type) {
                case kEffectHPF2: b[0] = (1 + c) / 2, b[1] = -(1 + c), b[2] = b[0], a[0] = 1 + alpha, a[1] = -2 * c, a[2] = 1 - alpha; break;
                case kEffectLPF2: b[0] = (1 - c) / 2, b[1] = 1 - c, b[2] = b[0], a[0] = 1 + alpha, a[1] = -2 * c, a[2] = 1 - alpha; break;
                case kEffectPeakEQ:
                    b[0] = 1 + alpha * A, b[1] = -2 * c, b[2] = 1 - alpha * A, a[0] = 1 + alpha / A, a[1] = -2 * c, a[2] = 1 - alpha / A;
                    break;
                case kEffectHiShelf:
                    // At half the sample rate, b0 - b1 + b2 is 4 * A * A * (1 + c) and the same
                    // sum of a is 4 * (1 + c), so the top of the spectrum is scaled by the gain,
                    // here 0.25.
                    b[0] = A * ((A + 1) + (A - 1) * c + sk), b[1] = -2 * A * ((A - 1) + (A + 1) * c), b[2] = A * ((A + 1) + (A - 1) * c - sk);
                    a[0] = (A + 1) - (A - 1) * c + sk, a[1] = 2 * ((A - 1) - (A + 1) * c), a[2] = (A + 1) - (A - 1) * c - sk;
                    break;
                default:
                    // At zero frequency b sums to 4 * A * A * (1 - c) and a to 4 * (1 - c), so a
                    // constant signal settles at the gain, here 8 times the input.
                    b[0] = A * ((A + 1) - (A - 1) * c + sk), b[1] = 2 * A * ((A - 1) - (A + 1) * c), b[2] = A * ((A + 1) - (A - 1) * c - sk);
                    a[0] = (A + 1) + (A - 1) * c + sk, a[1] = -2 * ((A - 1) + (A + 1) * c), a[2] = (A + 1) + (A - 1) * c - sk;
                    break;
            }
            float x1[2] = {}, x2[2] = {}, y1[2] = {}, y2[2] = {};
            ExpectResponse(*effect, impulse, 500, 2, [&](int32_t, int32_t ch, float x) {
                const double y = (b[0] * x + b[1] * x1[ch] + b[2] * x2[ch] - a[1] * y1[ch] - a[2] * y2[ch]) / a[0];
                // The older history must be saved before the newer is overwritten. The output goes
                // back in as a float, so its rounding becomes part of the recursion.
                x2[ch] = x1[ch], y2[ch] = y1[ch], x1[ch] = x, y1[ch] = static_cast<float>(y);
                return static_cast<float>(y);
            }, 1e-6f);
        }
    }
}

TEST(ZbalEffect, UnitGainBandsAreFlatAndBypassKeepsHistories) {
    for (int32_t type : {kEffectPeakEQ, kEffectHiShelf, kEffectLoShelf}) {
        // With gain 1, A is 1 and the b and a coefficients are the same, so the filter cancels
        // itself out. The arithmetic still runs, hence a small tolerance instead of equality.
        auto flat = AudioEffect_Create(type, std::vector<double>{0, 1000, 2, 1}.data(), kStereo48);
        ExpectResponse(*flat, true, 64, 2, [](int32_t, int32_t, float x) { return x; }, 1e-6f);
    }
    // A bypassed filter passes its input exactly; afterwards it continues from
    // the histories gathered meanwhile, as one never bypassed does.
    auto bypassed = Make<LPF2Effect>(kEffectLPF2, {1, 500, 1});
    auto plain = Make<LPF2Effect>(kEffectLPF2, {0, 500, 1});
    std::vector<float> in = Signal(false, 32, 2);
    EXPECT_EQ(Feed(*bypassed, in, 2), in);
    Feed(*plain, in, 2);
    bypassed->SetParameter(0, 0);
    EXPECT_EQ(Feed(*bypassed, in, 2), Feed(*plain, in, 2));
    // A device change keeps the frequency; only the coefficients move.
    auto high = Make<LPF2Effect>(kEffectLPF2, {0, 21000, 1});
    high->Configure({44100, 2});
    EXPECT_EQ(high->Freq(), 21000.0);
    const BiquadCoefficients k = high->Coefficients();
    // 21000 is above the 19845 limit that applies when a frequency is set at 44.1 kHz. The
    // coefficients must come from the kept 21000 with the new rate, not from a value clamped
    // again.
    EXPECT_EQ(k.b0, Biquad_Compute(kEffectLPF2, 21000, 1, 1, 44100).b0);
}

TEST(ZbalEffect, EqualiserRunsItsBandsInSeries) {
    auto eq = Make<EQEffect>(kEffectEQ, {0});
    std::vector<float> in = Signal(true, 64, 2);
    EXPECT_EQ(Feed(*eq, in, 2), in);  // no bands

    auto low = AudioEffect_Create(kEffectLoShelf, std::vector<double>{0, 300, 1, 4}.data(), kStereo48);
    auto peak = AudioEffect_Create(kEffectPeakEQ, std::vector<double>{0, 2000, 2, 0.5}.data(), kStereo48);
    // Filters carry histories, so the reference chain needs its own pair with the same settings.
    // Sharing the equaliser's bands would advance them twice.
    auto low2 = AudioEffect_Create(kEffectLoShelf, std::vector<double>{0, 300, 1, 4}.data(), kStereo48);
    auto peak2 = AudioEffect_Create(kEffectPeakEQ, std::vector<double>{0, 2000, 2, 0.5}.data(), kStereo48);
    // Bands may sit in any slot with gaps between them, and they run in slot order; slot 8 is out
    // of range and refused.
    EXPECT_TRUE(eq->SetBand(1, low));
    EXPECT_TRUE(eq->SetBand(5, peak));
    EXPECT_FALSE(eq->SetBand(8, peak));
    EXPECT_EQ(Feed(*eq, in, 2), Feed(*peak2, Feed(*low2, in, 2), 2));

    eq->SetParameter(0, 1);  // bypassed: input out, bands still advance
    EXPECT_EQ(Feed(*eq, in, 2), in);
    // The reference chain takes the same block, so its histories stay level with bands that went
    // on running during the bypass.
    Feed(*peak2, Feed(*low2, in, 2), 2);
    eq->SetParameter(0, 0);
    // This has to release the last owner: the equaliser must not keep a band alive. The peak band
    // then receives the input directly and continues from its own history.
    low.reset();  // a destroyed band is skipped from the next pass on
    Feed(*low2, in, 2);
    EXPECT_EQ(Feed(*eq, in, 2), Feed(*peak2, in, 2));
}

// ---- reverb ----

TEST(ZbalEffect, ReverbChannelsTakeTheirTunings) {
    auto mono = Make<Reverb1Effect>(kEffectReverb1, {0, 0.7, 0.1, 0.35}, kMono48);
    EXPECT_EQ(mono->Channels(), 1);
    EXPECT_EQ(mono->Comb(0, 0).size, 1116);
    auto six = Make<Reverb1Effect>(kEffectReverb1, {0, 1, 1, 0.35}, {48000, 6});
    // The second channel's lines are 23 samples longer than the first's: 1617 + 23 = 1640 here,
    // and 556 + 23 = 579 for the all-pass of channel 3.
    EXPECT_EQ(six->Comb(1, 7).size, 1640);
    EXPECT_EQ(six->Allpass(3, 0).size, 579);
    // The room size is mapped to size * 0.28 + 0.7, so 1 gives 0.98 and 0 gives 0.7 below. Damping
    // is scaled by 0.4, and damp2 is what is left up to 1.
    EXPECT_FLOAT_EQ(six->Comb(5, 2).feedback, 0.98f);
    EXPECT_FLOAT_EQ(six->Comb(0, 0).damp1, 0.4f);
    EXPECT_FLOAT_EQ(six->Comb(0, 0).damp2, 0.6f);
    six->SetParameter(1, 0);
    EXPECT_FLOAT_EQ(six->Comb(4, 0).feedback, 0.7f);
    // Some signal goes through first so that the comb index has moved. Going down to two channels
    // at the same rate must free the dropped channels' buffers but leave the kept ones running.
    Feed(*six, Signal(true, 100, 6), 6);
    const int32_t index = six->Comb(0, 0).index;
    six->Configure({48000, 2});
    EXPECT_EQ(six->Channels(), 2);
    EXPECT_EQ(six->Comb(2, 0).buffer, nullptr);
    EXPECT_EQ(six->Comb(0, 0).index, index);
}

TEST(ZbalEffect, ReverbImpulseMatchesItsNetwork) {
    const float roomSize = 0.5f * 0.28f + 0.7f, damp = 0.2f * 0.4f;
    auto reverb = Make<Reverb1Effect>(kEffectReverb1, {0, 0.5, 0.2, 1}, kMono48);
    // The network written out: eight combs into four all-passes.
    const int32_t combLen[8] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617}, apLen[4] = {556, 441, 341, 225};
    std::vector<std::vector<float>> comb(8), ap(4);
    for (int i = 0; i < 8; ++i) comb[i].assign(combLen[i], 0.0f);
    for (int i = 0; i < 4; ++i) ap[i].assign(apLen[i], 0.0f);
    float store[8] = {};
    int32_t n = 0;
    std::vector<float> out = Feed(*reverb, Signal(true, 4000, 1), 1);
    for (int32_t f = 0; f < 4000; ++f, ++n) {
        const float input = (f == 0 ? 1.0f : 0.0f) * 0.015f;
        float sum = 0;
        for (int i = 0; i < 8; ++i) {
            float& cell = comb[i][static_cast<size_t>(n % combLen[i])];
            // The cell is read before it is overwritten, so each comb delays by exactly its
            // length. The damped store, not the raw output, is fed back.
            const float o = cell;
            store[i] = o * (1 - damp) + store[i] * damp;
            cell = store[i] * roomSize + input;
            sum += o;
        }
        float y = sum;
        for (int i = 0; i < 4; ++i) {
            float& cell = ap[i][static_cast<size_t>(n % apLen[i])];
            const float o = cell;
            cell = y + o * 0.5f;
            // While an all-pass line is still empty it only turns the sign of its input; the four
            // in a row turn it back to positive.
            y = o - y;
        }
        ASSERT_NEAR(out[static_cast<size_t>(f)], y, 1e-7f) << f;
        if (f < 1116) {
            ASSERT_EQ(out[static_cast<size_t>(f)], 0.0f) << f;
        }
    }
    // Just the shortest comb has returned the impulse by now, the next following at 1188. Its
    // first echo is the scaled input, 0.015, and it passes the four empty all-passes unchanged in
    // size and sign.
    EXPECT_FLOAT_EQ(out[1116], 0.015f);
}

TEST(ZbalEffect, ReverbDryOrBypassedPassesTheInput) {
    auto dry = Make<Reverb1Effect>(kEffectReverb1, {0, 0.7, 0.1, 0});
    auto bypassed = Make<Reverb1Effect>(kEffectReverb1, {1, 0.7, 0.1, 1});
    // 2000 frames outlast the longest comb, so the network is sounding before the end and any leak
    // into the output would show.
    std::vector<float> in = Signal(false, 2000, 2);
    EXPECT_EQ(Feed(*dry, in, 2), in);
    EXPECT_EQ(Feed(*bypassed, in, 2), in);
}

}  // namespace
