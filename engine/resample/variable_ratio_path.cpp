#include "resample/variable_ratio_path.h"

#include "common/failure.h"

#include <samplerate.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {
namespace {
constexpr size_t kInputFrames = 1024;
constexpr size_t kScratchFrames = 256;
// libsamplerate stretches at most 256 times.
constexpr double kSlowestLibrarySpeed = 1.0 / 256.0;
int stretchFor(double speed) {
    return speed < kSlowestLibrarySpeed ? 2 : 1;
}
// The speeds the library reaches on the scale of a stretch.
double speedLimit(double speed, int stretch) {
    return stretch == 1 ? std::clamp(speed, kSlowestLibrarySpeed, VariableRatioPath::kMaxSpeed)
                        : std::clamp(speed, VariableRatioPath::kMinSpeed, kSlowestLibrarySpeed);
}
} // namespace

VariableRatioPath::VariableRatioPath(size_t maxBlockFrames)
    : input_(kInputFrames * 2), scratch_(kScratchFrames * 2), returned_(maxBlockFrames) {
    int error = 0;
    src_ = src_new(SRC_SINC_FASTEST, 2, &error);
    // With a converter and a channel count it knows, the library fails only for want of memory.
    require(src_ != nullptr, Fault::OutOfMemory);
}

VariableRatioPath::~VariableRatioPath() {
    src_delete(src_);
}

double VariableRatioPath::nextTime() const noexcept {
    const double scaled = static_cast<double>(whole_) + fraction_ -
                          static_cast<double>(returned_.count()) * returnedStep_;
    return scaled / stretch_;
}

int64_t VariableRatioPath::cursor() const noexcept {
    const int64_t next = fed_ - static_cast<int64_t>(inputFrames_);
    return stretch_ == 1 ? next : next / 2 - 1;
}

void VariableRatioPath::advance(double step) noexcept {
    // As the library does: the fraction steps on, its whole frames move the read position.
    fraction_ += step;
    const double whole = std::floor(fraction_);
    whole_ += static_cast<int64_t>(whole);
    fraction_ -= whole;
}

void VariableRatioPath::primeAt(double time, double speed, InputWindow &window,
                                ResamplerSource &source) noexcept {
    speed = std::clamp(speed, kMinSpeed, kMaxSpeed);
    restart(time, stretchFor(speed), speed, window, source);
}

void VariableRatioPath::restart(double time, int stretch, double speed, InputWindow &window,
                                ResamplerSource &source) noexcept {
    stretch_ = stretch;
    startRatio_ = 1.0 / (speedLimit(speed, stretch) * stretch);
    src_reset(src_);
    returned_.clear();
    inputFrames_ = 0;
    flushed_ = false;
    ended_ = false;
    // From `start` on the library's scale, at step 1 its outputs land on whole frames; the last
    // one thrown away takes the step that reaches `time` exactly.
    const double scaled = time * stretch_;
    whole_ = static_cast<int64_t>(std::floor(scaled));
    fraction_ = scaled - static_cast<double>(whole_);
    fed_ = whole_ - kPrimingFrames * stretch_;
    primingLeft_ = kPrimingFrames * stretch_;
    primingStep_ = 1.0 + fraction_;
    finishPriming(window, source);
}

bool VariableRatioPath::finishPriming(InputWindow &window, ResamplerSource &source) noexcept {
    while (primingLeft_ > 0) {
        const bool last = primingLeft_ == 1;
        const size_t wanted =
            last ? 1 : static_cast<size_t>(std::min<int64_t>(primingLeft_ - 1, kScratchFrames));
        const double ratio = last ? 1.0 / primingStep_ : 1.0;
        const size_t got = convert(scratch_.data(), wanted, ratio, false, false, window, source);
        primingLeft_ -= static_cast<int64_t>(got);
        if (got < wanted) return false;
        if (primingLeft_ == 0) {
            src_set_ratio(src_, startRatio_);
            lastRatio_ = startRatio_;
        }
    }
    return true;
}

void VariableRatioPath::fill(InputWindow &window, ResamplerSource &source) noexcept {
    const size_t room = kInputFrames - inputFrames_;
    if (room == 0 || flushed_) return;
    float *out = input_.data() + inputFrames_ * 2;
    size_t added = 0;
    if (stretch_ == 1) {
        added = std::min(window.ensure(InputWindow::variablePath, fed_, room, source), room);
        if (added > 0) std::memcpy(out, window.frame(fed_), added * 2 * sizeof(float));
    } else {
        // Even frames are the source's own, odd ones the midpoints between two.
        const auto half = [](int64_t d) { return d >= 0 ? d / 2 : (d - 1) / 2; };
        const int64_t first = half(fed_);
        const auto held = static_cast<int64_t>(
            window.ensure(InputWindow::variablePath, first, room / 2 + 2, source));
        for (; added < room; ++added) {
            const int64_t d = fed_ + static_cast<int64_t>(added);
            const int64_t lower = half(d);
            const int64_t upper = d % 2 == 0 ? lower : lower + 1;
            if (upper - first >= held) break;
            const float *a = window.frame(lower);
            const float *b = window.frame(upper);
            out[2 * added] = 0.5f * (a[0] + b[0]);
            out[2 * added + 1] = 0.5f * (a[1] + b[1]);
        }
    }
    fed_ += static_cast<int64_t>(added);
    inputFrames_ += added;
    const int64_t lastFed = stretch_ == 1 ? window.end() : 2 * window.end() - 1;
    if (window.sourceEnded() && fed_ >= lastFed) flushed_ = true;
}

size_t VariableRatioPath::convert(float *stereo, size_t frames, double ratio, bool glide,
                                  bool counted, InputWindow &window,
                                  ResamplerSource &source) noexcept {
    if (!glide) {
        src_set_ratio(src_, ratio);
        lastRatio_ = ratio;
    }
    size_t got = 0;
    while (got < frames && !ended_) {
        fill(window, source);
        const size_t asked = frames - got;
        SRC_DATA data{};
        data.data_in = input_.data();
        data.input_frames = static_cast<long>(inputFrames_);
        data.data_out = stereo + got * 2;
        data.output_frames = static_cast<long>(asked);
        data.src_ratio = ratio;
        data.end_of_input = flushed_ ? 1 : 0;
        if (src_process(src_, &data) != 0) {
            ended_ = true;
            break;
        }
        const auto used = static_cast<size_t>(data.input_frames_used);
        const auto made = static_cast<size_t>(data.output_frames_gen);
        std::memmove(input_.data(), input_.data() + used * 2,
                     (inputFrames_ - used) * 2 * sizeof(float));
        inputFrames_ -= used;
        // The library's own stepping, output by output: within a call the ratio glides from the
        // last one used towards the new one, in proportion to the outputs asked for.
        const double from = lastRatio_;
        const bool gliding = std::fabs(from - ratio) > 1e-10;
        double used_ratio = from;
        for (size_t j = 0; j < made; ++j) {
            if (gliding)
                used_ratio = from + static_cast<double>(2 * j) * (ratio - from) /
                                        static_cast<double>(2 * asked);
            if (counted) advance(1.0 / used_ratio);
        }
        lastRatio_ = used_ratio;
        got += made;
        if (made == 0 && used == 0) {
            if (flushed_) ended_ = true;
            break; // ended, or the source is behind
        }
    }
    return got;
}

size_t VariableRatioPath::render(float *stereo, size_t frames, double speed, bool glide,
                                 InputWindow &window, ResamplerSource &source) noexcept {
    const size_t got = returned_.takeInto(stereo, frames);
    if (got == frames) return got;
    speed = std::clamp(speed, kMinSpeed, kMaxSpeed);
    const int stretch = stretchFor(speed);
    if (stretch != stretch_) {
        // Into or out of the doubled source: the library starts again on the other scale, primed
        // so that its next frame lands where this one would have, at the nearest speed it allows.
        restart(nextTime(), stretch, 1.0 / (lastRatio_ * stretch_), window, source);
    }
    if (!finishPriming(window, source)) return got;
    const double ratio = 1.0 / (speed * stretch_);
    return got + convert(stereo + got * 2, frames - got, ratio, glide, true, window, source);
}

void VariableRatioPath::unread(const float *stereo, size_t frames) noexcept {
    if (frames == 0) return;
    returned_.giveBack(stereo, frames);
    returnedStep_ = 1.0 / lastRatio_;
}

} // namespace engine
