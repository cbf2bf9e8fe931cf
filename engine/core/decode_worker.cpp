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
            // The ring holds ~370 ms at 44.1 kHz; a few milliseconds between passes is plenty.
            wake_.wait_for(lock, std::chrono::milliseconds(5));
            if (stop_) return;
            work = voices_;
        }
        for (auto &voice : work)
            voice->decodeAhead(Voice::kRingFrames);
        work.clear(); // the last reference to a removed voice may go here, off the audio thread
    }
}

} // namespace engine
