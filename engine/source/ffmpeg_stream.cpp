#include "source/ffmpeg_stream.h"

#include "common/failure.h"
#include "source/ffmpeg_decoder.h"
#include "source/file_bytes.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace engine {
namespace {

class FfmpegStream final : public Producer {
  public:
    FfmpegStream(std::string path, std::unique_ptr<ffmpeg::Decoder> decoder)
        : path_(std::move(path)), decoder_(std::move(decoder)) {}

    int sampleRate() const override { return decoder_->sampleRate(); }

    size_t render(float *stereo, size_t frames) override {
        size_t written = 0;
        while (written < frames) {
            if (position_ == pending_.size()) {
                pending_.clear();
                position_ = 0;
                if (!decodeMore()) break;
                continue;
            }
            size_t take = std::min((pending_.size() - position_) / 2, frames - written);
            std::memcpy(stereo + 2 * written, pending_.data() + position_,
                        take * 2 * sizeof(float));
            position_ += 2 * take;
            written += take;
        }
        return written;
    }

    // Decoding afresh from the file gives exactly the samples of the first pass, which a seek
    // cannot promise for every codec (priming, bit reservoirs, overlapped transforms).
    bool rewind() override {
        std::unique_ptr<ffmpeg::Decoder> fresh;
        try {
            fresh = ffmpeg::Decoder::open(path_);
        } catch (const Failure &) {
            return false;
        }
        if (fresh->sampleRate() != decoder_->sampleRate()) return false;
        decoder_ = std::move(fresh);
        pending_.clear();
        position_ = 0;
        return true;
    }

  private:
    // A frame too large to hold in memory ends the stream rather than the decoding thread.
    bool decodeMore() {
        try {
            return decoder_->decodeMore(pending_);
        } catch (const std::bad_alloc &) {
            pending_.clear();
            return false;
        }
    }

    std::string path_;
    std::unique_ptr<ffmpeg::Decoder> decoder_;
    std::vector<float> pending_; // decoded stereo frames not yet handed out
    size_t position_ = 0;
};

} // namespace

std::unique_ptr<Producer> openFfmpegStream(const char *path) {
    require(inspectFile(path) > 0, Fault::DamagedFile);
    return std::make_unique<FfmpegStream>(path, ffmpeg::Decoder::open(path));
}

} // namespace engine
