/*
 * Moves groups of sound assets through loading and unloading. AudioGroup_Load and
 * AudioGroup_Unload only start a change; AudioGroups_Update completes it on a later tick, once the
 * load thread has raised done or the group's voices are silent. The group table and the two result
 * queues are shared by these functions without a lock, and the load thread touches just the group
 * it was handed. Finished loads and released data blocks wait in the queues until the caller pops
 * them.
 */
#include "runner/audio/zbal/AudioGroup.h"

#include <deque>
#include <unordered_map>

#include "runner/audio/zbal/AudioSound.h"

namespace {

// Indexed by the AudioGroupState value, so the order must follow the enum.
const char* const kStateNames[] = {"Unloaded", "Loading...", "Loaded", "Unloading..."};

std::unordered_map<int32_t, AudioGroup*> g_groups;
int32_t g_nextGroupId = 0;
std::deque<int32_t> g_loaded;
std::deque<void*> g_freedData;

void LogState(int32_t id, int32_t state) {
    Audio_Log(kAudioLogDetail, "Audio group %d -> %s\n", id, kStateNames[state]);
}

void PrepareAssets(AudioGroup* group) {
    for (AudioSound* asset : group->assets) {
        AudioSound_Prepare(asset);
        ++group->loadCounter;
    }
}

// Works on the group it was given: the group table belongs to the main thread.
int64_t LoadThread(void* argument) {
    AudioGroup* group = static_cast<AudioGroup*>(argument);
    PrepareAssets(group);
    // Raised last: once the main thread reads 1, the preparation of the assets is complete and
    // visible to it.
    group->done.exchange(1);
    return 0;
}

// The data block is queued only after every asset has given up its buffer, so nobody can pop it
// while buffers remain.
void FreeAssetBuffers(AudioGroup* group) {
    for (AudioSound* asset : group->assets) FreeALBuffer(asset);
    g_freedData.push_back(group->data);
    group->data = nullptr;
}

}  // namespace

AudioGroup* AudioGroup_Create(const char* name) {
    int32_t id = g_nextGroupId;
    if (g_groups.count(id)) return nullptr;
    AudioGroup* group = Audio_New<AudioGroup>();
    group->id = id;
    group->name = name ? name : "";
    GainFader_Init(&group->gain, 1.0f);
    g_groups[id] = group;
    // The id advances only after the group is in the table, so a refused creation uses up no
    // number.
    ++g_nextGroupId;
    return group;
}

AudioGroup* AudioGroup_Find(int32_t id) {
    auto it = g_groups.find(id);
    return it == g_groups.end() ? nullptr : it->second;
}

int32_t AudioGroups_Count() { return static_cast<int32_t>(g_groups.size()); }

bool AudioGroup_IsLoaded(int32_t id) {
    // Holds even when no group 0 has been created.
    if (id == 0) return true;
    AudioGroup* group = AudioGroup_Find(id);
    return group && group->state == kGroupLoaded;
}

double AudioGroup_GetLoadProgress(int32_t id) {
    if (id == 0) return 100.0;
    AudioGroup* group = AudioGroup_Find(id);
    if (!group) return 0.0;
    if (group->state == kGroupLoaded) return 100.0;
    if (group->state == kGroupLoading) return group->progress.load();
    return 0.0;
}

void AudioGroup_AddAsset(AudioGroup* group, AudioSound* asset) {
    if (group->state == kGroupLoading || group->state == kGroupLoaded) AudioSound_Prepare(asset);
    group->assets.push_back(asset);
}

void AudioGroup_SetGain(AudioGroup* group, float gain, float milliseconds) {
    // The comparisons also turn NaN into 0, not just negative values.
    GainFader_Set(&group->gain, gain > 0.0f ? gain : 0.0f, milliseconds > 0.0f ? milliseconds : 0.0f);
}

bool AudioGroup_Load(int32_t id, void* data) {
    AudioGroup* group = AudioGroup_Find(id);
    if (!group || group->assets.empty() || group->state != kGroupUnloaded) return false;
    group->state = kGroupLoading;
    LogState(id, kGroupLoading);
    group->data = data;
    group->loadCounter = 0;
    group->progress.store(0);
    group->threadUsed = 0;
    // Must be cleared before the thread starts. Cleared afterwards, it could wipe out the flag of
    // a thread that had already finished, and the group would stay loading.
    group->done.store(0);
    AudioThread_Join(&group->loadThread);
    AudioThread_Create(&group->loadThread, LoadThread, group);
    group->threadUsed = 1;
    return true;
}

bool AudioGroup_Unload(int32_t id) {
    if (id == 0) return false;
    AudioGroup* group = AudioGroup_Find(id);
    if (!group || group->state != kGroupLoaded) return false;
    group->state = kGroupUnloading;
    LogState(id, kGroupUnloading);
    // Voices may still be fading when this returns, so the buffers are left alone until
    // AudioGroups_Update finds the group silent.
    ZBAL_GroupStopAll(id);
    return true;
}

void AudioGroup_SetState(AudioGroup* group, int32_t state) {
    // The range test also keeps the name lookup in LogState inside its four entries.
    if (group->state == state || state < kGroupUnloaded || state > kGroupUnloading) return;
    group->state = state;
    LogState(group->id, state);
    if (state == kGroupLoaded) {
        AudioThread_Join(&group->loadThread);
        g_loaded.push_back(group->id);
    }
}

void AudioGroup_Destroy(AudioGroup* group) {
    if (!group) return;
    // The load thread holds a pointer to this group and walks its assets, so it has to end before
    // anything is torn down.
    AudioThread_Join(&group->loadThread);
    if (group->data) FreeAssetBuffers(group);
    GainFader_Unregister(&group->gain);
    g_groups.erase(group->id);
    Audio_Delete(group);
}

// Takes the first entry afresh each round, because AudioGroup_Destroy erases it from the table.
void AudioGroups_Clear() {
    while (!g_groups.empty()) AudioGroup_Destroy(g_groups.begin()->second);
    g_nextGroupId = 0;
    // Emptied after the loop, since destroying a group with data adds to g_freedData.
    g_loaded.clear();
    g_freedData.clear();
}

void AudioGroups_Update() {
    for (auto& entry : g_groups) {
        AudioGroup* group = entry.second;
        GainFader_Update(&group->gain);
        if (group->id == 0) continue;
        // A group takes at most one state step per tick, and neither branch inserts into or erases
        // from g_groups, which keeps the iteration valid.
        if (group->state == kGroupUnloading && Audio_GroupIsSilent(group->id)) {
            FreeAssetBuffers(group);
            AudioGroup_SetState(group, kGroupUnloaded);
        } else if (group->state == kGroupLoading && group->done.load()) {
            AudioGroup_SetState(group, kGroupLoaded);
        }
    }
}

int32_t AudioGroups_PopLoaded() {
    // Ids count up from 0, so -1 cannot be mistaken for a group.
    if (g_loaded.empty()) return -1;
    int32_t id = g_loaded.front();
    g_loaded.pop_front();
    return id;
}

void* AudioGroups_PopFreedData() {
    if (g_freedData.empty()) return nullptr;
    void* data = g_freedData.front();
    g_freedData.pop_front();
    return data;
}

// Runs on the calling thread and leaves state and done untouched; an unknown id does nothing.
void Audio_PrepareGroupAssets(int32_t id) {
    if (AudioGroup* group = AudioGroup_Find(id)) PrepareAssets(group);
}


