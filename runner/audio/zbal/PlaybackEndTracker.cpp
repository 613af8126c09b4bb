/*
 * Keeps a queue of started voices for each source and turns stops and finishes into ended records.
 * Registering appends a record to its source's queue; a stop or a finish only adds the source id
 * to pending. The tick's update then takes one record from the front of that source's queue for
 * each pending id and moves it to ended, where callers pop them. Flushing skips pending and ends
 * every queued record as stopped.
 */
#include "runner/audio/zbal/PlaybackEndTracker.h"

#include <algorithm>
#include <deque>
#include <map>

#include "runner/audio/zbal/AudioMain.h"
#include "runner/audio/zbal/AudioPlatform.h"

namespace {

// Invariant: a source id stands in pending at most as many times as its list
// has records, so a pending id always names that source's oldest record.
struct PlaybackEndTracker {
    // An entry exists only while its list holds a record: registering creates both together, and
    // the update erases the entry with its last record. That is why the update may call front()
    // without a check.
    std::map<uint32_t, std::deque<PlaybackEndRecord>> perSource;
    std::deque<uint32_t> pending;
    std::deque<PlaybackEndRecord> ended;
    AudioMutex mutex;
};

PlaybackEndTracker* g_tracker = nullptr;

// Appends the source to pending when it has a record not yet made ready.
void MakeReady(PlaybackEndTracker* tracker, uint32_t source, bool markNewest) {
    auto it = tracker->perSource.find(source);
    if (it == tracker->perSource.end()) return;
    // With two records and the source pending once, 2 > 1 lets one more id in; a third call finds
    // 2 <= 2 and returns. A finish reported after a stop of the same single voice is therefore
    // dropped.
    size_t readyCount = static_cast<size_t>(std::count(tracker->pending.begin(), tracker->pending.end(), source));
    if (it->second.size() <= readyCount) return;
    if (markNewest) it->second.back().stopped = 1;
    tracker->pending.push_back(source);
}

}  // namespace

void PlaybackEndTracker_Create() {
    if (g_tracker) return;
    g_tracker = Audio_New<PlaybackEndTracker>();
    AudioMutex_Create(&g_tracker->mutex);
}

void PlaybackEndTracker_Destroy() {
    Audio_Delete(g_tracker);
    g_tracker = nullptr;
}

void PlaybackEndTracker_Register(int32_t voiceIndex, int32_t voiceId, int32_t assetId) {
    if (!g_tracker) return;
    AudioMutexHold hold(&g_tracker->mutex);
    g_tracker->perSource[Audio_GetSourceName(voiceIndex)].push_back({voiceId, assetId, 0});
}

void PlaybackEndTracker_MarkStopped(int32_t voiceIndex) {
    if (!g_tracker) return;
    AudioMutexHold hold(&g_tracker->mutex);
    MakeReady(g_tracker, Audio_GetSourceName(voiceIndex), true);
}

void PlaybackEndTracker_AddFinished(std::vector<uint32_t>* sourceIds) {
    if (!g_tracker) {
        // The list is emptied even without a tracker, so old ids can't build up in the caller's
        // list.
        sourceIds->clear();
        return;
    }
    AudioMutexHold hold(&g_tracker->mutex);
    for (uint32_t source : *sourceIds) MakeReady(g_tracker, source, false);
    sourceIds->clear();
}

void PlaybackEndTracker_Update() {
    if (!g_tracker) return;
    AudioMutexHold hold(&g_tracker->mutex);
    for (uint32_t source : g_tracker->pending) {
        auto it = g_tracker->perSource.find(source);
        if (it == g_tracker->perSource.end()) continue;
        std::deque<PlaybackEndRecord>& list = it->second;
        g_tracker->ended.push_back(list.front());
        list.pop_front();
        // Erasing ends the life of list, so this has to stay the last use of it.
        if (list.empty()) g_tracker->perSource.erase(it);
    }
    g_tracker->pending.clear();
}

void PlaybackEndTracker_FlushAll() {
    if (!g_tracker) return;
    AudioMutexHold hold(&g_tracker->mutex);
    for (auto& entry : g_tracker->perSource) {
        for (PlaybackEndRecord record : entry.second) {
            // record is a copy, so the mark goes to ended and not to the queue, which is cleared
            // below.
            record.stopped = 1;
            g_tracker->ended.push_back(record);
        }
    }
    g_tracker->perSource.clear();
    // Ids left here would count as ready against voices registered later on the same sources.
    g_tracker->pending.clear();
}

bool PlaybackEndTracker_PopEnded(PlaybackEndRecord* out) {
    if (!g_tracker || g_tracker->ended.empty()) return false;
    *out = g_tracker->ended.front();
    g_tracker->ended.pop_front();
    return true;
}
