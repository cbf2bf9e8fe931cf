// A wake-up one thread gives another without a lock: raising it is one write to an eventfd, so an
// audio thread may raise it. Raises before a wait are not lost; several count as one.
#pragma once

#include <cstdint>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace engine {

class WakeSignal {
  public:
    WakeSignal() : fd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}
    ~WakeSignal() {
        if (fd_ >= 0) close(fd_);
    }
    WakeSignal(const WakeSignal &) = delete;
    WakeSignal &operator=(const WakeSignal &) = delete;

    bool valid() const { return fd_ >= 0; }

    void raise() noexcept {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = write(fd_, &one, sizeof one);
    }

    // Waits until raised (then lowers it) or `timeoutMs` passed (-1: no limit); true when raised.
    bool wait(int timeoutMs) {
        pollfd watched{fd_, POLLIN, 0};
        if (poll(&watched, 1, timeoutMs) <= 0) return false;
        uint64_t count = 0;
        return read(fd_, &count, sizeof count) == sizeof count;
    }

  private:
    int fd_;
};

} // namespace engine
