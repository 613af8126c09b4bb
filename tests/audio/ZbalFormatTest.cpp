// Format codes, decoded chunks and the WAV reader, which reads outside bytes:
// every header that runs past the image or names a layout the buffers do not
// take is refused.
#include "tests/audio/ZbalFixture.h"

namespace {

using ZbalFormat = ZbalTest;

// RIFF numbers are little-endian, low byte first: 22050, or 0x5622, is written as 22 56.
void Put16(std::vector<uint8_t>* out, uint16_t v) {
    out->push_back(v & 0xFF);
    out->push_back(v >> 8);
}
void Put32(std::vector<uint8_t>* out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out->push_back((v >> (8 * i)) & 0xFF);
}
// Copies exactly four characters without the terminator, so an id must be padded to four, as "fmt
// " is.
void PutId(std::vector<uint8_t>* out, const char* id) { out->insert(out->end(), id, id + 4); }

// The defaults describe an image the reader takes, 16-bit mono PCM, so a test changes only the
// field it is about. `size` is the declared chunk length, not a count of what gets written.
struct Fmt {
    uint16_t tag = 1;
    uint16_t channels = 1;
    uint32_t rate = 22050;
    uint16_t bits = 16;
    uint32_t size = 16;
};

void PutFmt(std::vector<uint8_t>* out, const Fmt& f) {
    PutId(out, "fmt ");
    Put32(out, f.size);
    Put16(out, f.tag);
    Put16(out, f.channels);
    Put32(out, f.rate);
    // Byte rate and frame size are derived from the other fields, so changing one field does not
    // also make the header contradict itself: 22050 * 1 * 16 / 8 = 44100.
    Put32(out, f.rate * f.channels * f.bits / 8);
    Put16(out, static_cast<uint16_t>(f.channels * f.bits / 8));
    Put16(out, f.bits);
    // Sizes above 16 are filled up with zeros. A smaller size still writes the 16 bytes, so a
    // declared 14 ends inside the fields.
    for (uint32_t i = 16; i < f.size; ++i) out->push_back(0);
}

// The declared length is separate from the bytes written, so that a chunk can claim more than the
// image holds. No pad byte follows an odd count.
void PutData(std::vector<uint8_t>* out, uint32_t bytes, uint32_t declared) {
    PutId(out, "data");
    Put32(out, declared);
    for (uint32_t i = 0; i < bytes; ++i) out->push_back(static_cast<uint8_t>(i));
}

std::vector<uint8_t> Riff(const std::vector<uint8_t>& body) {
    std::vector<uint8_t> out;
    PutId(&out, "RIFF");
    // The RIFF length covers the "WAVE" id and the chunks but not its own 8-byte header: the
    // default image has 24 + 48 bytes of chunks, declares 76 and is 84 long.
    Put32(&out, static_cast<uint32_t>(body.size() + 4));
    PutId(&out, "WAVE");
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

std::vector<uint8_t> Wav(const Fmt& f, uint32_t dataBytes = 40) {
    std::vector<uint8_t> body;
    PutFmt(&body, f);
    PutData(&body, dataBytes, dataBytes);
    return Riff(body);
}

TEST(ZbalFormats, Tables) {
    EXPECT_EQ(FormatFromLayout(6, 2), 0x120B);
    // A layout without a code, such as 3 or 9 channels, gives -1, while an unknown code asked for
    // its channels gives 0. Callers have to test for different values.
    EXPECT_EQ(FormatFromLayout(3, 2), -1);
    EXPECT_EQ(FormatFromLayout(2, 8), StereoDouble);
    EXPECT_EQ(FormatFromLayout(9, 2), -1);
    EXPECT_EQ(FormatChannels(Surround71_32), 8);
    EXPECT_EQ(FormatBytesPerSample(Mono8), 1);
    EXPECT_EQ(FormatChannels(0x4242), 0);

    LogCapture log;
    uint8_t memory[64];
    DecodedChunk chunk(memory, sizeof(memory), 5);
    chunk.SetFormat(44100, 3, 2);
    // A refused layout leaves the chunk without a valid format, and a later valid call sets it
    // again.
    EXPECT_EQ(chunk.Format(), -1);
    EXPECT_TRUE(log.Contains("2:Error: Failed to set buffer format\n"));
    chunk.SetFormat(44100, 2, 2);
    EXPECT_EQ(chunk.Format(), Stereo16);
    chunk.AddFilled(10);
    chunk.AddSection(0, 500);
    // Only filled bytes use up room, 64 - 10 = 54; the section added above takes none. Reset drops
    // the fill and the sections but keeps the format.
    EXPECT_EQ(chunk.FreeBytes(), 54);
    chunk.Reset();
    EXPECT_EQ(chunk.Filled(), 0);
    EXPECT_TRUE(chunk.Sections().empty());
    EXPECT_EQ(chunk.Format(), Stereo16);
}

TEST_F(ZbalFormat, WavImagesThatAreRead) {
    // A plain image, an 18-byte "fmt ", and a "LIST" chunk of odd size (with its
    // pad byte) before "fmt ".
    Fmt extended;
    extended.size = 18;
    std::vector<uint8_t> withList;
    PutId(&withList, "LIST");
    Put32(&withList, 3);
    withList.insert(withList.end(), {'a', 'b', 'c', 0});
    PutFmt(&withList, Fmt());
    PutData(&withList, 40, 40);
    Fmt stereo8;
    stereo8.channels = 2;
    stereo8.bits = 8;
    for (const std::vector<uint8_t>& image : {Wav(Fmt()), Wav(extended), Riff(withList), Wav(stereo8)}) {
        uint32_t buffer = CreateWavBuffer(image.data(), image.size());
        ASSERT_NE(buffer, 0u);
        ALbuffer* record = Zbal_FindBuffer(context, buffer);
        EXPECT_EQ(record->frequency, 22050);
        // The size is in bytes, so it is 40 for every image, although that means 20 frames both in
        // 16-bit mono and in 8-bit stereo.
        EXPECT_EQ(record->size, 40);
    }
    EXPECT_EQ(Zbal_FindBuffer(context, CreateWavBuffer(Wav(stereo8).data(), Wav(stereo8).size()))->format,
              Stereo8);
}

TEST_F(ZbalFormat, WavImagesThatAreRefused) {
    Fmt bits24, threeChannels, zeroChannels, floatData, zeroRate;
    bits24.bits = 24;
    threeChannels.channels = 3;
    zeroChannels.channels = 0;
    floatData.tag = 3;
    zeroRate.rate = 0;
    Fmt shortFmt;
    shortFmt.size = 14;

    std::vector<uint8_t> dataFirst;
    PutData(&dataFirst, 40, 40);
    PutFmt(&dataFirst, Fmt());

    std::vector<uint8_t> dataPastEnd;
    PutFmt(&dataPastEnd, Fmt());
    PutData(&dataPastEnd, 40, 4000);

    std::vector<uint8_t> chunkPastEnd;
    PutId(&chunkPastEnd, "LIST");
    // This length is meant to wrap. The chunk's contents start at offset 20, and 20 + 0xFFFFFFF0
    // in 32 bits is 4, which would look like a position inside the image.
    Put32(&chunkPastEnd, 0xFFFFFFF0u);
    PutFmt(&chunkPastEnd, Fmt());
    PutData(&chunkPastEnd, 40, 40);

    std::vector<uint8_t> oddData;  // 41 bytes of 16-bit mono: not whole frames
    PutFmt(&oddData, Fmt());
    PutData(&oddData, 41, 41);

    std::vector<uint8_t> noData;
    PutFmt(&noData, Fmt());

    std::vector<uint8_t> good = Wav(Fmt());
    std::vector<uint8_t> notWave = good;
    // Offset 8 holds the form id, after "RIFF" and its length; the rest of the image stays valid.
    memcpy(notWave.data() + 8, "AVI ", 4);
    std::vector<uint8_t> truncated(good.begin(), good.begin() + 30);  // inside "fmt "

    // The last two images are one cut off inside the "RIFF" id and one whose "data" chunk is
    // present but empty.
    const std::vector<uint8_t> images[] = {
        Wav(bits24), Wav(threeChannels), Wav(zeroChannels), Wav(floatData), Wav(zeroRate), Wav(shortFmt),
        Riff(dataFirst), Riff(dataPastEnd), Riff(chunkPastEnd), Riff(oddData), Riff(noData), notWave, truncated,
        std::vector<uint8_t>(good.begin(), good.begin() + 3), Wav(Fmt(), 0),
    };
    int index = 0;
    for (const std::vector<uint8_t>& image : images) {
        // Made anew for each image, because its constructor clears the shared lines; a message
        // from one image cannot be blamed on the next.
        LogCapture log;
        EXPECT_EQ(CreateWavBuffer(image.data(), image.size()), 0u) << "image " << index;
        // The caller logs the failure; the reader itself logs nothing.
        EXPECT_TRUE(log.Lines().empty()) << "image " << index;
        ++index;
    }
    LogCapture quiet;
    EXPECT_EQ(CreateWavBuffer(nullptr, 0), 0u);
    // Refused images leave no buffers behind.
    EXPECT_TRUE(context->buffers.empty());
}

}  // namespace
