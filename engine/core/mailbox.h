// Hands the latest value of a small struct from one writer thread to one reader thread without
// locks (a triple buffer). The reader always sees a whole value, never a half-written one.
#pragma once

#include <atomic>
#include <cstdint>

namespace engine {

template <typename T> class Mailbox {
  public:
    explicit Mailbox(const T &initial = T{}) : slots_{initial, initial, initial} {}

    // Writer side.
    void publish(const T &value) {
        slots_[back_] = value;
        const uint8_t old = middle_.exchange(static_cast<uint8_t>(back_ | kFresh),
                                             std::memory_order_acq_rel);
        back_ = old & kIndex;
    }

    // Reader side: takes the newest published value if there is one. Returns whether it changed.
    bool take() {
        if (!(middle_.load(std::memory_order_relaxed) & kFresh)) return false;
        const uint8_t old = middle_.exchange(front_, std::memory_order_acq_rel);
        front_ = old & kIndex;
        return true;
    }
    // Reader side: the value last taken.
    const T &current() const { return slots_[front_]; }

  private:
    static constexpr uint8_t kIndex = 3;
    static constexpr uint8_t kFresh = 4;
    T slots_[3];
    uint8_t back_ = 0;               // writer only
    std::atomic<uint8_t> middle_{1}; // shared
    uint8_t front_ = 2;              // reader only
};

} // namespace engine
