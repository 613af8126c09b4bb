/*
 * Plays a list of assets as one unit, each track on its own voice and source. Play builds the
 * voices one by one, links their sources and starts them with a single device call; pause, resume
 * and stop then act on the same source list. A stop may leave sources fading, and the group then
 * waits in the stopping state until Update sees its voices gone or a new Play forces the end.
 * Voice starts and stops are also reported to the playback-end tracker. The ZBAL functions at the
 * end look a group up by index and forward to it.
 */
#include "runner/audio/zbal/SyncGroup.h"

#include <float.h>

#include <memory>

#include "runner/audio/zbal/AudioGroup.h"
#include "runner/audio/zbal/AudioMain.h"
#include "runner/audio/zbal/AudioNoise.h"
#include "runner/audio/zbal/AudioSound.h"
#include "runner/audio/zbal/DecoderEngine.h"
#include "runner/audio/zbal/PlaybackEndTracker.h"
#include "runner/audio/zbal/ZBOpenAL/AL.h"

void SyncGroup::AddAsset(int32_t assetId) {
    // A fading group may take a new track because the track has no voice yet: Update skips it, and
    // the next Play picks it up.
    if (m_state != kSyncStopped && m_state != kSyncStopping) {
        Audio_Log(kAudioLogError, "Error: Cannot add assets to a sync group that isn't stopped\n");
        return;
    }
    m_tracks.push_back({assetId, nullptr, -1});
    // Grows together with m_tracks, since Stop writes one result at each track's index.
    m_stopResults.push_back(0);
}

// Only forgets the voices and does not release them, so callers that still own voices release them
// first. The tracks stay, and the group can be played again.
void SyncGroup::Reset() {
    for (Track& track : m_tracks) {
        track.voice = nullptr;
        track.voiceId = -1;
    }
    for (uint8_t& result : m_stopResults) result = 0;
    m_sources.clear();
    m_state = kSyncStopped;
}

void SyncGroup::Play() {
    // ForceStop ends in Reset, so a fading group passes the state check below and starts afresh.
    if (m_state == kSyncStopping) ForceStop();
    if (m_state == kSyncPlaying || m_state == kSyncPaused) {
        Audio_Log(kAudioLogError, "Error: Cannot play a sync group that isn't stopped\n");
        return;
    }
    if (m_tracks.empty()) {
        Audio_Log(kAudioLogError, "Error: Cannot play a sync group that contains no tracks\n");
        return;
    }
    m_sources.clear();
    for (Track& track : m_tracks) {
        AudioPlayConfig config;
        AudioPlayConfig_Init(&config, track.assetId, FLT_MAX, m_loop);
        // A nonzero result means the configuration was refused.
        if (AudioPlayConfig_Check(&config)) {
            Audio_Log(kAudioLogError, "Error: Failed to play sync group - playback configuration was invalid\n");
            AbandonPlay();
            return;
        }
        AudioNoise* voice = Audio_GetSoundSourceToPlay(track.assetId, FLT_MAX);
        if (!voice) {
            Audio_Log(kAudioLogError, "Error: Failed to play sync group - could not acquire voice for channel\n");
            AbandonPlay();
            return;
        }
        uint32_t source = AudioNoise_Source(voice);
        m_sources.push_back(source);
        // The source must be pushed before this line, because front() needs a filled list. The
        // first track is thus linked to itself and the later ones to it.
        zbalSourcei(source, kZbalLinkLeader, static_cast<int32_t>(m_sources.front()));
        AUDIO_CHECK("Linking source", "Play");
        voice->compressed = AudioSound_IsCompressed(config.asset) ? 1 : 0;
        Audio_SetupNoise(voice, &config);
        voice->active = 1;
        track.voice = voice;
        // The id is kept beside the pointer because the voice can be reused for another sound;
        // Update compares the two to notice that.
        track.voiceId = static_cast<int32_t>(voice->voiceId);
        if (voice->compressed) {
            DecoderEngine_AddTask(DecodingTask_Create(config.asset, voice));
        } else {
            zbalBufferName(static_cast<uint32_t>(config.asset->deviceBuffer), config.asset->name.c_str());
            AUDIO_CHECK("Setting source buffer name", "Play");
        }
        // Registered before the sources start, so that a voice that ends quickly already has a
        // record to be reported with.
        PlaybackEndTracker_Register(voice->slot, static_cast<int32_t>(voice->voiceId), track.assetId);
    }
    zbalSourcePlayv(static_cast<int32_t>(m_sources.size()), m_sources.data());
    AUDIO_CHECK("Playing sources", "Play");
    // Set only once every track is started; the failing paths above leave through AbandonPlay,
    // which ends in the stopped state.
    m_state = kSyncPlaying;
}

// A play that ends early gives back the voices of the tracks set up so far.
// They never sounded, and kept active at the highest priority no other sound
// could ever take them, so each failed play would lose voices for good.
void SyncGroup::AbandonPlay() {
    // If the third of four tracks fails, two voices are set and two sources listed, and just those
    // are marked, stopped and released. Reset comes last because it clears the pointers the
    // earlier steps read.
    MarkStopped();
    zbalSourceForceStopv(static_cast<int32_t>(m_sources.size()), m_sources.data());
    AUDIO_CHECK("Stopping sources", "Play");
    for (Track& track : m_tracks)
        if (track.voice) Audio_ReleaseNoise(track.voice);
    Reset();
}

void SyncGroup::Pause() {
    if (m_state != kSyncPlaying) {
        Audio_Log(kAudioLogError, "Error: Cannot pause a sync group that isn't playing\n");
        return;
    }
    zbalSourcePausev(static_cast<int32_t>(m_sources.size()), m_sources.data());
    AUDIO_CHECK("Pausing sources", "Pause");
    m_state = kSyncPaused;
}

void SyncGroup::Resume() {
    if (m_state != kSyncPaused) {
        Audio_Log(kAudioLogError, "Error: Cannot resume a sync group that isn't paused\n");
        return;
    }
    zbalSourcePlayv(static_cast<int32_t>(m_sources.size()), m_sources.data());
    AUDIO_CHECK("Playing sources", "Resume");
    m_state = kSyncPlaying;
}

void SyncGroup::MarkStopped() {
    for (Track& track : m_tracks)
        if (track.voice) PlaybackEndTracker_MarkStopped(track.voice->slot);
}

void SyncGroup::Stop() {
    if (m_state != kSyncPlaying && m_state != kSyncPaused) {
        Audio_Log(kAudioLogError, "Error: Cannot stop a sync group that isn't playing\n");
        return;
    }
    // Marked before the sources stop: otherwise the mixing thread could report a finish first, and
    // the record would be made ready as played to its end.
    MarkStopped();
    // The trailing () zeroes the array. The device layer leaves the entries of sources in some
    // states untouched, and those must read as not stopped.
    std::unique_ptr<bool[]> results(new bool[m_sources.size() + 1]());
    zbalSourceStopv(static_cast<int32_t>(m_sources.size()), m_sources.data(), results.get());
    AUDIO_CHECK("Fading sources", "Stop");
    bool all = true;
    for (size_t i = 0; i < m_tracks.size(); ++i) {
        m_stopResults[i] = i < m_sources.size() && results[i] ? 1 : 0;
        // Only voices that stopped at once are released here; a fading one is still sounding. With
        // results 1, 0, 1 the first and third are released, and the group goes to stopping.
        if (m_stopResults[i] && m_tracks[i].voice) Audio_ReleaseNoise(m_tracks[i].voice);
        all = all && m_stopResults[i];
    }
    if (all) Reset();
    else m_state = kSyncStopping;
}

void SyncGroup::ForceStop() {
    if (m_state == kSyncStopped) {
        Audio_Log(kAudioLogError, "Error: Cannot force stop a sync group that is already stopped\n");
        return;
    }
    // Stop has already marked the voices of a fading group, so they are not marked again.
    if (m_state == kSyncPlaying || m_state == kSyncPaused) MarkStopped();
    zbalSourceForceStopv(static_cast<int32_t>(m_sources.size()), m_sources.data());
    AUDIO_CHECK("Stopping sources", "ForceStop");
    for (Track& track : m_tracks)
        if (track.voice) Audio_ReleaseNoise(track.voice);
    Reset();
}

float SyncGroup::GetPlaybackPosition() {
    // The first track's source speaks for the whole group. A stopped or fading group reports 0.
    if ((m_state != kSyncPlaying && m_state != kSyncPaused) || m_sources.empty()) return 0.0f;
    float seconds = 0.0f;
    zbalGetSourcef(m_sources.front(), kZbalSecOffset, &seconds);
    AUDIO_CHECK("Getting source offset", "GetPlaybackPosition");
    return seconds;
}

void SyncGroup::Update() {
    if (m_state == kSyncStopped) return;
    // One voice that is still active under the id the track remembers keeps the group going. If a
    // track stored id 7 and its voice now carries 12, that voice plays something else and counts
    // as gone.
    for (const Track& track : m_tracks)
        if (track.voice && track.voice->active && static_cast<int32_t>(track.voice->voiceId) == track.voiceId) return;
    Reset();
}

// ---- entry points ----

namespace {

ZBALStatus NullOut() { return ZBAL_ReportError(kZBALNullParameter, "A given parameter was nullptr\n"); }
ZBALStatus NoGroup() {
    return ZBAL_ReportError(kZBALNoSuchIndex, "Index did not map to an existing audio sync group\n");
}

SyncGroup* FindGroup(int32_t index) { return DecoderEngine_GetSyncGroupSlot(index); }

// The status only tells whether the group exists. An action the group refuses, such as pausing a
// stopped one, is logged by the group and still returns kZBALOk.
template <typename Action>
ZBALStatus WithGroup(int32_t index, Action action) {
    SyncGroup* group = FindGroup(index);
    if (!group) return NoGroup();
    action(group);
    return kZBALOk;
}

}  // namespace

ZBALStatus ZBAL_SyncGroupCreate(bool loop, uint32_t* index) {
    if (!index) return NullOut();
    // The group table belongs to the decoder engine, which exists only while
    // the library runs: before the start there is no table to make a group in.
    if (!DecoderEngine_Exists())
        return ZBAL_ReportError(kZBALNotInitialised, "The audio context has not been initialised\n");
    *index = DecoderEngine_CreateSyncGroup(loop);
    return kZBALOk;
}

ZBALStatus ZBAL_SyncGroupFree(int32_t index) {
    return DecoderEngine_FreeSyncGroup(index) ? kZBALOk : NoGroup();
}

ZBALStatus ZBAL_SyncGroupAddSound(int32_t index, int32_t assetId, uint32_t* track) {
    if (!track) return NullOut();
    // Asset, audio group and sync group are checked in this order, and the first failure decides
    // the status; nothing is added before all three pass.
    AudioSound* asset = Audio_GetAsset(assetId);
    if (!asset) return ZBAL_ReportError(kZBALNoSuchIndex, "Index did not map to an existing audio asset\n");
    if (!AudioGroup_IsLoaded(asset->groupId))
        return ZBAL_ReportError(kZBALNotAllowed, "Audio group for asset has not been loaded\n");
    SyncGroup* group = FindGroup(index);
    if (!group) return NoGroup();
    group->AddAsset(assetId);
    *track = static_cast<uint32_t>(group->TrackCount() - 1);
    return kZBALOk;
}

ZBALStatus ZBAL_SyncGroupPlay(int32_t index) { return WithGroup(index, [](SyncGroup* g) { g->Play(); }); }
ZBALStatus ZBAL_SyncGroupPause(int32_t index) { return WithGroup(index, [](SyncGroup* g) { g->Pause(); }); }
ZBALStatus ZBAL_SyncGroupResume(int32_t index) { return WithGroup(index, [](SyncGroup* g) { g->Resume(); }); }
ZBALStatus ZBAL_SyncGroupStop(int32_t index) { return WithGroup(index, [](SyncGroup* g) { g->Stop(); }); }

ZBALStatus ZBAL_SyncGroupGetPlaybackPosition(int32_t index, float* seconds) {
    if (!seconds) return NullOut();
    // With no such group the lambda never runs, and *seconds keeps the caller's value.
    return WithGroup(index, [seconds](SyncGroup* g) { *seconds = g->GetPlaybackPosition(); });
}

ZBALStatus ZBAL_SyncGroupIsPlaying(int32_t index, bool* out) {
    if (!out) return NullOut();
    // A paused group counts as playing, a fading one does not.
    return WithGroup(index, [out](SyncGroup* g) { *out = g->State() == kSyncPlaying || g->State() == kSyncPaused; });
}

ZBALStatus ZBAL_SyncGroupIsPaused(int32_t index, bool* out) {
    if (!out) return NullOut();
    return WithGroup(index, [out](SyncGroup* g) { *out = g->State() == kSyncPaused; });
}
