// Single-producer single-consumer ring of trivially copyable items. The ring itself offers no
// operation: the producer works through its Writer end, the consumer through its Reader end, and
// each end stays on its own thread. Neither end locks or allocates after construction.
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
    explicit SpscRing(size_t capacity) : size_(capacity + 1), items_(new T[capacity + 1]()) {}
    SpscRing(const SpscRing &) = delete;
    SpscRing &operator=(const SpscRing &) = delete;

    size_t capacity() const { return size_ - 1; }

    // The producer's end.
    class Writer {
      public:
        explicit Writer(SpscRing &ring) : ring_(ring) {}
        size_t writable() const { return ring_.writable(); }
        // Items written and not yet read: what the consumer has ahead of it.
        size_t buffered() const { return ring_.capacity() - ring_.writable(); }
        // Returns how many items were written.
        size_t write(const T *src, size_t count) { return ring_.write(src, count); }

      private:
        SpscRing &ring_;
    };

    // The consumer's end.
    class Reader {
      public:
        explicit Reader(SpscRing &ring) : ring_(ring) {}
        size_t readable() const { return ring_.readable(); }
        // Returns how many items were read.
        size_t read(T *dst, size_t count) { return ring_.read(dst, count); }

      private:
        SpscRing &ring_;
    };

  private:
    size_t readable() const {
        const size_t w = write_.load(std::memory_order_acquire);
        const size_t r = read_.load(std::memory_order_relaxed);
        return w >= r ? w - r : w + size_ - r;
    }
    size_t writable() const {
        const size_t w = write_.load(std::memory_order_relaxed);
        const size_t r = read_.load(std::memory_order_acquire);
        return (r > w ? r - w : r + size_ - w) - 1;
    }
    size_t write(const T *src, size_t count) {
        count = std::min(count, writable());
        size_t w = write_.load(std::memory_order_relaxed);
        const size_t first = std::min(count, size_ - w);
        std::copy_n(src, first, items_.get() + w);
        std::copy_n(src + first, count - first, items_.get());
        w = (w + count) % size_;
        write_.store(w, std::memory_order_release);
        return count;
    }
    size_t read(T *dst, size_t count) {
        count = std::min(count, readable());
        size_t r = read_.load(std::memory_order_relaxed);
        const size_t first = std::min(count, size_ - r);
        std::copy_n(items_.get() + r, first, dst);
        std::copy_n(items_.get(), count - first, dst + first);
        r = (r + count) % size_;
        read_.store(r, std::memory_order_release);
        return count;
    }

    const size_t size_;
    std::unique_ptr<T[]> items_;
    alignas(64) std::atomic<size_t> write_{0};
    alignas(64) std::atomic<size_t> read_{0};
};

} // namespace engine
