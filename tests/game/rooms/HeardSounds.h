// The sounds a test hears: the voices playing now, and those the game
// started in its last few frames. The stand-in sounds last a few frames of
// the game's time, but the audio device plays them out in wall time on a
// thread of its own, while a test steps the game's frames on a clock of its
// own; on a loaded machine or an instrumented build one frame can take
// longer than a whole stand-in sound, and a sound the game started in it is
// already played out when the test asks. So each frame a started game steps
// notes the voices started in it, and a sound counts as heard for as many
// frames of the game as a stand-in sound lasts.
#pragma once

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

// The frames of the game a started voice counts as heard: a stand-in sound
// (a twenty-fifth of a second) lasts under three.
constexpr int64_t kHeardFrames = 3;

struct StartedVoices {
    int64_t frame = 0;                                      // frames noted so far
    std::unordered_map<const AudioNoise*, uint32_t> lastId;  // each voice record's id at the last note
    struct Start {
        HeardVoice voice;
        int64_t frame;
    };
    std::deque<Start> recent;  // the starts of the last kHeardFrames frames, oldest first
};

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
        if (voice->voiceId != 0) s.recent.push_back({{voice->assetId, voice->emitter, voice->pitch}, s.frame});
    }
    while (!s.recent.empty() && s.recent.front().frame <= s.frame - kHeardFrames) s.recent.pop_front();
}

// Each voice heard now: every voice playing (not fading out after a stop),
// then every voice started in the last frames, which may be among them.
inline void ForEachHeard(const std::function<void(const HeardVoice&)>& each) {
    for (const AudioNoise* voice : Audio_Voices()) {
        if (voice == nullptr || voice->stopping || !Audio_NoiseIsPlaying(voice)) continue;
        each({voice->assetId, voice->emitter, voice->pitch});
    }
    for (const StartedVoices::Start& start : Started().recent) each(start.voice);
}

}  // namespace gametest
