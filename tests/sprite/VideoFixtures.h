// Small video files made with FFmpeg's own encoders: lossless PNG frames
// whose every pixel tells its frame and place, and optionally a PCM audio
// track written in packets of a chosen size, in a Matroska file.
#pragma once

#include <stdint.h>

#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace videotest {

// Turns a ClipSpec into a Matroska file and gives tests the pixel values to expect back from it.
// WriteClip has OpenEncoder set up a stream and encoder for each track asked for, writes the
// header, then for each video period encodes the audio due before the picture. Every frame sent to
// an encoder is followed by Drain, which moves the finished packets into the muxer. ClipColour is
// the shared rule: WriteClip paints with it and a test compares decoded pixels against it. The
// frame rate must be above zero, since the timing divides by it.
struct ClipSpec {
    int width = 8;
    int height = 4;
    int frames = 4;
    int fps = 10;
    bool withVideo = true;   // false: an audio track alone (frames still set its length)
    int audioRate = 0;       // 0: no audio track
    int audioChannels = 2;
    int audioBlock = 1500;   // sample frames per audio packet
};

// The RGBA word of pixel (x, y) of frame i (red in the low byte).
inline uint32_t ClipColour(int frame, int x, int y) {
    // Nothing is masked, so a channel stays within its byte only for frames 0 to 5, x up to 15 and
    // y up to 7; beyond that its bits run into the next channel. Frame 1 at (2, 3) gives red 60,
    // green 40, blue 104, so 0xFF68283C.
    return uint32_t(40 * frame + 20) | uint32_t(16 * x + 8) << 8 | uint32_t(32 * y + 8) << 16 | 0xFFu << 24;
}

namespace detail {

inline bool Drain(AVCodecContext* encoder, AVStream* stream, AVFormatContext* out, AVPacket* packet) {
    for (;;) {
        const int ret = avcodec_receive_packet(encoder, packet);
        // Both codes mean success: EAGAIN says the encoder wants another frame first, EOF that a
        // flushed encoder has nothing left.
        if (ret == AVERROR(EAGAIN) || ret == AVERROR_EOF) return true;
        if (ret < 0) return false;
        // The muxer may replace the stream's time base when the header is written, so timestamps
        // are converted here. With a stream base of 1/1000, pts 1 at 10 fps becomes 100.
        av_packet_rescale_ts(packet, encoder->time_base, stream->time_base);
        packet->stream_index = stream->index;
        // The muxer takes over the packet's reference and leaves it blank, so the same packet can
        // serve the next receive.
        if (av_interleaved_write_frame(out, packet) < 0) return false;
    }
}

// The caller frees the returned context, while the stream belongs to out even when null is
// returned.
inline AVCodecContext* OpenEncoder(AVCodecID id, AVFormatContext* out, AVStream** stream,
                                   void (*setup)(AVCodecContext*, const ClipSpec&), const ClipSpec& spec) {
    const AVCodec* codec = avcodec_find_encoder(id);
    if (codec == nullptr) return nullptr;
    AVCodecContext* c = avcodec_alloc_context3(codec);
    setup(c, spec);
    // Must be set before the encoder opens, as that is when it decides whether its headers go into
    // extradata.
    if (out->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    *stream = avformat_new_stream(out, nullptr);
    // Parameters are copied after opening so that they include what the encoder filled in, such as
    // extradata.
    if (avcodec_open2(c, codec, nullptr) < 0 || avcodec_parameters_from_context((*stream)->codecpar, c) < 0) {
        avcodec_free_context(&c);
        return nullptr;
    }
    (*stream)->time_base = c->time_base;
    return c;
}

}  // namespace detail

// Writes the clip to path; false when FFmpeg refused a step.
inline bool WriteClip(const std::string& path, const ClipSpec& spec) {
    AVFormatContext* out = nullptr;
    if (avformat_alloc_output_context2(&out, nullptr, "matroska", path.c_str()) < 0) return false;
    AVStream* videoStream = nullptr;
    AVStream* audioStream = nullptr;
    AVCodecContext* video = !spec.withVideo ? nullptr : detail::OpenEncoder(
        AV_CODEC_ID_PNG, out, &videoStream,
        [](AVCodecContext* c, const ClipSpec& s) {
            c->width = s.width;
            c->height = s.height;
            c->pix_fmt = AV_PIX_FMT_RGB24;
            c->time_base = AVRational{1, s.fps};
            c->framerate = AVRational{s.fps, 1};
        },
        spec);
    AVCodecContext* audio = nullptr;
    if (video != nullptr) videoStream->avg_frame_rate = AVRational{spec.fps, 1};
    if (spec.audioRate > 0) {
        audio = detail::OpenEncoder(
            AV_CODEC_ID_PCM_S16LE, out, &audioStream,
            [](AVCodecContext* c, const ClipSpec& s) {
                c->sample_fmt = AV_SAMPLE_FMT_S16;
                c->sample_rate = s.audioRate;
                av_channel_layout_default(&c->ch_layout, s.audioChannels);
                c->time_base = AVRational{1, s.audioRate};
            },
            spec);
    }
    // The checks short-circuit: if a requested encoder is missing, the file is never opened and no
    // header is written.
    bool ok = (video != nullptr) == spec.withVideo && (spec.audioRate == 0 || audio != nullptr) &&
              avio_open(&out->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0 && avformat_write_header(out, nullptr) >= 0;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    int64_t audioDone = 0;  // sample frames written
    for (int i = 0; ok && i < spec.frames; ++i) {
        // The audio of the frame's time goes first, in packets of audioBlock samples.
        const int64_t audioEnd = int64_t(i + 1) * spec.audioRate / spec.fps;
        // Packets are whole blocks, so audio may run past the period and the next one needs fewer.
        // At 48000 Hz, 10 fps and blocks of 1500, frame 0 ends at 4800 and takes four packets
        // (6000 samples); frame 1 ends at 9600 and takes three.
        while (ok && audio != nullptr && audioDone < audioEnd) {
            // Unref also resets the fields, so format, layout, size and pts are set again before
            // each buffer is allocated.
            av_frame_unref(frame);
            frame->format = AV_SAMPLE_FMT_S16;
            frame->sample_rate = spec.audioRate;
            av_channel_layout_default(&frame->ch_layout, spec.audioChannels);
            frame->nb_samples = spec.audioBlock;
            frame->pts = audioDone;
            ok = av_frame_get_buffer(frame, 0) >= 0;
            int16_t* samples = ok ? reinterpret_cast<int16_t*>(frame->data[0]) : nullptr;
            for (int n = 0; ok && n < spec.audioBlock * spec.audioChannels; ++n) samples[n] = int16_t((n * 97) % 8000);
            ok = ok && avcodec_send_frame(audio, frame) >= 0 && detail::Drain(audio, audioStream, out, packet);
            audioDone += spec.audioBlock;
        }
        if (video == nullptr) continue;
        av_frame_unref(frame);
        frame->format = AV_PIX_FMT_RGB24;
        frame->width = spec.width;
        frame->height = spec.height;
        frame->pts = i;
        ok = ok && av_frame_get_buffer(frame, 0) >= 0;
        for (int y = 0; ok && y < spec.height; ++y) {
            for (int x = 0; x < spec.width; ++x) {
                const uint32_t c = ClipColour(i, x, y);
                // Rows are linesize bytes apart, which can exceed width * 3 because of alignment
                // padding.
                uint8_t* p = frame->data[0] + y * frame->linesize[0] + x * 3;
                p[0] = uint8_t(c);
                p[1] = uint8_t(c >> 8);
                p[2] = uint8_t(c >> 16);
            }
        }
        ok = ok && avcodec_send_frame(video, frame) >= 0 && detail::Drain(video, videoStream, out, packet);
    }
    // A null frame starts the flush; packets the encoder still holds come out in this last drain,
    // which must precede the trailer.
    if (ok && video != nullptr) ok = avcodec_send_frame(video, nullptr) >= 0 && detail::Drain(video, videoStream, out, packet);
    if (ok && audio != nullptr) ok = avcodec_send_frame(audio, nullptr) >= 0 && detail::Drain(audio, audioStream, out, packet);
    if (ok) ok = av_write_trailer(out) >= 0;
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&video);
    avcodec_free_context(&audio);
    // Freeing the format context does not close its file, so that is done first; pb is null if
    // opening never happened or failed.
    if (out->pb != nullptr) avio_closep(&out->pb);
    avformat_free_context(out);
    return ok;
}

}  // namespace videotest
