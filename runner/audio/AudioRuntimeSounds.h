// Sounds game code makes at run time: buffer sounds over its byte buffers,
// play queues fed buffer by buffer, streams played from files, and recording
// from capture devices. The arguments are checked against the buffers before
// the library sees them; a refused argument raises its runtime error and the
// call gives -1. While the library plays from a buffer's bytes the buffer's
// audio reference count keeps it from being deleted.
#pragma once

#include <stdint.h>

// Formats: 1 unsigned 8-bit, 4 signed 16-bit. Channels: 0 mono, 1 stereo, 2 3D.
int32_t Audio_BufferSoundCreate(int32_t buffer, int32_t format, int32_t rate, int32_t offset, int32_t length,
                                int32_t channels);
bool Audio_BufferSoundFree(int32_t sound);
int32_t Audio_QueueCreate(int32_t format, int32_t rate, int32_t channels, bool events);
// The voice id of the queue, -1 on error.
int32_t Audio_QueueBuffer(int32_t queue, int32_t buffer, int32_t offset, int32_t length);
// The queue's remaining chunks become events 74 with "queue_shutdown" 1 at once.
bool Audio_QueueFree(int32_t queue);
int32_t Audio_QueueGetNumBuffers(int32_t queue);
// The file is looked for in the save area first, then the bundle folder.
int32_t Audio_StreamCreate(const char* fileName);
int32_t Audio_StreamFree(int32_t sound);
int32_t Audio_InputGetCount();
// A new map {"name", "index", "data_format", "sample_rate", "channels"}, -1 on error.
int32_t Audio_InputGetInfo(int32_t device);
int32_t Audio_InputStart(int32_t device);
int32_t Audio_InputStop(int32_t handle);
// Generates the queue events now (also part of the frame's tick).
void Audio_GenerateQueueEvents();
