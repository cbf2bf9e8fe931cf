// Our playback stream in the sound server, on a threaded main loop of its own whose thread is the
// audio thread: the stream's write callback mixes straight into the server's shared memory. The
// loop lives as long as this object; connections to a server come and go on it.
#pragma once

#include "output/audio_output.h"
#include "output/pulse_mainloop.h"
#include "output/pulse_volume.h"
#include "output/wake_signal.h"

#include <atomic>
#include <cstdint>
#include <optional>

namespace engine {

class PlaybackConnection {
  public:
    // `lost` is raised when a connection that was up fails (the server went away, or it ended our
    // stream).
    PlaybackConnection(AudioSink &sink, int mixRate, int maxQueueMs, WakeSignal &lost);
    ~PlaybackConnection();
    PlaybackConnection(const PlaybackConnection &) = delete;
    PlaybackConnection &operator=(const PlaybackConnection &) = delete;

    bool startLoop() { return loop_.start(); }

    // Connects to the server and starts the stream, waiting a bounded time; false when no server
    // answers in time or `stop` was set meanwhile (interrupt() wakes the wait). `startVolume`
    // given: the stream starts at it; otherwise the server chooses (its memory of this program).
    bool connect(const std::optional<SideVolumes> &startVolume, bool mayAutospawn,
                 const std::atomic<bool> &stop);
    void disconnect();
    // The connection is up and the stream plays (or rests, corked).
    bool healthy();
    void interrupt();
    // The stream's index in the server (its sink input); PA_INVALID_INDEX when not connected.
    uint32_t sinkInput() const { return sinkInput_.load(std::memory_order_relaxed); }

    int latencyMs() const;
    uint64_t underruns() const { return underruns_.load(std::memory_order_relaxed); }
    void wake();
    void setRelaxed(bool relaxed);

  private:
    pa_stream *stream() const { return stream_.load(std::memory_order_acquire); }
    uint32_t bytesFor(int ms) const;
    // The queue asked of the server now: what the underflows taught, the longest while relaxed.
    pa_buffer_attr targetAttr() const;
    bool contextReady(bool &failed);
    bool streamReady(bool &failed);
    bool openStream(const std::optional<SideVolumes> &startVolume);
    void closeLocked();
    void noteBufferAttr(pa_stream *stream);
    void fill(pa_stream *stream, size_t bytes) noexcept;
    void grow(pa_stream *stream);
    void checkIdle(pa_stream *stream);
    void noteFailure(bool failed);

    static void onContextState(pa_context *context, void *self);
    static void onStreamState(pa_stream *stream, void *self);
    static void onWrite(pa_stream *stream, size_t bytes, void *self);
    static void onUnderflow(pa_stream *stream, void *self);
    static void onBufferAttr(pa_stream *stream, void *self);
    static void onAttrSet(pa_stream *stream, int, void *self);

    AudioSink &sink_;
    const int mixRate_;
    const uint32_t maxQueueBytes_;
    WakeSignal &lost_;
    ThreadedMainloop loop_;

    // Touched under the loop's lock only (the loop's own callbacks hold it). Atomic all the same
    // where the audio thread reads them: that lock lives in a library the thread sanitizer does
    // not see into.
    std::atomic<pa_context *> context_{nullptr};
    std::atomic<pa_stream *> stream_{nullptr};
    std::atomic<pa_usec_t> nextIdleCheck_{0};
    std::atomic<bool> up_{false}; // a connection is established; its failure is a loss
    std::atomic<bool> corked_{false};
    std::atomic<uint32_t> sinkInput_{PA_INVALID_INDEX};
    // What the underflows taught: kept for the next connection.
    std::atomic<uint32_t> requestedBytes_{0};
    std::atomic<bool> relaxed_{false};
    bool realTimeRequested_ = false; // the audio thread's own

    std::atomic<uint32_t> queueBytes_{0};
    std::atomic<int> measuredMs_{-1};
    std::atomic<uint64_t> underruns_{0};
};

} // namespace engine
