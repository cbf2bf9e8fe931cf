// Real-time mixing with nothing to hear: keeps the whole engine moving (decode-ahead, ramps,
// effects, spectrum) at the pace a device would ask for.
#include "output/audio_output.h"
#include "output/flush_denormals.h"

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace engine {
namespace {

class SilentOutput final : public AudioOutput {
  public:
    // Nobody listens, so latency does not matter: long periods mean few wake-ups.
    static constexpr int kPeriodFrames = 2048;

    SilentOutput(AudioSink &sink, int mixRate)
        : sink_(sink), mixRate_(mixRate), buffer_(kPeriodFrames * 2), thread_([this] { run(); }) {}
    ~SilentOutput() override {
        stop_.store(true);
        thread_.join();
    }
    int latencyMs() const override { return kPeriodFrames * 1000 / mixRate_; }
    uint64_t underruns() const override { return underruns_.load(std::memory_order_relaxed); }

  private:
    void run() {
        flushDenormals();
        using Clock = std::chrono::steady_clock;
        const auto period = std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(static_cast<double>(kPeriodFrames) / mixRate_));
        auto next = Clock::now();
        while (!stop_.load(std::memory_order_relaxed)) {
            sink_.renderAudio(buffer_.data(), kPeriodFrames);
            next += period;
            const auto now = Clock::now();
            if (now > next + period) { // fell behind: a device would have run dry
                underruns_.fetch_add(1, std::memory_order_relaxed);
                next = now;
            }
            std::this_thread::sleep_until(next);
        }
    }

    AudioSink &sink_;
    const int mixRate_;
    std::vector<float> buffer_;
    std::atomic<bool> stop_{false};
    std::atomic<uint64_t> underruns_{0};
    std::thread thread_; // last: starts after everything it uses
};

} // namespace

std::unique_ptr<AudioOutput> startSilentOutput(AudioSink &sink, int mixRate) {
    return std::make_unique<SilentOutput>(sink, mixRate);
}

} // namespace engine
