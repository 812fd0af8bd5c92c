/*
 * Writes short synthetic media files with libavformat and libavcodec, and reads back facts about a
 * file's first audio stream. WriteTestMedia opens a muxer by name and sets up an optional video
 * encoder and an optional audio encoder, each with its own stream. It then opens the file, writes
 * the header, encodes every video frame followed by every audio frame, flushes each encoder
 * through Drain, and finishes with the trailer. The deleters below let each early return free its
 * contexts, though a failed write can leave a partial file.
 */
#include "TestMedia.h"

#include <cmath>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

namespace {

// Closes the output file only if avio_open got that far, then frees the muxer.
struct OutClose {
    void operator()(AVFormatContext* c) const {
        if (c->pb) avio_closep(&c->pb);
        avformat_free_context(c);
    }
};
struct InClose {
    void operator()(AVFormatContext* c) const { avformat_close_input(&c); }
};
struct CodecClose {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameClose {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketClose {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};

// Moves every packet the encoder has ready into the muxer. EAGAIN means it wants more input and
// EOF means a flush is done, and both count as success. st->time_base is read here, after the
// header, because the muxer may change it at that point.
bool Drain(AVCodecContext* enc, AVFormatContext* oc, AVStream* st) {
    std::unique_ptr<AVPacket, PacketClose> pkt(av_packet_alloc());
    for (;;) {
        int err = avcodec_receive_packet(enc, pkt.get());
        if (err == AVERROR(EAGAIN) || err == AVERROR_EOF) return true;
        if (err < 0) return false;
        av_packet_rescale_ts(pkt.get(), enc->time_base, st->time_base);
        pkt->stream_index = st->index;
        if (av_interleaved_write_frame(oc, pkt.get()) < 0) return false;
    }
}

// A 440 Hz sine at amplitude 0.4, phased from the absolute sample index start + i so that
// successive frames join without a jump. Interleaved formats write sample i of channel c at i *
// channels + c, and planar formats write it into plane c. Any other format leaves the buffer
// unwritten.
void FillAudio(AVFrame* f, int64_t start, int rate) {
    for (int i = 0; i < f->nb_samples; ++i) {
        double v = 0.4 * std::sin(2 * M_PI * 440.0 * double(start + i) / rate);
        for (int c = 0; c < f->ch_layout.nb_channels; ++c) {
            switch (f->format) {
            case AV_SAMPLE_FMT_S16:
                reinterpret_cast<int16_t*>(f->data[0])[i * f->ch_layout.nb_channels + c] = int16_t(v * 32767);
                break;
            case AV_SAMPLE_FMT_S16P:
                reinterpret_cast<int16_t*>(f->data[c])[i] = int16_t(v * 32767);
                break;
            case AV_SAMPLE_FMT_FLT:
                reinterpret_cast<float*>(f->data[0])[i * f->ch_layout.nb_channels + c] = float(v);
                break;
            case AV_SAMPLE_FMT_FLTP:
                reinterpret_cast<float*>(f->data[c])[i] = float(v);
                break;
            default:
                break;
            }
        }
    }
}

}  // namespace

bool WriteTestMedia(const std::string& path, const TestMediaSpec& spec, std::string* error) {
    auto fail = [&](const char* what) {
        if (error) *error = what;
        return false;
    };
    AVFormatContext* raw = nullptr;
    if (avformat_alloc_output_context2(&raw, nullptr, spec.format.c_str(), path.c_str()) < 0 || !raw)
        return fail("muxer");
    std::unique_ptr<AVFormatContext, OutClose> oc(raw);

    std::unique_ptr<AVCodecContext, CodecClose> venc, aenc;
    AVStream* vst = nullptr;
    AVStream* ast = nullptr;
    if (!spec.videoCodec.empty()) {
        const AVCodec* c = avcodec_find_encoder_by_name(spec.videoCodec.c_str());
        if (!c) return fail("video encoder");
        venc.reset(avcodec_alloc_context3(c));
        venc->width = spec.width;
        venc->height = spec.height;
        // A time base of 1/10 with pts equal to the frame index gives ten frames per second.
        venc->time_base = AVRational{1, 10};
        venc->framerate = AVRational{10, 1};
        // Uses the encoder's first supported pixel format, or YUV420P if it lists none.
        venc->pix_fmt = c->pix_fmts ? c->pix_fmts[0] : AV_PIX_FMT_YUV420P;
        venc->gop_size = 5;
        if (oc->oformat->flags & AVFMT_GLOBALHEADER) venc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (avcodec_open2(venc.get(), c, nullptr) < 0) return fail("open video encoder");
        vst = avformat_new_stream(oc.get(), nullptr);
        avcodec_parameters_from_context(vst->codecpar, venc.get());
        vst->time_base = venc->time_base;
    }
    if (!spec.audioCodec.empty()) {
        const AVCodec* c = avcodec_find_encoder_by_name(spec.audioCodec.c_str());
        if (!c) return fail("audio encoder");
        aenc.reset(avcodec_alloc_context3(c));
        aenc->sample_rate = spec.sampleRate;
        av_channel_layout_default(&aenc->ch_layout, spec.channels);
        aenc->sample_fmt = c->sample_fmts ? c->sample_fmts[0] : AV_SAMPLE_FMT_S16;
        // One tick per sample, so the pts set below is the running sample count.
        aenc->time_base = AVRational{1, spec.sampleRate};
        aenc->bit_rate = 64000;
        // CAF wants the AAC configuration up front even though it does not say so.
        if ((oc->oformat->flags & AVFMT_GLOBALHEADER) || spec.audioCodec == "aac") aenc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (avcodec_open2(aenc.get(), c, nullptr) < 0) return fail("open audio encoder");
        ast = avformat_new_stream(oc.get(), nullptr);
        avcodec_parameters_from_context(ast->codecpar, aenc.get());
        ast->time_base = aenc->time_base;
    }
    if (avio_open(&oc->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) return fail("open file");
    if (avformat_write_header(oc.get(), nullptr) < 0) return fail("header");

    if (venc) {
        // Runs one extra pass: the last iteration sends no frame, which tells the encoder to
        // flush.
        for (int i = 0; i <= spec.frames; ++i) {
            std::unique_ptr<AVFrame, FrameClose> f(av_frame_alloc());
            if (i < spec.frames) {
                f->format = venc->pix_fmt;
                f->width = spec.width;
                f->height = spec.height;
                if (av_frame_get_buffer(f.get(), 0) < 0) return fail("video frame");
                // Luma is x * 4 + y + i * 8, wrapping at 256, and both chroma planes are 128.
                // Frames are therefore grey ramps, brighter to the right, that shift over time: at
                // x = 10, y = 2 in frame 1 the value is 50. Chroma rows cover half the height,
                // rounded up.
                for (int p = 0; p < 3; ++p) {
                    int h = p ? (spec.height + 1) / 2 : spec.height;
                    for (int y = 0; y < h; ++y)
                        for (int x = 0; x < f->linesize[p]; ++x)
                            f->data[p][y * f->linesize[p] + x] = uint8_t(p ? 128 : (x * 4 + y + i * 8));
                }
                f->pts = i;
            }
            if (avcodec_send_frame(venc.get(), i < spec.frames ? f.get() : nullptr) < 0) return fail("video encode");
            if (!Drain(venc.get(), oc.get(), vst)) return fail("video write");
        }
    }
    if (aenc) {
        // total = seconds * sampleRate, e.g. 0.6 * 44100 = 26460. PCM encoders report a frame_size
        // of 0, so chunks are 1024 samples: 25 full frames and a last one of 860.
        const int64_t total = int64_t(spec.seconds * spec.sampleRate);
        const int chunk = aenc->frame_size > 0 ? aenc->frame_size : 1024;
        for (int64_t done = 0; done < total;) {
            std::unique_ptr<AVFrame, FrameClose> f(av_frame_alloc());
            f->format = aenc->sample_fmt;
            f->sample_rate = aenc->sample_rate;
            av_channel_layout_copy(&f->ch_layout, &aenc->ch_layout);
            f->nb_samples = int(std::min<int64_t>(chunk, total - done));
            // Fixed-size encoders take whole frames only; the last one is padded.
            if (aenc->frame_size > 0 && !(aenc->codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME))
                f->nb_samples = chunk;
            if (av_frame_get_buffer(f.get(), 0) < 0) return fail("audio frame");
            FillAudio(f.get(), done, spec.sampleRate);
            f->pts = done;
            // done advances by what was actually sent, padding included, so a padded last frame
            // still ends the loop.
            done += f->nb_samples;
            if (avcodec_send_frame(aenc.get(), f.get()) < 0) return fail("audio encode");
            if (!Drain(aenc.get(), oc.get(), ast)) return fail("audio write");
        }
        // Sending null starts the flush, and the drain after it collects the remaining packets.
        avcodec_send_frame(aenc.get(), nullptr);
        if (!Drain(aenc.get(), oc.get(), ast)) return fail("audio flush");
    }
    if (av_write_trailer(oc.get()) < 0) return fail("trailer");
    return true;
}

bool ProbeAudio(const std::string& path, double* seconds, std::string* codec, int* sampleRate) {
    AVFormatContext* raw = nullptr;
    if (avformat_open_input(&raw, path.c_str(), nullptr, nullptr) < 0) return false;
    std::unique_ptr<AVFormatContext, InClose> ic(raw);
    if (avformat_find_stream_info(ic.get(), nullptr) < 0) return false;
    for (unsigned i = 0; i < ic->nb_streams; ++i) {
        AVStream* st = ic->streams[i];
        if (st->codecpar->codec_type != AVMEDIA_TYPE_AUDIO) continue;
        if (codec) *codec = avcodec_get_name(st->codecpar->codec_id);
        if (sampleRate) *sampleRate = st->codecpar->sample_rate;
        if (seconds) {
            // The stream duration is in the stream's time base, so 26460 at 1/44100 is 0.6 s.
            // Otherwise the container duration in AV_TIME_BASE units is used, or else 0.
            if (st->duration > 0)
                *seconds = double(st->duration) * av_q2d(st->time_base);
            else
                *seconds = ic->duration > 0 ? double(ic->duration) / AV_TIME_BASE : 0.0;
        }
        return true;
    }
    return false;
}
