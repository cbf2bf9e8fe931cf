#include "core/decode_worker.h"

#include <algorithm>
#include <chrono>

namespace engine {
namespace {
// Each wake-up costs (more so in a virtual machine): sleep as long as the rings allow.
constexpr std::chrono::milliseconds kShortestPause{5};
constexpr std::chrono::milliseconds kLongestPause{1000};

std::chrono::milliseconds timeUntilHalfEmpty(const Voice &voice) {
    if (voice.sourceEnded()) return kLongestPause;
    const size_t buffered = voice.bufferedFrames();
    const size_t half = voice.ringFrames() / 2;
    // The voice takes `frequency` decoded frames per second (its playback rate).
    const int rate = std::max(voice.frequency.load(std::memory_order_relaxed), 1);
    const auto ms = buffered <= half ? 0 : static_cast<long long>((buffered - half) * 1000 / rate);
    return std::clamp(std::chrono::milliseconds(ms), kShortestPause, kLongestPause);
}
} // namespace

DecodeWorker::DecodeWorker() : thread_([this] { run(); }) {}

DecodeWorker::~DecodeWorker() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void DecodeWorker::add(std::shared_ptr<Voice> voice) {
    {
        std::lock_guard lock(mutex_);
        voices_.push_back(std::move(voice));
    }
    replan();
}

void DecodeWorker::replan() {
    {
        std::lock_guard lock(mutex_);
        woken_ = true;
    }
    wake_.notify_all();
}

void DecodeWorker::remove(const Voice *voice) {
    std::lock_guard lock(mutex_);
    std::erase_if(voices_, [voice](const auto &v) { return v.get() == voice; });
}

void DecodeWorker::run() {
    using std::chrono::milliseconds;
    std::vector<std::shared_ptr<Voice>> work;
    milliseconds pause{0};
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            wake_.wait_for(lock, pause, [this] { return stop_ || woken_; });
            woken_ = false;
            if (stop_) return;
            work = voices_;
        }
        // Passes come when the fastest-draining ring is about half empty, and refill whatever has
        // lost a quarter or more: long decoding runs, few wake-ups, and a quarter of the ring of
        // slack for the audio thread taking its frames in bursts.
        pause = kLongestPause;
        for (auto &voice : work) {
            if (voice->bufferedFrames() < voice->ringFrames() * 3 / 4) {
                voice->decodeAhead(voice->ringFrames());
            }
            pause = std::min(pause, timeUntilHalfEmpty(*voice));
        }
        work.clear(); // the last reference to a removed voice may go here, off the audio thread
    }
}

} // namespace engine
