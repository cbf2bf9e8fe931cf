#include "dsp/peak_limiter.h"

#include <algorithm>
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

} // namespace

PeakLimiter::PeakLimiter(int sampleRate)
    : lookAhead_(lookAheadFrames(sampleRate)),
      holdFrames_(lookAhead_ + 1 + static_cast<int>(kHoldSeconds * sampleRate)),
      release_(1.0 - std::exp(-1.0 / (kReleaseSeconds * std::max(sampleRate, 1)))),
      delay_(2 * static_cast<size_t>(lookAhead_), 0.0f),
      needs_(static_cast<size_t>(holdFrames_) + 1),
      average_(static_cast<size_t>(lookAhead_) + 1, kUnity),
      averageSum_(static_cast<int64_t>(lookAhead_ + 1) * kUnity) {}

bool PeakLimiter::resting() const noexcept {
    return follower_ == 1.0 && averageSum_ == static_cast<int64_t>(average_.size()) * kUnity;
}

// Needs below 1 only; an empty queue means nothing in the window needs any reduction.
double PeakLimiter::pushNeed(double gain) noexcept {
    const size_t capacity = needs_.size();
    while (needCount_ > 0 && needs_[(needFront_ + needCount_ - 1) % capacity].gain >= gain)
        --needCount_;
    if (gain < 1.0) {
        needs_[(needFront_ + needCount_) % capacity] = {frame_, gain};
        ++needCount_;
    }
    while (needCount_ > 0 && needs_[needFront_].frame <= frame_ - holdFrames_) {
        needFront_ = (needFront_ + 1) % capacity;
        --needCount_;
    }
    ++frame_;
    return needCount_ > 0 ? needs_[needFront_].gain : 1.0;
}

void PeakLimiter::process(float *stereo, int frames) noexcept {
    const int samples = 2 * frames;
    bool quiet = resting();
    for (int i = 0; quiet && i < samples; ++i)
        quiet = std::fabs(stereo[i]) <= kCeiling; // false for NaN too
    if (quiet) {
        // Nothing to limit: the frames only pass through the delay.
        for (int n = 0; n < frames; ++n) {
            float *frame = stereo + 2 * n;
            float *slot = delay_.data() + 2 * delayPos_;
            std::swap(frame[0], slot[0]);
            std::swap(frame[1], slot[1]);
            if (++delayPos_ == lookAhead_) delayPos_ = 0;
        }
        frame_ += frames;
        return;
    }

    const int length = static_cast<int>(average_.size());
    const int64_t full = static_cast<int64_t>(length) * kUnity;
    const double toGain = 1.0 / static_cast<double>(full);
    for (int n = 0; n < frames; ++n) {
        float *frame = stereo + 2 * n;
        for (int ch = 0; ch < 2; ++ch)
            if (!std::isfinite(frame[ch])) frame[ch] = 0.0f;
        const float peak = std::max(std::fabs(frame[0]), std::fabs(frame[1]));
        const double need = pushNeed(peak > kCeiling ? kCeiling / static_cast<double>(peak) : 1.0);

        if (need < follower_) {
            follower_ = need;
        } else {
            follower_ += (need - follower_) * release_;
            if (need == 1.0 && follower_ > 1.0 - kReleaseEnd) follower_ = 1.0;
        }
        const auto step = static_cast<int32_t>(std::floor(follower_ * kUnity));
        averageSum_ += step - average_[averagePos_];
        average_[averagePos_] = step;
        if (++averagePos_ == length) averagePos_ = 0;
        const float gain = averageSum_ == full
                               ? 1.0f
                               : static_cast<float>(static_cast<double>(averageSum_) * toGain);

        float *slot = delay_.data() + 2 * delayPos_;
        for (int ch = 0; ch < 2; ++ch) {
            const float delayed = slot[ch];
            slot[ch] = frame[ch];
            frame[ch] = delayed * gain;
        }
        if (++delayPos_ == lookAhead_) delayPos_ = 0;
    }
}

} // namespace engine
