// The last stage before the device: a look-ahead peak limiter on the final stereo mix, linked
// across both channels. It delays the mix by a constant 2 ms and lowers the gain smoothly before
// a peak arrives, so no sample leaves above the ceiling (one 16-bit step below full scale) and
// nothing is clipped. A mix that stays at or below the ceiling passes bit for bit, only delayed.
//
// Per group of eight frames: the gain the group needs (ceiling / peak, at most 1). Per frame: the
// least need over the look-ahead and hold window -> a release follower that drops at once and
// rises slowly -> a moving average over the look-ahead, whose ramp down starts early enough to
// meet the frame in time. Every term of that average is at most the delayed frame's own need, so
// the average is too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

class PeakLimiter {
  public:
    // The largest positive 16-bit sample value, so a 16-bit device never clips either.
    static constexpr float kCeiling = 32767.0f / 32768.0f;

    // Frames by which the output lags the input at a sample rate.
    static constexpr int lookAheadFrames(int sampleRate) {
        return sampleRate / 500 > 1 ? sampleRate / 500 : 1;
    }

    // Control thread: allocates everything process() uses.
    explicit PeakLimiter(int sampleRate);

    // Audio thread: interleaved stereo in place. Non-finite samples are taken as silence.
    void process(float *stereo, int frames) noexcept;

  private:
    struct Need {
        int64_t frame;
        double gain;
    };
    // Least gain needed over the last holdFrames_ frames, in a ring used as a monotonic queue.
    double pushNeed(double gain, int frames) noexcept;
    bool resting() const noexcept;
    void passDelayed(float *stereo, int frames) noexcept;

    int lookAhead_;  // delay in frames, and the moving average's length less one
    int holdFrames_; // window of the least need
    double release_; // per-frame step of the follower towards a higher need

    std::vector<float> delay_; // lookAhead_ stereo frames, the oldest at delayPos_
    std::vector<float> spare_; // as long as delay_
    int delayPos_ = 0;

    std::vector<Need> needs_; // a power of two long
    size_t needMask_;
    size_t needFront_ = 0, needCount_ = 0;
    int64_t frame_ = 0;

    double follower_ = 1.0;

    // Moving average in fixed point (kUnity = gain 1), so a sum of ones is exactly unity again
    // after any amount of limiting.
    static constexpr int32_t kUnity = 1 << 24;
    std::vector<int32_t> average_;
    int averagePos_ = 0;
    int64_t averageSum_ = 0;
};

} // namespace engine
