/*
 * Renders the final mix in blocks of at most kBlockFrames stereo frames. Each block is zeroed, the
 * voices in the slots are summed, and the pause gain is ramped. The effect chain and spectrum
 * capture then run, the packed output gain is ramped, and the limiter works in place. renderBlock
 * reports whether anything played or sounded, and render turns that into the quiet-frame count
 * behind idle(). systemGain_, outLeft_ and outRight_ carry each gain from one block to the next,
 * so every ramp starts where the last one ended.
 */
#include "core/mixer.h"

#include "common/ramp.h"
#include "common/reclaimer.h"
#include "dsp/mix_processor.h"
#include "spectrum/spectrum_analyzer.h"

#include <algorithm>
#include <cmath>

namespace engine {

// scratch_ holds one block of stereo frames, which each voice gets as working space in mixInto.
Mixer::Mixer(int mixRate, MixProcessor *effects, SpectrumAnalyzer &analyzer, Reclaimer &reclaimer)
    : mixRate_(mixRate), effects_(effects), analyzer_(analyzer), reclaimer_(reclaimer),
      scratch_(kBlockFrames * 2), limiter_(mixRate) {
    for (auto &slot : slots_)
        slot.store(nullptr, std::memory_order_relaxed);
}

void Mixer::render(float *out, int frames) noexcept {
    for (int done = 0; done < frames;) {
        // For example, frames = 1200 is split into blocks of 512, 512 and 176.
        const int n = std::min(kBlockFrames, frames - done);
        float *block = out + static_cast<ptrdiff_t>(done) * 2;
        if (renderBlock(block, n)) {
            // Any active block resets the count, so idle() needs mixRate_ quiet frames in a row.
            quietFrames_.store(0, std::memory_order_relaxed);
        } else {
            quietFrames_.fetch_add(n, std::memory_order_relaxed);
        }
        limiter_.process(block, n);
        done += n;
    }
    // Called once per render call, not once per block; the Reclaimer measures retirement against
    // this counter.
    reclaimer_.blockDone();
}

namespace {
// Multiplies a stereo block by gains ramped from (fromL, fromR) to (toL, toR).
void applyRampedGain(float *stereo, int frames, float fromL, float fromR, float toL, float toR) {
    // Unchanged gains skip the ramp, and unity gain skips the block entirely.
    if (fromL == toL && fromR == toR) {
        if (toL == 1.0f && toR == 1.0f) return;
        for (int i = 0; i < frames; ++i) {
            stereo[2 * i] *= toL;
            stereo[2 * i + 1] *= toR;
        }
        return;
    }
    // For example, 4 frames ramped from 1 to 0 get 0.75, 0.5, 0.25 and 0.
    Ramp ramp(frames);
    for (int i = 0; i < frames; ++i) {
        const float t = ramp.next();
        stereo[2 * i] *= between(fromL, toL, t);
        stereo[2 * i + 1] *= between(fromR, toR, t);
    }
}
// Below this level (-80 dBFS) a tail counts as silence: stopping the output there is not heard.
constexpr float kAudibleLevel = 1.0e-4f;

bool anyAudible(const float *stereo, int frames) {
    for (int i = 0; i < frames * 2; ++i) {
        if (std::abs(stereo[i]) > kAudibleLevel) return true;
    }
    return false;
}
} // namespace

bool Mixer::renderBlock(float *out, int frames) noexcept {
    std::fill(out, out + static_cast<ptrdiff_t>(frames) * 2, 0.0f);

    // A paused system channel fades out over one block, then holds every voice where it is.
    const float systemTarget = systemPaused_.load(std::memory_order_acquire) ? 0.0f : 1.0f;
    bool playing = false;
    // Once the pause has faded to 0, voices are not mixed at all, so none of them advances.
    if (systemTarget > 0.0f || systemGain_ > 0.0f) {
        bool starved = false;
        for (auto &slot : slots_) {
            Voice *voice = slot.load(std::memory_order_acquire);
            if (!voice) continue;
            if (!voice->mixInto(out, scratch_.data(), frames, mixRate_)) starved = true;
            playing = playing || (!voice->finished.load(std::memory_order_relaxed) &&
                                  !voice->paused.load(std::memory_order_relaxed));
        }
        if (starved) starvations_.fetch_add(1, std::memory_order_relaxed);
        applyRampedGain(out, frames, systemGain_, systemGain_, systemTarget, systemTarget);
        systemGain_ = systemTarget;
    }

    if (effects_) effects_->process(out, frames);
    analyzer_.capture(out, frames);

    // Left sits in the high 16 bits; 65535 maps to 1.0 and 32768 to about 0.5.
    const uint32_t packed = outputGain_.load(std::memory_order_acquire);
    const float left = static_cast<float>(packed >> 16) / 65535.0f;
    const float right = static_cast<float>(packed & 0xFFFF) / 65535.0f;
    applyRampedGain(out, frames, outLeft_, outRight_, left, right);
    outLeft_ = left;
    outRight_ = right;
    // A pause fading out still counts as active while its tail stays audible.
    return (playing && systemTarget > 0.0f) || anyAudible(out, frames);
}

} // namespace engine
