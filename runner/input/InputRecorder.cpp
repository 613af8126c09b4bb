/*
 * Records input frames into a growing buffer and plays them back into g_IOFrame. StartRecording
 * writes a header with the random generator's state, RecordFrame appends one frame per call, and
 * Save fills in the frame count, compresses the buffer and writes the file. Load inflates a file,
 * reads the header and restores the generator; StartPlayback then sets the playing flag and
 * PlayFrame reads one frame per call. The data carries no field tags, so WriteFrame and ReadFrame,
 * like the header code in StartRecording and Load, must handle the same fields in the same order.
 */
#include "runner/input/InputRecorder.h"

#include <string.h>

#include "runner/base/Console.h"
#include "runner/base/MemoryManager.h"
#include "runner/code/Code_Function.h"
#include "runner/code/Code_Main.h"
#include "runner/code/Code_Value.h"
#include "runner/input/IO_Internal.h"
#include "runner/io/Buffer.h"
#include "runner/io/BufferManager.h"
#include "runner/io/FilePath.h"
#include "runner/run/Random.h"

// Shared by recording and playback. The two exclude each other: each start function refuses while
// the other's flag is set.
InputRecorderState g_InputRecorder;

namespace {

// The record buffer starts at 1 KB and grows as frames are appended.
constexpr int32_t kRecordBufferStart = 1024;
// Playback ends when fewer than this many bytes lie past the read position.
constexpr int32_t kPlayEndMargin = 16;
// A recorder without text stores this byte (and a terminator) as its text.
constexpr uint8_t kNoTextMarker = 0x04;


// ---- little-endian 32-bit words in a buffer ----

void Put(IBuffer* b, int32_t v) {
    // Low byte first on every host: 20833, which is 0x5161, is stored as 61 51 00 00.
    uint8_t bytes[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    b->WriteBytes(bytes, 1, 4);
}

// The next word; 0 past the end of the data.
int32_t Get(IBuffer* b) {
    uint8_t bytes[4] = {};
    b->ReadBytes(bytes, 1, 4);
    // Joined as unsigned, since shifting a high byte of 0x80 or more into the sign bit of a signed
    // int could overflow. FF FF FF FF comes back as -1.
    return int32_t(uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
                   uint32_t(bytes[3]) << 24);
}

// A recorded flag: set when the number is above 0.5.
uint8_t GetFlag(IBuffer* b) { return Get(b) > 0 ? 1 : 0; }

// Decides how many device blocks a frame has. Writer and reader both call it, so a recording has
// to be read with the flags it was made with.
int32_t RecordedDeviceCount(int32_t flags) {
    if (flags & kRecordAllMice) return kIODeviceCount;
    if (flags & kRecordMouse0) return 1;
    return 0;
}

void WriteFrame(IBuffer* b) {
    const KeyboardState& f = g_IOFrame;
    const int32_t devices = RecordedDeviceCount(g_InputRecorder.flags);
    for (int32_t d = 0; d < devices; ++d) {
        // Every value takes a full 32-bit word, flags included, which keeps the data a plain run
        // of words.
        Put(b, f.windowX[d]);
        Put(b, f.windowY[d]);
        Put(b, f.lastButton[d]);
        Put(b, f.currentButton[d]);
        for (int32_t button = 1; button <= kIOButtonCount; ++button) {
            const int32_t i = IO_ButtonIndex(d, button);
            Put(b, f.buttonHeld[i]);
            Put(b, f.buttonReleased[i]);
            Put(b, f.buttonPressed[i]);
        }
        Put(b, f.wheelUp[d]);
        Put(b, f.wheelDown[d]);
    }
    // Without the keyboard flag the frame ends after the devices; ReadFrame stops at the same
    // place.
    if ((g_InputRecorder.flags & kRecordKeyboard) == 0) return;
    Put(b, f.lastKey);
    Put(b, f.currentKey);
    Put(b, f.lastChar);
    const int32_t length = g_IOTypedLength;
    // Only the change in typed text is stored. A mark of 5 and a length of 7 write 2 and two
    // characters; a mark of 10 and a length of 7 write -3 and none, which playback takes as a cut
    // of three.
    const int32_t added = length - g_InputRecorder.stringLengthMark;
    Put(b, added);
    for (int32_t i = g_InputRecorder.stringLengthMark; i < length; ++i) Put(b, f.typed[i]);
    // The next frame counts its change from here.
    g_InputRecorder.stringLengthMark = length;
    for (int32_t k = 0; k < kIOKeyCount; ++k) {
        Put(b, f.keyHeld[k]);
        Put(b, f.keyReleased[k]);
        Put(b, f.keyPressed[k]);
    }
    Put(b, f.anyKeyPressed);
    Put(b, f.anyKeyReleased);
    Put(b, f.anyKeyHeld);
}

void ReadFrame(IBuffer* b) {
    KeyboardState& f = g_IOFrame;
    const int32_t devices = RecordedDeviceCount(g_InputRecorder.flags);
    for (int32_t d = 0; d < devices; ++d) {
        f.windowX[d] = Get(b);
        f.windowY[d] = Get(b);
        f.lastButton[d] = Get(b);
        f.currentButton[d] = Get(b);
        for (int32_t button = 1; button <= kIOButtonCount; ++button) {
            const int32_t i = IO_ButtonIndex(d, button);
            f.buttonHeld[i] = GetFlag(b);
            f.buttonReleased[i] = GetFlag(b);
            f.buttonPressed[i] = GetFlag(b);
        }
        f.wheelUp[d] = GetFlag(b);
        f.wheelDown[d] = GetFlag(b);
    }
    if ((g_InputRecorder.flags & kRecordKeyboard) == 0) return;
    f.lastKey = Get(b);
    f.currentKey = Get(b);
    f.lastChar = Get(b);
    const int32_t added = Get(b);
    // The characters go into the message-side string after its current
    // length; the frame copy shows them from the next poll on. No more are
    // read than the data holds, and none are stored past the string's room.
    int32_t& length = g_IOTypedLength;
    if (added > 0) {
        // In whole words: with 40 bytes left, a count of 1000 is cut to 10, so damaged data cannot
        // keep the loop running.
        const int32_t available = (b->size - b->position) / 4;
        const int32_t count = added < available ? added : available;
        for (int32_t i = 0; i < count; ++i) {
            const int32_t ch = Get(b);
            // A character that finds no room has still been read, so the key states after it stay
            // in step.
            if (length < kIOTypedMax) g_IOMessage.typed[length++] = ch;
        }
    } else {
        length += added;
        // Playback may start with a shorter string than the recording had: 2 characters and a
        // change of -3 end at 0.
        if (length < 0) length = 0;
    }
    // The length can reach kIOTypedMax, so the array needs one entry more than that for this
    // terminator.
    g_IOMessage.typed[length] = 0;
    for (int32_t k = 0; k < kIOKeyCount; ++k) {
        f.keyHeld[k] = GetFlag(b);
        f.keyReleased[k] = GetFlag(b);
        f.keyPressed[k] = GetFlag(b);
    }
    f.anyKeyPressed = GetFlag(b);
    f.anyKeyReleased = GetFlag(b);
    f.anyKeyHeld = GetFlag(b);
}

// Leaves the state as it is before any load, so calling it without a buffer does no harm.
void DropPlayBuffer() {
    if (g_InputRecorder.playBuffer >= 0) Buffer_Delete(g_InputRecorder.playBuffer);
    g_InputRecorder.playBuffer = -1;
    g_InputRecorder.playDataSize = 0;
}

// ---- built-ins ----

void F_DebugInputPlayback(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    // The load comes first, as it replaces the play buffer that the frames are read from.
    InputRecorder_Load(Arg_GetString(args, 0));
    InputRecorder_StartPlayback();
}

void F_DebugInputRecord(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    InputRecorder_StartRecording(Arg_GetInt32(args, 0));
}

void F_DebugInputSave(RValue*, ZBObjectBase*, ZBObjectBase*, int, RValue* args) {
    InputRecorder_Save(Arg_GetString(args, 0));
}

}  // namespace

void InputRecorder_StartRecording(int32_t flags) {
    if (g_InputRecorder.playing) {
        Console_Printf("Input already playing back, can't record\n");
        return;
    }
    if (g_InputRecorder.recording) {
        Console_Printf("Input already recording, can't record\n");
        return;
    }
    // After a save that failed, recording is off but the buffer still holds the frames. Refusing
    // here keeps them until a save succeeds.
    if (g_InputRecorder.recordBuffer >= 0) {
        Console_Printf("Record buffer already set, can't record\n");
        return;
    }
    g_InputRecorder.recordBuffer = Buffer_Create(kRecordBufferStart, eBuffer_Grow, 1);
    IBuffer* b = Buffer_GetByIndex(g_InputRecorder.recordBuffer);
    if (b == nullptr) {
        // Back to -1, or the check above would refuse every later recording.
        g_InputRecorder.recordBuffer = -1;
        return;
    }
    g_InputRecorder.recording = true;
    g_InputRecorder.flags = flags;

    RandomState random;
    Random_SaveState(&random);
    Put(b, kInputRecordingVersion);
    Put(b, int32_t(random.seed));
    Put(b, int32_t(random.index));
    for (uint32_t word : random.words) Put(b, int32_t(word));
    Put(b, g_InputRecorder.reserved);
    // The number of frames is not known yet: the place is kept, and Save writes the count over the
    // 0 put here.
    g_InputRecorder.frameCountPosition = b->position;
    Put(b, 0);
    Put(b, g_InputRecorder.flags);
    if (g_InputRecorder.text != nullptr) {
        // The terminator is written too, as it marks where the text ends and the first frame
        // begins.
        b->WriteBytes(g_InputRecorder.text, 1, int32_t(strlen(g_InputRecorder.text)) + 1);
    } else {
        const uint8_t noText[2] = {kNoTextMarker, 0};
        b->WriteBytes(noText, 1, 2);
    }
    g_InputRecorder.frameCount = 0;
    g_InputRecorder.frameIndex = 0;
    // Text typed before the recording is left out: with 5 characters present now, the first frame
    // stores only what changes from 5.
    g_InputRecorder.stringLengthMark = g_IOTypedLength;
}

void InputRecorder_RecordFrame() {
    IBuffer* b = g_InputRecorder.recordBuffer >= 0 ? Buffer_GetByIndex(g_InputRecorder.recordBuffer) : nullptr;
    if (b == nullptr) {
        Console_Printf("Unable to find RecordBuffer, can't record frame\n");
        return;
    }
    if (!g_InputRecorder.recording) {
        Console_Printf("Not recording, can't record frame\n");
        return;
    }
    ++g_InputRecorder.frameCount;
    ++g_InputRecorder.frameIndex;
    WriteFrame(b);
}

void InputRecorder_Save(const char* fileName) {
    // Recording ends here even when the save fails; the buffer then stays for another try.
    g_InputRecorder.recording = false;
    IBuffer* b = g_InputRecorder.recordBuffer >= 0 ? Buffer_GetByIndex(g_InputRecorder.recordBuffer) : nullptr;
    if (b == nullptr) {
        Console_Printf("Unable to find RecordBuffer, can't save recording\n");
        return;
    }
    // Overwrites the header's placeholder, then goes back to the end so that the position does not
    // stay inside the header. This has to come before the compression, or the file would hold a
    // count of 0.
    b->Seek(eBufferSeek_Start, g_InputRecorder.frameCountPosition);
    Put(b, g_InputRecorder.frameCount);
    b->Seek(eBufferSeek_End, 0);
    int32_t length = 0;
    uint8_t* packed = b->Compress(0, b->usedSize, &length);
    if (packed == nullptr || length <= 0) {
        Memory_Free(packed);
        Console_Printf("Unable to Compress buffer\n");
        return;
    }
    // The recording is kept when the file cannot be written, so a later save
    // can still store it.
    const bool written = File_WriteToSave(fileName, packed, size_t(length));
    Memory_Free(packed);
    if (!written) {
        Console_Printf("Unable to save input recording to %s\n", fileName != nullptr ? fileName : "");
        return;
    }
    // Reached only once the file is written. Dropping the buffer is what lets StartRecording begin
    // again.
    Buffer_Delete(g_InputRecorder.recordBuffer);
    g_InputRecorder.recordBuffer = -1;
}

void InputRecorder_Load(const char* fileName) {
    // Done before anything can fail, so a file that cannot be loaded leaves no earlier recording
    // to play.
    DropPlayBuffer();
    uint32_t size = 0;
    uint8_t* bytes = File_LoadFromBundle(fileName, &size);
    // The bundle is tried first, so a bundled file wins over a saved one of the same name.
    if (bytes == nullptr) bytes = File_LoadFromSave(fileName, &size);
    if (bytes == nullptr) {
        Console_Printf("Unable to load file unable to playback input %s\n", fileName != nullptr ? fileName : "");
        return;
    }
    const int32_t packedIndex = Buffer_CreateFromMemory(bytes, int32_t(size), true, eBuffer_Fixed, 1);
    IBuffer* packed = Buffer_GetByIndex(packedIndex);
    int32_t inflatedSize = 0;
    uint8_t* inflated = packed != nullptr ? packed->Decompress(&inflatedSize) : nullptr;
    // The packed data has served once it is inflated; deleting it before the check covers failure
    // as well.
    Buffer_Delete(packedIndex);
    if (inflated == nullptr) {
        Console_Printf("Unable to load file unable to playback input %s\n", fileName != nullptr ? fileName : "");
        return;
    }
    g_InputRecorder.playBuffer = Buffer_CreateFromMemory(inflated, inflatedSize, true, eBuffer_Fixed, 1);
    g_InputRecorder.playDataSize = inflatedSize;
    IBuffer* b = Buffer_GetByIndex(g_InputRecorder.playBuffer);
    if (b == nullptr) {
        g_InputRecorder.playBuffer = -1;
        return;
    }

    const int32_t version = Get(b);
    // Another version returns before the generator, flags and text are changed.
    if (version != kInputRecordingVersion) {
        Console_Printf("Version mismatch in input playback %d to %d \n", version, kInputRecordingVersion);
        return;
    }
    RandomState random;
    random.seed = uint32_t(Get(b));
    random.index = uint32_t(Get(b));
    for (uint32_t& word : random.words) word = uint32_t(Get(b));
    // The generator is set at load time, not at the first played frame, so random numbers drawn in
    // between shift the sequence the recording relies on.
    Random_RestoreState(random);
    Get(b);  // reserved
    // Used for the message below; the end of playback is found from the bytes left, not from this
    // count.
    g_InputRecorder.frameCount = Get(b);
    // Replaces the recorder's flags, as ReadFrame needs those of the recording to know which
    // fields follow.
    g_InputRecorder.flags = Get(b);
    // The recorder owns its text, so the old one is freed before the pointer is replaced.
    Memory_Free(g_InputRecorder.text);
    g_InputRecorder.text = b->ReadString();
    g_InputRecorder.frameIndex = 0;
    Console_Printf("Found input playback of %d frames \n", g_InputRecorder.frameCount);
}

void InputRecorder_StartPlayback() {
    if (g_InputRecorder.playing) {
        Console_Printf("Input already playing back\n");
        return;
    }
    if (g_InputRecorder.recording) {
        Console_Printf("Input already recording, can't playback\n");
        return;
    }
    // Sets the flag only; PlayFrame looks for the buffer itself and reports when there is none.
    g_InputRecorder.playing = true;
}

void InputRecorder_PlayFrame() {
    if (g_InputRecorder.recording) {
        Console_Printf("Recording, can't playback frame\n");
        return;
    }
    IBuffer* b = g_InputRecorder.playBuffer >= 0 ? Buffer_GetByIndex(g_InputRecorder.playBuffer) : nullptr;
    if (b == nullptr) {
        Console_Printf("Unable to find PlayBuffer, can't playback frame\n");
        return;
    }
    // With 1000 bytes of data, position 983 still plays a frame and 984 ends playback.
    if (b->position >= g_InputRecorder.playDataSize - kPlayEndMargin) {
        Console_Printf("Ending playback as we have reached the end of the buffer %d\n", g_InputRecorder.playDataSize);
        // The play buffer stays allocated after the end, until the next load drops it.
        g_InputRecorder.playing = false;
        if (g_InputServices.postSystemEvent != nullptr) g_InputServices.postSystemEvent("ReplayPlaybackStopped");
        return;
    }
    ++g_InputRecorder.frameIndex;
    ReadFrame(b);
}

bool InputRecorder_IsRecording() { return g_InputRecorder.recording; }
bool InputRecorder_IsPlaying() { return g_InputRecorder.playing; }

void InputRecorder_RegisterBuiltins() {
    Builtin_Register("debug_input_playback", F_DebugInputPlayback, 1);
    Builtin_Register("debug_input_record", F_DebugInputRecord, 1);
    Builtin_Register("debug_input_save", F_DebugInputSave, 1);
}
