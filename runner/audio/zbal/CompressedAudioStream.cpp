/*
 * Decodes Ogg Vorbis from memory or a file into 16-bit PCM chunks through libvorbisfile. Open
 * connects the callbacks, and ReadInfo then checks the header and sets the rate and length. Read
 * fills a chunk from the current frame position and wraps at the loop end, while Seek and the loop
 * setters change that position and region between reads. The setters scale by the rate and clip to
 * the length, so they belong after Open. The probes and the whole-image decoder each run a
 * short-lived local stream through the same steps.
 */
#include "runner/audio/zbal/CompressedAudioStream.h"

#include <string.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>

#include "runner/audio/zbal/AudioFormat.h"
#include "runner/audio/zbal/AudioPlatform.h"

namespace {

// The decoder reports a call made with bad arguments by this code.
constexpr int kInvalidArgument = OV_EINVAL;

OggVorbis_File* Decoder(void* state) { return static_cast<OggVorbis_File*>(state); }

size_t FileRead(void* destination, size_t size, size_t count, void* file) {
    return Audio_FileFunctions().read(destination, size, count, file);
}
int FileSeek(void* file, ogg_int64_t offset, int whence) { return Audio_FileFunctions().seek(file, offset, whence); }
int FileClose(void*) { return 0; }  // the stream closes its file itself
long FileTell(void* file) { return Audio_FileFunctions().tell(file); }

struct FileOpen {
    void* file = nullptr;
};
void* Opened(void* file, void* user) {
    static_cast<FileOpen*>(user)->file = file;
    return file;
}
void* OpenFailed(void*) { return nullptr; }

// Turns the callback-style open into a plain return value: Opened stores the handle in result,
// OpenFailed stores nothing, so a failure gives null.
void* OpenFile(const char* path) {
    FileOpen result;
    Audio_FileFunctions().open(path, &result, Opened, OpenFailed);
    return result.file;
}

}  // namespace

// The cases are libvorbis's own result codes, from OV_FALSE (-1) to OV_ENOSEEK (-138). Each text
// ends in a newline because it is logged as it stands.
const char* Vorbis_ErrorText(int code) {
    switch (code) {
        case -1: return "The call returned a 'false' status.\n";
        case -2: return "Reached end of file.\n";
        case -3:
            return "There was an interruption in the data (one of: garbage between pages, loss of sync followed by "
                   "recapture, or a corrupt page)\n";
        case -128: return "A read from media returned an error.\n";
        case -129: return "Internal logic fault; indicates a bug or heap/stack corruption.\n";
        case -130: return "The bitstream makes use of a feature not implemented in this library version.\n";
        case -131: return "Invalid argument value.\n";
        case -132: return "Bitstream/page/packet is not Vorbis data.\n";
        case -133: return "Invalid Vorbis bitstream header.\n";
        case -134: return "Vorbis version mismatch.\n";
        case -135: return "Packet data submitted to vorbis_synthesis is not audio data.\n";
        case -136: return "Invalid packet submitted to vorbis_synthesis.\n";
        case -137:
            return "Invalid stream section supplied to libvorbis/libvorbisfile, or the requested link is corrupt.\n";
        case -138: return "Bitstream is not seekable.\n";
        default: return "Unknown error code.\n";
    }
}

CompressedAudioStream::CompressedAudioStream(const uint8_t* data, int64_t size)
    : m_data(data), m_encodedLength(size), m_vorbis(Audio_Alloc(sizeof(OggVorbis_File))) {}

CompressedAudioStream::~CompressedAudioStream() {
    // The decoder block is raw memory until ov_open_callbacks succeeds, so ov_clear may run only
    // while the flag is set. Close and Fail drop the flag, which keeps it from being cleared
    // twice.
    if (m_decoderOpen) ov_clear(Decoder(m_vorbis));
    // ov_clear calls FileClose, which does nothing, so the handle is still open here. It is closed
    // after the decoder that reads from it.
    if (m_file) Audio_FileFunctions().close(m_file);
    Audio_Free(m_vorbis);
}

size_t CompressedAudioStream::MemoryRead(void* destination, size_t size, size_t count, void* self) {
    CompressedAudioStream* s = static_cast<CompressedAudioStream*>(self);
    // Counts bytes, not items; the two agree because vorbisfile reads with an item size of 1. With
    // a 100-byte image, the cursor at 90 and 64 bytes wanted, 10 are copied, and the next call
    // returns 0 as the end of the data.
    int64_t left = s->m_encodedLength - s->m_readPosition;
    int64_t want = static_cast<int64_t>(size * count);
    int64_t n = std::max<int64_t>(0, std::min(left, want));
    if (n > 0) memcpy(destination, s->m_data + s->m_readPosition, static_cast<size_t>(n));
    s->m_readPosition += n;
    return static_cast<size_t>(n);
}

int CompressedAudioStream::MemorySeek(void* self, int64_t offset, int whence) {
    CompressedAudioStream* s = static_cast<CompressedAudioStream*>(self);
    int64_t target;
    if (whence == SEEK_SET) target = offset;
    else if (whence == SEEK_CUR) target = s->m_readPosition + offset;
    else if (whence == SEEK_END) target = s->m_encodedLength + offset;
    else return -1;
    // A target equal to the length is accepted, since vorbisfile seeks to the end to learn the
    // size. Beyond either bound the cursor stops at that bound and the call reports -1: in a
    // 1000-byte image, offset 1200 leaves it at 1000.
    if (target > s->m_encodedLength) {
        s->m_readPosition = s->m_encodedLength;
        return -1;
    }
    if (target < 0) {
        s->m_readPosition = 0;
        return -1;
    }
    s->m_readPosition = target;
    return 0;
}

int CompressedAudioStream::MemoryClose(void*) { return 0; }

long CompressedAudioStream::MemoryTell(void* self) {
    return static_cast<long>(static_cast<CompressedAudioStream*>(self)->m_readPosition);
}

int CompressedAudioStream::OpenDecoder(void* source, bool memory) {
    ov_callbacks callbacks;
    if (memory) {
        callbacks = {MemoryRead, MemorySeek, MemoryClose, MemoryTell};
    } else {
        callbacks = {FileRead, FileSeek, FileClose, FileTell};
    }
    // The null pointer and 0 say that no bytes were read ahead of the decoder. The callbacks get
    // source back as their context, so it must be the stream itself for memory and the file handle
    // for a file.
    int result = ov_open_callbacks(source, Decoder(m_vorbis), nullptr, 0, callbacks);
    m_decoderOpen = result == 0;
    return result;
}

bool CompressedAudioStream::ReadInfo() {
    OggVorbis_File* vf = Decoder(m_vorbis);
    vorbis_info* info = ov_info(vf, -1);
    const char* error = nullptr;
    ogg_int64_t raw = 0, pcm = 0;
    if (!info) error = "Failed to retrieve vorbis info\n";
    else if (info->rate <= 0) error = "Sample rate was invalid\n";
    else if (info->channels <= 0) error = "Number of channels was invalid\n";
    if (!error) {
        // Link -1 asks for the total over the whole stream. The library answers OV_EINVAL when the
        // source cannot seek, so such a source is refused here.
        raw = ov_raw_total(vf, -1);
        if (raw == kInvalidArgument) error = "Failed to read the length of the encoded stream\n";
        else if (raw <= 0) error = "Encoded stream contained no data\n";
    }
    if (!error) {
        pcm = ov_pcm_total(vf, -1);
        if (pcm == kInvalidArgument) error = "Failed to read the length of the decoded stream\n";
        else if (pcm <= 0) error = "Decoded stream contained no data\n";
    }
    if (error) {
        Fail(error);
        return false;
    }
    m_rate = static_cast<int32_t>(info->rate);
    m_channels = info->channels;
    // For example, 88200 frames at 44100 Hz last 2.0 seconds.
    m_duration = static_cast<double>(pcm) / m_rate;
    // The memory callbacks keep the whole image as their bound: the decoder's
    // total leaves out pages it still reads when it seeks.
    if (!m_data) m_encodedLength = raw;
    m_decodedLength = pcm;
    // Until SetLoopEnd is called the loop region is the whole sound, as m_loopStart begins at 0.
    m_loopEnd = pcm;
    return true;
}

void VorbisMemoryStream::Open() {
    m_state = kStreamOpening;
    m_readPosition = 0;
    int result = OpenDecoder(this, true);
    if (result != 0) return Fail(Vorbis_ErrorText(result));
    // Set before ReadInfo, whose failure replaces it with kStreamFailed; set afterwards, it would
    // hide the failure.
    m_state = kStreamDecoding;
    ReadInfo();
}

void VorbisFileStream::Open() {
    m_state = kStreamOpening;
    void* file = OpenFile(m_path.c_str());
    if (!file) return Fail("Failed to open file stream");
    int result = OpenDecoder(file, false);
    if (result != 0) {
        // m_file is still null on this path, so the destructor would not close the handle.
        Audio_FileFunctions().close(file);
        return Fail(Vorbis_ErrorText(result));
    }
    m_file = file;
    m_state = kStreamDecoding;
    ReadInfo();
}

// Ends decoding but keeps the rate, lengths and duration readable. A file handle stays open until
// the destructor.
void CompressedAudioStream::Close() {
    if (m_decoderOpen) ov_clear(Decoder(m_vorbis));
    m_decoderOpen = false;
    m_state = kStreamClosed;
}

void CompressedAudioStream::Fail(const char* text) {
    if (m_decoderOpen) ov_clear(Decoder(m_vorbis));
    m_decoderOpen = false;
    m_state = kStreamFailed;
    m_error = text;
}

void CompressedAudioStream::Read(DecodedChunk* chunk) {
    // A closed or failed stream leaves the chunk untouched; callers look at GetState afterwards to
    // learn the outcome.
    if (!m_decoderOpen || m_channels <= 0) return;
    OggVorbis_File* vf = Decoder(m_vorbis);
    chunk->SetFormat(m_rate, m_channels, 2);
    const int64_t frameBytes = static_cast<int64_t>(m_channels) * 2;
    for (;;) {
        // A section ties a frame offset in the chunk to a frame position in the sound, so
        // positions can still be told after a loop wrap. In stereo a frame is 4 bytes, so 4000
        // bytes already filled start the section at chunk frame 1000.
        chunk->AddSection(chunk->Filled() / frameBytes, m_position);
        for (;;) {
            // Whole frames only: the decoder writes nothing into less than a frame.
            int64_t space = chunk->FreeBytes() / frameBytes * frameBytes;
            if (space <= 0) return;
            int64_t n = space;
            // Keeps the decoder from running past the loop end. With 4096 bytes of room and 4-byte
            // frames 1024 frames would fit, but 300 frames before the loop end only 1200 bytes are
            // asked for.
            if (m_looping && IsInLoop()) n = std::min(space / frameBytes, m_loopEnd - m_position) * frameBytes;
            int section = 0;
            // The flags ask for little-endian, 2-byte, signed samples. ov_read often returns less
            // than it was asked for, hence the surrounding loop, and the cap keeps a large request
            // within an int.
            long got = ov_read(vf, reinterpret_cast<char*>(chunk->WritePoint()), static_cast<int>(std::min<int64_t>(n, 1 << 30)),
                               0, 2, 1, &section);
            // The end of the data can leave the chunk partly filled or empty, so the caller has to
            // check Filled.
            if (got == 0) {
                m_state = kStreamAtEnd;
                return;
            }
            if (got < 0) return Fail(Vorbis_ErrorText(static_cast<int>(got)));
            int64_t before = m_position;
            chunk->AddFilled(got);
            m_position = ov_pcm_tell(vf);
            // Wraps only when this read crossed the loop end, so playback that began beyond the
            // loop runs on to the real end. When the loop ends with the sound, the wrap happens
            // here before a read of 0 could set kStreamAtEnd.
            if (m_looping && before < m_loopEnd && m_position >= m_loopEnd) {
                int result = ov_pcm_seek(vf, m_loopStart);
                if (result != 0) return Fail(Vorbis_ErrorText(result));
                m_position = ov_pcm_tell(vf);
                break;  // a new section starts at the loop start
            }
        }
    }
}

void CompressedAudioStream::Seek(double seconds) {
    // Seconds become whole frames, rounded towards zero: 1.5 seconds at 44100 Hz is frame 66150.
    int64_t target = static_cast<int64_t>(m_rate * seconds);
    if (target == m_position) return;
    if (!m_decoderOpen) return;
    // vorbisfile refuses a target below 0 or beyond the total length, and that fails the stream,
    // so the time must be within the sound.
    int result = ov_pcm_seek(Decoder(m_vorbis), target);
    if (result != 0) return Fail(Vorbis_ErrorText(result));
    m_position = ov_pcm_tell(Decoder(m_vorbis));
    Rearm();
}

void CompressedAudioStream::SetLooping(bool looping) {
    m_looping = looping;
    Rearm();
}

void CompressedAudioStream::SetLoopStart(double seconds) {
    int64_t s = static_cast<int64_t>(m_rate * seconds);
    if (s >= m_decodedLength) s = std::max<int64_t>(m_decodedLength - 1, 0);
    else if (s < 0) s = 0;
    else if (s >= m_loopEnd) s = std::max<int64_t>(m_loopEnd - 1, 0);
    m_loopStart = s;
    Rearm();
}

void CompressedAudioStream::SetLoopEnd(double seconds) {
    int64_t e = static_cast<int64_t>(m_rate * seconds);
    // Zero stands for the end of the sound. In 1000 frames with the loop start at 400, an end of 0
    // becomes 1000 and an end of 300 becomes 401.
    if (e == 0 || e > m_decodedLength) e = m_decodedLength;
    else if (e < 0) e = 1;
    else if (e <= m_loopStart) e = std::min(m_decodedLength, m_loopStart + 1);
    m_loopEnd = e;
    Rearm();
}

// Lets a stream that reached its end decode again once a seek or loop change leaves it frames to
// read. Closed and failed streams stay as they are.
void CompressedAudioStream::Rearm() {
    if (m_state == kStreamAtEnd && (m_position < m_decodedLength || (m_looping && IsInLoop())))
        m_state = kStreamDecoding;
}

bool ProbeFileStreamInfo(const char* path, AudioStreamInfo* info) {
    VorbisFileStream stream(path);
    stream.Open();
    // On failure info is left unwritten. The local stream's destructor releases the decoder and
    // the file on either path.
    if (stream.GetState() != kStreamDecoding) {
        if (stream.ErrorText() == "Failed to open file stream")
            Audio_Log(kAudioLogError, "Error: Failed to open file stream\n");
        else if (stream.OpenedFile())
            // The decoder opened; its header did not describe a playable sound.
            Audio_Log(kAudioLogError, "%s", stream.ErrorText().c_str());
        else
            Audio_Log(kAudioLogError, "Error: Failed to open file stream: %s", stream.ErrorText().c_str());
        return false;
    }
    *info = stream.Info();
    stream.Close();
    return true;
}

bool ProbeMemoryStreamInfo(const uint8_t* image, size_t size, AudioStreamInfo* info) {
    VorbisMemoryStream stream(image, static_cast<int64_t>(size));
    stream.Open();
    if (stream.GetState() != kStreamDecoding) {
        Audio_Log(kAudioLogError, "%s", stream.ErrorText().c_str());
        return false;
    }
    *info = stream.Info();
    stream.Close();
    return true;
}

DecodedChunk* DecodeMemoryStreamToChunk(const uint8_t* image, size_t size) {
    VorbisMemoryStream stream(image, static_cast<int64_t>(size));
    stream.Open();
    if (stream.GetState() != kStreamDecoding) {
        Audio_Log(kAudioLogError, "%s", stream.ErrorText().c_str());
        return nullptr;
    }
    // Room for the whole sound at 2 bytes a sample: 44100 stereo frames need 2 * 44100 * 2 =
    // 176400 bytes.
    int64_t bytes = static_cast<int64_t>(stream.Info().channels) * stream.DecodedLength() * 2;
    uint8_t* data = static_cast<uint8_t*>(Audio_Alloc(static_cast<size_t>(bytes)));
    if (!data) {
        // A damaged header can claim more samples than memory holds.
        Audio_Log(kAudioLogError, "Error: Not enough memory to decode %lld bytes\n", static_cast<long long>(bytes));
        return nullptr;
    }
    DecodedChunk* chunk = Audio_New<DecodedChunk>(data, bytes, -1);
    // Looping is off in a new stream, so one call runs through the whole sound. It normally stops
    // because the chunk is full, with the state still kStreamDecoding.
    stream.Read(chunk);
    if (stream.GetState() == kStreamFailed) {
        Audio_Log(kAudioLogError, "%s", stream.ErrorText().c_str());
        // The samples and the chunk are separate allocations, and the caller gets neither on this
        // path.
        Audio_Free(data);
        Audio_Delete(chunk);
        return nullptr;
    }
    // A stream that ends before its stated length leaves room in the chunk. That only earns a
    // warning, and what was decoded is still returned.
    if (chunk->FreeBytes() > 0 || stream.Position() != stream.DecodedLength())
        Audio_Log(kAudioLogWarning, "Warning: Memory stream did not finish where expected\n");
    stream.Close();
    return chunk;
}
