#include "core/voice.h"

#include "common/failure.h"
#include "common/ramp.h"

#include <samplerate.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace engine {
namespace {
constexpr size_t kDecodeChunkFrames = 2048;
// libsamplerate stretches at most 256 times; slower than that the input is first doubled by
// interpolation, down to 1/512 of the mix rate (86 Hz at 44.1 kHz). Beyond 16x the decode side
// could not keep up anyway.
constexpr double kSlowestResamplerSpeed = 1.0 / 256.0;
constexpr double kMinSpeed = 1.0 / 512.0;
constexpr double kMaxSpeed = 16.0;
} // namespace

Voice::Voice(std::unique_ptr<Producer> producer, bool loop)
    : frequency(producer->sampleRate()), producer_(std::move(producer)), loop_(loop),
      sourceRate_(producer_->sampleRate()), decodeBuffer_(kDecodeChunkFrames * 2),
      ring_(kRingFrames * 2), input_(kInputFrames * 2), history_(kHistoryFrames * 2),
      discard_(kHistoryFrames * 2), raw_(kInputFrames) {
    int error = 0;
    resampler_ = src_new(SRC_SINC_FASTEST, 2, &error);
    // With a converter and a channel count it knows, the library fails only for want of memory.
    require(resampler_ != nullptr, Fault::OutOfMemory);
}

Voice::~Voice() {
    src_delete(resampler_);
}

void Voice::decodeAhead(size_t targetFrames) {
    bool rewoundWithoutSound = false;
    while (!sourceEnded_.load(std::memory_order_relaxed) &&
           decoded_.buffered() < targetFrames * 2) {
        const size_t room = std::min(decoded_.writable() / 2, kDecodeChunkFrames);
        if (room == 0) return;
        size_t got = 0;
        try {
            got = producer_->render(decodeBuffer_.data(), room);
        } catch (...) {
            got = 0;
            rewoundWithoutSound = true; // a failing producer ends the material
        }
        got = std::min(got, room);
        decoded_.write(decodeBuffer_.data(), got * 2);
        if (got > 0) rewoundWithoutSound = false;
        if (got == room) continue;
        // The material ended inside this chunk.
        bool again = false;
        try {
            again = loop_ && !rewoundWithoutSound && producer_->rewind();
        } catch (...) {
            again = false;
        }
        if (!again) {
            sourceEnded_.store(true, std::memory_order_release);
            return;
        }
        rewoundWithoutSound = got == 0;
    }
}

Voice::Gains Voice::targetGains() const noexcept {
    const float v = static_cast<float>(volume.load(std::memory_order_relaxed)) / 255.0f;
    const int p = pan.load(std::memory_order_relaxed);
    if (p == kStereoPan) return {v, 0.0f, 0.0f, v};
    // Constant-power pan of the mono sum.
    const double angle = static_cast<double>(p) / 255.0 * std::numbers::pi / 2.0;
    const float left = static_cast<float>(0.5 * v * std::cos(angle));
    const float right = static_cast<float>(0.5 * v * std::sin(angle));
    return {left, left, right, right};
}

size_t Voice::pull(float *stereo, size_t frames, int mixRate) noexcept {
    const int freq = frequency.load(std::memory_order_relaxed);
    if (!resampling_ && freq == mixRate) {
        const bool ended = sourceEnded();
        const size_t got = toPlay_.read(stereo, frames * 2) / 2;
        if (got < frames && ended && toPlay_.readable() == 0) inputEnded_ = true;
        rememberPlayed(stereo, got);
        playedUnresampled_ = playedUnresampled_ || got > 0;
        return got;
    }
    const double speed =
        std::clamp(static_cast<double>(freq) / static_cast<double>(mixRate), kMinSpeed, kMaxSpeed);
    const int stretch = speed < kSlowestResamplerSpeed ? 2 : 1;
    // A voice that starts resampled needs no priming: its past is the silence before it.
    if (!resampling_ && playedUnresampled_ && stretch == 1) primeResampler();
    if (resampling_ && stretch != stretch_) {
        // Crossing into or out of the doubled input: what the resampler holds is on the other
        // time scale, so it starts afresh (a small skip, only at the very slowest speeds).
        src_reset(resampler_);
        inputFrames_ = 0;
    }
    stretch_ = stretch;
    resampling_ = true;
    return pullResampled(stereo, frames, 1.0 / (speed * stretch_));
}

void Voice::fillInput() noexcept {
    if (stretch_ == 1) {
        inputFrames_ +=
            toPlay_.read(input_.data() + inputFrames_ * 2, (kInputFrames - inputFrames_) * 2) / 2;
        return;
    }
    // Each decoded frame becomes two: the midpoint from the previous frame, then the frame.
    const size_t got = toPlay_.read(raw_.data(), ((kInputFrames - inputFrames_) / 2) * 2) / 2;
    float *out = input_.data() + inputFrames_ * 2;
    for (size_t i = 0; i < got; ++i) {
        const float l = raw_[2 * i], r = raw_[2 * i + 1];
        out[4 * i] = 0.5f * (lastRaw_[0] + l);
        out[4 * i + 1] = 0.5f * (lastRaw_[1] + r);
        out[4 * i + 2] = l;
        out[4 * i + 3] = r;
        lastRaw_[0] = l;
        lastRaw_[1] = r;
    }
    inputFrames_ += got * 2;
}

void Voice::rememberPlayed(const float *stereo, size_t frames) noexcept {
    const size_t keep = std::min(frames, kHistoryFrames);
    std::memmove(history_.data(), history_.data() + keep * 2,
                 (kHistoryFrames - keep) * 2 * sizeof(float));
    std::memcpy(history_.data() + (kHistoryFrames - keep) * 2, stereo + (frames - keep) * 2,
                keep * 2 * sizeof(float));
}

// The resampler starts with silence as its past. Feeding it the frames already heard, at ratio 1,
// and dropping exactly that many output frames puts it where the unresampled play stopped, so
// the first resampled frame continues the sound instead of jumping.
void Voice::primeResampler() noexcept {
    src_reset(resampler_);
    size_t toDrop = kHistoryFrames;
    SRC_DATA data{};
    data.data_in = history_.data();
    data.input_frames = static_cast<long>(kHistoryFrames);
    data.data_out = discard_.data();
    data.output_frames = static_cast<long>(kHistoryFrames);
    data.src_ratio = 1.0;
    if (src_process(resampler_, &data) != 0) return;
    toDrop -= static_cast<size_t>(data.output_frames_gen);
    // The rest of the history is still inside the filter; it comes out as new frames go in.
    while (toDrop > 0) {
        inputFrames_ +=
            toPlay_.read(input_.data() + inputFrames_ * 2, (kInputFrames - inputFrames_) * 2) / 2;
        data = SRC_DATA{};
        data.data_in = input_.data();
        data.input_frames = static_cast<long>(inputFrames_);
        data.data_out = discard_.data();
        data.output_frames = static_cast<long>(toDrop);
        data.src_ratio = 1.0;
        if (src_process(resampler_, &data) != 0) return;
        const auto used = static_cast<size_t>(data.input_frames_used);
        std::memmove(input_.data(), input_.data() + used * 2,
                     (inputFrames_ - used) * 2 * sizeof(float));
        inputFrames_ -= used;
        toDrop -= static_cast<size_t>(data.output_frames_gen);
        if (data.output_frames_gen == 0 && used == 0) return; // the decode side is behind
    }
}

size_t Voice::pullResampled(float *stereo, size_t frames, double ratio) noexcept {
    size_t produced = 0;
    while (produced < frames) {
        const bool ended = sourceEnded();
        fillInput();
        const bool endOfInput = ended && toPlay_.readable() == 0;

        SRC_DATA data{};
        data.data_in = input_.data();
        data.input_frames = static_cast<long>(inputFrames_);
        data.data_out = stereo + produced * 2;
        data.output_frames = static_cast<long>(frames - produced);
        data.src_ratio = ratio;
        data.end_of_input = endOfInput ? 1 : 0;
        if (src_process(resampler_, &data) != 0) {
            inputEnded_ = true;
            break;
        }
        const auto used = static_cast<size_t>(data.input_frames_used);
        std::memmove(input_.data(), input_.data() + used * 2,
                     (inputFrames_ - used) * 2 * sizeof(float));
        inputFrames_ -= used;
        produced += static_cast<size_t>(data.output_frames_gen);
        if (data.output_frames_gen == 0 && used == 0) {
            if (endOfInput && inputFrames_ == 0) inputEnded_ = true;
            break; // ended, or the decode side is behind
        }
    }
    return produced;
}

bool Voice::mixInto(float *mix, float *scratch, int frames, int mixRate) noexcept {
    if (finished.load(std::memory_order_relaxed) || frames <= 0) return true;
    const float pauseTarget = paused.load(std::memory_order_relaxed) ? 0.0f : 1.0f;
    if (pauseTarget == 0.0f && pauseGain_ == 0.0f) return true; // paused: the material waits

    const auto n = static_cast<size_t>(frames);
    const size_t got = pull(scratch, n, mixRate);
    std::fill(scratch + got * 2, scratch + n * 2, 0.0f);

    const Gains target = targetGains();
    if (!gainsStarted_) {
        gains_ = target; // a fresh voice starts at its level; ramps are for changes
        gainsStarted_ = true;
    }
    const Gains from = gains_;
    const float pauseFrom = pauseGain_;
    const bool steady = from.ll == target.ll && from.rl == target.rl && from.lr == target.lr &&
                        from.rr == target.rr && pauseFrom == pauseTarget;
    if (steady) {
        for (size_t i = 0; i < n; ++i) {
            const float l = scratch[2 * i], r = scratch[2 * i + 1];
            mix[2 * i] += (target.ll * l + target.rl * r) * pauseTarget;
            mix[2 * i + 1] += (target.lr * l + target.rr * r) * pauseTarget;
        }
    } else {
        Ramp ramp(frames);
        for (size_t i = 0; i < n; ++i) {
            const float t = ramp.next();
            const float ll = between(from.ll, target.ll, t);
            const float rl = between(from.rl, target.rl, t);
            const float lr = between(from.lr, target.lr, t);
            const float rr = between(from.rr, target.rr, t);
            const float p = between(pauseFrom, pauseTarget, t);
            const float l = scratch[2 * i], r = scratch[2 * i + 1];
            mix[2 * i] += (ll * l + rl * r) * p;
            mix[2 * i + 1] += (lr * l + rr * r) * p;
        }
        gains_ = target;
        pauseGain_ = pauseTarget;
    }
    if (got == n) return true;
    if (inputEnded_) finished.store(true, std::memory_order_release);
    return inputEnded_;
}

} // namespace engine
