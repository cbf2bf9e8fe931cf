// The stream starts with a short queue and doubles it after each underflow, up to the largest queue
// the program allows. When the sink has been idle a while the stream is corked, so the server stops
// asking for silence; wake() uncorks it. Corking leaves the stream, and so its volume, in place.
//
// How often the server and this thread wake is set by the device's share of the queue, not by the
// refill size: the server gives the device (tlength - 2 * minreq) / 2, renders that much at a time
// and asks for a refill after each render. A small minreq leaves the device the larger share, so
// both sides wake about half as often as with refills of a quarter of the queue (and, for the same
// queue, a change of the mix is heard a little sooner).
//
// While relaxed the queue is as long as the program allows and the refills are a 32nd of it, which
// leaves the device nearly half the queue: the server and this thread then wake about a tenth as
// often, which is most of what playing costs both of them when the mix itself is cheap.
#include "output/pulse_playback.h"

#include "output/flush_denormals.h"
#include "output/pulse_connect.h"

#include <algorithm>
#include <sched.h>

namespace engine {
namespace {

// What is queued bounds how soon a change of the mix is heard: about three quarters of it.
constexpr int kFirstQueueMs = 50;
constexpr uint32_t kRefillsPerQueue = 8;
constexpr uint32_t kRelaxedRefillsPerQueue = 32;
constexpr pa_usec_t kIdleCheckUs = 500000;
constexpr uint32_t kFrameBytes = 2 * sizeof(float);

void requestRealTimeScheduling() noexcept {
    sched_param param{};
    param.sched_priority = std::min(10, sched_get_priority_max(SCHED_FIFO));
    sched_setscheduler(0, SCHED_FIFO, &param); // this thread only; refused without the right
}

pa_buffer_attr attrFor(uint32_t queueBytes, uint32_t refillsPerQueue) {
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<uint32_t>(-1);
    attr.tlength = queueBytes;
    // Refills of at least an eighth of the queue (relaxed: a 32nd); playback (re)starts once the
    // rest is queued.
    attr.minreq = std::max(kFrameBytes, queueBytes / refillsPerQueue / kFrameBytes * kFrameBytes);
    attr.prebuf = queueBytes - attr.minreq;
    attr.fragsize = static_cast<uint32_t>(-1);
    return attr;
}

} // namespace

PlaybackConnection::PlaybackConnection(AudioSink &sink, int mixRate, int maxQueueMs,
                                       WakeSignal &lost)
    : sink_(sink), mixRate_(mixRate), maxQueueBytes_(bytesFor(std::max(maxQueueMs, 1))),
      lost_(lost) {
    requestedBytes_.store(std::min(bytesFor(kFirstQueueMs), maxQueueBytes_));
}

PlaybackConnection::~PlaybackConnection() {
    disconnect();
}

pa_buffer_attr PlaybackConnection::targetAttr() const {
    if (relaxed_.load(std::memory_order_relaxed))
        return attrFor(maxQueueBytes_, kRelaxedRefillsPerQueue);
    return attrFor(requestedBytes_.load(std::memory_order_relaxed), kRefillsPerQueue);
}

uint32_t PlaybackConnection::bytesFor(int ms) const {
    const uint64_t frames = static_cast<uint64_t>(ms) * static_cast<uint64_t>(mixRate_) / 1000;
    return static_cast<uint32_t>(std::clamp<uint64_t>(frames, 1, 1u << 24) * kFrameBytes);
}

bool PlaybackConnection::connect(const std::optional<SideVolumes> &startVolume, bool mayAutospawn,
                                 const std::atomic<bool> &stop) {
    if (!loop_.get()) return false;
    MainloopLock lock(loop_.get());
    closeLocked();
    pa_context *context =
        startConnecting(loop_, mayAutospawn, &PlaybackConnection::onContextState, this);
    if (!context) return false;
    context_.store(context);
    {
        ConnectDeadline deadline(loop_, context);
        const bool ready =
            deadline.wait([&](bool &failed) { return contextReady(failed); }, stop) &&
            openStream(startVolume) &&
            deadline.wait([&](bool &failed) { return streamReady(failed); }, stop);
        if (!ready) {
            closeLocked();
            return false;
        }
    }
    nextIdleCheck_.store(pa_rtclock_now() + kIdleCheckUs, std::memory_order_relaxed);
    noteBufferAttr(stream());
    sinkInput_.store(pa_stream_get_index(stream()), std::memory_order_relaxed);
    corked_.store(false, std::memory_order_relaxed);
    up_.store(true, std::memory_order_relaxed);
    return true;
}

void PlaybackConnection::disconnect() {
    if (!loop_.get()) return;
    MainloopLock lock(loop_.get());
    closeLocked();
}

// With the lock held: ends the stream and the connection, and no callback of theirs comes after.
void PlaybackConnection::closeLocked() {
    up_.store(false, std::memory_order_relaxed);
    sinkInput_.store(PA_INVALID_INDEX, std::memory_order_relaxed);
    if (pa_stream *stream = stream_.exchange(nullptr, std::memory_order_acq_rel)) {
        pa_stream_set_state_callback(stream, nullptr, nullptr);
        pa_stream_set_write_callback(stream, nullptr, nullptr);
        pa_stream_set_underflow_callback(stream, nullptr, nullptr);
        pa_stream_set_buffer_attr_callback(stream, nullptr, nullptr);
        pa_stream_disconnect(stream);
        pa_stream_unref(stream);
    }
    if (pa_context *context = context_.exchange(nullptr)) {
        pa_context_set_state_callback(context, nullptr, nullptr);
        pa_context_disconnect(context);
        pa_context_unref(context);
    }
}

bool PlaybackConnection::healthy() {
    if (!loop_.get()) return false;
    MainloopLock lock(loop_.get());
    pa_context *context = context_.load();
    pa_stream *stream = this->stream();
    return up_.load(std::memory_order_relaxed) && context &&
           pa_context_get_state(context) == PA_CONTEXT_READY && stream &&
           pa_stream_get_state(stream) == PA_STREAM_READY;
}

void PlaybackConnection::interrupt() {
    if (!loop_.get()) return;
    MainloopLock lock(loop_.get());
    pa_threaded_mainloop_signal(loop_.get(), 0);
}

bool PlaybackConnection::contextReady(bool &failed) {
    const pa_context_state_t state = pa_context_get_state(context_.load());
    failed = !PA_CONTEXT_IS_GOOD(state);
    return state == PA_CONTEXT_READY;
}

bool PlaybackConnection::streamReady(bool &failed) {
    const pa_stream_state_t state = pa_stream_get_state(stream());
    failed = !PA_STREAM_IS_GOOD(state);
    return state == PA_STREAM_READY;
}

bool PlaybackConnection::openStream(const std::optional<SideVolumes> &startVolume) {
    const pa_sample_spec format{PA_SAMPLE_FLOAT32LE, static_cast<uint32_t>(mixRate_), 2};
    if (!pa_sample_spec_valid(&format)) return false;
    pa_channel_map stereo;
    pa_channel_map_init_stereo(&stereo);
    pa_stream *stream = pa_stream_new(context_.load(), "Playback", &format, &stereo);
    if (!stream) return false;
    stream_.store(stream, std::memory_order_release);
    pa_stream_set_state_callback(stream, &PlaybackConnection::onStreamState, this);
    pa_stream_set_write_callback(stream, &PlaybackConnection::onWrite, this);
    pa_stream_set_underflow_callback(stream, &PlaybackConnection::onUnderflow, this);
    pa_stream_set_buffer_attr_callback(stream, &PlaybackConnection::onBufferAttr, this);
    const pa_buffer_attr attr = targetAttr();
    const auto flags = static_cast<pa_stream_flags_t>(
        PA_STREAM_ADJUST_LATENCY | PA_STREAM_AUTO_TIMING_UPDATE | PA_STREAM_INTERPOLATE_TIMING);
    // Without a volume of ours the server applies what it remembers for this program.
    pa_cvolume volume;
    if (startVolume) volume = volumeFor(stereo, *startVolume);
    return pa_stream_connect_playback(stream, nullptr, &attr, flags,
                                      startVolume ? &volume : nullptr, nullptr) == 0;
}

int PlaybackConnection::latencyMs() const {
    const int measured = measuredMs_.load(std::memory_order_relaxed);
    if (measured >= 0) return measured;
    const uint64_t bytes = queueBytes_.load(std::memory_order_relaxed);
    return static_cast<int>(bytes * 1000 / (uint64_t{kFrameBytes} * mixRate_));
}

void PlaybackConnection::wake() {
    if (!loop_.get()) return;
    // Under the lock: an idle check running at the same time either corked before this (and is
    // undone here) or runs after and sees the sink busy.
    MainloopLock lock(loop_.get());
    pa_stream *stream = this->stream();
    if (!stream || !up_.load(std::memory_order_relaxed) ||
        !corked_.load(std::memory_order_relaxed)) {
        return;
    }
    sent(pa_stream_cork(stream, 0, nullptr, nullptr));
    corked_.store(false, std::memory_order_relaxed);
}

void PlaybackConnection::setRelaxed(bool relaxed) {
    if (!loop_.get()) return;
    MainloopLock lock(loop_.get());
    if (relaxed_.exchange(relaxed, std::memory_order_relaxed) == relaxed) return;
    pa_stream *stream = this->stream();
    if (!stream || !up_.load(std::memory_order_relaxed)) return; // the next stream asks for it
    const pa_buffer_attr attr = targetAttr();
    sent(pa_stream_set_buffer_attr(stream, &attr, &PlaybackConnection::onAttrSet, this));
}

// Main loop thread: what the server holds of the stream now.
void PlaybackConnection::noteBufferAttr(pa_stream *stream) {
    const pa_buffer_attr *attr = pa_stream_get_buffer_attr(stream);
    if (attr) queueBytes_.store(attr->tlength, std::memory_order_relaxed);
}

// The audio thread's work: fill what the server asks for.
void PlaybackConnection::fill(pa_stream *stream, size_t bytes) noexcept {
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
        if (pa_stream_write(stream, data, frames * kFrameBytes, nullptr, 0, PA_SEEK_RELATIVE) < 0) {
            return;
        }
        bytes -= frames * kFrameBytes;
    }
    // Checked along with the server's requests rather than on a timer of its own: a timer would
    // wake this thread twice a second more, and without requests there is nothing to check.
    const pa_usec_t now = pa_rtclock_now();
    if (now >= nextIdleCheck_.load(std::memory_order_relaxed)) {
        nextIdleCheck_.store(now + kIdleCheckUs, std::memory_order_relaxed);
        checkIdle(stream);
    }
}

// Main loop thread: the server ran out of audio. A longer queue rides out the next stall.
void PlaybackConnection::grow(pa_stream *stream) {
    underruns_.fetch_add(1, std::memory_order_relaxed);
    const uint32_t requested = requestedBytes_.load(std::memory_order_relaxed);
    if (requested >= maxQueueBytes_) return;
    const uint32_t longer = std::min(requested * 2, maxQueueBytes_);
    requestedBytes_.store(longer, std::memory_order_relaxed);
    const pa_buffer_attr attr = targetAttr();
    sent(pa_stream_set_buffer_attr(stream, &attr, &PlaybackConnection::onAttrSet, this));
}

// Main loop thread, every kIdleCheckUs while the server asks for audio: notes the latency, and
// stops the stream while the sink has nothing to say.
void PlaybackConnection::checkIdle(pa_stream *stream) {
    pa_usec_t latency = 0;
    int negative = 0;
    if (!corked_.load(std::memory_order_relaxed) &&
        pa_stream_get_latency(stream, &latency, &negative) == 0 && !negative) {
        measuredMs_.store(static_cast<int>(latency / 1000), std::memory_order_relaxed);
    }
    if (!corked_.load(std::memory_order_relaxed) && sink_.idle()) {
        sent(pa_stream_cork(stream, 1, nullptr, nullptr));
        corked_.store(true, std::memory_order_relaxed);
    }
}

// Main loop thread: a connection that was up has failed; the waiting connect() is woken too.
void PlaybackConnection::noteFailure(bool failed) {
    if (failed && up_.exchange(false, std::memory_order_relaxed)) lost_.raise();
    pa_threaded_mainloop_signal(loop_.get(), 0);
}

void PlaybackConnection::onContextState(pa_context *context, void *self) {
    static_cast<PlaybackConnection *>(self)->noteFailure(
        !PA_CONTEXT_IS_GOOD(pa_context_get_state(context)));
}
void PlaybackConnection::onStreamState(pa_stream *stream, void *self) {
    static_cast<PlaybackConnection *>(self)->noteFailure(
        !PA_STREAM_IS_GOOD(pa_stream_get_state(stream)));
}
void PlaybackConnection::onWrite(pa_stream *stream, size_t bytes, void *self) {
    static_cast<PlaybackConnection *>(self)->fill(stream, bytes);
}
void PlaybackConnection::onUnderflow(pa_stream *stream, void *self) {
    static_cast<PlaybackConnection *>(self)->grow(stream);
}
void PlaybackConnection::onBufferAttr(pa_stream *stream, void *self) {
    static_cast<PlaybackConnection *>(self)->noteBufferAttr(stream);
}
void PlaybackConnection::onAttrSet(pa_stream *stream, int, void *self) {
    static_cast<PlaybackConnection *>(self)->noteBufferAttr(stream);
}

} // namespace engine
