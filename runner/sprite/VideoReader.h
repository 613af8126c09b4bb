// The video source reader: opens a video file (or a block of memory), and
// hands out its decoded samples one at a time in file order, video frames and
// audio blocks alike, with the end of the stream as a sample of its own. It
// stands on FFmpeg's demuxers and decoders; their headers stay in
// VideoReader.cpp.
//
// Times are in 100-nanosecond units counted from the start of the file.
// A reader keeps at most one video frame ("the held frame"): each video sample
// read replaces it, and it is converted to RGBA pixels only when asked.
//
// One reader is used by one thread at a time; decoders may run threads of
// their own inside a read.
#pragma once

#include <stddef.h>
#include <stdint.h>

struct VideoReader;

// The largest frame a reader accepts: its RGBA pixels must fit a byte buffer.
constexpr int32_t kVideoMaxSide = 16384;

struct VideoReaderOptions {
    int32_t threads = 0;                            // decoder threads; 0 lets the decoder choose
    int64_t maxPixels = int64_t(kVideoMaxSide) * kVideoMaxSide;  // larger frames are refused
};

// Why an open failed: the step's text and the library's code. A null text
// means the open succeeded; audioFormatMissing (with its code) is set when the
// file has an audio track whose format could not be read (the video still
// plays, silently).
struct VideoOpenStatus {
    const char* failedStep = nullptr;
    int32_t code = 0;
    bool audioFormatMissing = false;
};

// Whether the name is an http:// or https:// address (any letter case).
bool VideoReader_IsWebAddress(const char* name);
// Opens a web address through HTTP(S), anything else as a plain file path;
// no other scheme is ever followed. Null on failure, with the failed step in
// *status.
VideoReader* VideoReader_OpenFile(const char* path, const VideoReaderOptions& options, VideoOpenStatus* status);
void VideoReader_Close(VideoReader* reader);

struct VideoStreamInfo {
    int32_t width;          // frame size of the video stream
    int32_t height;
    int32_t videoStream;    // stream indices; -1 when none
    int32_t audioStream;
    int32_t sampleRate;     // audio as delivered: signed 16-bit interleaved, 8000 to 48000 Hz; 0 without audio
    int32_t channels;       // 1 or 2; 0 without audio
    int64_t duration;       // 100 ns; 0 when unknown
    bool canSeek;
};
void VideoReader_GetInfo(const VideoReader* reader, VideoStreamInfo* info);

enum VideoSampleKind : int32_t {
    kVideoSampleNone = 0,   // nothing decoded: the end of the stream, or an error
    kVideoSampleVideo = 1,  // a frame, now the held frame
    kVideoSampleAudio = 2,  // a block of PCM, see VideoReader_AudioBytes
};

struct VideoSample {
    VideoSampleKind kind = kVideoSampleNone;
    int32_t stream = -1;
    bool endOfStream = false;
    int32_t error = 0;       // nonzero: the read failed with this code
    int64_t time = 0;        // 100 ns
    int64_t duration = 0;    // 100 ns; 0 when unknown
};

// The next sample. False when the read failed (sample->error tells why).
bool VideoReader_ReadSample(VideoReader* reader, VideoSample* sample);
// The PCM of the last audio sample: valid until the next read.
const uint8_t* VideoReader_AudioBytes(const VideoReader* reader, int32_t* length);

// Converts the held frame to width x height RGBA pixels (rows top first,
// alpha 0xFF), scaled when the sizes differ, and lets it go. 1 when written,
// 0 when the conversion failed, 2 when no frame is held.
int32_t VideoReader_ConvertHeld(VideoReader* reader, uint8_t* pixels, int32_t width, int32_t height);

// Moves to the position (100 ns); the next samples start there. 0 on success,
// else the library's code.
int32_t VideoReader_Seek(VideoReader* reader, int64_t position);
