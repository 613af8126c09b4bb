// The video source reader over FFmpeg: libavformat demuxes, libavcodec
// decodes, libswscale turns frames into RGBA and libswresample turns audio
// into signed 16-bit interleaved PCM.
//
// Reading keeps every open decoder drained before the next packet goes in,
// so a packet is never refused for a full decoder; a packet the decoder
// refuses as bad data is skipped (the decoder conceals what it lost). At the
// end of the input each decoder is flushed, and the end of the stream is
// reported once every decoder has given its last frame.
#include "runner/sprite/VideoReader.h"

#include <string.h>
#include <strings.h>

#include <algorithm>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace {

constexpr AVRational kHundredNanos = {1, 10000000};
// The protocols a name may reach: a plain file opens through the file
// protocol alone; a web address through HTTP(S) and the connections under it.
// Nothing else (raw sockets, pipes, concatenation) is ever opened by name.
constexpr const char* kFileProtocols = "file";
constexpr const char* kWebProtocols = "http,https,tcp,tls";
// Frames of a frame rate the stream does not give.
constexpr int64_t kFallbackFrameDuration = 10000000 / 25;
// The sample rates an audio play queue takes; a track outside them is
// resampled to the nearest one.
constexpr int kMinQueueRate = 8000;
constexpr int kMaxQueueRate = 48000;
// An audio block larger than this many sample frames after resampling is
// dropped: only a broken rate gives one, and it would take gigabytes.
constexpr int kMaxAudioBlockFrames = 1 << 20;

struct Decoder {
    AVCodecContext* context = nullptr;  // null when the stream is not decoded
    int32_t stream = -1;
    bool pending = false;               // may hold frames not yet received
};

int64_t FrameDuration(const AVFrame* frame) {
#if LIBAVUTIL_VERSION_MAJOR >= 58
    return frame->duration;
#else
    return frame->pkt_duration;
#endif
}

}  // namespace

struct VideoReader {
    AVFormatContext* format = nullptr;
    Decoder video;
    Decoder audio;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;           // receives every decoded frame
    AVFrame* held = nullptr;            // the last video frame read
    bool hasHeld = false;
    SwsContext* scaler = nullptr;
    SwrContext* resampler = nullptr;    // made for the first audio block and when its format changes
    AVChannelLayout resamplerLayout{};  // input format the resampler was made for
    int resamplerRate = 0;
    int resamplerFormat = -1;
    uint8_t* audioBytes = nullptr;      // av_malloc'd PCM of the last audio sample
    int32_t audioCapacity = 0;
    int32_t audioLength = 0;
    bool inputEnded = false;            // the demuxer reached the end; decoders flushed
    int64_t startTime = 0;              // the file's first time, 100 ns
    int64_t frameDuration = kFallbackFrameDuration;  // from the frame rate, for frames without one
    int64_t lastVideoEnd = 0;           // stands in for a frame without a time
    VideoStreamInfo info{};
};

namespace {

void FreeDecoder(Decoder* d) {
    avcodec_free_context(&d->context);
    d->stream = -1;
    d->pending = false;
}

void Fail(VideoOpenStatus* status, const char* step, int code) {
    status->failedStep = step;
    status->code = code;
}

// Opens the decoder of a stream; false with the step's text set on failure.
bool OpenDecoder(VideoReader* r, int stream, const AVCodec* codec, const VideoReaderOptions& options,
                 Decoder* d, VideoOpenStatus* status) {
    const char* kSetOutput = "Failed to set output media type on source reader.";
    if (codec == nullptr) {
        Fail(status, kSetOutput, AVERROR_DECODER_NOT_FOUND);
        return false;
    }
    d->context = avcodec_alloc_context3(codec);
    if (d->context == nullptr) {
        Fail(status, "Failed to create video output media type.", AVERROR(ENOMEM));
        return false;
    }
    int ret = avcodec_parameters_to_context(d->context, r->format->streams[stream]->codecpar);
    if (ret >= 0) {
        d->context->thread_count = options.threads;
        d->context->max_pixels = options.maxPixels;
        d->context->pkt_timebase = r->format->streams[stream]->time_base;
        ret = avcodec_open2(d->context, codec, nullptr);
    }
    if (ret < 0) {
        Fail(status, kSetOutput, ret);
        return false;
    }
    d->stream = stream;
    return true;
}

bool OpenVideo(VideoReader* r, const VideoReaderOptions& options, VideoOpenStatus* status) {
    const AVCodec* codec = nullptr;
    const int stream = av_find_best_stream(r->format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (stream < 0) {
        Fail(status, "Error retrieving current media type from first video stream.", stream);
        return false;
    }
    const AVCodecParameters* p = r->format->streams[stream]->codecpar;
    if (p->width <= 0 || p->height <= 0 || p->width > kVideoMaxSide || p->height > kVideoMaxSide ||
        int64_t(p->width) * p->height > options.maxPixels) {
        Fail(status, "Unable to retrieve frame size from video", AVERROR_INVALIDDATA);
        return false;
    }
    if (!OpenDecoder(r, stream, codec, options, &r->video, status)) return false;
    r->info.width = p->width;
    r->info.height = p->height;
    r->info.videoStream = stream;
    const AVStream* s = r->format->streams[stream];
    AVRational rate = s->avg_frame_rate.num > 0 && s->avg_frame_rate.den > 0 ? s->avg_frame_rate : s->r_frame_rate;
    if (rate.num > 0 && rate.den > 0) {
        const int64_t d = av_rescale_q(1, av_inv_q(rate), kHundredNanos);
        if (d > 0) r->frameDuration = d;
    }
    return true;
}

// The file's audio track, when it has one. False only when the open must end.
bool OpenAudio(VideoReader* r, VideoOpenStatus* status) {
    const AVCodec* codec = nullptr;
    const int stream = av_find_best_stream(r->format, AVMEDIA_TYPE_AUDIO, -1, r->info.videoStream, &codec, 0);
    if (stream < 0) return true;
    // Audio decodes on the calling thread: its blocks are small.
    VideoReaderOptions single;
    single.threads = 1;
    if (!OpenDecoder(r, stream, codec, single, &r->audio, status)) return false;
    const int rate = r->audio.context->sample_rate;
    const int channels = r->audio.context->ch_layout.nb_channels;
    if (rate <= 0 || channels <= 0) {
        // Without a format the track cannot be played: the video plays alone.
        status->audioFormatMissing = true;
        status->code = AVERROR_INVALIDDATA;
        FreeDecoder(&r->audio);
        return true;
    }
    r->info.audioStream = stream;
    r->info.sampleRate = std::clamp(rate, kMinQueueRate, kMaxQueueRate);
    r->info.channels = channels == 1 ? 1 : 2;
    return true;
}

// Opens the demuxer on r->format (prepared by the caller) and the decoders.
bool OpenStreams(VideoReader* r, const char* url, AVDictionary** settings, const VideoReaderOptions& options,
                 VideoOpenStatus* status) {
    int ret = avformat_open_input(&r->format, url, nullptr, settings);
    if (ret < 0) {
        Fail(status, "Failed to create media file source.", ret);
        return false;  // the context was freed by the failed open
    }
    ret = avformat_find_stream_info(r->format, nullptr);
    if (ret < 0) {
        Fail(status, "Error creating media source reader.", ret);
        return false;
    }
    r->packet = av_packet_alloc();
    r->frame = av_frame_alloc();
    r->held = av_frame_alloc();
    if (r->packet == nullptr || r->frame == nullptr || r->held == nullptr) {
        Fail(status, "Error creating media source reader.", AVERROR(ENOMEM));
        return false;
    }
    r->info.videoStream = -1;
    r->info.audioStream = -1;
    if (!OpenVideo(r, options, status) || !OpenAudio(r, status)) return false;
    if (r->format->start_time != AV_NOPTS_VALUE) r->startTime = av_rescale_q(r->format->start_time, AV_TIME_BASE_Q, kHundredNanos);
    if (r->format->duration != AV_NOPTS_VALUE && r->format->duration > 0) {
        r->info.duration = av_rescale_q(r->format->duration, AV_TIME_BASE_Q, kHundredNanos);
    }
    r->info.canSeek = r->format->pb != nullptr && (r->format->pb->seekable & AVIO_SEEKABLE_NORMAL) != 0 &&
                      (r->format->ctx_flags & AVFMTCTX_UNSEEKABLE) == 0;
    return true;
}

VideoReader* NewReader() {
    // The player reports its own failures; the library's lines would only
    // repeat them on standard error.
    av_log_set_level(AV_LOG_QUIET);
    return new VideoReader();
}

int64_t ToHundredNanos(int64_t t, AVRational base) { return av_rescale_q(t, base, kHundredNanos); }

// The held frame takes the received one.
void HoldVideoFrame(VideoReader* r, VideoSample* s) {
    av_frame_unref(r->held);
    av_frame_move_ref(r->held, r->frame);
    r->hasHeld = true;
    const AVRational base = r->format->streams[r->video.stream]->time_base;
    int64_t t = r->held->best_effort_timestamp;
    if (t == AV_NOPTS_VALUE) t = r->held->pts;
    s->time = t == AV_NOPTS_VALUE ? r->lastVideoEnd : ToHundredNanos(t, base) - r->startTime;
    const int64_t d = FrameDuration(r->held);
    s->duration = d > 0 ? ToHundredNanos(d, base) : 0;
    if (s->duration <= 0) s->duration = r->frameDuration;
    r->lastVideoEnd = s->time + s->duration;
    s->kind = kVideoSampleVideo;
    s->stream = r->video.stream;
}

// The resampler for the received frame's format, remade when it changes.
bool PrepareResampler(VideoReader* r, const AVFrame* f) {
    AVChannelLayout in{};
    if (f->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || av_channel_layout_check(&f->ch_layout) == 0) {
        av_channel_layout_default(&in, f->ch_layout.nb_channels);
    } else if (av_channel_layout_copy(&in, &f->ch_layout) < 0) {
        return false;
    }
    if (r->resampler != nullptr && r->resamplerRate == f->sample_rate && r->resamplerFormat == f->format &&
        av_channel_layout_compare(&r->resamplerLayout, &in) == 0) {
        av_channel_layout_uninit(&in);
        return true;
    }
    swr_free(&r->resampler);
    av_channel_layout_uninit(&r->resamplerLayout);
    r->resamplerLayout = in;
    r->resamplerRate = f->sample_rate;
    r->resamplerFormat = f->format;
    AVChannelLayout out{};
    av_channel_layout_default(&out, r->info.channels);
    const int ret = swr_alloc_set_opts2(&r->resampler, &out, AV_SAMPLE_FMT_S16, r->info.sampleRate, &in,
                                        AVSampleFormat(f->format), f->sample_rate, 0, nullptr);
    av_channel_layout_uninit(&out);
    if (ret < 0 || swr_init(r->resampler) < 0) {
        swr_free(&r->resampler);
        return false;
    }
    return true;
}

// The received audio frame as PCM; false when it gives none (the block is
// then dropped).
bool TakeAudioFrame(VideoReader* r, VideoSample* s) {
    const AVFrame* f = r->frame;
    r->audioLength = 0;
    if (f->sample_rate <= 0 || f->ch_layout.nb_channels <= 0 || f->nb_samples <= 0) return false;
    if (!PrepareResampler(r, f)) return false;
    const int frames = swr_get_out_samples(r->resampler, f->nb_samples);
    if (frames <= 0 || frames > kMaxAudioBlockFrames) return false;
    const int32_t bytes = frames * r->info.channels * 2;
    if (bytes > r->audioCapacity) {
        av_freep(&r->audioBytes);
        r->audioCapacity = 0;
        r->audioBytes = static_cast<uint8_t*>(av_malloc(size_t(bytes)));
        if (r->audioBytes == nullptr) return false;
        r->audioCapacity = bytes;
    }
    uint8_t* out = r->audioBytes;
    const int converted =
        swr_convert(r->resampler, &out, frames, const_cast<const uint8_t**>(f->extended_data), f->nb_samples);
    if (converted <= 0) return false;
    r->audioLength = converted * r->info.channels * 2;
    const AVRational base = r->format->streams[r->audio.stream]->time_base;
    s->time = f->pts == AV_NOPTS_VALUE ? 0 : ToHundredNanos(f->pts, base) - r->startTime;
    s->duration = av_rescale(converted, 10000000, r->info.sampleRate);
    s->kind = kVideoSampleAudio;
    s->stream = r->audio.stream;
    return true;
}

// Receives from the decoders that may hold frames: 1 with a sample, 0 when
// none has one, -1 on a decoding error.
int Drain(VideoReader* r, VideoSample* s) {
    for (Decoder* d : {&r->video, &r->audio}) {
        while (d->pending) {
            const int ret = avcodec_receive_frame(d->context, r->frame);
            if (ret == AVERROR(EAGAIN) || ret == AVERROR_EOF) {
                d->pending = false;
            } else if (ret < 0) {
                d->pending = false;
                s->error = ret;
                return -1;
            } else if (d == &r->video) {
                HoldVideoFrame(r, s);
                return 1;
            } else {
                const bool got = TakeAudioFrame(r, s);
                av_frame_unref(r->frame);
                if (got) return 1;
            }
        }
    }
    return 0;
}

void EndInput(VideoReader* r) {
    r->inputEnded = true;
    for (Decoder* d : {&r->video, &r->audio}) {
        if (d->context != nullptr && avcodec_send_packet(d->context, nullptr) >= 0) d->pending = true;
    }
}

}  // namespace

bool VideoReader_IsWebAddress(const char* name) {
    return name != nullptr && (strncasecmp(name, "http://", 7) == 0 || strncasecmp(name, "https://", 8) == 0);
}

VideoReader* VideoReader_OpenFile(const char* path, const VideoReaderOptions& options, VideoOpenStatus* status) {
    *status = VideoOpenStatus();
    if (path == nullptr) path = "";
    // Anything but a web address is a file name, whatever it looks like: the
    // explicit scheme keeps "tcp:..." or "pipe:..." from being read as one.
    const bool web = VideoReader_IsWebAddress(path);
    const std::string url = web ? std::string(path) : "file:" + std::string(path);
    VideoReader* r = NewReader();
    r->format = avformat_alloc_context();
    if (r->format == nullptr) {
        Fail(status, "Failed to create media file source.", AVERROR(ENOMEM));
        VideoReader_Close(r);
        return nullptr;
    }
    AVDictionary* settings = nullptr;
    av_dict_set(&settings, "protocol_whitelist", web ? kWebProtocols : kFileProtocols, 0);
    const bool ok = OpenStreams(r, url.c_str(), &settings, options, status);
    av_dict_free(&settings);
    if (!ok) {
        VideoReader_Close(r);
        return nullptr;
    }
    return r;
}

void VideoReader_Close(VideoReader* r) {
    if (r == nullptr) return;
    FreeDecoder(&r->video);
    FreeDecoder(&r->audio);
    avformat_close_input(&r->format);
    av_packet_free(&r->packet);
    av_frame_free(&r->frame);
    av_frame_free(&r->held);
    sws_freeContext(r->scaler);
    swr_free(&r->resampler);
    av_channel_layout_uninit(&r->resamplerLayout);
    av_freep(&r->audioBytes);
    delete r;
}

void VideoReader_GetInfo(const VideoReader* r, VideoStreamInfo* info) { *info = r->info; }

bool VideoReader_ReadSample(VideoReader* r, VideoSample* s) {
    *s = VideoSample();
    for (;;) {
        const int drained = Drain(r, s);
        if (drained != 0) return drained > 0;
        if (r->inputEnded) {
            s->endOfStream = true;
            return true;
        }
        const int ret = av_read_frame(r->format, r->packet);
        if (ret == AVERROR_EOF || (ret < 0 && r->format->pb != nullptr && avio_feof(r->format->pb))) {
            EndInput(r);
            continue;
        }
        if (ret < 0) {
            s->error = ret;
            return false;
        }
        Decoder* d = r->packet->stream_index == r->video.stream   ? &r->video
                     : r->packet->stream_index == r->audio.stream ? &r->audio
                                                                  : nullptr;
        // A packet the decoder refuses as bad data is skipped.
        if (d != nullptr && avcodec_send_packet(d->context, r->packet) >= 0) d->pending = true;
        av_packet_unref(r->packet);
    }
}

const uint8_t* VideoReader_AudioBytes(const VideoReader* r, int32_t* length) {
    *length = r->audioLength;
    return r->audioBytes;
}


int32_t VideoReader_ConvertHeld(VideoReader* r, uint8_t* pixels, int32_t width, int32_t height) {
    if (!r->hasHeld) return 2;
    r->hasHeld = false;
    const AVFrame* f = r->held;
    int32_t result = 0;
    if (f->width > 0 && f->height > 0 && width > 0 && height > 0 && pixels != nullptr) {
        r->scaler = sws_getCachedContext(r->scaler, f->width, f->height, AVPixelFormat(f->format), width, height,
                                         AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (r->scaler != nullptr) {
            uint8_t* planes[4] = {pixels, nullptr, nullptr, nullptr};
            const int strides[4] = {width * 4, 0, 0, 0};
            if (sws_scale(r->scaler, f->data, f->linesize, 0, f->height, planes, strides) == height) {
                // The frame is shown opaque, whatever alpha the source had.
                const size_t count = size_t(width) * size_t(height);
                for (size_t i = 0; i < count; ++i) pixels[i * 4 + 3] = 0xFF;
                result = 1;
            }
        }
    }
    av_frame_unref(r->held);
    return result;
}

int32_t VideoReader_Seek(VideoReader* r, int64_t position) {
    const int64_t target = av_rescale_q(position + r->startTime, kHundredNanos, AV_TIME_BASE_Q);
    int ret = avformat_seek_file(r->format, -1, INT64_MIN, target, target, 0);
    if (ret < 0) ret = av_seek_frame(r->format, -1, target, AVSEEK_FLAG_BACKWARD);
    if (ret < 0) return ret;
    for (Decoder* d : {&r->video, &r->audio}) {
        if (d->context != nullptr) avcodec_flush_buffers(d->context);
        d->pending = false;
    }
    av_frame_unref(r->held);
    r->hasHeld = false;
    // Samples the resampler still holds belong to the old position.
    swr_free(&r->resampler);
    r->inputEnded = false;
    r->lastVideoEnd = position;
    return 0;
}
