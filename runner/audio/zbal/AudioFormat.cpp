/*
 * Translates between sample format codes and channel and byte layouts, and turns PCM or a WAV
 * image into a device buffer. A table of rows answers questions about a code, and a grid built
 * from the same enum answers the reverse. CreateWavBuffer walks the image's chunks, checks the
 * format it finds and hands the sample bytes to CreatePcmBuffer, which makes the buffer and
 * deletes it again if filling it fails. Failures come back as values: 0 for a buffer, channel
 * count or sample size, -1 for a format code.
 */
#include "runner/audio/zbal/AudioFormat.h"

#include <string.h>

#include "runner/audio/zbal/AudioPlatform.h"
#include "runner/audio/zbal/ZBOpenAL/AL.h"

namespace {

struct FormatRow {
    int32_t code;
    int32_t channels;
    int32_t bytes;
};

// One row per enum code. Two codes may share a layout: Quad8 and QuadAlt8 are both 4 channels of 1
// byte, so going from code to layout and back can end at a different code.
constexpr FormatRow kFormats[] = {
    {Mono8, 1, 1},          {Mono16, 1, 2},         {Stereo8, 2, 1},        {Stereo16, 2, 2},
    {Quad8, 4, 1},          {Quad16, 4, 2},         {Quad32, 4, 4},         {Surround51_8, 6, 1},
    {Surround51_16, 6, 2},  {Surround51_32, 6, 4},  {Surround61_8, 7, 1},   {Surround61_16, 7, 2},
    {Surround61_32, 7, 4},  {Surround71_8, 8, 1},   {Surround71_16, 8, 2},  {Surround71_32, 8, 4},
    {QuadAlt8, 4, 1},       {QuadAlt16, 4, 2},      {MonoFloat32, 1, 4},    {StereoFloat32, 2, 4},
    {MonoDouble, 1, 8},     {StereoDouble, 2, 8},
};

const FormatRow* FindFormat(int32_t code) {
    for (const FormatRow& row : kFormats)
        if (row.code == code) return &row;
    return nullptr;
}

// Layout to code, indexed [channels][bytes]; built on first use (a function
// static, so its initialisation is thread-safe).
struct LayoutTable {
    // Nine by nine lets channels and bytes from 0 to 8 index directly; row 0 and column 0 stay
    // unused.
    int32_t codes[9][9];
    LayoutTable() {
        // Every cell starts at -1, so a layout not set below, such as 3 channels or 3 bytes, reads
        // as having no code.
        for (auto& row : codes)
            for (int32_t& code : row) code = -1;
        codes[1][1] = Mono8;
        codes[1][2] = Mono16;
        codes[1][4] = MonoFloat32;
        codes[1][8] = MonoDouble;
        codes[2][1] = Stereo8;
        codes[2][2] = Stereo16;
        codes[2][4] = StereoFloat32;
        codes[2][8] = StereoDouble;
        // Quad8 and Quad16 win the 4-channel cells; the QuadAlt codes never come out of this
        // table.
        codes[4][1] = Quad8;
        codes[4][2] = Quad16;
        codes[4][4] = Quad32;
        codes[6][1] = Surround51_8;
        codes[6][2] = Surround51_16;
        codes[6][4] = Surround51_32;
        codes[7][1] = Surround61_8;
        codes[7][2] = Surround61_16;
        codes[7][4] = Surround61_32;
        codes[8][1] = Surround71_8;
        codes[8][2] = Surround71_16;
        codes[8][4] = Surround71_32;
    }
};

uint16_t Read16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
// Each byte is widened to unsigned before its shift. A plain uint8_t would promote to signed int,
// and a top byte of 0x80 or more shifted by 24 would reach the sign bit.
uint32_t Read32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

constexpr uint16_t kWavIntegerPcm = 1;

}  // namespace

int32_t FormatChannels(int32_t code) {
    const FormatRow* row = FindFormat(code);
    return row ? row->channels : 0;
}

int32_t FormatBytesPerSample(int32_t code) {
    const FormatRow* row = FindFormat(code);
    return row ? row->bytes : 0;
}

int32_t FormatFromLayout(int32_t channels, int32_t bytesPerSample) {
    static const LayoutTable table;
    // Guards the array index only; a pair within range but without a code still gives -1 from its
    // cell.
    if (channels < 0 || channels > 8 || bytesPerSample < 0 || bytesPerSample > 8) return -1;
    return table.codes[channels][bytesPerSample];
}

bool FormatIsBufferFormat(int32_t code) {
    switch (code) {
        case Mono8: case Mono16: case Stereo8: case Stereo16:
        case MonoFloat32: case StereoFloat32: case MonoDouble: case StereoDouble:
            return true;
        default:
            return false;
    }
}

void DecodedChunk::SetFormat(int32_t frequency, int32_t channels, int32_t bytesPerSample) {
    m_frequency = frequency;
    m_format = FormatFromLayout(channels, bytesPerSample);
    if (m_format == -1) Audio_Log(kAudioLogError, "Error: Failed to set buffer format\n");
}

void DecodedChunk::Reset() {
    m_filled = 0;
    m_sections.clear();
}

uint32_t CreatePcmBuffer(const uint8_t* data, size_t size, int32_t channels, int32_t bits, int32_t frequency) {
    uint32_t name = 0;
    zbalGenBuffers(1, &name);
    if (zbalGetError() != kZbalNoError) return 0;
    int32_t format;
    // Narrower than FormatIsBufferFormat: 32- and 64-bit samples are refused here even though
    // their codes count as buffer formats.
    if (channels == 1 && bits == 8) format = Mono8;
    else if (channels == 1 && bits == 16) format = Mono16;
    else if (channels == 2 && bits == 8) format = Stereo8;
    else if (channels == 2 && bits == 16) format = Stereo16;
    else format = -1;
    // A buffer that cannot be used is deleted again rather than left behind
    // unnamed by anyone.
    if (format == -1 || size > static_cast<size_t>(INT32_MAX)) {
        zbalDeleteBuffers(1, &name);
        return 0;
    }
    // The cast to int32_t keeps the value, because sizes above INT32_MAX were refused above.
    zbalBufferData(name, format, data, static_cast<int32_t>(size), frequency);
    if (zbalGetError() != kZbalNoError) {
        zbalDeleteBuffers(1, &name);
        return 0;
    }
    return name;
}

namespace {

// The refusal (0) of an image that is no usable WAV. Nothing is logged here:
// the asset preparation that asked logs the failure once. The reason names
// the rule the image broke, for the reader of the code.
uint32_t RefuseWav(const char* reason) {
    (void)reason;
    return 0;
}

}  // namespace

uint32_t CreateWavBuffer(const uint8_t* image, size_t size) {
    // The 12 bytes are the RIFF tag, a size field and the WAVE tag. The length test comes first so
    // that both memcmp calls stay inside the image. The size field is not compared with the real
    // size.
    if (!image || size < 12 || memcmp(image, "RIFF", 4) != 0 || memcmp(image + 8, "WAVE", 4) != 0)
        return RefuseWav("not a RIFF WAVE image");
    size_t at = 12;
    bool haveFormat = false;
    uint16_t channels = 0, bits = 0;
    uint32_t rate = 0;
    // at never exceeds size, so the unsigned subtraction cannot wrap. Fewer than 8 bytes left
    // cannot hold a chunk header and end the walk.
    while (size - at >= 8) {
        const uint8_t* id = image + at;
        uint32_t chunkSize = Read32(image + at + 4);
        at += 8;
        // Compared with the bytes that remain, not as at + chunkSize > size, since that sum could
        // wrap where size_t has 32 bits.
        if (chunkSize > size - at) return RefuseWav("a chunk runs past the end of the image");
        const uint8_t* body = image + at;
        if (memcmp(id, "fmt ", 4) == 0) {
            if (chunkSize < 16) return RefuseWav("the format chunk is shorter than 16 bytes");
            uint16_t tag = Read16(body);
            channels = Read16(body + 2);
            rate = Read32(body + 4);
            // The last field read ends at byte 15, hence the minimum of 16. Bytes 8 to 13 are
            // passed over; the frame size is worked out from channels and bits instead.
            bits = Read16(body + 14);
            if (tag != kWavIntegerPcm) return RefuseWav("the samples are not integer PCM");
            haveFormat = true;
        } else if (memcmp(id, "data", 4) == 0) {
            if (!haveFormat) return RefuseWav("the data comes before the format");
            // A rate above INT32_MAX would not fit the signed frequency passed on below.
            if (rate == 0 || rate > INT32_MAX) return RefuseWav("the sample rate is out of range");
            if ((channels != 1 && channels != 2) || (bits != 8 && bits != 16))
                return RefuseWav("only mono or stereo 8- or 16-bit samples are played");
            // The layout test above keeps the divisor from being zero. For 16-bit stereo a frame
            // is 2 * 16 / 8 = 4 bytes, so 10 bytes of data are refused and 12 are taken.
            if (chunkSize == 0 || chunkSize % (channels * bits / 8u) != 0)
                return RefuseWav("the data is not a whole number of frames");
            // The first data chunk ends the walk either way, so its own pad byte is never looked
            // for.
            uint32_t buffer = CreatePcmBuffer(body, chunkSize, channels, bits, static_cast<int32_t>(rate));
            return buffer ? buffer : RefuseWav("no device buffer could be made");
        }
        at += chunkSize;
        // Chunks start on even offsets: a chunk of 5 bytes is followed by one pad byte, which its
        // size does not count.
        if (chunkSize & 1) {
            if (at >= size) return RefuseWav("a chunk runs past the end of the image");
            ++at;
        }
    }
    return RefuseWav("there is no data chunk");
}
