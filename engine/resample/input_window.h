// The stretch of the source that the resampler's two paths read from: stereo frames by absolute
// index, the recent past kept for priming a path at any position, and what has been read ahead.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

// Where a resampler takes its input: stereo interleaved frames, in order.
class ResamplerSource {
  public:
    // Copies up to `frames` frames into `stereo` and returns how many. Sets `ended` once no frame
    // will ever come again; fewer frames without `ended` means the source is behind for now.
    virtual size_t read(float *stereo, size_t frames, bool &ended) noexcept = 0;

  protected:
    ~ResamplerSource() = default;
};

class InputWindow {
  public:
    // The two paths that read the window.
    enum Reader { fixedPath, variablePath };

    // Keeps `historyFrames` frames behind the earliest reader, with room for `spreadFrames`
    // between the readers, and reads ahead `chunkFrames` at a time. The frames before the first one
    // read are silence.
    InputWindow(size_t historyFrames, size_t spreadFrames, size_t chunkFrames);

    // Frames held: [begin(), end()).
    int64_t begin() const noexcept { return begin_; }
    int64_t end() const noexcept { return begin_ + static_cast<int64_t>(held_); }
    bool sourceEnded() const noexcept { return ended_; }

    // Frames from `first` on, held contiguously, after reading ahead from `source` when fewer than
    // `wanted` are held. Returns how many are held from `first` (0 when `first` is not held).
    // `first` is where `reader` reads now: the history is kept behind it.
    size_t ensure(Reader reader, int64_t first, size_t wanted, ResamplerSource &source) noexcept;
    const float *frame(int64_t index) const noexcept {
        return data_.data() + static_cast<size_t>(index - begin_) * 2;
    }

    // Whether a reader's place (where it reads next) holds the history back. A reader that starts
    // again starts within the history kept behind the others.
    void follow(Reader reader, bool reading, int64_t place) noexcept {
        reading_[reader] = reading;
        if (reading) place_[reader] = place;
    }

  private:
    void makeRoom() noexcept;

    const size_t history_;
    const size_t chunk_;
    std::vector<float> data_;
    int64_t begin_;
    size_t held_;
    std::array<int64_t, 2> place_{};
    std::array<bool, 2> reading_{true, false};
    bool ended_ = false;
};

} // namespace engine
