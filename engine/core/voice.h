// One playing stream or song: its producer (decode side), the ring of decoded frames between the
// decode side and the audio thread, the channel parameters the control thread sets, and the
// resampler and ramp state only the audio thread touches.
#pragma once

#include "common/spsc_ring.h"
#include "resample/resampler.h"
#include "source/producer.h"

#include <atomic>
#include <cstddef>
#include <memory>
#include <vector>

namespace engine {

// Pan value that keeps the source's own stereo image.
inline constexpr int kStereoPan = -1;

class Voice final : private ResamplerSource {
  public:
    // Decoded frames held ahead: about a second and a half of the source (16384 to 65536 frames).
    // The decoding thread then wakes about once every 0.75 s and decodes in long runs, with the
    // decoder's tables and state warm in the cache for most of each.
    size_t ringFrames() const { return ring_.capacity() / 2; }
    // The most frames the mixer asks of a voice at once.
    static constexpr size_t kMaxBlockFrames = 512;

    // Control thread. Throws Failure(OutOfMemory) when the resampler cannot be made.
    Voice(std::unique_ptr<Producer> producer, bool loop, int mixRate);
    ~Voice() = default;
    Voice(const Voice &) = delete;
    Voice &operator=(const Voice &) = delete;

    int sourceRate() const { return sourceRate_; }

    // Decode side (the decode thread, or the caller's thread when rendering offline): renders
    // ahead until the ring holds at least `targetFrames` frames or the material has ended.
    void decodeAhead(size_t targetFrames);
    bool sourceEnded() const { return sourceEnded_.load(std::memory_order_acquire); }
    // Decode side: frames decoded and not yet taken by the audio thread.
    size_t bufferedFrames() const { return decoded_.buffered() / 2; }

    // Set by the control thread, read by the audio thread once per block. The frequency is in
    // source frames per second of the mix: the source's own rate plays it as it is.
    std::atomic<int> volume{255};
    std::atomic<int> pan{kStereoPan};
    std::atomic<int> frequency;
    std::atomic<bool> paused{false};

    // Set by the audio thread once the material has been played to its end.
    std::atomic<bool> finished{false};

    // Audio thread: adds `frames` frames (at most kMaxBlockFrames) of this voice into `mix`
    // (stereo interleaved), using `scratch` (at least 2 * frames floats) for the voice's own
    // samples. Returns false when the decode side had fewer frames ready than the block needed
    // (the gap is silence).
    bool mixInto(float *mix, float *scratch, int frames) noexcept;

  private:
    struct Gains {
        float ll = 0, rl = 0, lr = 0, rr = 0; // out-left from in-left, in-right; out-right likewise
    };
    Gains targetGains() const noexcept;
    // The resampler's input: the decoded frames of the ring.
    size_t read(float *stereo, size_t frames, bool &ended) noexcept override;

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
    Resampler resampler_;
    bool inputEnded_ = false;
    Gains gains_;
    bool gainsStarted_ = false;
    float pauseGain_ = 1.0f;
};

} // namespace engine
