// The sounds a test hears, on the game's own clock. The audio device plays
// a voice out in wall time on a thread of its own, while a test steps the
// game's frames as fast as the machine allows: on a loaded machine or an
// instrumented build one frame can take longer than a whole stand-in sound,
// so a sound the game started in it is already played out when the test
// asks, and on a quiet machine a hundred frames can pass within one, so a
// sound started long ago in the game's time is still playing. Neither is
// what a player hears at the game's speed. So each frame a started game
// steps notes the voices started in it, and a sound that does not loop
// counts as heard for as many frames of the game as it lasts at that speed
// (its length at its pitch, and never less than kHeardFrames), unless the
// game stops it sooner; a looping sound counts while it plays.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <functional>
#include <unordered_map>

#include "runner/audio/zbal/AudioMain.h"
#include "runner/audio/zbal/AudioNoise.h"

namespace gametest {

// What a test reads of a voice it hears.
struct HeardVoice {
    uint32_t assetId = 0;
    const AudioEmitter* emitter = nullptr;  // the emitter it plays on, or none
    float pitch = 1.0f;
};

// The frames of the game a started voice counts as heard at least: a
// stand-in sound (a twenty-fifth of a second) lasts under three.
constexpr int64_t kHeardFrames = 3;
// The game's frames a second, by which a sound's length is counted in frames.
constexpr double kHeardFrameRate = 60.0;

struct StartedVoices {
    int64_t frame = 0;                                      // frames noted so far
    std::unordered_map<const AudioNoise*, uint32_t> lastId;  // each voice record's id at the last note
    struct Start {
        HeardVoice voice;
        int64_t frame;                      // the frame it started in
        const AudioNoise* record = nullptr;  // the voice record it started on
        uint32_t id = 0;                    // the record's id for this start
        int64_t frames = kHeardFrames;      // the frames it is heard for, unless it loops
        bool loop = false;
    };
    std::deque<Start> recent;  // the starts still heard, or that may be, oldest first
};

// The frames of the game a sound lasts at the game's speed and its pitch.
inline int64_t HeardLength(uint32_t assetId, float pitch) {
    float seconds = 0.0f;
    if (ZBAL_AudioGetDuration(int32_t(assetId), &seconds) != kZBALOk || !(seconds > 0.0f)) return kHeardFrames;
    const double rate = pitch > 0.01f ? double(pitch) : 1.0;
    return std::max<int64_t>(kHeardFrames, int64_t(std::ceil(double(seconds) * kHeardFrameRate / rate)));
}

// Whether the record still holds that start's voice.
inline bool StillHolds(const StartedVoices::Start& start) {
    for (const AudioNoise* voice : Audio_Voices()) {
        if (voice == start.record) return voice->voiceId == start.id;
    }
    return false;
}

inline StartedVoices& Started() {
    static StartedVoices started;
    return started;
}

// Called once after each frame the game steps: a voice record whose id
// changed since the last frame was started in this one (a new start always
// takes a new id, even on a record reused).
inline void NoteStartedVoices() {
    StartedVoices& s = Started();
    ++s.frame;
    for (const AudioNoise* voice : Audio_Voices()) {
        if (voice == nullptr) continue;
        uint32_t& last = s.lastId[voice];
        if (voice->voiceId == last) continue;
        last = voice->voiceId;
        if (voice->voiceId == 0) continue;
        StartedVoices::Start start{{voice->assetId, voice->emitter, voice->pitch}, s.frame};
        start.record = voice;
        start.id = voice->voiceId;
        start.frames = HeardLength(voice->assetId, voice->pitch);
        start.loop = voice->loop != 0;
        s.recent.push_back(start);
    }
    // A start goes once its frames are over (a loop once its record has let
    // it go, after its first frames); the rest stay in start order.
    std::deque<StartedVoices::Start> kept;
    for (const StartedVoices::Start& start : s.recent) {
        const int64_t age = s.frame - start.frame;
        if (age < kHeardFrames || (start.loop ? StillHolds(start) : age < start.frames)) kept.push_back(start);
    }
    s.recent.swap(kept);
}

// Each voice heard now: every start of the last kHeardFrames frames; a
// longer sound through the frames it lasts unless the game has stopped it;
// a loop while it plays; and a voice playing that no frame noted.
inline void ForEachHeard(const std::function<void(const HeardVoice&)>& each) {
    const StartedVoices& s = Started();
    for (const StartedVoices::Start& start : s.recent) {
        if (s.frame - start.frame < kHeardFrames) {
            each(start.voice);
            continue;
        }
        const bool held = StillHolds(start);
        if (held && start.record->stopping) continue;
        if (start.loop && !(held && Audio_NoiseIsPlaying(start.record))) continue;
        each(start.voice);
    }
    for (const AudioNoise* voice : Audio_Voices()) {
        if (voice == nullptr || voice->stopping || !Audio_NoiseIsPlaying(voice)) continue;
        const auto seen = s.lastId.find(voice);
        if (seen != s.lastId.end() && seen->second == voice->voiceId) continue;
        each({voice->assetId, voice->emitter, voice->pitch});
    }
}

}  // namespace gametest
