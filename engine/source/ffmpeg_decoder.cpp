#include "source/ffmpeg_decoder.h"

#include "common/failure.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libavutil/samplefmt.h>
}

#include <cmath>
#include <mutex>
#include <sys/stat.h>

namespace engine::ffmpeg {
namespace {

// The containers the player offers as streams. Other demuxers (playlists, image sequences,
// network formats) have no place here, and some of them would open further files.
constexpr const char *kAudioContainers = "wav,w64,aiff,mp3,ogg,asf,flac,au";

// Bounds on what a hostile file can make the opening cost.
constexpr int64_t kProbeBytes = 2 * 1024 * 1024;
constexpr int64_t kAnalyzeMicroseconds = 3 * AV_TIME_BASE;
constexpr auto kOpenDeadline = std::chrono::seconds(10);
constexpr int kIoBufferBytes = 32 * 1024;
// Packets in a row that yield no audio before the material counts as ended.
constexpr int kMaxBarrenPackets = 1 << 16;

void silenceLibraryLog() {
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

int refuseNestedOpen(AVFormatContext *, AVIOContext **, const char *, int, AVDictionary **) {
    return AVERROR(EPERM);
}

// Demuxers also answer ENOMEM for sizes in a damaged header that cannot be allocated (a
// truncated WAV fmt chunk does), so at this stage it means a bad file, not a full memory.
Fault faultFromOpen(int averror) {
    if (averror == AVERROR_EOF || averror == AVERROR_EXIT || averror == AVERROR(EIO) ||
        averror == AVERROR(ENOMEM))
        return Fault::DamagedFile;
    return Fault::UnknownFormat;
}

// Float files may hold NaN or infinity; either would poison every recursive filter downstream.
void clearNonFinite(float *samples, size_t count) {
    for (size_t i = 0; i < count; ++i)
        if (!std::isfinite(samples[i])) samples[i] = 0.0f;
}

// Only floating-point samples can be NaN or infinite; converted integers never are.
bool mayHoldNonFinite(int format) {
    const AVSampleFormat packed = av_get_packed_sample_fmt(static_cast<AVSampleFormat>(format));
    return packed == AV_SAMPLE_FMT_FLT || packed == AV_SAMPLE_FMT_DBL;
}

} // namespace

std::unique_ptr<Decoder> Decoder::open(const std::string &path) {
    silenceLibraryLog();
    std::unique_ptr<Decoder> decoder(new Decoder());
    decoder->deadline_ = std::chrono::steady_clock::now() + kOpenDeadline;
    decoder->openInput(path);
    decoder->openDecoder();

    // Decode up to the first audio so the rate is the decoder's, not only the header's claim.
    while (decoder->firstFrames_.empty() && decoder->decodeMore(decoder->firstFrames_)) {
    }
    require(decoder->sampleRate_ > 0, Fault::DamagedFile);
    decoder->deadline_ = std::chrono::steady_clock::time_point::max();
    return decoder;
}

Decoder::~Decoder() {
    av_channel_layout_uninit(&resamplerLayout_);
}

void Decoder::openInput(const std::string &path) {
    file_.reset(std::fopen(path.c_str(), "rb"));
    require(file_ != nullptr, Fault::FileMissing);

    auto *buffer = static_cast<unsigned char *>(av_malloc(kIoBufferBytes));
    require(buffer != nullptr, Fault::OutOfMemory);
    io_.reset(avio_alloc_context(buffer, kIoBufferBytes, 0, this, &Decoder::readPacket, nullptr,
                                 &Decoder::seek));
    if (!io_) {
        av_free(buffer);
        throw Failure(Fault::OutOfMemory);
    }

    AVFormatContext *format = avformat_alloc_context();
    require(format != nullptr, Fault::OutOfMemory);
    format->pb = io_.get();
    format->flags |= AVFMT_FLAG_CUSTOM_IO;
    format->probesize = kProbeBytes;
    format->max_analyze_duration = kAnalyzeMicroseconds;
    format->interrupt_callback = {&Decoder::interrupted, this};
    format->io_open = &refuseNestedOpen;
    format->format_whitelist = av_strdup(kAudioContainers);
    if (format->format_whitelist == nullptr) {
        avformat_free_context(format);
        throw Failure(Fault::OutOfMemory);
    }
    // The name only guides probing by extension: reading goes through our own file handle.
    const int result = avformat_open_input(&format, path.c_str(), nullptr, nullptr);
    if (result < 0) throw Failure(faultFromOpen(result)); // FFmpeg freed the context
    format_.reset(format);

    require(avformat_find_stream_info(format_.get(), nullptr) >= 0, Fault::DamagedFile);
}

void Decoder::openDecoder() {
    const AVCodec *codec = nullptr;
    streamIndex_ = av_find_best_stream(format_.get(), AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    require(streamIndex_ >= 0 && codec != nullptr, Fault::UnknownFormat);
    for (unsigned i = 0; i < format_->nb_streams; ++i)
        if (static_cast<int>(i) != streamIndex_) format_->streams[i]->discard = AVDISCARD_ALL;

    const AVStream *stream = format_->streams[streamIndex_];
    codec_.reset(avcodec_alloc_context3(codec));
    packet_.reset(av_packet_alloc());
    frame_.reset(av_frame_alloc());
    require(codec_ && packet_ && frame_, Fault::OutOfMemory);
    require(avcodec_parameters_to_context(codec_.get(), stream->codecpar) >= 0, Fault::DamagedFile);
    codec_->pkt_timebase = stream->time_base;
    codec_->thread_count = 1;
    require(avcodec_open2(codec_.get(), codec, nullptr) >= 0, Fault::DamagedFile);
    if (stream->codecpar->sample_rate > 0) sampleRate_ = stream->codecpar->sample_rate;
}

bool Decoder::decodeMore(std::vector<float> &out) {
    if (!firstFrames_.empty() && &out != &firstFrames_) {
        out.insert(out.end(), firstFrames_.begin(), firstFrames_.end());
        firstFrames_.clear();
        return true;
    }
    int barrenPackets = 0;
    while (!ended_) {
        int result = avcodec_receive_frame(codec_.get(), frame_.get());
        if (result == 0) {
            bool produced = convert(*frame_, out);
            av_frame_unref(frame_.get());
            if (produced) return true;
            continue;
        }
        if (result == AVERROR_EOF || ++barrenPackets > kMaxBarrenPackets) break;
        if (result != AVERROR(EAGAIN)) {
            if (inputEnded_) break;
            continue; // a damaged frame: carry on with the next
        }
        if (inputEnded_) break;
        result = av_read_frame(format_.get(), packet_.get());
        if (result < 0) {
            inputEnded_ = true;
            avcodec_send_packet(codec_.get(), nullptr);
            continue;
        }
        if (packet_->stream_index == streamIndex_) avcodec_send_packet(codec_.get(), packet_.get());
        av_packet_unref(packet_.get());
    }
    ended_ = true;
    // A resampler (only used when the rate changes mid-file) may still hold a few frames.
    if (resampler_ && resamplerRate_ != sampleRate_) {
        int pending = swr_get_out_samples(resampler_.get(), 0);
        if (pending > 0) {
            size_t old = out.size();
            out.resize(old + 2 * static_cast<size_t>(pending));
            auto *target = reinterpret_cast<uint8_t *>(out.data() + old);
            int got = swr_convert(resampler_.get(), &target, pending, nullptr, 0);
            out.resize(old + 2 * static_cast<size_t>(std::max(got, 0)));
            resampler_.reset();
            return got > 0;
        }
    }
    return false;
}

bool Decoder::configureResampler(const AVFrame &frame) {
    bool sameInput = resampler_ && resamplerFormat_ == frame.format &&
                     resamplerRate_ == frame.sample_rate &&
                     av_channel_layout_compare(&resamplerLayout_, &frame.ch_layout) == 0;
    if (sameInput) return true;

    resampler_.reset();
    av_channel_layout_uninit(&resamplerLayout_);
    if (av_channel_layout_copy(&resamplerLayout_, &frame.ch_layout) < 0) return false;
    resamplerFormat_ = frame.format;
    resamplerRate_ = frame.sample_rate;

    // Layouts without a known channel order are read in the default order for their count.
    AVChannelLayout input{};
    if (frame.ch_layout.order == AV_CHANNEL_ORDER_NATIVE &&
        av_channel_layout_check(&frame.ch_layout))
        av_channel_layout_copy(&input, &frame.ch_layout);
    else
        av_channel_layout_default(&input, frame.ch_layout.nb_channels);
    if (input.nb_channels <= 0) return false;

    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    SwrContext *raw = nullptr;
    int result = swr_alloc_set_opts2(&raw, &stereo, AV_SAMPLE_FMT_FLT, sampleRate_, &input,
                                     static_cast<AVSampleFormat>(frame.format), frame.sample_rate,
                                     0, nullptr);
    const int inputChannels = input.nb_channels;
    av_channel_layout_uninit(&input);
    if (result < 0 || raw == nullptr) return false;
    resampler_.reset(raw);
    if (inputChannels == 1) {
        // Mono goes to both sides at full level: no pan law.
        const double both[2] = {1.0, 1.0};
        if (swr_set_matrix(raw, both, 1) < 0) return false;
    }
    return swr_init(raw) >= 0;
}

bool Decoder::convert(const AVFrame &frame, std::vector<float> &out) {
    if (frame.nb_samples <= 0 || frame.sample_rate <= 0 || frame.ch_layout.nb_channels <= 0)
        return false;
    if (!rateFixed_) {
        // The first decoded frame fixes the stream's rate.
        sampleRate_ = frame.sample_rate;
        rateFixed_ = true;
    }
    if (!configureResampler(frame)) {
        resampler_.reset();
        return false;
    }
    int capacity = swr_get_out_samples(resampler_.get(), frame.nb_samples);
    if (capacity <= 0) return false;
    size_t old = out.size();
    out.resize(old + 2 * static_cast<size_t>(capacity));
    auto *target = reinterpret_cast<uint8_t *>(out.data() + old);
    int got = swr_convert(resampler_.get(), &target, capacity,
                          const_cast<const uint8_t **>(frame.extended_data), frame.nb_samples);
    out.resize(old + 2 * static_cast<size_t>(std::max(got, 0)));
    if (mayHoldNonFinite(frame.format)) clearNonFinite(out.data() + old, out.size() - old);
    return got > 0;
}

int Decoder::readPacket(void *opaque, uint8_t *buffer, int size) {
    auto *self = static_cast<Decoder *>(opaque);
    if (interrupted(opaque)) return AVERROR_EXIT;
    size_t got = std::fread(buffer, 1, static_cast<size_t>(size), self->file_.get());
    if (got == 0) return std::ferror(self->file_.get()) ? AVERROR(EIO) : AVERROR_EOF;
    return static_cast<int>(got);
}

int64_t Decoder::seek(void *opaque, int64_t offset, int whence) {
    auto *self = static_cast<Decoder *>(opaque);
    std::FILE *file = self->file_.get();
    if (whence & AVSEEK_SIZE) {
        struct stat status {};
        if (::fstat(fileno(file), &status) != 0) return AVERROR(EIO);
        return status.st_size;
    }
    whence &= ~AVSEEK_FORCE;
    if (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END) return AVERROR(EINVAL);
    if (::fseeko(file, offset, whence) != 0) return AVERROR(EIO);
    return ::ftello(file);
}

int Decoder::interrupted(void *opaque) {
    auto *self = static_cast<Decoder *>(opaque);
    return std::chrono::steady_clock::now() > self->deadline_ ? 1 : 0;
}

} // namespace engine::ffmpeg
