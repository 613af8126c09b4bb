// Compressed audio streams: Ogg Vorbis read from memory or from a file and
// decoded into decoded chunks as interleaved signed 16-bit little-endian PCM,
// honouring a loop region and seeks. A stream belongs to one thread at a time
// (a decoder worker, or the caller of a probe) and has no lock.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>

class DecodedChunk;

enum StreamState : int32_t {
    kStreamClosed = 0,
    kStreamOpening = 1,
    kStreamDecoding = 2,
    kStreamAtEnd = 3,
    kStreamFailed = 4,
};

// What the info probes write: duration, rate and channels, in that order.
struct AudioStreamInfo {
    double duration;
    int32_t rate;
    int32_t channels;
};

class CompressedAudioStream {
public:
    CompressedAudioStream(const uint8_t* data, int64_t size);
    virtual ~CompressedAudioStream();
    CompressedAudioStream(const CompressedAudioStream&) = delete;
    CompressedAudioStream& operator=(const CompressedAudioStream&) = delete;

    virtual void Open() = 0;
    void Close();
    void Fail(const char* text);
    // Decodes into the chunk's free room; a chunk is filled in one call, the
    // loop wrapping inside it.
    void Read(DecodedChunk* chunk);
    void Seek(double seconds);

    int32_t GetState() const { return m_state; }
    bool IsOpen() const { return m_state == kStreamDecoding || m_state == kStreamAtEnd; }
    bool IsInLoop() const { return m_loopStart <= m_position && m_position < m_loopEnd; }
    void SetLooping(bool looping);
    void SetLoopStart(double seconds);
    void SetLoopEnd(double seconds);

    const std::string& ErrorText() const { return m_error; }
    AudioStreamInfo Info() const { return {m_duration, m_rate, m_channels}; }
    int64_t DecodedLength() const { return m_decodedLength; }
    int64_t Position() const { return m_position; }
    int64_t LoopStart() const { return m_loopStart; }
    int64_t LoopEnd() const { return m_loopEnd; }

    // The decoder's callbacks over memory (the context is the stream).
    static size_t MemoryRead(void* destination, size_t size, size_t count, void* self);
    static int MemorySeek(void* self, int64_t offset, int whence);
    static int MemoryClose(void* self);
    static long MemoryTell(void* self);

protected:
    // Opens the decoder over the callbacks; 0 or the decoder's error code.
    int OpenDecoder(void* source, bool memory);
    // Reads rate, channels and lengths; false after failing the stream.
    bool ReadInfo();
    void Rearm();

    const uint8_t* m_data;       // memory streams: the image
    void* m_file = nullptr;      // file streams: the open file
    int64_t m_encodedLength;     // bytes
    int64_t m_decodedLength = 0; // frames
    int64_t m_readPosition = 0;  // bytes, the memory callbacks' cursor
    int64_t m_position = 0;      // frames, the frame the next decoded sample belongs to
    int64_t m_loopStart = 0;
    int64_t m_loopEnd = 0;
    bool m_looping = false;
    double m_duration = -1.0;
    int32_t m_rate = 0;
    int32_t m_channels = 0;
    int32_t m_state = kStreamClosed;
    std::string m_error;
    void* m_vorbis;              // the decoder's state, allocated with the stream
    bool m_decoderOpen = false;
};

class VorbisMemoryStream : public CompressedAudioStream {
public:
    VorbisMemoryStream(const uint8_t* image, int64_t size) : CompressedAudioStream(image, size) {}
    void Open() override;
};

class VorbisFileStream : public CompressedAudioStream {
public:
    explicit VorbisFileStream(const char* path) : CompressedAudioStream(nullptr, 0), m_path(path ? path : "") {}
    void Open() override;
    // True once the decoder opened on the file, even when its info was then refused.
    bool OpenedFile() const { return m_file != nullptr; }

private:
    std::string m_path;
};

// The text of a decoder result code.
const char* Vorbis_ErrorText(int code);

bool ProbeFileStreamInfo(const char* path, AudioStreamInfo* info);
bool ProbeMemoryStreamInfo(const uint8_t* image, size_t size, AudioStreamInfo* info);
// Decodes a whole image into one chunk from the allocator (no device buffer);
// null on failure (logged). The caller frees the chunk's data and the chunk.
DecodedChunk* DecodeMemoryStreamToChunk(const uint8_t* image, size_t size);
