// The placeholder art and sounds of the stand-in package.
#include <math.h>

#include <algorithm>

#include "game/assets/Assets.h"
#include "game/package/GamePackage.h"

namespace game {

namespace {

// Placeholder colours walk the hue circle by the golden angle, so
// neighbouring indices look nothing alike, and cycle through three
// lightness bands, so indices a whole turn apart differ too.
constexpr double kGoldenTurn = 0.618033988749895;
constexpr double kBandLightness[3] = {0.55, 0.40, 0.70};
// The border is the fill darkened by this factor.
constexpr double kBorderShade = 0.5;

// Tones: 40 ms at 22,050 Hz, mono, 16-bit; pitches on a semitone scale
// from 220 Hz over four octaves, so each index in 48 has a pitch of its own.
constexpr uint32_t kToneRate = 22050;
constexpr uint32_t kToneSamples = kToneRate / 25;
// The sounds whose played share or position the game times its own play by
// are as long as the game takes them to be: the comet sound, whose share
// moves the five HUD shards together (1.93 s); the arcade's music (both of
// its layers, six seconds), whose position passes the first beat the moth
// lamp waiting at a hut poses to, 3.8 to 4.9 s in; and the bonus music's
// intro (ten seconds), whose end hands the music over to its loop: it
// outlasts the cover a warp into a bonus room plays it under (some 470
// frames, under eight seconds at the game's speed), so that the loop comes
// in the bonus room; and the fanfares of a full launch at a goal (the
// duck's, the plain one and the credits' one, eight seconds), whose position
// leads the dance on foot through its stages up to 7.2 s in.
struct LongTone {
    int32_t index;
    uint32_t samples;
};
constexpr LongTone kLongTones[] = {{assets::kCometSound, kToneRate * 193 / 100},
                                   {assets::kMusicArcade, kToneRate * 6},
                                   {assets::kMusicArcadeAlt, kToneRate * 6},
                                   {assets::kMusicBonusIntro, kToneRate * 10},
                                   {assets::kSoundFanfareDuck, kToneRate * 8},
                                   {assets::kSoundFanfareFull, kToneRate * 8},
                                   {assets::kSoundFanfareCredits, kToneRate * 8}};

uint32_t ToneSamples(int32_t index) {
    for (const LongTone& tone : kLongTones) {
        if (tone.index == index) return tone.samples;
    }
    return kToneSamples;
}
constexpr double kToneBase = 220.0;
constexpr int32_t kToneSteps = 48;
constexpr double kToneAmplitude = 8000.0;

uint8_t Channel(double v) { return uint8_t(v <= 0 ? 0 : v >= 1 ? 255 : lround(v * 255)); }

// HSL with full saturation to 0xRRGGBB.
uint32_t FromHue(double hue, double lightness) {
    const double c = (1 - fabs(2 * lightness - 1));
    const double h = hue * 6;
    const double x = c * (1 - fabs(fmod(h, 2) - 1));
    double r = 0, g = 0, b = 0;
    switch (int(h) % 6) {
    case 0: r = c, g = x; break;
    case 1: r = x, g = c; break;
    case 2: g = c, b = x; break;
    case 3: g = x, b = c; break;
    case 4: r = x, b = c; break;
    default: r = c, b = x; break;
    }
    const double m = lightness - c / 2;
    return uint32_t(Channel(r + m)) << 16 | uint32_t(Channel(g + m)) << 8 | Channel(b + m);
}

void Put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}
void PutTag(std::vector<uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

}  // namespace

uint32_t PlaceholderColour(int32_t index, int32_t frame) {
    // Frames of one sprite differ in lightness, sprites in hue.
    const double hue = fmod(double(index) * kGoldenTurn, 1.0);
    const double lightness = kBandLightness[size_t(index + frame) % 3];
    return FromHue(hue, lightness);
}

std::vector<uint8_t> PlaceholderImage(int32_t index, int32_t frame, int32_t width, int32_t height) {
    // A one-pixel sprite is a brush: stretched over a rectangle, it fills it
    // in exactly the colour it is drawn with.
    if (width == 1 && height == 1) return {0xFF, 0xFF, 0xFF, 0xFF};
    const uint32_t fill = PlaceholderColour(index, frame);
    uint32_t border = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        border |= uint32_t(double((fill >> shift) & 0xFF) * kBorderShade) << shift;
    }
    std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const bool edge = x == 0 || y == 0 || x == width - 1 || y == height - 1;
            const uint32_t c = edge ? border : fill;
            uint8_t* p = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
            p[0] = uint8_t(c >> 16);
            p[1] = uint8_t(c >> 8);
            p[2] = uint8_t(c);
            p[3] = 0xFF;
        }
    }
    return rgba;
}

float PlaceholderToneSeconds(int32_t index) { return float(ToneSamples(index)) / float(kToneRate); }

std::vector<uint8_t> PlaceholderTone(int32_t index) {
    const double pitch = kToneBase * pow(2.0, double(index % kToneSteps) / 12.0);
    const uint32_t samples = ToneSamples(index);
    const uint32_t dataBytes = samples * 2;
    std::vector<uint8_t> wav;
    wav.reserve(44 + dataBytes);
    PutTag(wav, "RIFF");
    Put32(wav, 36 + dataBytes);
    PutTag(wav, "WAVE");
    PutTag(wav, "fmt ");
    Put32(wav, 16);
    Put16(wav, 1);  // PCM
    Put16(wav, 1);  // mono
    Put32(wav, kToneRate);
    Put32(wav, kToneRate * 2);
    Put16(wav, 2);
    Put16(wav, 16);
    PutTag(wav, "data");
    Put32(wav, dataBytes);
    for (uint32_t i = 0; i < samples; ++i) {
        // A short fade at both ends keeps the tone from clicking.
        const double edge = double(std::min(i, samples - 1 - i)) / 200.0;
        const double gain = edge < 1 ? edge : 1;
        const double s = sin(2 * M_PI * pitch * double(i) / kToneRate) * kToneAmplitude * gain;
        Put16(wav, uint16_t(int16_t(lround(s))));
    }
    return wav;
}

}  // namespace game
