// The resampler's usual path: the source's own rate to the mix rate, a fixed ratio, with libsoxr
// at high quality (or a plain copy when the two rates are the same).
//
// Output frame k lands on the source's time line at (origin + k * num) / den frames, num / den
// being the rate ratio in lowest terms. That lets the path be re-aimed at any point of that
// lattice without resetting the library (which would allocate): it is simply fed the source again
// from a little before the point, and what it makes before the point is thrown away.
//
// The library grows its internal queues whenever one has to hold more than ever before. It is
// driven so that this happens only at construction: once warmed up, every call gives it one block
// of exactly kFeedFrames source frames and takes everything it made, so its queues go through the
// same few states whatever the caller asks for.
#pragma once

#include "resample/input_window.h"
#include "resample/returned_frames.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

struct soxr;

namespace engine {

class FixedRatioPath {
  public:
    // Source frames in each block given to the library.
    static constexpr size_t kFeedFrames = 256;

    // Throws Failure(OutOfMemory) when the library cannot be set up, std::bad_alloc.
    FixedRatioPath(int sourceRate, int mixRate, size_t maxBlockFrames);
    ~FixedRatioPath();
    FixedRatioPath(const FixedRatioPath &) = delete;
    FixedRatioPath &operator=(const FixedRatioPath &) = delete;

    // The source time of the next output frame, in 1/den() frames.
    int64_t nextTime() const noexcept {
        const int64_t next =
            std::max(firstMade(), discardUntil_) - static_cast<int64_t>(returned_.count());
        return origin_ + next * num_;
    }
    int64_t den() const noexcept { return den_; }
    // The next source frame this path will read.
    int64_t cursor() const noexcept { return cursor_; }
    // Source frames needed before a point for the output there to be whole.
    int64_t warmUpFrames() const noexcept { return warmUp_; }
    bool ended() const noexcept { return ended_; }

    // Re-aims the path: its next output lands on the lattice point nearest `time` (source frames).
    // Returns that point in 1/den() frames. The frames from time - warmUpFrames() on must still be
    // in the window.
    int64_t aimAt(double time) noexcept;

    // Up to `frames` (at most the block size given at construction) output frames. Fewer when the
    // source is behind or has ended.
    size_t render(float *stereo, size_t frames, InputWindow &window,
                  ResamplerSource &source) noexcept;
    // Gives back the last `frames` frames of `stereo` (just rendered): the next render starts
    // with them.
    void unread(const float *stereo, size_t frames) noexcept;

  private:
    size_t generate(float *stereo, size_t frames, InputWindow &window,
                    ResamplerSource &source) noexcept;
    // Gives the library the next block of the source (silence past its end) and takes what it
    // makes. False when the source is behind.
    bool feed(InputWindow &window, ResamplerSource &source) noexcept;
    size_t copy(float *stereo, size_t frames, InputWindow &window,
                ResamplerSource &source) noexcept;
    void warmUp();
    // What the library made and has not been delivered or thrown away: its count, and the index
    // (counted as produced_) of the first of them.
    size_t madeLeft() const noexcept { return madeEnd_ - madeBegin_; }
    int64_t firstMade() const noexcept { return produced_ - static_cast<int64_t>(madeLeft()); }

    soxr *soxr_ = nullptr;
    int64_t num_ = 1;
    int64_t den_ = 1;
    int64_t warmUp_ = 0;
    int64_t origin_ = 0;   // in 1/den frames
    int64_t produced_ = 0; // output frames made by the library since it was made (or copied)
    int64_t fed_ = 0;      // source frames given to the library since it was made
    int64_t cursor_ = 0;   // the next source frame to give it
    int64_t discardUntil_ = 0;
    bool ended_ = false;
    std::vector<float> block_; // the source's last frames padded with silence, or silence
    std::vector<float> made_;  // everything the library made in the last call
    size_t madeBegin_ = 0, madeEnd_ = 0;
    ReturnedFrames returned_;
};

} // namespace engine
