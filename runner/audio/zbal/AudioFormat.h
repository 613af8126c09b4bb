// Sample formats, the decoded chunk in which decoded PCM travels from a stream
// to a source, and the WAV reader that turns an uncompressed sound into a
// device buffer.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <vector>

// Format codes: channel layout and sample type. Samples of several channels are
// interleaved frame by frame; 8-bit samples are unsigned (128 is silence),
// 16-bit samples signed little-endian.
enum AudioFormat : int32_t {
    Mono8 = 0x1100,
    Mono16 = 0x1101,
    Stereo8 = 0x1102,
    Stereo16 = 0x1103,
    Quad8 = 0x1204,
    Quad16 = 0x1205,
    Quad32 = 0x1206,
    Surround51_8 = 0x120A,
    Surround51_16 = 0x120B,
    Surround51_32 = 0x120C,
    Surround61_8 = 0x120D,
    Surround61_16 = 0x120E,
    Surround61_32 = 0x120F,
    Surround71_8 = 0x1210,
    Surround71_16 = 0x1211,
    Surround71_32 = 0x1212,
    QuadAlt8 = 0x10004,
    QuadAlt16 = 0x10005,
    MonoFloat32 = 0x10010,
    StereoFloat32 = 0x10011,
    MonoDouble = 0x10012,
    StereoDouble = 0x10013,
};

// Channels and bytes per sample of a code; 0 for a code not in the table.
int32_t FormatChannels(int32_t code);
int32_t FormatBytesPerSample(int32_t code);
// The code of a layout; -1 for a layout without one.
int32_t FormatFromLayout(int32_t channels, int32_t bytesPerSample);
// The codes a device buffer takes (mono and stereo of 8, 16, 32 and 64 bits).
bool FormatIsBufferFormat(int32_t code);

// Where the frames of a chunk continue the stream: from chunk frame on, the
// chunk holds the stream from stream frame on (a loop wrap or a seek starts a
// new section).
struct ChunkSection {
    int64_t chunkFrame;
    int64_t streamFrame;
};

class DecodedChunk {
public:
    DecodedChunk(uint8_t* data, int64_t capacity, int32_t deviceBuffer)
        : m_data(data), m_capacity(capacity), m_deviceBuffer(deviceBuffer) {}

    uint8_t* Data() const { return m_data; }
    int64_t Capacity() const { return m_capacity; }
    int64_t Filled() const { return m_filled; }
    int64_t FreeBytes() const { return m_capacity - m_filled; }
    uint8_t* WritePoint() const { return m_data + m_filled; }
    void AddFilled(int64_t bytes) { m_filled += bytes; }
    void AddSection(int64_t chunkFrame, int64_t streamFrame) { m_sections.push_back({chunkFrame, streamFrame}); }
    const std::vector<ChunkSection>& Sections() const { return m_sections; }
    int32_t DeviceBuffer() const { return m_deviceBuffer; }
    int32_t Frequency() const { return m_frequency; }
    int32_t Format() const { return m_format; }
    // Stores the frequency and the code of the layout; a layout without a code
    // is logged and leaves the format at -1.
    void SetFormat(int32_t frequency, int32_t channels, int32_t bytesPerSample);
    // Empties the chunk; the device buffer, frequency and format stay.
    void Reset();

private:
    uint8_t* m_data;                      // owned by whoever made the chunk
    int64_t m_capacity;                   // bytes
    int64_t m_filled = 0;                 // bytes written so far
    std::vector<ChunkSection> m_sections;  // ascending chunk frames
    int32_t m_deviceBuffer;               // the buffer that plays this memory; -1 when none
    int32_t m_frequency = 0;
    int32_t m_format = -1;                // -1 until set
};

// A device buffer over an in-memory WAV image, or 0 when the image is no
// usable WAV (bad or truncated headers, a layout the buffers do not take). The
// buffer plays the image's memory, which must outlive it.
uint32_t CreateWavBuffer(const uint8_t* image, size_t size);
// A device buffer over caller-owned 8- or 16-bit mono or stereo PCM; 0 when the
// layout is not taken or the device layer reports an error.
uint32_t CreatePcmBuffer(const uint8_t* data, size_t size, int32_t channels, int32_t bits, int32_t frequency);
