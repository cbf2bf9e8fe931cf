// Small pieces every libpulse client here needs: the threaded main loop's lock as a scope, and
// operations whose results come through callbacks.
#pragma once

#include <pulse/pulseaudio.h>

namespace engine {

// Holds the main loop's lock for a scope: the loop's own thread is then kept out of libpulse.
class MainloopLock {
  public:
    explicit MainloopLock(pa_threaded_mainloop *loop) : loop_(loop) {
        pa_threaded_mainloop_lock(loop_);
    }
    ~MainloopLock() { pa_threaded_mainloop_unlock(loop_); }
    MainloopLock(const MainloopLock &) = delete;
    MainloopLock &operator=(const MainloopLock &) = delete;

  private:
    pa_threaded_mainloop *loop_;
};

// The result arrives through the operation's callback; the handle itself is not needed.
inline bool sent(pa_operation *operation) {
    if (!operation) return false;
    pa_operation_unref(operation);
    return true;
}

// Owns a threaded main loop: started by start(), stopped and freed with the object. Stopping
// waits for the loop's thread to end, so it must not happen on that thread or under its lock.
class ThreadedMainloop {
  public:
    ThreadedMainloop() : loop_(pa_threaded_mainloop_new()) {}
    ~ThreadedMainloop() {
        if (!loop_) return;
        if (started_) pa_threaded_mainloop_stop(loop_);
        pa_threaded_mainloop_free(loop_);
    }
    ThreadedMainloop(const ThreadedMainloop &) = delete;
    ThreadedMainloop &operator=(const ThreadedMainloop &) = delete;

    bool start() {
        started_ = loop_ && pa_threaded_mainloop_start(loop_) >= 0;
        return started_;
    }
    pa_threaded_mainloop *get() const { return loop_; }
    pa_mainloop_api *api() const { return pa_threaded_mainloop_get_api(loop_); }

  private:
    pa_threaded_mainloop *loop_;
    bool started_ = false;
};

} // namespace engine
