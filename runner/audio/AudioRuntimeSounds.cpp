/*
 * Checks script arguments for run-time sounds and then calls the audio library, handing each
 * status to Audio_CheckStatus. Most calls stop at Audio_Guard when it refuses; the simple queries
 * go through Audio_Get instead. Buffer sounds and queued chunks give the library a pointer to the
 * buffer's bytes together with the buffer's index, so each success raises that buffer's
 * audioRefCount by one. Freeing a buffer sound gets the index back from the library and takes its
 * count off again. Streams carry a mark from a successful create to a successful free.
 */
#include "runner/audio/AudioRuntimeSounds.h"

#include <string>

#include "runner/audio/AudioFrontEnd.h"
#include "runner/base/Console.h"
#include "runner/code/Code_Error.h"
#include "runner/function/Ds.h"
#include "runner/io/Buffer.h"
#include "runner/io/BufferManager.h"
#include "runner/io/FilePath.h"

namespace {

constexpr int32_t kMinRate = 8000;
constexpr int32_t kMaxRate = 48000;

// Both ends are allowed: 8000 and 48000 pass, 7999 and 48001 do not.
bool RateOk(int32_t rate) { return rate >= kMinRate && rate <= kMaxRate; }
// Maps script format 1 to library format 1 and everything else to 2, so callers must have refused
// formats other than 1 and 4 beforehand.
int32_t LibraryFormat(int32_t format) { return format == 1 ? 1 : 2; }

// The checks shared by buffer sounds and queued chunks, in their order; the
// buffer, or null after raising the first failing check's error.
IBuffer* CheckedBuffer(const char* routine, int32_t index) {
    IBuffer* buffer = Buffer_GetByIndex(index);
    if (!buffer) {
        Error_ReportRuntime("%s: invalid buffer id: %d\n", routine, index);
        return nullptr;
    }
    // The type is tested before the size, so an empty grow buffer is reported for its type.
    if (buffer->type == eBuffer_Grow) {
        Error_ReportRuntime("%s: unsupported buffer type (buffer_grow)\n", routine);
        return nullptr;
    }
    if (buffer->usedSize == 0) {
        Error_ReportRuntime("%s: buffer with index %d is empty\n", routine, index);
        return nullptr;
    }
    return buffer;
}

// Offset + length inside the used bytes, computed wide so that no sum wraps.
bool RangeFits(const IBuffer* buffer, int32_t offset, int32_t length) {
    // With 100 used bytes, offset 60 and length 40 fit (100 <= 100) while length 41 does not.
    // Negative values can pass, so callers test the sign of offset and length themselves.
    return int64_t(offset) + int64_t(length) <= int64_t(buffer->usedSize);
}

}  // namespace

int32_t Audio_BufferSoundCreate(int32_t index, int32_t format, int32_t rate, int32_t offset, int32_t length,
                                int32_t channels) {
    if (!Audio_Guard("Audio_BufferSoundCreate")) return -1;
    const char* routine = "audio_create_buffer_sound";
    IBuffer* buffer = CheckedBuffer(routine, index);
    if (!buffer) return -1;
    if (format != 1 && format != 4) {
        Error_ReportRuntime("%s: unsupported format (use buffer_u8 or buffer_s16)\n", routine);
        return -1;
    }
    if (!RateOk(rate)) {
        Error_ReportRuntime("%s: unsupported sample rate (use a value between 8kHz and 48kHz)\n", routine);
        return -1;
    }
    if (offset < 0) {
        Error_ReportRuntime("%s: offset cannot be a negative value\n", routine);
        return -1;
    }
    // Runs before the length test, so in a 100-byte buffer offset 200 with length 0 is reported as
    // not enough data. Offset 10 with length -5 passes here and is caught by the length test
    // below.
    if (!RangeFits(buffer, offset, length)) {
        Error_ReportRuntime("%s: not enough data in buffer to create sound with offset %d length %d", routine, offset,
                            length);
        return -1;
    }
    // Only a layout above 2 is refused: the library plays every layout but
    // stereo (1) as mono, a negative one included.
    if (channels > 2) {
        Error_ReportRuntime("%s: channels should be audio_mono, audio_stereo, or audio_3d", routine);
        return -1;
    }
    if (length <= 0) {
        Error_ReportRuntime("%s: length must be greater than zero", routine);
        return -1;
    }
    int32_t id = -1;
    Audio_CheckStatus(
        ZBAL_BufferSoundCreate(buffer->data, index, LibraryFormat(format), rate, offset, length, channels, &id));
    // Only a sound that was really made counts as a user of the buffer; counting a failed one
    // would leave a reference that no free takes back.
    if (id != -1) ++buffer->audioRefCount;
    return id;
}

bool Audio_BufferSoundFree(int32_t sound) {
    if (!Audio_Guard("Audio_BufferSoundFree")) return false;
    int32_t bufferId = -1;
    Audio_CheckStatus(ZBAL_BufferSoundFree(sound, &bufferId));
    // Still -1 when the library named no buffer: no count is touched and the caller gets false.
    if (bufferId == -1) return false;
    // The buffer is looked up again by index and may not be found; the result is still true,
    // because the sound itself is gone.
    if (IBuffer* buffer = Buffer_GetByIndex(bufferId)) {
        if (--buffer->audioRefCount < 0) Console_Printf("Decrementing buffer ref count to less than zero\n");
    }
    return true;
}

// The order here is channels, rate, format, unlike Audio_BufferSoundCreate, and the first failing
// check decides which error is raised.
int32_t Audio_QueueCreate(int32_t format, int32_t rate, int32_t channels, bool events) {
    if (!Audio_Guard("Audio_QueueCreate")) return -1;
    if (channels > 2) {
        Error_ReportRuntime("audio_create_play_queue: channels should be audio_mono, audio_stereo, or audio_3d");
        return -1;
    }
    if (!RateOk(rate)) {
        Error_ReportRuntime(
            "audio_create_play_queue: unsupported sample rate (use a value between 8kHz and 48kHz)\n");
        return -1;
    }
    if (format != 1 && format != 4) {
        Error_ReportRuntime("audio_create_play_queue: unsupported format (use buffer_u8 or buffer_s16)");
        return -1;
    }
    // The library's id is unsigned; its start value 0xFFFFFFFF becomes -1 in the return, the error
    // value callers expect.
    uint32_t id = uint32_t(-1);
    Audio_CheckStatus(ZBAL_QueueCreate(LibraryFormat(format), rate, channels, events ? 1 : 0, &id));
    return int32_t(id);
}

int32_t Audio_QueueBuffer(int32_t queue, int32_t index, int32_t offset, int32_t length) {
    if (!Audio_Guard("Audio_QueueBuffer")) return -1;
    IBuffer* buffer = CheckedBuffer("audio_queue_sound", index);
    if (!buffer) return -1;
    if (offset < 0) {
        Error_ReportRuntime("audio_queue_sound: offset cannot be a negative value\n");
        return -1;
    }
    if (!RangeFits(buffer, offset, length)) {
        Error_ReportRuntime("audio_queue_sound: not enough data in buffer to queue sound with offset %d and length %d",
                            offset, length);
        return -1;
    }
    if (length <= 0) {
        Error_ReportRuntime("audio_queue_sound: length must be greater than zero");
        return -1;
    }
    int32_t voice = -1;
    Audio_CheckStatus(ZBAL_QueueBuffer(queue, buffer->data, index, offset, length, &voice));
    // Counts once for each queued chunk: the same buffer queued three times holds three
    // references.
    if (voice != -1) ++buffer->audioRefCount;
    return voice;
}

bool Audio_QueueFree(int32_t queue) {
    if (!Audio_Guard("Audio_QueueFree")) return false;
    // A true status means failure, so events are generated only once the queue has really been
    // freed.
    if (Audio_CheckStatus(ZBAL_QueueFree(queue))) return false;
    Audio_GenerateQueueEvents();
    return true;
}

int32_t Audio_QueueGetNumBuffers(int32_t queue) {
    return Audio_Get<int32_t>("Audio_QueueGetNumBuffers", 0, ZBAL_QueueGetNumBuffers, queue);
}

int32_t Audio_StreamCreate(const char* fileName) {
    if (!Audio_Guard("Audio_StreamCreate")) return -1;
    std::string path;
    // A file in the save area hides one of the same name in the bundle. The path stays empty when
    // neither place has it.
    if (File_ExistsInSave(fileName)) path = Path_ResolveSave(fileName);
    else if (File_Exists(fileName)) path = Path_ResolveBundle(fileName);
    if (path.empty()) {
        Error_ReportRuntime("audio_create_stream: could not find file '%s'\n", fileName);
        return -1;
    }
    int32_t id = -1;
    // Only a stream the library accepted is marked; Audio_StreamFree removes the mark, and keeps
    // it if the free fails.
    if (!Audio_CheckStatus(ZBAL_StreamCreate(path.c_str(), &id))) Audio_MarkCheckedStream(id);
    return id;
}

int32_t Audio_StreamFree(int32_t sound) {
    if (!Audio_Guard("Audio_StreamFree")) return -1;
    if (Audio_CheckStatus(ZBAL_StreamFree(sound))) return -1;
    Audio_ForgetCheckedStream(sound);
    return 1;
}

int32_t Audio_InputGetCount() { return Audio_Get<int32_t>("Audio_InputGetCount", 0, ZBAL_InputGetCount); }

int32_t Audio_InputGetInfo(int32_t device) {
    if (!Audio_Guard("Audio_InputGetInfo")) return -1;
    const char* name = nullptr;
    if (Audio_CheckStatus(ZBAL_InputGetInfo(device, &name))) return -1;
    // Each entry is a key, a number and a string, where a null string leaves the number as the
    // value. A missing device name becomes "" so that "name" stays a string. Format 4, rate 16000
    // and channels 0 (mono) are the same for every device.
    return DsMap_CreateFromPairs(5, "name", 0.0, name ? name : "", "index", double(device), nullptr, "data_format",
                                 4.0, nullptr, "sample_rate", 16000.0, nullptr, "channels", 0.0, nullptr);
}

int32_t Audio_InputStart(int32_t device) {
    return int32_t(Audio_Get<uint32_t>("Audio_InputStart", uint32_t(-1), ZBAL_InputStart, device));
}

int32_t Audio_InputStop(int32_t handle) {
    if (!Audio_Guard("Audio_InputStop")) return -1;
    // Success is 0 here, not 1 as in Audio_StreamFree.
    return Audio_CheckStatus(ZBAL_InputStop(handle)) ? -1 : 0;
}
