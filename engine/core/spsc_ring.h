// Single-producer single-consumer ring of trivially copyable items. Neither side locks or allocates
// after construction; each side must stay on its own thread.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <memory>
#include <type_traits>

namespace engine {

template <typename T> class SpscRing {
    static_assert(std::is_trivially_copyable_v<T>);

  public:
    explicit SpscRing(size_t capacity) : capacity_(capacity + 1), items_(new T[capacity + 1]()) {}

    size_t capacity() const { return capacity_ - 1; }

    size_t readable() const {
        const size_t w = write_.load(std::memory_order_acquire);
        const size_t r = read_.load(std::memory_order_relaxed);
        return w >= r ? w - r : w + capacity_ - r;
    }
    size_t writable() const {
        const size_t w = write_.load(std::memory_order_relaxed);
        const size_t r = read_.load(std::memory_order_acquire);
        return (r > w ? r - w : r + capacity_ - w) - 1;
    }

    // Producer side. Returns how many items were written.
    size_t write(const T *src, size_t count) {
        count = std::min(count, writable());
        size_t w = write_.load(std::memory_order_relaxed);
        const size_t first = std::min(count, capacity_ - w);
        std::copy_n(src, first, items_.get() + w);
        std::copy_n(src + first, count - first, items_.get());
        w = (w + count) % capacity_;
        write_.store(w, std::memory_order_release);
        return count;
    }

    // Consumer side. Returns how many items were read.
    size_t read(T *dst, size_t count) {
        count = std::min(count, readable());
        size_t r = read_.load(std::memory_order_relaxed);
        const size_t first = std::min(count, capacity_ - r);
        std::copy_n(items_.get() + r, first, dst);
        std::copy_n(items_.get(), count - first, dst + first);
        r = (r + count) % capacity_;
        read_.store(r, std::memory_order_release);
        return count;
    }

  private:
    const size_t capacity_;
    std::unique_ptr<T[]> items_;
    alignas(64) std::atomic<size_t> write_{0};
    alignas(64) std::atomic<size_t> read_{0};
};

} // namespace engine
