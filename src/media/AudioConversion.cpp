/*
 * Converts the first audio stream of a local media file into AAC inside an MP4 container.
 * Conversion::Run chains OpenDecoder, OpenEncoder, Transcode and Finish, and stops at the first
 * step that returns false, leaving the reason in error. Data flows from demuxed packets to the
 * decoder, from decoded frames to a resampler that is rebuilt whenever the input format changes,
 * then into a FIFO. The FIFO is cut into encoder-sized frames, and the encoded packets are written
 * interleaved. Every libav object is held by a unique_ptr with its matching free function, so any
 * early return releases it.
 */
#include "media/AudioConversion.h"

#include "kit/MovieFileProbe.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

namespace {

// Input contexts come from avformat_open_input and must be closed by its matching function; output
// contexts close their I/O first and are then freed.
struct InputCloser {
    void operator()(AVFormatContext* c) const { avformat_close_input(&c); }
};
struct OutputCloser {
    void operator()(AVFormatContext* c) const {
        // pb is null if opening failed before avio_open, and also after Finish's avio_closep.
        if (c->pb) avio_closep(&c->pb);
        avformat_free_context(c);
    }
};
struct CodecCloser {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameFree {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketFree {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct SwrFree {
    void operator()(SwrContext* s) const { swr_free(&s); }
};
struct FifoFree {
    void operator()(AVAudioFifo* f) const { av_audio_fifo_free(f); }
};
struct DictFree {
    void operator()(AVDictionary* d) const { av_dict_free(&d); }
};

using InputPtr = std::unique_ptr<AVFormatContext, InputCloser>;
using OutputPtr = std::unique_ptr<AVFormatContext, OutputCloser>;
using CodecPtr = std::unique_ptr<AVCodecContext, CodecCloser>;
using FramePtr = std::unique_ptr<AVFrame, FrameFree>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFree>;
using SwrPtr = std::unique_ptr<SwrContext, SwrFree>;
using FifoPtr = std::unique_ptr<AVAudioFifo, FifoFree>;

std::string AvError(int err) {
    // The buffer starts zeroed, so the text is terminated even if av_strerror writes nothing.
    char buf[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(err, buf, sizeof buf);
    return buf;
}

InputPtr OpenInput(const std::string& path, std::string& error) {
    AVDictionary* raw = nullptr;
    // Only plain local files, and only the containers that carry sounds and
    // movies: a package entry must not pose as a playlist or a network
    // reference and make the conversion read anything else.
    av_dict_set(&raw, "protocol_whitelist", kMediaProtocolWhitelist, 0);
    av_dict_set(&raw, "format_whitelist", kMediaFormatWhitelist, 0);
    AVFormatContext* ic = nullptr;
    // The "file:" prefix makes libav use the file protocol even when the path itself looks like a
    // URL with a scheme.
    std::string url = "file:" + path;
    int err = avformat_open_input(&ic, url.c_str(), nullptr, &raw);
    // avformat_open_input leaves any options it did not use in raw. This pointer frees them
    // whether the open succeeded or failed.
    std::unique_ptr<AVDictionary, DictFree> rest(raw);
    if (err < 0) {
        error = "cannot open input: " + AvError(err);
        return nullptr;
    }
    // The context is owned from here on, so a failure in the stream probe still closes it.
    InputPtr input(ic);
    err = avformat_find_stream_info(ic, nullptr);
    if (err < 0) {
        error = "cannot read stream info: " + AvError(err);
        return nullptr;
    }
    return input;
}

// Returns the index of the first audio stream, or -1 when there is none. Only that stream is ever
// converted.
int FirstAudioStream(const AVFormatContext* ic) {
    for (unsigned i = 0; i < ic->nb_streams; ++i)
        if (ic->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) return static_cast<int>(i);
    return -1;
}

// No real recording goes above this; the resampler would spend tens of
// seconds building its filters for a header that claims gigahertz.
constexpr int kMaxSampleRate = 768000;

// The sample rate the AAC encoder takes that is closest to rate.
int EncoderRate(const AVCodec* enc, int rate) {
    // A null list means the encoder takes any rate: the input rate is kept, or 44100 when it is
    // unknown. Otherwise the nearest listed rate is chosen, for example 48000 for 47000 from a
    // list of 44100 and 48000. On a tie the earlier entry stays.
    const int* rates = enc->supported_samplerates;
    if (!rates) return rate > 0 ? rate : 44100;
    int best = rates[0];
    for (const int* r = rates; *r; ++r)
        if (std::abs(*r - rate) < std::abs(best - rate)) best = *r;
    return best;
}

void FixLayout(AVChannelLayout& layout) {
    // An unspecified or invalid layout becomes the default layout for its channel count, with at
    // least one channel, so 0 channels gives mono.
    if (layout.order == AV_CHANNEL_ORDER_UNSPEC || !av_channel_layout_check(&layout)) {
        int n = std::max(1, layout.nb_channels);
        av_channel_layout_uninit(&layout);
        av_channel_layout_default(&layout, n);
    }
}

// Output samples per resampler call.
constexpr int kResampleChunk = 1 << 16;

class Conversion {
public:
    std::string error;

    bool Run(const std::string& inPath, const std::string& outPath) {
        // The steps run in order, and each one needs what the previous steps set up.
        return OpenDecoder(inPath) && OpenEncoder(outPath) && Transcode() && Finish();
    }

private:
    InputPtr mIn;
    CodecPtr mDec;
    int mStream = -1;
    OutputPtr mOut;
    CodecPtr mEnc;
    AVStream* mOutStream = nullptr;
    SwrPtr mSwr;
    // The input format the current resampler was built for; each decoded frame is compared against
    // it.
    AVChannelLayout mSwrInLayout{};
    AVSampleFormat mSwrInFormat = AV_SAMPLE_FMT_NONE;
    int mSwrInRate = 0;
    FifoPtr mFifo;
    FramePtr mResampled;  // the resampler's output, kResampleChunk samples
    // The next frame's pts. Because the encoder's time base is 1/sample_rate, this is simply the
    // number of samples encoded so far.
    int64_t mNextPts = 0;
    // Stays 0 when every packet failed to decode, and Transcode reports that.
    int64_t mDecodedSamples = 0;

    bool Fail(const std::string& what, int err = 0) {
        error = err ? what + ": " + AvError(err) : what;
        return false;
    }

    bool OpenDecoder(const std::string& inPath) {
        mIn = OpenInput(inPath, error);
        if (!mIn) return false;
        mStream = FirstAudioStream(mIn.get());
        if (mStream < 0) return Fail("no audio stream");
        // Discarding the other streams makes the demuxer drop their packets.
        for (unsigned i = 0; i < mIn->nb_streams; ++i)
            if (static_cast<int>(i) != mStream) mIn->streams[i]->discard = AVDISCARD_ALL;
        AVStream* st = mIn->streams[mStream];
        const AVCodec* dec = avcodec_find_decoder(st->codecpar->codec_id);
        if (!dec) return Fail("no decoder for the audio stream");
        mDec.reset(avcodec_alloc_context3(dec));
        if (!mDec) return Fail("out of memory");
        int err = avcodec_parameters_to_context(mDec.get(), st->codecpar);
        if (err < 0) return Fail("decoder parameters", err);
        mDec->pkt_timebase = st->time_base;
        err = avcodec_open2(mDec.get(), dec, nullptr);
        if (err < 0) return Fail("cannot open decoder", err);
        // Checked after avcodec_open2, because opening the decoder may fill in or change the
        // layout.
        FixLayout(mDec->ch_layout);
        if (mDec->sample_rate <= 0) return Fail("audio stream without a sample rate");
        if (mDec->sample_rate > kMaxSampleRate) return Fail("implausible sample rate");
        return true;
    }

    bool OpenEncoder(const std::string& outPath) {
        const AVCodec* enc = avcodec_find_encoder_by_name("aac");
        // The "ipod" muxer is preferred, and plain mp4 is the fallback.
        const AVOutputFormat* fmt = av_guess_format("ipod", nullptr, nullptr);
        if (!fmt) fmt = av_guess_format("mp4", nullptr, nullptr);
        if (!enc || !fmt) return Fail("no AAC encoder or MP4 muxer");

        std::string url = "file:" + outPath;
        AVFormatContext* oc = nullptr;
        int err = avformat_alloc_output_context2(&oc, fmt, nullptr, url.c_str());
        if (err < 0 || !oc) return Fail("cannot create output", err);
        mOut.reset(oc);

        mEnc.reset(avcodec_alloc_context3(enc));
        if (!mEnc) return Fail("out of memory");
        // At most two channels: a 6-channel input becomes stereo at 128000 bit/s, and a mono input
        // stays mono at 64000.
        int channels = std::min(mDec->ch_layout.nb_channels, 2);
        av_channel_layout_default(&mEnc->ch_layout, channels);
        mEnc->sample_rate = EncoderRate(enc, mDec->sample_rate);
        mEnc->sample_fmt = AV_SAMPLE_FMT_FLTP;
        mEnc->bit_rate = 64000 * channels;
        // One tick is one sample, so at 44100 Hz a 1024-sample frame advances pts by 1024.
        mEnc->time_base = AVRational{1, mEnc->sample_rate};
        if (fmt->flags & AVFMT_GLOBALHEADER) mEnc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        err = avcodec_open2(mEnc.get(), enc, nullptr);
        if (err < 0) return Fail("cannot open AAC encoder", err);

        mOutStream = avformat_new_stream(oc, nullptr);
        if (!mOutStream) return Fail("out of memory");
        err = avcodec_parameters_from_context(mOutStream->codecpar, mEnc.get());
        if (err < 0) return Fail("encoder parameters", err);
        mOutStream->time_base = mEnc->time_base;

        // The initial size is only a starting capacity, because av_audio_fifo_write grows the FIFO
        // as needed.
        mFifo.reset(av_audio_fifo_alloc(mEnc->sample_fmt, channels, std::max(mEnc->frame_size, 1)));
        if (!mFifo) return Fail("out of memory");

        // The file is opened only after the encoder and stream are set up, so a failure before
        // this point creates no file.
        err = avio_open(&oc->pb, url.c_str(), AVIO_FLAG_WRITE);
        if (err < 0) return Fail("cannot open output file", err);
        err = avformat_write_header(oc, nullptr);
        if (err < 0) return Fail("cannot write header", err);
        return true;
    }

    // (Re)configures the resampler whenever the decoded frames change format.
    bool PrepareResampler(const AVFrame* frame) {
        AVChannelLayout layout{};
        if (av_channel_layout_copy(&layout, &frame->ch_layout) < 0) return Fail("out of memory");
        // A frame without a layout falls back to the decoder's layout.
        if (layout.nb_channels == 0) {
            av_channel_layout_uninit(&layout);
            av_channel_layout_copy(&layout, &mDec->ch_layout);
        }
        FixLayout(layout);
        auto format = static_cast<AVSampleFormat>(frame->format);
        int rate = frame->sample_rate > 0 ? frame->sample_rate : mDec->sample_rate;
        if (rate > kMaxSampleRate) return Fail("implausible sample rate");
        // The existing resampler is kept when format, rate and layout are all unchanged; the local
        // copy of the layout is then released.
        if (mSwr && format == mSwrInFormat && rate == mSwrInRate &&
            av_channel_layout_compare(&layout, &mSwrInLayout) == 0) {
            av_channel_layout_uninit(&layout);
            return true;
        }
        av_channel_layout_uninit(&mSwrInLayout);
        // The member takes over the layout copied above, and the destructor releases it.
        mSwrInLayout = layout;
        mSwrInFormat = format;
        mSwrInRate = rate;
        SwrContext* swr = nullptr;
        int err = swr_alloc_set_opts2(&swr, &mEnc->ch_layout, mEnc->sample_fmt, mEnc->sample_rate,
                                      &mSwrInLayout, format, rate, 0, nullptr);
        // The pointer is reset before the error check, so a context left behind by a failed
        // configuration is still freed.
        mSwr.reset(swr);
        if (err < 0) return Fail("cannot configure resampler", err);
        err = swr_init(swr);
        if (err < 0) return Fail("cannot start resampler", err);
        return true;
    }

    // Resamples in (or flushes the resampler when in is null) into the FIFO,
    // encoding whole frames as they fill. The output goes a bounded piece at
    // a time: at a very low input rate one decoded frame can stand for
    // hundreds of millions of output samples.
    bool Resample(const AVFrame* in) {
        // There is no resampler only when no frame was ever decoded, and then there is nothing to
        // convert or flush.
        if (!mSwr) return true;
        if (!mResampled) {
            mResampled.reset(av_frame_alloc());
            if (!mResampled) return Fail("out of memory");
            mResampled->format = mEnc->sample_fmt;
            mResampled->nb_samples = kResampleChunk;
            if (av_channel_layout_copy(&mResampled->ch_layout, &mEnc->ch_layout) < 0) return Fail("out of memory");
            int err = av_frame_get_buffer(mResampled.get(), 0);
            if (err < 0) return Fail("out of memory", err);
        }
        // A null input makes swr_convert return the samples it still holds.
        const uint8_t** data = in ? const_cast<const uint8_t**>(in->extended_data) : nullptr;
        int count = in ? in->nb_samples : 0;
        for (;;) {
            // Input that does not fit the output is kept inside the resampler.
            int n = swr_convert(mSwr.get(), mResampled->data, kResampleChunk, data, count);
            if (n < 0) return Fail("resampling failed", n);
            if (n > 0 && av_audio_fifo_write(mFifo.get(), reinterpret_cast<void**>(mResampled->data), n) < n)
                return Fail("out of memory");
            if (!EncodeFifo(false)) return false;
            // A chunk that comes back less than full means the resampler has drained. With
            // kResampleChunk at 65536, the loop continues only while each call fills all 65536
            // samples.
            if (n < kResampleChunk) return true;
            count = 0;  // a non-null input with no samples drains without flushing
        }
    }

    bool WritePackets() {
        PacketPtr pkt(av_packet_alloc());
        if (!pkt) return Fail("out of memory");
        for (;;) {
            int err = avcodec_receive_packet(mEnc.get(), pkt.get());
            // EAGAIN means the encoder needs more input; EOF comes after the final flush.
            if (err == AVERROR(EAGAIN) || err == AVERROR_EOF) return true;
            if (err < 0) return Fail("encoding failed", err);
            // avformat_write_header may change the stream's time base, so timestamps are converted
            // from the encoder's 1/sample_rate.
            av_packet_rescale_ts(pkt.get(), mEnc->time_base, mOutStream->time_base);
            pkt->stream_index = mOutStream->index;
            err = av_interleaved_write_frame(mOut.get(), pkt.get());
            if (err < 0) return Fail("cannot write audio", err);
        }
    }

    // Encodes whole encoder frames from the FIFO; with flush also the rest.
    bool EncodeFifo(bool flush) {
        // A frame_size of 0 means the encoder takes any frame size, and 1024 is used.
        const int frameSize = mEnc->frame_size > 0 ? mEnc->frame_size : 1024;
        // For example, with 2500 samples queued and frames of 1024, two frames go out and 452
        // samples stay. Only a flush sends that last short frame.
        while (av_audio_fifo_size(mFifo.get()) >= frameSize ||
               (flush && av_audio_fifo_size(mFifo.get()) > 0)) {
            int n = std::min(av_audio_fifo_size(mFifo.get()), frameSize);
            FramePtr frame(av_frame_alloc());
            if (!frame) return Fail("out of memory");
            frame->format = mEnc->sample_fmt;
            frame->nb_samples = n;
            frame->sample_rate = mEnc->sample_rate;
            if (av_channel_layout_copy(&frame->ch_layout, &mEnc->ch_layout) < 0) return Fail("out of memory");
            int err = av_frame_get_buffer(frame.get(), 0);
            if (err < 0) return Fail("out of memory", err);
            if (av_audio_fifo_read(mFifo.get(), reinterpret_cast<void**>(frame->data), n) < n)
                return Fail("audio buffer underrun");
            frame->pts = mNextPts;
            mNextPts += n;
            err = avcodec_send_frame(mEnc.get(), frame.get());
            if (err < 0) return Fail("encoding failed", err);
            if (!WritePackets()) return false;
        }
        return true;
    }

    bool ReceiveFrames() {
        FramePtr frame(av_frame_alloc());
        if (!frame) return Fail("out of memory");
        for (;;) {
            int err = avcodec_receive_frame(mDec.get(), frame.get());
            if (err == AVERROR(EAGAIN) || err == AVERROR_EOF) return true;
            if (err < 0) return Fail("decoding failed", err);
            mDecodedSamples += frame->nb_samples;
            bool ok = PrepareResampler(frame.get()) && Resample(frame.get());
            // Unreferencing lets the same frame be reused for the next receive.
            av_frame_unref(frame.get());
            if (!ok) return false;
        }
    }

    bool Transcode() {
        PacketPtr pkt(av_packet_alloc());
        if (!pkt) return Fail("out of memory");
        for (;;) {
            int err = av_read_frame(mIn.get(), pkt.get());
            if (err == AVERROR_EOF) break;
            if (err < 0) return Fail("cannot read input", err);
            if (pkt->stream_index == mStream) {
                err = avcodec_send_packet(mDec.get(), pkt.get());
                // A damaged packet is skipped, as players do; the rest still converts.
                if (err < 0 && err != AVERROR_INVALIDDATA) {
                    av_packet_unref(pkt.get());
                    return Fail("decoding failed", err);
                }
                if (!ReceiveFrames()) {
                    av_packet_unref(pkt.get());
                    return false;
                }
            }
            av_packet_unref(pkt.get());
        }
        // A null packet starts draining the decoder, and ReceiveFrames collects the frames it
        // still held.
        avcodec_send_packet(mDec.get(), nullptr);
        if (!ReceiveFrames()) return false;
        if (mDecodedSamples == 0) return Fail("no audio could be decoded");
        // The resampler is flushed first, then the FIFO's partial remainder. Finish then drains
        // the encoder itself.
        return Resample(nullptr) && EncodeFifo(true);
    }

    bool Finish() {
        // A null frame tells the encoder to return all the packets it still holds.
        int err = avcodec_send_frame(mEnc.get(), nullptr);
        if (err < 0) return Fail("encoding failed", err);
        if (!WritePackets()) return false;
        err = av_write_trailer(mOut.get());
        if (err < 0) return Fail("cannot finish the file", err);
        // avio_closep sets pb to null, so OutputCloser does not close the file a second time.
        err = avio_closep(&mOut->pb);
        if (err < 0) return Fail("cannot close the file", err);
        return true;
    }

public:
    ~Conversion() {
        // The layout is a plain struct member, unlike the other members, and must be released by
        // hand.
        av_channel_layout_uninit(&mSwrInLayout);
    }
};

}  // namespace

namespace AudioConversion {

// Looks for the same encoder and muxer as OpenEncoder without opening anything.
bool CanWriteM4A() {
    return avcodec_find_encoder_by_name("aac") != nullptr &&
           (av_guess_format("ipod", nullptr, nullptr) || av_guess_format("mp4", nullptr, nullptr));
}

bool ConvertToM4A(const std::string& input, const std::string& output, std::string& error) {
    Conversion conversion;
    const bool ok = conversion.Run(input, output);
    // error is written only on failure.
    if (!ok) error = conversion.error;
    return ok;
}

// Only opens and probes the file with the same whitelists; whether a decoder exists for the stream
// is not checked.
bool HasAudioStream(const std::string& input) {
    std::string error;
    InputPtr in = OpenInput(input, error);
    return in && FirstAudioStream(in.get()) >= 0;
}

}  // namespace AudioConversion
