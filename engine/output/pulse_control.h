// A second connection to the sound server, on a main loop of its own (never the audio thread's),
// for our stream's volume: read and written through the server's introspection calls on the
// stream's own index, and followed through its change events so that the last volume the server
// reported is always known. Calls from the control thread wait a bounded time for the answer.
#pragma once

#include "output/pulse_mainloop.h"
#include "output/pulse_volume.h"
#include "output/wake_signal.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>

namespace engine {

class ControlConnection {
  public:
    // `lost` is raised when a connection that was up fails.
    explicit ControlConnection(WakeSignal &lost);
    ~ControlConnection();
    ControlConnection(const ControlConnection &) = delete;
    ControlConnection &operator=(const ControlConnection &) = delete;

    bool startLoop() { return loop_.start(); }

    // As PlaybackConnection::connect, without a stream.
    bool connect(bool mayAutospawn, const std::atomic<bool> &stop);
    // From now on the volume of `sinkInput` is the one read, written and followed.
    void follow(uint32_t sinkInput);
    void disconnect();
    bool healthy();
    void interrupt();

    // Control thread. Nothing (or false) when there is no stream to ask about, the server does not
    // answer within `kAnswerTimeout`, or an earlier question is still unanswered (a server that
    // hangs costs one wait, not one per call).
    std::optional<SideVolumes> read();
    bool write(SideVolumes volumes);
    // The volume the server last reported for our stream, over every connection so far.
    std::optional<SideVolumes> lastSeen() const;

    static constexpr std::chrono::milliseconds kAnswerTimeout{500};

  private:
    struct Answer {
        bool ok = false;
        SideVolumes volumes;
    };

    bool readyLocked() const;
    void closeLocked();
    uint64_t asked();
    bool waiting() const;
    std::optional<Answer> awaitAnswer(uint64_t question);
    void finishAnswer(bool complete);
    void giveUpQuestions();
    void noteVolume(const pa_sink_input_info &info, bool asked);
    void noteFailure(bool failed);

    static void onContextState(pa_context *context, void *self);
    static void onEvent(pa_context *context, pa_subscription_event_type_t type, uint32_t index,
                        void *self);
    static void onFollowedInfo(pa_context *, const pa_sink_input_info *info, int eol, void *self);
    static void onAskedInfo(pa_context *, const pa_sink_input_info *info, int eol, void *self);
    static void onWritten(pa_context *, int success, void *self);

    WakeSignal &lost_;
    ThreadedMainloop loop_;

    // Under the loop's lock. Atomic all the same: that lock lives in a library the thread
    // sanitizer does not see into.
    std::atomic<pa_context *> context_{nullptr};
    std::atomic<bool> up_{false};
    std::atomic<uint32_t> sinkInput_{PA_INVALID_INDEX};

    // Between the loop's thread and the control thread.
    mutable std::mutex mutex_;
    std::condition_variable answered_;
    uint64_t questions_ = 0; // asked so far
    uint64_t answers_ = 0;   // answered (or given up with a lost connection) so far
    Answer pending_;         // an answer arriving in parts: its entry, then its end
    SideVolumes written_;    // the volume of the last write sent
    Answer lastAnswer_;
    std::optional<SideVolumes> lastSeen_;
    pa_channel_map layout_{}; // of our stream, as the server last reported it
};

} // namespace engine
