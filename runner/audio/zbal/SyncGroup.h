// Sync groups: several sounds played as tracks that start on the same sample
// and are paused, resumed and stopped together. Each track has a voice of its
// own; the tracks' sources are linked to the first track's source so the
// device layer starts, pauses and stops them as one list.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <vector>

struct AudioNoise;

enum SyncGroupState : int32_t {
    kSyncStopped = 0,
    kSyncPlaying = 1,
    kSyncPaused = 2,
    kSyncStopping = 3,
};

class SyncGroup {
public:
    explicit SyncGroup(bool loop) : m_loop(loop) {}
    ~SyncGroup() = default;

    // Tracks can only be added while stopped or stopping (else logged).
    void AddAsset(int32_t assetId);
    void Play();
    void Pause();
    void Resume();
    void Stop();
    void ForceStop();
    float GetPlaybackPosition();
    // Once per tick: a group whose voices have all gone is stopped again.
    void Update();
    void Reset();

    int32_t State() const { return m_state; }
    size_t TrackCount() const { return m_tracks.size(); }

private:
    struct Track {
        int32_t assetId;
        AudioNoise* voice;
        int32_t voiceId;  // -1 while stopped
    };
    void MarkStopped();
    void AbandonPlay();

    std::vector<Track> m_tracks;
    std::vector<uint32_t> m_sources;  // the tracks' source names while playing
    std::vector<uint8_t> m_stopResults;
    int32_t m_state = kSyncStopped;
    bool m_loop;
};
