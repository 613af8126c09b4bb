// Audio input: the list of capture devices and the open inputs, each around
// one capture device of the device layer, recording 16000 Hz mono 16-bit.
#include <string.h>

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "runner/audio/zbal/AudioFormat.h"
#include "runner/audio/zbal/AudioMain.h"
#include "runner/audio/zbal/AudioPlatform.h"
#include "runner/audio/zbal/ZBOpenAL/AL.h"

namespace {

constexpr uint32_t kInputRate = 16000;
constexpr int32_t kInputBufferSamples = 32000;  // two seconds
// One Mono16 sample. Callers count in bytes and the device layer in samples; this converts between
// them.
constexpr int32_t kBytesPerSample = 2;

struct AudioInputDevice {
    std::string name;
    ALCdevice_struct* device = nullptr;
    bool capturing = false;
};

// The last device list read. Public device indexes are positions in it, so they can shift when a
// device comes or goes.
std::vector<std::string> g_names;
std::map<int32_t, AudioInputDevice> g_inputs;
// Handles of stopped inputs, reused oldest first, so the handle released last is the last of them
// to return.
std::deque<int32_t> g_freeHandles;
int32_t g_nextHandle = 0;

ZBALStatus NullOut() { return ZBAL_ReportError(kZBALNullParameter, "A given parameter was nullptr\n"); }

int32_t Audio_RefreshInputDevices() {
    const char* list = zbalcGetString(nullptr, kZbalcCaptureDeviceList);
    if (!list) {
        g_names.clear();
        return 0;
    }
    std::vector<std::string> names;
    // The list is a run of null-terminated names closed by an empty one: "A", "B", "" gives two
    // names.
    for (const char* p = list; *p; p += strlen(p) + 1) names.emplace_back(p);
    // An unchanged list keeps its old strings, so pointers handed out by ZBAL_InputGetInfo stay
    // valid until the set or order of devices changes.
    if (names != g_names) g_names.swap(names);
    return static_cast<int32_t>(g_names.size());
}

// A failed open shows only as a null device, which ZBAL_InputStart tests.
void OpenInput(AudioInputDevice* input, const std::string& name) {
    input->name = name;
    input->device = zbalcCaptureOpenDevice(name.c_str(), kInputRate, Mono16, kInputBufferSamples);
    if (!input->device) Audio_Log(kAudioLogError, "Error: Unable to open audio input device '%s'\n", name.c_str());
}

bool StartInput(AudioInputDevice* input) {
    if (input->capturing)
        Audio_Log(kAudioLogError, "Error: Audio input device '%s' is already capturing\n", input->name.c_str());
    if (!input->device) {
        Audio_Log(kAudioLogError, "Error: Unable to capture from audio input device '%s'\n", input->name.c_str());
        return false;
    }
    zbalcCaptureStart(input->device);
    input->capturing = true;
    return true;
}

bool StopInput(AudioInputDevice* input) {
    if (!input->capturing) {
        Audio_Log(kAudioLogError, "Error: Audio input device '%s' is not currently capturing\n", input->name.c_str());
        return false;
    }
    zbalcCaptureStop(input->device);
    input->capturing = false;
    return true;
}

// Clearing the pointer makes a second call harmless. The map entry stays; removing it is up to the
// caller.
void CloseInput(AudioInputDevice* input) {
    if (input->device) zbalcCaptureCloseDevice(input->device);
    input->device = nullptr;
}

// Null for an unknown handle as well as for an input that is not capturing. The pointer goes into
// a std::map, so adding or removing other inputs does not move it.
AudioInputDevice* ActiveInput(int32_t handle) {
    auto it = g_inputs.find(handle);
    return it != g_inputs.end() && it->second.capturing ? &it->second : nullptr;
}

ZBALStatus NotActive() {
    return ZBAL_ReportError(kZBALNoSuchIndex, "Handle did not map to an active audio input\n");
}

}  // namespace

ZBALStatus ZBAL_InputGetCount(int32_t* out) {
    if (!out) return NullOut();
    *out = Audio_RefreshInputDevices();
    return kZBALOk;
}

ZBALStatus ZBAL_InputGetInfo(int32_t deviceIndex, const char** out) {
    if (!out) return NullOut();
    int32_t count = Audio_RefreshInputDevices();
    if (deviceIndex < 0 || deviceIndex >= count)
        return ZBAL_ReportError(kZBALNoSuchIndex, "Index did not map to an existing audio input device\n");
    *out = g_names[deviceIndex].c_str();
    return kZBALOk;
}

// Looks the device up by its current index, then searches the open inputs by name, opens the
// device if none matches and starts it. The handle is written only on success.
ZBALStatus ZBAL_InputStart(int32_t deviceIndex, uint32_t* handle) {
    if (!handle) return NullOut();
    int32_t count = Audio_RefreshInputDevices();
    if (deviceIndex < 0 || deviceIndex >= count)
        return ZBAL_ReportError(kZBALNoSuchIndex, "Index does not map to an existing audio input device\n");
    const std::string& name = g_names[deviceIndex];
    int32_t key = -1;
    // Matched by name because the index of an open device may have changed since it was started.
    for (auto& [h, input] : g_inputs)
        if (input.name == name) key = h;
    if (key < 0) {
        if (!g_freeHandles.empty()) {
            key = g_freeHandles.front();
            g_freeHandles.pop_front();
        } else {
            key = g_nextHandle++;
        }
        // Creates the entry first so that OpenInput can fill it in place; a failed open has to
        // take it out again.
        AudioInputDevice& input = g_inputs[key];
        OpenInput(&input, name);
        if (!input.device) {
            g_inputs.erase(key);
            // Put at the front so the next attempt gets the same number: if handle 3 fails to
            // open, the next new input is 3 again.
            g_freeHandles.push_front(key);  // the handle was never handed out
            return ZBAL_ReportError(kZBALFailed, "Failed to open audio input device\n");
        }
    }
    AudioInputDevice& input = g_inputs[key];
    // Reached with capturing set only when the search above found a running input, since a newly
    // opened one has not started yet.
    if (input.capturing) return ZBAL_ReportError(kZBALNotAllowed, "Audio input device is already active\n");
    if (!StartInput(&input)) return ZBAL_ReportError(kZBALFailed, "Failed to start audio input device\n");
    *handle = static_cast<uint32_t>(key);
    return kZBALOk;
}

ZBALStatus ZBAL_InputStop(int32_t handle) {
    AudioInputDevice* input = ActiveInput(handle);
    if (!input) return NotActive();
    if (!StopInput(input)) return ZBAL_ReportError(kZBALFailed, "Failed to close audio input device\n");
    // Stop, close, erase, in that order: input points into the map entry and dangles once it is
    // erased.
    CloseInput(input);
    g_inputs.erase(handle);
    g_freeHandles.push_back(handle);
    return kZBALOk;
}

ZBALStatus ZBAL_InputGetNumActive(int32_t* out) {
    // The map size is the active count, because ZBAL_InputStart leaves only capturing inputs in
    // the map and ZBAL_InputStop removes them.
    if (!out) return NullOut();
    *out = static_cast<int32_t>(g_inputs.size());
    return kZBALOk;
}

ZBALStatus ZBAL_InputGetAvailable(int32_t handle, int32_t* bytes) {
    if (!bytes) return NullOut();
    AudioInputDevice* input = ActiveInput(handle);
    if (!input) return NotActive();
    // Starts at 0 so that a query which writes nothing reports no data.
    int32_t samples = 0;
    zbalcGetIntegerv(input->device, kZbalcCaptureSamples, 1, &samples);
    *bytes = samples * kBytesPerSample;
    return kZBALOk;
}

ZBALStatus ZBAL_InputRead(int32_t handle, void* bytes, int32_t count) {
    if (!bytes) return NullOut();
    if (count < 0)
        return ZBAL_ReportError(kZBALOutOfRange, "Requested audio input data size cannot be less than 0\n");
    // An odd count would split a sample: 3 bytes is one and a half. Both count tests come before
    // the handle lookup, so a bad count is reported first even for a bad handle.
    if (count % kBytesPerSample != 0)
        return ZBAL_ReportError(kZBALOutOfRange, "Requested audio input data size must be a multiple of 2\n");
    AudioInputDevice* input = ActiveInput(handle);
    if (!input) return NotActive();
    // The device layer wants samples: 640 bytes become 320 samples, 20 ms at 16000 Hz.
    zbalcCaptureSamples(input->device, bytes, count / kBytesPerSample);
    return kZBALOk;
}

void Audio_CloseInputs() {
    for (auto& [handle, input] : g_inputs) {
        if (input.capturing) {
            // Stopped directly rather than through ZBAL_InputStop, which would erase entries from
            // the map during this loop.
            zbalcCaptureStop(input.device);
            input.capturing = false;
        }
        CloseInput(&input);
    }
    g_inputs.clear();
    g_freeHandles.clear();
    // Numbering starts over, so a handle kept from before may later name a different input.
    g_nextHandle = 0;
}
