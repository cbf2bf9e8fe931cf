// One playing stream or song: its producer (decode side), the ring of decoded frames between the
// decode side and the audio thread, the channel parameters the control thread sets, and the
// resampler and ramp state only the audio thread touches.
#pragma once

#include "common/spsc_ring.h"
#include "source/producer.h"

#include <atomic>
#include <cstddef>
#include <memory>
#include <vector>

struct SRC_STATE_tag;

namespace engine {

// Pan value that keeps the source's own stereo image.
inline constexpr int kStereoPan = -1;

class Voice {
  public:
    static constexpr size_t kRingFrames = 16384;
    static constexpr size_t kInputFrames = 1024;
    static constexpr size_t kHistoryFrames = 256;

    // Control thread. Throws Failure(OutOfMemory) when the resampler cannot be made.
    Voice(std::unique_ptr<Producer> producer, bool loop);
    ~Voice();
    Voice(const Voice &) = delete;
    Voice &operator=(const Voice &) = delete;

    int sourceRate() const { return sourceRate_; }

    // Decode side (the decode thread, or the caller's thread when rendering offline): renders
    // ahead until the ring holds at least `targetFrames` frames or the material has ended.
    void decodeAhead(size_t targetFrames);
    bool sourceEnded() const { return sourceEnded_.load(std::memory_order_acquire); }
    // Decode side: frames decoded and not yet taken by the audio thread.
    size_t bufferedFrames() const { return decoded_.buffered() / 2; }

    // Set by the control thread, read by the audio thread once per block.
    std::atomic<int> volume{255};
    std::atomic<int> pan{kStereoPan};
    std::atomic<int> frequency;
    std::atomic<bool> paused{false};

    // Set by the audio thread once the material has been played to its end.
    std::atomic<bool> finished{false};

    // Audio thread: adds `frames` frames of this voice into `mix` (stereo interleaved), using
    // `scratch` (at least 2 * frames floats) for the voice's own samples. Returns false when the
    // decode side had fewer frames ready than the block needed (the gap is silence).
    bool mixInto(float *mix, float *scratch, int frames, int mixRate) noexcept;

  private:
    struct Gains {
        float ll = 0, rl = 0, lr = 0, rr = 0; // out-left from in-left, in-right; out-right likewise
    };
    Gains targetGains() const noexcept;
    size_t pull(float *stereo, size_t frames, int mixRate) noexcept;
    size_t pullResampled(float *stereo, size_t frames, double ratio) noexcept;
    void rememberPlayed(const float *stereo, size_t frames) noexcept;
    void primeResampler() noexcept;
    void fillInput() noexcept;

    // Decode side.
    std::unique_ptr<Producer> producer_;
    const bool loop_;
    const int sourceRate_;
    std::vector<float> decodeBuffer_;
    std::atomic<bool> sourceEnded_{false};

    // Decoded frames on their way from the decode side (which writes) to the audio thread.
    SpscRing<float> ring_;
    SpscRing<float>::Writer decoded_{ring_};
    SpscRing<float>::Reader toPlay_{ring_};

    // Audio thread.
    SRC_STATE_tag *resampler_ = nullptr;
    bool resampling_ = false; // once resampled, always resampled: no jump when the ratio returns
    bool playedUnresampled_ = false;
    bool inputEnded_ = false;
    std::vector<float> input_;
    size_t inputFrames_ = 0;
    std::vector<float> history_; // the frames last played without resampling
    std::vector<float> discard_;
    int stretch_ = 1;        // 2 below the resampler's slowest speed: input frames doubled
    std::vector<float> raw_; // decoded frames on their way to being doubled
    float lastRaw_[2] = {0, 0};
    Gains gains_;
    bool gainsStarted_ = false;
    float pauseGain_ = 1.0f;
};

} // namespace engine
