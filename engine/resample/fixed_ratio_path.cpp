#include "resample/fixed_ratio_path.h"

#include "common/failure.h"

#include <soxr.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

namespace engine {
namespace {
constexpr size_t kLeadInFrames = 256;
constexpr size_t kFeedFrames = 1024;
constexpr int64_t kWarmUpFrames = 176400; // output frames: four seconds

int64_t floorDiv(int64_t a, int64_t b) {
    const int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}
int64_t ceilDiv(int64_t a, int64_t b) {
    return -floorDiv(-a, b);
}
} // namespace

FixedRatioPath::FixedRatioPath(int sourceRate, int mixRate, size_t maxBlockFrames)
    : silence_(kFeedFrames * 2, 0.0f), scratch_(kLeadInFrames * 2), stash_(maxBlockFrames * 2) {
    const int64_t common = std::gcd<int64_t, int64_t>(sourceRate, mixRate);
    num_ = sourceRate / common;
    den_ = mixRate / common;
    if (num_ == den_) return; // the same rate: a plain copy

    // Twice the filter's reach in source frames, with room to spare (checked by the tests at the
    // ratios the player meets, up and down).
    warmUp_ = 256 + 128 * ((num_ + den_ - 1) / den_);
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

// libsoxr grows its internal queues a little whenever one fills up before it has been read far
// enough to be moved back; after a while of calls of every size they stop growing. That while is
// spent here, on silence, so that rendering never allocates. The silence becomes the past before
// the source: the path is then aimed at the source's start.
void FixedRatioPath::warmUp() {
    std::vector<float> out(stash_.size() * 4);
    const size_t most = out.size() / 2;
    uint32_t random = 1;
    for (int64_t fed = 0; fed < kWarmUpFrames * num_ / den_;) {
        random = random * 1664525u + 1013904223u; // any spread of sizes will do
        const size_t wanted = 1 + (random >> 8) % most;
        const size_t offered = (random & 3) == 0 ? 0 : kFeedFrames;
        size_t used = 0, made = 0;
        soxr_process(soxr_, silence_.data(), offered, &used, out.data(), wanted, &made);
        fed_ += static_cast<int64_t>(used);
        produced_ += static_cast<int64_t>(made);
        fed += static_cast<int64_t>(used);
    }
    aimAt(0.0);
}

FixedRatioPath::~FixedRatioPath() {
    soxr_delete(soxr_);
}

int64_t FixedRatioPath::aimAt(double time) noexcept {
    stashed_ = 0;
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
    size_t got = std::min(stashed_, frames);
    if (got > 0) {
        std::memcpy(stereo, stash_.data(), got * 2 * sizeof(float));
        stashed_ -= got;
        std::memmove(stash_.data(), stash_.data() + got * 2, stashed_ * 2 * sizeof(float));
    }
    if (got == frames) return got;
    if (soxr_ == nullptr) return got + copy(stereo + got * 2, frames - got, window, source);
    if (!discardLeadIn(window, source)) return got;
    return got + generate(stereo + got * 2, frames - got, window, source);
}

void FixedRatioPath::unread(const float *stereo, size_t frames) noexcept {
    if (frames == 0) return;
    std::memmove(stash_.data() + frames * 2, stash_.data(), stashed_ * 2 * sizeof(float));
    std::memcpy(stash_.data(), stereo, frames * 2 * sizeof(float));
    stashed_ += frames;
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

bool FixedRatioPath::discardLeadIn(InputWindow &window, ResamplerSource &source) noexcept {
    while (produced_ < discardUntil_) {
        const auto wanted =
            static_cast<size_t>(std::min<int64_t>(discardUntil_ - produced_, kLeadInFrames));
        if (generate(scratch_.data(), wanted, window, source) < wanted) return false;
    }
    return true;
}

size_t FixedRatioPath::generate(float *stereo, size_t frames, InputWindow &window,
                                ResamplerSource &source) noexcept {
    size_t got = 0;
    while (got < frames && !ended_) {
        size_t wanted = frames - got;
        // Past the source's last frame, silence pushes out what the filter still holds, up to the
        // output frame where the source ends. (The library's own flush would allocate.)
        const bool past = window.sourceEnded() && cursor_ >= window.end();
        if (past) {
            const int64_t left = ceilDiv(window.end() * den_ - origin_, num_) - produced_;
            if (left <= 0) {
                ended_ = true;
                break;
            }
            wanted = std::min<size_t>(wanted, static_cast<size_t>(left));
        }
        // Somewhat more than the outputs need; what the library does not take stays ours.
        const auto feed =
            std::min<size_t>(kFeedFrames, static_cast<size_t>(wanted * num_ / den_) + 16);
        size_t held = feed;
        const float *in = silence_.data();
        if (!past) {
            held = std::min(window.ensure(InputWindow::fixedPath, cursor_, feed, source), feed);
            // A non-null input of length 0 only asks for what the library already holds.
            if (held > 0) in = window.frame(cursor_);
        }
        size_t used = 0, made = 0;
        if (soxr_process(soxr_, in, held, &used, stereo + got * 2, wanted, &made) != nullptr) {
            ended_ = true;
            break;
        }
        fed_ += static_cast<int64_t>(used);
        cursor_ += static_cast<int64_t>(used);
        produced_ += static_cast<int64_t>(made);
        got += made;
        if (used == 0 && made == 0 && !past) break; // behind for now
    }
    return got;
}

} // namespace engine
