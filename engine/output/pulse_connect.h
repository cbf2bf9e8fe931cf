// Connecting to the sound server, as both of the output's connections (the stream's and the
// volume's) do it: a new context on the connection's own main loop, and a bounded wait for it.
#pragma once

#include "output/pulse_mainloop.h"

#include <atomic>

namespace engine {

// With the loop's lock held: a new context that has begun connecting to the server named by the
// environment (or the user's own); its state changes go to `onState`. Null when libpulse refuses
// at once. `mayAutospawn`: a missing server may be started, where the user's configuration says so.
pa_context *startConnecting(ThreadedMainloop &loop, bool mayAutospawn,
                            pa_context_notify_cb_t onState, void *self);

// The time the connection of `context` may take to come up, from this object's making. With the
// loop's lock held throughout; the connection's state callbacks must signal the loop.
class ConnectDeadline {
  public:
    ConnectDeadline(ThreadedMainloop &loop, pa_context *context);
    ~ConnectDeadline();
    ConnectDeadline(const ConnectDeadline &) = delete;
    ConnectDeadline &operator=(const ConnectDeadline &) = delete;

    // Waits until `ready(failed)` says yes (true), or says it failed, the time is up, or `stop`
    // is set (false).
    template <typename Ready> bool wait(Ready ready, const std::atomic<bool> &stop) {
        for (;;) {
            bool failed = false;
            if (ready(failed)) return true;
            if (failed || passed_.load(std::memory_order_relaxed) ||
                stop.load(std::memory_order_relaxed)) {
                return false;
            }
            pa_threaded_mainloop_wait(loop_.get());
        }
    }

  private:
    static void onPassed(pa_mainloop_api *, pa_time_event *, const struct timeval *, void *self);

    ThreadedMainloop &loop_;
    pa_time_event *timer_;
    std::atomic<bool> passed_{false};
};

} // namespace engine
