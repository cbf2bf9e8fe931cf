// One pass of decoding over a file: demuxer, decoder and the conversion to stereo float.
#pragma once

#include "source/ffmpeg_handles.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace engine::ffmpeg {

class Decoder {
  public:
    // Throws a Failure naming why the file cannot be decoded.
    static std::unique_ptr<Decoder> open(const std::string &path);
    ~Decoder();
    Decoder(const Decoder &) = delete;
    Decoder &operator=(const Decoder &) = delete;

    int sampleRate() const { return sampleRate_; }
    // Appends the next decoded stereo frames to `out`. Returns false once the material has ended.
    bool decodeMore(std::vector<float> &out);

  private:
    Decoder() = default;
    void openInput(const std::string &path);
    void openDecoder();
    bool convert(const AVFrame &frame, std::vector<float> &out);
    bool configureResampler(const AVFrame &frame);

    struct FileCloser {
        void operator()(std::FILE *file) const { std::fclose(file); }
    };
    std::unique_ptr<std::FILE, FileCloser> file_;
    IoContextPtr io_;
    FormatPtr format_;
    CodecPtr codec_;
    PacketPtr packet_;
    FramePtr frame_;
    ResamplerPtr resampler_;
    AVChannelLayout resamplerLayout_{};
    int resamplerFormat_ = -1;
    int resamplerRate_ = 0;
    int streamIndex_ = -1;
    int sampleRate_ = 0;
    bool rateFixed_ = false;
    bool inputEnded_ = false;
    bool ended_ = false;
    std::chrono::steady_clock::time_point deadline_ = std::chrono::steady_clock::time_point::max();
    std::vector<float> firstFrames_; // decoded while opening to learn the true rate

    static int readPacket(void *opaque, uint8_t *buffer, int size);
    static int64_t seek(void *opaque, int64_t offset, int whence);
    static int interrupted(void *opaque);
};

} // namespace engine::ffmpeg
