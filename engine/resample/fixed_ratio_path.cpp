#include "resample/fixed_ratio_path.h"

#include "common/failure.h"

#include <soxr.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

namespace engine {
namespace {
// Silence given to the library at once while warming up: its queues then pass through every state
// that blocks of kFeedFrames lead to.
constexpr size_t kWarmUpFrames = 65536;
// Room for what one block makes beyond four times its share: going down, the library's last
// stages hand out some 800 frames at once.
constexpr size_t kBurstFrames = 2048;

int64_t floorDiv(int64_t a, int64_t b) {
    const int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}
int64_t ceilDiv(int64_t a, int64_t b) {
    return -floorDiv(-a, b);
}
} // namespace

FixedRatioPath::FixedRatioPath(int sourceRate, int mixRate, size_t maxBlockFrames)
    : block_(kFeedFrames * 2, 0.0f), returned_(maxBlockFrames) {
    const int64_t common = std::gcd<int64_t, int64_t>(sourceRate, mixRate);
    num_ = sourceRate / common;
    den_ = mixRate / common;
    if (num_ == den_) return; // the same rate: a plain copy

    // Twice the filter's reach in source frames, with room to spare (checked by the tests at the
    // ratios the player meets, up and down).
    warmUp_ = 256 + 128 * ((num_ + den_ - 1) / den_);
    // A block makes about kFeedFrames * den / num frames, but the library's last stages hand
    // theirs out in bursts, going up of some three times that.
    const auto perBlock =
        static_cast<size_t>(ceilDiv(static_cast<int64_t>(kFeedFrames) * den_, num_));
    made_.resize((4 * perBlock + kBurstFrames) * 2);
    soxr_error_t error = nullptr;
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
    soxr_ = soxr_create(sourceRate, mixRate, 2, &error, nullptr, &quality, &runtime);
    // The library takes any pair of positive rates: it fails only for want of memory.
    if (error != nullptr || soxr_ == nullptr) {
        soxr_delete(soxr_);
        throw Failure(Fault::OutOfMemory);
    }
    warmUp();
}

// All the warm-up's silence in one call (without a count of what was taken, the library takes
// all of it), then what it made in pieces as large as a block's: every queue has then been as full
// as blocks ever make it, and rendering never allocates. The silence becomes the past before the
// source: the path is then aimed at the source's start. Its length puts the start on the output
// lattice, so that output frame k of a source played from its start lands exactly on its frame k *
// num / den.
void FixedRatioPath::warmUp() {
    const auto lead = static_cast<int64_t>(kWarmUpFrames) + warmUp_;
    const auto frames = static_cast<size_t>(lead + (num_ - lead % num_) % num_ - warmUp_);
    const std::vector<float> silence(frames * 2, 0.0f);
    size_t made = 0;
    soxr_process(soxr_, silence.data(), frames, nullptr, made_.data(), made_.size() / 2, &made);
    fed_ += static_cast<int64_t>(frames);
    produced_ += static_cast<int64_t>(made);
    while (made > 0) {
        made = 0;
        soxr_process(soxr_, silence.data(), 0, nullptr, made_.data(), made_.size() / 2, &made);
        produced_ += static_cast<int64_t>(made);
    }
    aimAt(0.0);
}

FixedRatioPath::~FixedRatioPath() {
    soxr_delete(soxr_);
}

int64_t FixedRatioPath::aimAt(double time) noexcept {
    returned_.clear();
    madeBegin_ = madeEnd_ = 0; // made before the new point: thrown away anyway
    if (soxr_ == nullptr) {
        cursor_ = std::llround(time);
        origin_ = cursor_ - produced_;
        return cursor_;
    }
    // Fed again from `start`, output k lands at (start - fed) + k * num / den.
    const int64_t start = static_cast<int64_t>(std::floor(time)) - warmUp_;
    const int64_t offset = std::llround((time - static_cast<double>(start)) * double(den_));
    const int64_t k = floorDiv(fed_ * den_ + offset + num_ / 2, num_);
    origin_ = (start - fed_) * den_;
    cursor_ = start;
    discardUntil_ = std::max(k, produced_);
    return origin_ + discardUntil_ * num_;
}

size_t FixedRatioPath::render(float *stereo, size_t frames, InputWindow &window,
                              ResamplerSource &source) noexcept {
    const size_t got = returned_.takeInto(stereo, frames);
    if (got == frames) return got;
    if (soxr_ == nullptr) return got + copy(stereo + got * 2, frames - got, window, source);
    return got + generate(stereo + got * 2, frames - got, window, source);
}

void FixedRatioPath::unread(const float *stereo, size_t frames) noexcept {
    if (frames == 0) return;
    returned_.giveBack(stereo, frames);
}

size_t FixedRatioPath::copy(float *stereo, size_t frames, InputWindow &window,
                            ResamplerSource &source) noexcept {
    const size_t n =
        std::min(window.ensure(InputWindow::fixedPath, cursor_, frames, source), frames);
    if (n > 0) std::memcpy(stereo, window.frame(cursor_), n * 2 * sizeof(float));
    cursor_ += static_cast<int64_t>(n);
    produced_ += static_cast<int64_t>(n);
    if (n < frames && window.sourceEnded() && cursor_ >= window.end()) ended_ = true;
    return n;
}

size_t FixedRatioPath::generate(float *stereo, size_t frames, InputWindow &window,
                                ResamplerSource &source) noexcept {
    size_t got = 0;
    while (got < frames && !ended_) {
        int64_t first = firstMade();
        if (first < discardUntil_) { // the lead-in before the point aimed at
            const auto drop =
                static_cast<size_t>(std::min<int64_t>(discardUntil_ - first, madeLeft()));
            madeBegin_ += drop;
            first += static_cast<int64_t>(drop);
        }
        size_t n = std::min(madeLeft(), frames - got);
        if (window.sourceEnded()) {
            // Nothing from past the source's last frame.
            const int64_t end = ceilDiv(window.end() * den_ - origin_, num_);
            if (first >= end) {
                ended_ = true;
                break;
            }
            n = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(n), end - first));
        }
        if (n > 0) {
            std::memcpy(stereo + got * 2, made_.data() + madeBegin_ * 2, n * 2 * sizeof(float));
            madeBegin_ += n;
            got += n;
            continue;
        }
        if (!feed(window, source)) break;
    }
    return got;
}

bool FixedRatioPath::feed(InputWindow &window, ResamplerSource &source) noexcept {
    const float *in = block_.data();
    const size_t held = window.ensure(InputWindow::fixedPath, cursor_, kFeedFrames, source);
    if (held >= kFeedFrames) {
        in = window.frame(cursor_);
    } else if (window.sourceEnded()) {
        // The source's last frames, then silence, which pushes out what the filter still holds.
        std::fill(block_.begin(), block_.end(), 0.0f);
        if (held > 0) std::memcpy(block_.data(), window.frame(cursor_), held * 2 * sizeof(float));
    } else {
        return false; // behind for now
    }
    size_t used = 0, made = 0;
    const size_t room = made_.size() / 2;
    if (soxr_process(soxr_, in, kFeedFrames, &used, made_.data(), room, &made) != nullptr) {
        ended_ = true;
        return false;
    }
    fed_ += static_cast<int64_t>(used);
    cursor_ += static_cast<int64_t>(used);
    produced_ += static_cast<int64_t>(made);
    madeBegin_ = 0;
    madeEnd_ = made;
    return true;
}

} // namespace engine
