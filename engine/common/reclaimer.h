// Frees objects that the audio thread may still be reading, later and off the audio thread.
//
// The audio thread calls blockDone() after each mixing block. The control thread unpublishes an
// object (swaps the pointer the audio thread reads), then retire()s it; collect() frees those whose
// retirement is older than the block that was running at the time. While no audio thread runs
// (offline rendering, no output), setAudioRunning(false) makes retirement immediate.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

namespace engine {

class Reclaimer {
  public:
    ~Reclaimer() { freeAll(); }

    // Audio thread.
    void blockDone() { blocks_.fetch_add(1, std::memory_order_acq_rel); }

    // Control thread.
    void setAudioRunning(bool running) {
        running_ = running;
        if (!running) freeAll();
    }
    void retire(std::function<void()> deleter) {
        if (!running_) {
            deleter();
            return;
        }
        pending_.push_back({blocks_.load(std::memory_order_acquire), std::move(deleter)});
        collect();
    }
    void collect() {
        const uint64_t now = blocks_.load(std::memory_order_acquire);
        std::erase_if(pending_, [now](Pending &p) {
            if (now <= p.retiredAt) return false;
            p.deleter();
            return true;
        });
    }
    void freeAll() {
        for (auto &p : pending_) p.deleter();
        pending_.clear();
    }
    size_t pendingCount() const { return pending_.size(); }

  private:
    struct Pending {
        uint64_t retiredAt;
        std::function<void()> deleter;
    };
    std::atomic<uint64_t> blocks_{0};
    bool running_ = false;
    std::vector<Pending> pending_;
};

} // namespace engine
