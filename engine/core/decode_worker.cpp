#include "core/decode_worker.h"

#include <algorithm>
#include <chrono>

namespace engine {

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
    wake_.notify_all();
}

void DecodeWorker::remove(const Voice *voice) {
    std::lock_guard lock(mutex_);
    std::erase_if(voices_, [voice](const auto &v) { return v.get() == voice; });
}

void DecodeWorker::run() {
    std::vector<std::shared_ptr<Voice>> work;
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            // A ring refilled at half holds at least ~185 ms at 44.1 kHz: even at three times the
            // speed a pass every 40 ms keeps it ahead, and each wake-up costs (more so in a VM).
            wake_.wait_for(lock, std::chrono::milliseconds(40));
            if (stop_) return;
            work = voices_;
        }
        for (auto &voice : work)
            voice->decodeAhead(Voice::kRingFrames);
        work.clear(); // the last reference to a removed voice may go here, off the audio thread
    }
}

} // namespace engine
