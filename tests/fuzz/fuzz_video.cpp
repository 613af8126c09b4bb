// Video files: the bytes are written to a file that the reader opens as the
// player does, every sample is read until the end (or a bound), each video
// frame is converted to RGBA and each audio block taken.
#include <fstream>
#include <string>
#include <vector>

#include "runner/sprite/VideoReader.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

// Keeps one input's work small: frames larger than this are refused, and
// reading stops after this many samples.
constexpr int64_t kMaxFuzzPixels = 1 << 20;
constexpr int kMaxSamples = 256;
constexpr int kSide = 16;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Init();
    VideoReaderOptions options;
    options.threads = 1;
    options.maxPixels = kMaxFuzzPixels;
    VideoOpenStatus status;
    const std::string path = fuzz::RootFolder() + "/video.input";
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                 std::streamsize(size));
    VideoReader* reader = VideoReader_OpenFile(path.c_str(), options, &status);
    if (reader == nullptr) return 0;
    VideoStreamInfo info;
    VideoReader_GetInfo(reader, &info);
    // The player converts at the stream's frame size; a large frame is
    // scaled down to keep the input quick.
    const bool small = int64_t(info.width) * info.height <= int64_t(kSide) * kSide * 16;
    const int32_t width = small ? info.width : kSide;
    const int32_t height = small ? info.height : kSide;
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
    VideoSample sample;
    bool sought = false;
    for (int n = 0; n < kMaxSamples; ++n) {
        if (!VideoReader_ReadSample(reader, &sample)) continue;  // a read error: the next read goes on
        if (sample.endOfStream) {
            // One restart from the top, as a looping video does.
            if (sought || !info.canSeek || VideoReader_Seek(reader, 0) != 0) break;
            sought = true;
            continue;
        }
        if (sample.kind == kVideoSampleVideo) VideoReader_ConvertHeld(reader, pixels.data(), width, height);
        int32_t length = 0;
        const uint8_t* bytes = VideoReader_AudioBytes(reader, &length);
        volatile uint8_t sink = 0;
        for (int32_t i = 0; i < length; i += 97) sink = sink ^ bytes[i];
    }
    VideoReader_Close(reader);
    return 0;
}
