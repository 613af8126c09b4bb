// Audio groups: sets of sound assets loaded and unloaded together, each load on
// a thread of its own, with a gain fader. Group 0, the default group, is
// always loaded. States move 0 unloaded -> 1 loading -> 2 loaded -> 3
// unloading -> 0; each change is logged at level 5.
#pragma once

#include <stdint.h>

#include <atomic>
#include <string>
#include <vector>

#include "runner/audio/zbal/AudioMixer.h"
#include "runner/audio/zbal/AudioPlatform.h"

struct AudioSound;

enum AudioGroupState : int32_t {
    kGroupUnloaded = 0,
    kGroupLoading = 1,
    kGroupLoaded = 2,
    kGroupUnloading = 3,
};

struct AudioGroup {
    int32_t state = kGroupUnloaded;
    int32_t id = 0;
    int32_t loadCounter = 0;
    std::atomic<int32_t> progress{0};   // reported while loading
    uint8_t threadUsed = 0;
    std::atomic<uint8_t> done{0};       // set by the load thread when it has finished
    void* data = nullptr;               // the group's sound data block, or none
    std::string name;
    AudioThread loadThread;
    std::vector<AudioSound*> assets;
    GainFader gain;
};

// A new group with the next id; null when that id is taken already.
AudioGroup* AudioGroup_Create(const char* name);
AudioGroup* AudioGroup_Find(int32_t id);
int32_t AudioGroups_Count();
bool AudioGroup_IsLoaded(int32_t id);
double AudioGroup_GetLoadProgress(int32_t id);
void AudioGroup_AddAsset(AudioGroup* group, AudioSound* asset);
void AudioGroup_SetGain(AudioGroup* group, float gain, float milliseconds);
bool AudioGroup_Load(int32_t id, void* data);
bool AudioGroup_Unload(int32_t id);
void AudioGroup_SetState(AudioGroup* group, int32_t state);
void AudioGroup_Destroy(AudioGroup* group);
// Destroys every group and empties both queues (the library's end).
void AudioGroups_Clear();
// Once per engine tick: faders, finished loads, unloads whose voices have gone.
void AudioGroups_Update();
// The oldest group that became loaded, -1 when none.
int32_t AudioGroups_PopLoaded();
// The oldest data block freed by an unload, null when none.
void* AudioGroups_PopFreedData();

// Prepares every asset of a group (the load thread's work).
void Audio_PrepareGroupAssets(int32_t id);
// Whether no active voice plays an asset of the group (no voices exist yet: true).
bool Audio_GroupIsSilent(int32_t id);
// Fades out every voice of the group (no voices exist yet: nothing to do).
ZBALStatus ZBAL_GroupStopAll(int32_t id);
