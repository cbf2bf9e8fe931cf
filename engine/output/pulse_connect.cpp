/*
 * Starts a connection to the sound server on a given main loop and bounds how long its setup may
 * take. startConnecting returns a context that is already connecting. A ConnectDeadline made on
 * that context arms a two-second timer; when it fires, it sets a flag and wakes the waiter, so
 * wait() returns false instead of blocking on a server that never answers.
 */
#include "output/pulse_connect.h"

namespace engine {
namespace {
// Two seconds in microseconds, counted from when each ConnectDeadline is made.
constexpr pa_usec_t kConnectTimeoutUs = 2000000;
}

pa_context *startConnecting(ThreadedMainloop &loop, bool mayAutospawn,
                            pa_context_notify_cb_t onState, void *self) {
    pa_context *context = pa_context_new(loop.api(), "Velmorinth");
    if (!context) return nullptr;
    pa_context_set_state_callback(context, onState, self);
    // Without autospawn, a missing server makes the connection fail instead of being started.
    const auto flags = mayAutospawn ? PA_CONTEXT_NOFLAGS : PA_CONTEXT_NOAUTOSPAWN;
    if (pa_context_connect(context, nullptr, flags, nullptr) < 0) {
        // The callback is cleared before the last reference is dropped, so no state change reaches
        // `self` through this context.
        pa_context_set_state_callback(context, nullptr, nullptr);
        pa_context_unref(context);
        return nullptr;
    }
    return context;
}

ConnectDeadline::ConnectDeadline(ThreadedMainloop &loop, pa_context *context)
    : loop_(loop), timer_(pa_context_rttime_new(context, pa_rtclock_now() + kConnectTimeoutUs,
                                                &ConnectDeadline::onPassed, this)) {}

ConnectDeadline::~ConnectDeadline() {
    if (timer_) loop_.api()->time_free(timer_);
}

void ConnectDeadline::onPassed(pa_mainloop_api *, pa_time_event *, const struct timeval *,
                               void *self) {
    auto *deadline = static_cast<ConnectDeadline *>(self);
    deadline->passed_.store(true, std::memory_order_relaxed);
    // Wakes the wait loop so it sees the flag now, not at the next state change.
    pa_threaded_mainloop_signal(deadline->loop_.get(), 0);
}

} // namespace engine
