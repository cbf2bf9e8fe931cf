#include "dsp/peak_limiter.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace engine {
namespace {

// The least need is held this long beyond the look-ahead, so the gain stays put across the
// troughs of a low tone instead of rising and falling with every half period (which would add
// harmonics); then it rises back with the release time constant.
constexpr double kHoldSeconds = 0.02;
constexpr double kReleaseSeconds = 0.1;
// The release ends this close to unity (-0.0009 dB): the last step is far below hearing, and from
// then on the mix passes bit for bit again.
constexpr double kReleaseEnd = 1e-4;
// Frames that share one need: the least gain any of them needs.
constexpr int kGroup = 8;

} // namespace

PeakLimiter::PeakLimiter(int sampleRate)
    : lookAhead_(lookAheadFrames(sampleRate)),
      holdFrames_(lookAhead_ + 1 + static_cast<int>(kHoldSeconds * sampleRate)),
      release_(1.0 - std::exp(-1.0 / (kReleaseSeconds * std::max(sampleRate, 1)))),
      delay_(2 * static_cast<size_t>(lookAhead_), 0.0f), spare_(delay_.size()),
      needs_(std::bit_ceil(static_cast<size_t>(holdFrames_) + 1)), needMask_(needs_.size() - 1),
      average_(static_cast<size_t>(lookAhead_) + 1, kUnity),
      averageSum_(static_cast<int64_t>(lookAhead_ + 1) * kUnity) {}

bool PeakLimiter::resting() const noexcept {
    return follower_ == 1.0 && averageSum_ == static_cast<int64_t>(average_.size()) * kUnity;
}

// One need for the group of `frames` frames starting at frame_, stamped with the group's last
// frame; entries leave once that is out of the window for the group's first frame, so every frame
// of a group sees every need the window holds for it. Needs below 1 only: an empty queue means
// nothing in the window needs any reduction.
double PeakLimiter::pushNeed(double gain, int frames) noexcept {
    while (needCount_ > 0 && needs_[(needFront_ + needCount_ - 1) & needMask_].gain >= gain)
        --needCount_;
    if (gain < 1.0) {
        needs_[(needFront_ + needCount_) & needMask_] = {frame_ + frames - 1, gain};
        ++needCount_;
    }
    while (needCount_ > 0 && needs_[needFront_].frame <= frame_ - holdFrames_) {
        needFront_ = (needFront_ + 1) & needMask_;
        --needCount_;
    }
    frame_ += frames;
    return needCount_ > 0 ? needs_[needFront_].gain : 1.0;
}

// Nothing to limit: the frames only pass through the delay. The block moves up by the look-ahead
// and the delay's frames, oldest first, fill the gap; the block's last frames are the new delay.
void PeakLimiter::passDelayed(float *stereo, int frames) noexcept {
    const auto d = static_cast<size_t>(2 * lookAhead_);
    const auto n = static_cast<size_t>(2 * frames);
    if (n < d) {
        for (size_t i = 0; i < n; i += 2) {
            float *slot = delay_.data() + 2 * delayPos_;
            std::swap(stereo[i], slot[0]);
            std::swap(stereo[i + 1], slot[1]);
            if (++delayPos_ == lookAhead_) delayPos_ = 0;
        }
        return;
    }
    float *held = spare_.data();
    std::copy_n(stereo + (n - d), d, held);
    std::copy_backward(stereo, stereo + (n - d), stereo + n);
    const auto oldest = static_cast<size_t>(2 * delayPos_);
    std::copy(delay_.begin() + static_cast<long>(oldest), delay_.end(), stereo);
    std::copy_n(delay_.begin(), oldest, stereo + (d - oldest));
    delay_.swap(spare_);
    delayPos_ = 0;
}

void PeakLimiter::process(float *stereo, int frames) noexcept {
    const int samples = 2 * frames;
    bool quiet = resting();
    for (int i = 0; quiet && i < samples; ++i)
        quiet = std::fabs(stereo[i]) <= kCeiling; // false for NaN too
    if (quiet) {
        passDelayed(stereo, frames);
        frame_ += frames;
        return;
    }

    // The running state in locals: the stores into the arrays could otherwise alias it.
    const int length = static_cast<int>(average_.size());
    const int64_t full = static_cast<int64_t>(length) * kUnity;
    const double toGain = 1.0 / static_cast<double>(full);
    int32_t *average = average_.data();
    float *delay = delay_.data();
    int averagePos = averagePos_, delayPos = delayPos_;
    int64_t averageSum = averageSum_;
    double follower = follower_;
    for (int start = 0; start < frames; start += kGroup) {
        const int count = std::min(kGroup, frames - start);
        float *group = stereo + 2 * start;
        float peak = 0.0f;
        for (int i = 0; i < 2 * count; ++i) {
            if (!std::isfinite(group[i])) group[i] = 0.0f;
            peak = std::max(peak, std::fabs(group[i]));
        }
        const double need =
            pushNeed(peak > kCeiling ? kCeiling / static_cast<double>(peak) : 1.0, count);

        for (int n = 0; n < count; ++n) {
            if (need < follower) {
                follower = need;
            } else {
                follower += (need - follower) * release_;
                if (need == 1.0 && follower > 1.0 - kReleaseEnd) follower = 1.0;
            }
            // Truncation is the floor here (the follower is never negative): the fixed-point
            // step never exceeds the follower.
            const auto step = static_cast<int32_t>(follower * kUnity);
            averageSum += step - average[averagePos];
            average[averagePos] = step;
            if (++averagePos == length) averagePos = 0;
            const float gain = averageSum == full
                                   ? 1.0f
                                   : static_cast<float>(static_cast<double>(averageSum) * toGain);

            float *frame = group + 2 * n;
            float *slot = delay + 2 * delayPos;
            for (int ch = 0; ch < 2; ++ch) {
                const float delayed = slot[ch];
                slot[ch] = frame[ch];
                frame[ch] = delayed * gain;
            }
            if (++delayPos == lookAhead_) delayPos = 0;
        }
    }
    averagePos_ = averagePos;
    delayPos_ = delayPos;
    averageSum_ = averageSum;
    follower_ = follower;
}

} // namespace engine
