// Hands the latest value of a small struct from one writer thread to one reader thread without
// locks (a triple buffer). The reader always sees a whole value, never a half-written one. The
// mailbox offers no operation itself: the writer posts through its Writer end, the reader takes
// through its Reader end, and each end stays on its own thread.
#pragma once

#include <atomic>
#include <cstdint>

namespace engine {

template <typename T> class Mailbox {
  public:
    explicit Mailbox(const T &initial = T{}) : slots_{initial, initial, initial} {}
    Mailbox(const Mailbox &) = delete;
    Mailbox &operator=(const Mailbox &) = delete;

    class Writer {
      public:
        explicit Writer(Mailbox &box) : box_(box) {}
        void publish(const T &value) {
            box_.slots_[back_] = value;
            const uint8_t old = box_.middle_.exchange(static_cast<uint8_t>(back_ | kFresh),
                                                      std::memory_order_acq_rel);
            back_ = old & kIndex;
        }

      private:
        Mailbox &box_;
        uint8_t back_ = 0;
    };

    class Reader {
      public:
        explicit Reader(Mailbox &box) : box_(box) {}
        // Takes the newest published value if there is one. Returns whether it changed.
        bool take() {
            if (!(box_.middle_.load(std::memory_order_relaxed) & kFresh)) return false;
            const uint8_t old = box_.middle_.exchange(front_, std::memory_order_acq_rel);
            front_ = old & kIndex;
            return true;
        }
        // The value last taken.
        const T &current() const { return box_.slots_[front_]; }

      private:
        Mailbox &box_;
        uint8_t front_ = 2;
    };

  private:
    static constexpr uint8_t kIndex = 3;
    static constexpr uint8_t kFresh = 4;
    T slots_[3];
    std::atomic<uint8_t> middle_{1}; // the slot between the two ends, and whether it is fresh
};

} // namespace engine
