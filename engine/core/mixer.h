// The final mix, run on the audio thread (or on the caller's thread when rendering offline): sum of
// the voices -> system-channel pause ramp -> effect chain -> spectrum capture -> output gain ->
// peak limiter. The device and offline rendering get the same samples.
#pragma once

#include "core/voice.h"
#include "dsp/peak_limiter.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

namespace engine {

class MixProcessor;
class SpectrumAnalyzer;
class Reclaimer;

class Mixer {
  public:
    static constexpr int kMaxChannels = 128; // channels the program can address
    static constexpr int kSongSlots = 16;    // internal channels for songs
    static constexpr int kSlots = kMaxChannels + kSongSlots;
    static constexpr int kBlockFrames = 512;

    Mixer(int mixRate, MixProcessor *effects, SpectrumAnalyzer &analyzer, Reclaimer &reclaimer);

    int mixRate() const { return mixRate_; }

    // Control thread: what the audio thread plays. A voice taken out must be retired through the
    // Reclaimer, never deleted at once.
    void setSlot(int slot, Voice *voice) { slots_[slot].store(voice, std::memory_order_release); }
    void setSystemPaused(bool paused) { systemPaused_.store(paused, std::memory_order_release); }
    void setOutputGain(uint16_t left, uint16_t right) {
        outputGain_.store(static_cast<uint32_t>(left) << 16 | right, std::memory_order_release);
    }

    // Audio thread: mixes `frames` frames into `out` (stereo interleaved), never above full scale.
    // The limiter's look-ahead delays the sound by PeakLimiter::lookAheadFrames(mixRate()).
    void render(float *out, int frames) noexcept;

    // Control thread: a voice was started or resumed, so the mix is busy from now on even before
    // the audio thread has heard it.
    void noteActivity() { quietFrames_.store(0, std::memory_order_relaxed); }
    // Any thread: nothing has played, and nothing audible come out, for a second or more.
    bool idle() const noexcept { return quietFrames_.load(std::memory_order_relaxed) >= mixRate_; }

    // Blocks in which some voice ran out of decoded frames.
    uint64_t starvations() const { return starvations_.load(std::memory_order_relaxed); }

  private:
    // Returns whether the block had a voice playing or came out audible.
    bool renderBlock(float *out, int frames) noexcept;

    const int mixRate_;
    MixProcessor *const effects_;
    SpectrumAnalyzer &analyzer_;
    Reclaimer &reclaimer_;

    std::array<std::atomic<Voice *>, kSlots> slots_{};
    std::atomic<bool> systemPaused_{false};
    std::atomic<uint32_t> outputGain_{0xFFFFFFFFu};
    std::atomic<uint64_t> starvations_{0};
    std::atomic<int64_t> quietFrames_{0};

    // Audio thread only.
    std::vector<float> scratch_;
    PeakLimiter limiter_;
    float systemGain_ = 1.0f;
    float outLeft_ = 1.0f, outRight_ = 1.0f;
};

} // namespace engine
