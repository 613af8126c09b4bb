// The playback-end tracker turns "this source finished" and "this voice was
// stopped" into one record per ended voice. The mixer only knows sources, and
// one source plays many voices one after another: the tracker keeps, per
// source, the voices started on it in start order.
#pragma once

#include <stdint.h>

#include <vector>

struct PlaybackEndRecord {
    int32_t voiceId;
    int32_t assetId;
    uint8_t stopped;  // 1 when stopped or cut off, 0 when it played to its end
};

// Made by the library's start, gone with its end; the operations do nothing
// while there is none.
void PlaybackEndTracker_Create();
void PlaybackEndTracker_Destroy();

// A voice started on the source of its voice slot.
void PlaybackEndTracker_Register(int32_t voiceIndex, int32_t voiceId, int32_t assetId);
// The voice of that slot was stopped: its newest record is marked and made ready.
void PlaybackEndTracker_MarkStopped(int32_t voiceIndex);
// Sources that finished during a block (mixing thread); empties the list.
void PlaybackEndTracker_AddFinished(std::vector<uint32_t>* sourceIds);
// Once per engine tick: the ready records move to the ended line.
void PlaybackEndTracker_Update();
// Every tracked voice is reported as stopped (the voice count is changing).
void PlaybackEndTracker_FlushAll();
// The oldest ended record; false when there is none.
bool PlaybackEndTracker_PopEnded(PlaybackEndRecord* out);
