// The resampler's path for a speed other than the source's own: libsamplerate's fastest sinc,
// whose ratio glides from block to block as the old one did. Below the slowest speed the library
// allows, the source is first doubled by interpolation.
//
// The path keeps the source time of its next output frame, stepping it exactly as the library
// steps its own read position, so that it can start where the fixed-ratio path is (primed from
// the kept past) and can land on that path's lattice before handing back.
#pragma once

#include "resample/input_window.h"
#include "resample/returned_frames.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct SRC_STATE_tag;

namespace engine {

class VariableRatioPath {
  public:
    // Speeds in source frames per output frame.
    static constexpr double kMinSpeed = 1.0 / 512.0;
    static constexpr double kMaxSpeed = 16.0;
    // Source frames before a point that priming there reads.
    static constexpr int64_t kPrimingFrames = 512;

    // Throws Failure(OutOfMemory) when the library cannot be set up, std::bad_alloc.
    explicit VariableRatioPath(size_t maxBlockFrames);
    ~VariableRatioPath();
    VariableRatioPath(const VariableRatioPath &) = delete;
    VariableRatioPath &operator=(const VariableRatioPath &) = delete;

    // The source time (in frames) of the next output frame.
    double nextTime() const noexcept;
    // The earliest source frame this path may still read.
    int64_t cursor() const noexcept;
    bool ended() const noexcept { return ended_; }

    // Starts afresh so that the next output frame lands exactly at `time`, at `speed`; the frames
    // from time - kPrimingFrames on must still be in the window.
    void primeAt(double time, double speed, InputWindow &window, ResamplerSource &source) noexcept;

    // Up to `frames` (at most the block size given at construction) output frames, the speed
    // gliding from the last one to `speed` (clamped to kMinSpeed..kMaxSpeed) across them, or
    // stepping to it at once when `glide` is false. Fewer when the source is behind or has ended.
    size_t render(float *stereo, size_t frames, double speed, bool glide, InputWindow &window,
                  ResamplerSource &source) noexcept;
    // Gives back the last `frames` frames of `stereo` (just rendered at one steady speed): the
    // next render starts with them.
    void unread(const float *stereo, size_t frames) noexcept;

  private:
    // Output frames at a library ratio (output per input, on its own scale).
    size_t convert(float *stereo, size_t frames, double ratio, bool glide, bool counted,
                   InputWindow &window, ResamplerSource &source) noexcept;
    void advance(double step) noexcept;
    void fill(InputWindow &window, ResamplerSource &source) noexcept;
    void restart(double time, int stretch, double speed, InputWindow &window,
                 ResamplerSource &source) noexcept;
    bool finishPriming(InputWindow &window, ResamplerSource &source) noexcept;

    SRC_STATE_tag *src_ = nullptr;
    int stretch_ = 1;          // 2: the library reads the source doubled
    int64_t whole_ = 0;        // the next output's time on the library's scale: whole frames
    double fraction_ = 0.0;    // and the part of a frame, kept apart to stay exact
    double lastRatio_ = 1.0;   // the ratio the library used last
    int64_t fed_ = 0;          // the next frame to give the library, on its scale
    int64_t primingLeft_ = 0;  // output frames of priming still to throw away
    double primingStep_ = 1.0; // the last one's step, which lands the next frame on the point
    double startRatio_ = 1.0;  // the ratio to go on from once primed
    bool ended_ = false;
    bool flushed_ = false;
    std::vector<float> input_; // on its way into the library
    size_t inputFrames_ = 0;
    std::vector<float> scratch_;
    ReturnedFrames returned_;
    double returnedStep_ = 1.0; // library-scale frames per returned output frame
};

} // namespace engine
