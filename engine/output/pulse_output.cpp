// The PulseAudio server (or PipeWire's pulse service) through libpulse's asynchronous interface.
// The threaded main loop's thread is the audio thread: the stream's write callback mixes straight
// into the server's shared memory. The stream starts with a short queue and doubles it after each
// underflow, up to the largest queue the program allows. When the sink has been idle a while the
// stream is corked, so the server stops asking for silence; wake() uncorks it.
#include "output/audio_output.h"
#include "output/flush_denormals.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <sched.h>

namespace engine {
namespace {

constexpr int kFirstQueueMs = 40;
constexpr pa_usec_t kConnectTimeoutUs = 2000000;
constexpr pa_usec_t kIdleCheckUs = 500000;
constexpr uint32_t kFrameBytes = 2 * sizeof(float);

void requestRealTimeScheduling() noexcept {
    sched_param param{};
    param.sched_priority = std::min(10, sched_get_priority_max(SCHED_FIFO));
    sched_setscheduler(0, SCHED_FIFO, &param); // this thread only; refused without the right
}

void dropOperation(pa_operation *operation) {
    if (operation) pa_operation_unref(operation);
}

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

class PulseOutput final : public AudioOutput {
  public:
    PulseOutput(AudioSink &sink, int mixRate, int maxQueueMs)
        : sink_(sink), mixRate_(mixRate), maxQueueBytes_(bytesFor(std::max(maxQueueMs, 1))),
          firstQueueBytes_(std::min(bytesFor(kFirstQueueMs), maxQueueBytes_)) {}

    ~PulseOutput() override {
        if (!loop_) return;
        {
            MainloopLock lock(loop_);
            closing_.store(true, std::memory_order_relaxed);
            pa_stream *stream = stream_.load(std::memory_order_relaxed);
            if (idleTimer_) pa_threaded_mainloop_get_api(loop_)->time_free(idleTimer_);
            if (stream) {
                pa_stream_set_state_callback(stream, nullptr, nullptr);
                pa_stream_set_write_callback(stream, nullptr, nullptr);
                pa_stream_set_underflow_callback(stream, nullptr, nullptr);
                pa_stream_set_buffer_attr_callback(stream, nullptr, nullptr);
                pa_stream_disconnect(stream);
                pa_stream_unref(stream);
            }
            if (context_) {
                pa_context_set_state_callback(context_, nullptr, nullptr);
                pa_context_disconnect(context_);
                pa_context_unref(context_);
            }
        }
        pa_threaded_mainloop_stop(loop_); // the audio thread has ended when this returns
        pa_threaded_mainloop_free(loop_);
    }

    PulseOutput(const PulseOutput &) = delete;
    PulseOutput &operator=(const PulseOutput &) = delete;

    // Connects and starts the stream; false when no server answers within the time allowed.
    bool start() {
        loop_ = pa_threaded_mainloop_new();
        if (!loop_) return false;
        context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "Velmorinth");
        if (!context_) return false;
        pa_context_set_state_callback(context_, &PulseOutput::onContextState, this);
        if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOFLAGS, nullptr) < 0) return false;
        if (pa_threaded_mainloop_start(loop_) < 0) return false;

        MainloopLock lock(loop_);
        const pa_usec_t deadline = pa_rtclock_now() + kConnectTimeoutUs;
        pa_time_event *timeout =
            pa_context_rttime_new(context_, deadline, &PulseOutput::onConnectTimeout, this);
        const bool ready = waitForContext() && openStream() && waitForStream();
        if (timeout) pa_threaded_mainloop_get_api(loop_)->time_free(timeout);
        if (!ready) return false;
        idleTimer_ = pa_context_rttime_new(context_, pa_rtclock_now() + kIdleCheckUs,
                                           &PulseOutput::onIdleCheck, this);
        noteBufferAttr(stream());
        return true;
    }

    // What the server last measured (its sink's share included), else the stream's queue there.
    int latencyMs() const override {
        const int measured = measuredMs_.load(std::memory_order_relaxed);
        if (measured >= 0) return measured;
        const uint64_t bytes = queueBytes_.load(std::memory_order_relaxed);
        return static_cast<int>(bytes * 1000 / (uint64_t{kFrameBytes} * mixRate_));
    }
    uint64_t underruns() const override { return underruns_.load(std::memory_order_relaxed); }

    void wake() override {
        // Under the lock: an idle check running at the same time either corked before this (and
        // is undone here) or runs after and sees the sink busy.
        MainloopLock lock(loop_);
        if (!corked_.load(std::memory_order_relaxed) || closing_.load(std::memory_order_relaxed)) {
            return;
        }
        dropOperation(pa_stream_cork(stream(), 0, nullptr, nullptr));
        corked_.store(false, std::memory_order_relaxed);
    }

  private:
    pa_stream *stream() const { return stream_.load(std::memory_order_acquire); }

    uint32_t bytesFor(int ms) const {
        const uint64_t frames = static_cast<uint64_t>(ms) * static_cast<uint64_t>(mixRate_) / 1000;
        return static_cast<uint32_t>(std::clamp<uint64_t>(frames, 1, 1u << 24) * kFrameBytes);
    }

    static pa_buffer_attr attrFor(uint32_t queueBytes) {
        pa_buffer_attr attr{};
        attr.maxlength = static_cast<uint32_t>(-1);
        attr.tlength = queueBytes;
        // Refills in quarters of the queue; playback (re)starts once three quarters are queued.
        attr.minreq = std::max(kFrameBytes, queueBytes / 4 / kFrameBytes * kFrameBytes);
        attr.prebuf = queueBytes - attr.minreq;
        attr.fragsize = static_cast<uint32_t>(-1);
        return attr;
    }

    // Called with the lock held: waits until the context is ready, failed, or time ran out.
    bool waitForContext() {
        for (;;) {
            const pa_context_state_t state = pa_context_get_state(context_);
            if (state == PA_CONTEXT_READY) return true;
            if (!PA_CONTEXT_IS_GOOD(state) || timedOut_.load(std::memory_order_relaxed))
                return false;
            pa_threaded_mainloop_wait(loop_);
        }
    }

    bool openStream() {
        const pa_sample_spec format{PA_SAMPLE_FLOAT32LE, static_cast<uint32_t>(mixRate_), 2};
        if (!pa_sample_spec_valid(&format)) return false;
        pa_stream *stream = pa_stream_new(context_, "Playback", &format, nullptr);
        if (!stream) return false;
        stream_.store(stream, std::memory_order_release);
        pa_stream_set_state_callback(stream, &PulseOutput::onStreamState, this);
        pa_stream_set_write_callback(stream, &PulseOutput::onWrite, this);
        pa_stream_set_underflow_callback(stream, &PulseOutput::onUnderflow, this);
        pa_stream_set_buffer_attr_callback(stream, &PulseOutput::onBufferAttr, this);
        requestedBytes_.store(firstQueueBytes_, std::memory_order_relaxed);
        const pa_buffer_attr attr = attrFor(firstQueueBytes_);
        const auto flags = static_cast<pa_stream_flags_t>(
            PA_STREAM_ADJUST_LATENCY | PA_STREAM_AUTO_TIMING_UPDATE | PA_STREAM_INTERPOLATE_TIMING);
        return pa_stream_connect_playback(stream, nullptr, &attr, flags, nullptr, nullptr) == 0;
    }

    bool waitForStream() {
        for (;;) {
            const pa_stream_state_t state = pa_stream_get_state(stream());
            if (state == PA_STREAM_READY) return true;
            if (!PA_STREAM_IS_GOOD(state) || timedOut_.load(std::memory_order_relaxed))
                return false;
            pa_threaded_mainloop_wait(loop_);
        }
    }

    // Main loop thread: what the server holds of the stream now.
    void noteBufferAttr(pa_stream *stream) {
        const pa_buffer_attr *attr = pa_stream_get_buffer_attr(stream);
        if (attr) queueBytes_.store(attr->tlength, std::memory_order_relaxed);
    }

    // The audio thread's work: fill what the server asks for.
    void fill(pa_stream *stream, size_t bytes) noexcept {
        if (!realTimeRequested_) {
            realTimeRequested_ = true;
            requestRealTimeScheduling();
        }
        flushDenormals();
        while (bytes >= kFrameBytes) {
            void *data = nullptr;
            size_t size = bytes;
            if (pa_stream_begin_write(stream, &data, &size) < 0 || !data) return;
            const size_t frames = std::min(size, bytes) / kFrameBytes;
            if (frames == 0) {
                pa_stream_cancel_write(stream);
                return;
            }
            sink_.renderAudio(static_cast<float *>(data), static_cast<int>(frames));
            if (pa_stream_write(stream, data, frames * kFrameBytes, nullptr, 0, PA_SEEK_RELATIVE) <
                0) {
                return;
            }
            bytes -= frames * kFrameBytes;
        }
    }

    // Main loop thread: the server ran out of audio. A longer queue rides out the next stall.
    void grow(pa_stream *stream) {
        underruns_.fetch_add(1, std::memory_order_relaxed);
        const uint32_t requested = requestedBytes_.load(std::memory_order_relaxed);
        if (requested >= maxQueueBytes_) return;
        const uint32_t longer = std::min(requested * 2, maxQueueBytes_);
        requestedBytes_.store(longer, std::memory_order_relaxed);
        const pa_buffer_attr attr = attrFor(longer);
        dropOperation(pa_stream_set_buffer_attr(stream, &attr, &PulseOutput::onAttrSet, this));
    }

    // Main loop thread, every kIdleCheckUs: notes the latency, and stops the stream while the sink
    // has nothing to say.
    void checkIdle(pa_time_event *event) {
        if (closing_.load(std::memory_order_relaxed)) return;
        pa_stream *stream = this->stream();
        pa_usec_t latency = 0;
        int negative = 0;
        if (!corked_.load(std::memory_order_relaxed) &&
            pa_stream_get_latency(stream, &latency, &negative) == 0 && !negative) {
            measuredMs_.store(static_cast<int>(latency / 1000), std::memory_order_relaxed);
        }
        if (!corked_.load(std::memory_order_relaxed) && sink_.idle()) {
            dropOperation(pa_stream_cork(stream, 1, nullptr, nullptr));
            corked_.store(true, std::memory_order_relaxed);
        }
        pa_context_rttime_restart(context_, event, pa_rtclock_now() + kIdleCheckUs);
    }

    static void onContextState(pa_context *, void *self) {
        pa_threaded_mainloop_signal(static_cast<PulseOutput *>(self)->loop_, 0);
    }
    static void onStreamState(pa_stream *, void *self) {
        pa_threaded_mainloop_signal(static_cast<PulseOutput *>(self)->loop_, 0);
    }
    static void onConnectTimeout(pa_mainloop_api *, pa_time_event *, const struct timeval *,
                                 void *self) {
        auto *output = static_cast<PulseOutput *>(self);
        output->timedOut_.store(true, std::memory_order_relaxed);
        pa_threaded_mainloop_signal(output->loop_, 0);
    }
    static void onWrite(pa_stream *stream, size_t bytes, void *self) {
        static_cast<PulseOutput *>(self)->fill(stream, bytes);
    }
    static void onUnderflow(pa_stream *stream, void *self) {
        static_cast<PulseOutput *>(self)->grow(stream);
    }
    static void onBufferAttr(pa_stream *stream, void *self) {
        static_cast<PulseOutput *>(self)->noteBufferAttr(stream);
    }
    static void onAttrSet(pa_stream *stream, int, void *self) {
        static_cast<PulseOutput *>(self)->noteBufferAttr(stream);
    }
    static void onIdleCheck(pa_mainloop_api *, pa_time_event *event, const struct timeval *,
                            void *self) {
        static_cast<PulseOutput *>(self)->checkIdle(event);
    }

    AudioSink &sink_;
    const int mixRate_;
    const uint32_t maxQueueBytes_;
    const uint32_t firstQueueBytes_;

    pa_threaded_mainloop *loop_ = nullptr;
    pa_context *context_ = nullptr;
    std::atomic<pa_stream *> stream_{nullptr};
    pa_time_event *idleTimer_ = nullptr;

    // Shared between the control thread and the loop's thread under the loop's lock (the loop's
    // own callbacks hold it). Atomic all the same: that lock lives in a library the thread
    // sanitizer does not see into.
    std::atomic<bool> timedOut_{false};
    std::atomic<bool> closing_{false};
    std::atomic<uint32_t> requestedBytes_{0};
    bool realTimeRequested_ = false; // the audio thread's own

    std::atomic<bool> corked_{false}; // written under the lock, read anywhere
    std::atomic<uint32_t> queueBytes_{0};
    std::atomic<int> measuredMs_{-1};
    std::atomic<uint64_t> underruns_{0};
};

} // namespace

std::unique_ptr<AudioOutput> openPulseOutput(AudioSink &sink, int mixRate, int maxQueueMs) {
    auto output = std::make_unique<PulseOutput>(sink, mixRate, maxQueueMs);
    if (!output->start()) return nullptr;
    return output;
}

} // namespace engine
