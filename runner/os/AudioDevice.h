// Audio devices over SDL2: the output device the audio library plays through
// and the capture devices audio input records from. SDL runs each open device
// on a thread of its own and calls the device's callback there whenever it
// wants another block (output) or has one (capture).
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

namespace os {

enum AudioSampleType : int32_t {
    kAudioSampleU8 = 0,     // unsigned 8-bit, 128 is silence
    kAudioSampleS16 = 1,    // signed 16-bit, native order
    kAudioSampleF32 = 2,    // 32-bit float, native order
    kAudioSampleOther = 3,  // any other layout SDL may answer with
};

struct AudioDeviceSpec {
    int32_t frequency = 48000;
    int32_t channels = 2;
    AudioSampleType type = kAudioSampleF32;
    int32_t bitsPerSample = 32;
    int32_t frames = 1024;  // frames per callback
};

// Called on the device's thread: fill (output) or read (capture) length bytes.
typedef void (*AudioDeviceCallback)(void* user, uint8_t* bytes, int32_t length);
// Called on whatever thread notices that an open device went away.
typedef void (*AudioDeviceLostCallback)(void* user);

struct AudioDevice;

// Opens the default output device, paused. With allowChanges the device may
// answer with another frequency, channel count or sample type (written to
// obtained); without it SDL converts from exactly what was wanted. Null when
// no device could be opened.
AudioDevice* AudioDevice_OpenOutput(const AudioDeviceSpec& wanted, bool allowChanges, AudioDeviceSpec* obtained,
                                    AudioDeviceCallback callback, void* user);
// Opens the capture device of that name (null or "": the default), paused,
// delivering exactly the wanted layout.
AudioDevice* AudioDevice_OpenCapture(const char* name, const AudioDeviceSpec& wanted, AudioDeviceCallback callback,
                                     void* user);
// Starts or stops the callbacks. Once a pause returns, the callback is not
// running and is not called again until the device is resumed.
void AudioDevice_Pause(AudioDevice* device, bool paused);
// Closes the device (its thread is joined); null does nothing.
void AudioDevice_Close(AudioDevice* device);
// Ends the use of an output device. On SDL's silent driver ("dummy") the
// device stays open, paused, and the next output open with the same request
// takes it back: closing an SDL device waits out the period under way and two
// more (about 50 ms), which a process that ends and starts its audio again and
// again would pay each time, while a silent device left open plays nothing.
// On any other driver, or while another output is kept, it is closed as by
// AudioDevice_Close. A start of SDL audio while another driver is asked for
// closes the kept device first, so that SDL chooses its driver afresh.
void AudioDevice_CloseOrKeep(AudioDevice* device);
// Called when the open output device is lost (unplugged, server gone); null removes it.
void AudioDevice_SetLostCallback(AudioDevice* device, AudioDeviceLostCallback callback, void* user);

// Watches for output devices appearing (plugged in, a new default, a server
// coming up) until stopped, calling back on whatever thread SDL notices it on.
// Holds the SDL audio subsystem meanwhile, so appearances are seen also while no
// device is open. Devices present when the watch starts are not announced.
// False when SDL audio cannot start; a second watch replaces the first.
bool AudioDevice_WatchOutputsAdded(AudioDeviceLostCallback callback, void* user);
void AudioDevice_StopWatchingOutputs();

// Why the last open on this thread failed ("" when none has).
const char* AudioDevice_LastError();

// Names of the capture devices present now, in the platform's order.
std::vector<std::string> AudioDevice_CaptureNames();

}  // namespace os
