/*
 * Keeps a second connection to the server that reads and writes the volume of one followed stream.
 * Control-thread calls send a question while holding the loop's lock and number it, then wait on a
 * condition variable outside that lock. The loop thread's callbacks gather the reply into
 * pending_, and finishAnswer publishes and counts it; this relies on answers arriving in question
 * order. A subscription to stream changes keeps lastSeen_ current between questions, and a context
 * failure gives up every open question and raises the lost signal.
 */
#include "output/pulse_control.h"

#include "output/pulse_connect.h"

namespace engine {

ControlConnection::ControlConnection(WakeSignal &lost) : lost_(lost) {}

ControlConnection::~ControlConnection() {
    disconnect();
}

// Any earlier context is closed first, so calling connect again starts from scratch.
bool ControlConnection::connect(bool mayAutospawn, const std::atomic<bool> &stop) {
    if (!loop_.get()) return false;
    MainloopLock lock(loop_.get());
    closeLocked();
    pa_context *context =
        startConnecting(loop_, mayAutospawn, &ControlConnection::onContextState, this);
    if (!context) return false;
    // Stored before the wait so that closeLocked finds and releases it when the wait fails or is
    // stopped.
    context_.store(context);
    const bool ready = ConnectDeadline(loop_, context)
                           .wait(
                               [&](bool &failed) {
                                   const pa_context_state_t state = pa_context_get_state(context);
                                   // A failed or terminated state ends the wait at once;
                                   // connecting states keep it waiting until the context is ready
                                   // or the deadline passes.
                                   failed = !PA_CONTEXT_IS_GOOD(state);
                                   return state == PA_CONTEXT_READY;
                               },
                               stop);
    if (!ready) {
        closeLocked();
        return false;
    }
    pa_context_set_subscribe_callback(context, &ControlConnection::onEvent, this);
    // Only stream events are requested; onEvent then keeps just the changes to the followed index.
    sent(pa_context_subscribe(context, PA_SUBSCRIPTION_MASK_SINK_INPUT, nullptr, nullptr));
    // Set only after the subscription, so readyLocked refuses questions until setup is complete.
    up_.store(true, std::memory_order_relaxed);
    return true;
}

// Also asks for the stream's info right away when ready, so lastSeen_ and layout_ are filled
// before the first read or write.
void ControlConnection::follow(uint32_t sinkInput) {
    if (!loop_.get()) return;
    MainloopLock lock(loop_.get());
    sinkInput_.store(sinkInput, std::memory_order_relaxed);
    if (readyLocked()) {
        sent(pa_context_get_sink_input_info(context_.load(), sinkInput,
                                            &ControlConnection::onFollowedInfo, this));
    }
}

void ControlConnection::disconnect() {
    if (!loop_.get()) return;
    MainloopLock lock(loop_.get());
    closeLocked();
}

// With the lock held. Questions still open on the connection get no answer now.
void ControlConnection::closeLocked() {
    // Cleared first so readyLocked fails from here on; follow must be called again after the next
    // connect.
    up_.store(false, std::memory_order_relaxed);
    sinkInput_.store(PA_INVALID_INDEX, std::memory_order_relaxed);
    if (pa_context *context = context_.exchange(nullptr)) {
        pa_context_set_state_callback(context, nullptr, nullptr);
        pa_context_set_subscribe_callback(context, nullptr, nullptr);
        pa_context_disconnect(context);
        pa_context_unref(context);
    }
    // Any thread blocked in awaitAnswer returns at once.
    giveUpQuestions();
}

bool ControlConnection::healthy() {
    if (!loop_.get()) return false;
    MainloopLock lock(loop_.get());
    pa_context *context = context_.load();
    return up_.load(std::memory_order_relaxed) && context &&
           pa_context_get_state(context) == PA_CONTEXT_READY;
}

// Wakes a connect that is blocked in its deadline wait, so it checks `stop` again.
void ControlConnection::interrupt() {
    if (!loop_.get()) return;
    MainloopLock lock(loop_.get());
    pa_threaded_mainloop_signal(loop_.get(), 0);
}

bool ControlConnection::readyLocked() const {
    pa_context *context = context_.load();
    return up_.load(std::memory_order_relaxed) && context &&
           pa_context_get_state(context) == PA_CONTEXT_READY &&
           sinkInput_.load(std::memory_order_relaxed) != PA_INVALID_INDEX;
}

std::optional<SideVolumes> ControlConnection::read() {
    if (!loop_.get()) return std::nullopt;
    uint64_t question = 0;
    {
        MainloopLock lock(loop_.get());
        // A server that has not answered an earlier question is not asked again, so a stalled
        // server costs one timeout and not one per call.
        if (!readyLocked() || waiting()) return std::nullopt;
        if (!sent(pa_context_get_sink_input_info(context_.load(), sinkInput_.load(),
                                                 &ControlConnection::onAskedInfo, this))) {
            return std::nullopt;
        }
        // The loop's lock is still held, so no callback can answer this question before questions_
        // counts it.
        question = asked();
    }
    // Waits outside the loop's lock, because the loop thread needs that lock to run the callback
    // that answers.
    const auto answer = awaitAnswer(question);
    if (!answer || !answer->ok) return std::nullopt;
    return answer->volumes;
}

bool ControlConnection::write(SideVolumes volumes) {
    if (!loop_.get()) return false;
    uint64_t question = 0;
    bool stalled = false;
    {
        MainloopLock lock(loop_.get());
        if (!readyLocked()) return false;
        pa_channel_map layout;
        {
            std::lock_guard guard(mutex_);
            // The layout the server last reported; if none has been seen yet it is invalid, and a
            // stereo map is used below.
            layout = layout_;
            // Sent even to a server that has not answered lately: it applies the volume once it
            // catches up, though this call cannot wait for that.
            stalled = answers_ < questions_;
            // Kept for onWritten, which turns it into the answer and, on success, into lastSeen_.
            written_ = volumes;
        }
        if (!pa_channel_map_valid(&layout)) pa_channel_map_init_stereo(&layout);
        const pa_cvolume volume = volumeFor(layout, volumes);
        if (!sent(pa_context_set_sink_input_volume(context_.load(), sinkInput_.load(), &volume,
                                                   &ControlConnection::onWritten, this))) {
            return false;
        }
        question = asked();
    }
    // The write went out and is counted, but the call does not wait behind the unanswered
    // question.
    if (stalled) return false;
    const auto answer = awaitAnswer(question);
    return answer && answer->ok;
}

std::optional<SideVolumes> ControlConnection::lastSeen() const {
    std::lock_guard guard(mutex_);
    return lastSeen_;
}

// With the loop's lock held, right after the question went out: its number.
uint64_t ControlConnection::asked() {
    std::lock_guard guard(mutex_);
    return ++questions_;
}

// An earlier question is still unanswered.
bool ControlConnection::waiting() const {
    std::lock_guard guard(mutex_);
    return answers_ < questions_;
}

// Returns nullopt when kAnswerTimeout passes first. After giveUpQuestions, it returns the empty
// answer that call left in lastAnswer_.
std::optional<ControlConnection::Answer> ControlConnection::awaitAnswer(uint64_t question) {
    std::unique_lock lock(mutex_);
    if (!answered_.wait_for(lock, kAnswerTimeout, [&] { return answers_ >= question; })) {
        return std::nullopt;
    }
    return lastAnswer_;
}

// Loop thread: the answer gathered so far is complete (or, not `complete`, refused). Answers come
// in the order the questions went out.
void ControlConnection::finishAnswer(bool complete) {
    {
        std::lock_guard guard(mutex_);
        // A refusal publishes an empty Answer, discarding whatever was gathered before it.
        lastAnswer_ = complete ? pending_ : Answer{};
        pending_ = {};
        ++answers_;
    }
    answered_.notify_all();
}

// The connection is gone: every open question fails at once rather than at its time limit.
void ControlConnection::giveUpQuestions() {
    {
        std::lock_guard guard(mutex_);
        pending_ = {};
        lastAnswer_ = {};
        // Marking every question as answered releases each waiter.
        answers_ = questions_;
    }
    answered_.notify_all();
}

// Loop thread: the server reported our stream; as the answer to a question too, when `asked`.
void ControlConnection::noteVolume(const pa_sink_input_info &info, bool asked) {
    // When sidesOf yields nothing, a question gets ok false, and lastSeen_ and layout_ keep their
    // values.
    const auto sides = sidesOf(info.volume, info.channel_map);
    std::lock_guard guard(mutex_);
    if (asked) {
        pending_.ok = sides.has_value();
        if (sides) pending_.volumes = *sides;
    }
    if (!sides) return;
    lastSeen_ = sides;
    layout_ = info.channel_map;
}

void ControlConnection::noteFailure(bool failed) {
    // exchange makes only the first failure report. A context that fails before connect finished
    // (up_ still false) raises nothing.
    if (failed && up_.exchange(false, std::memory_order_relaxed)) {
        giveUpQuestions();
        lost_.raise();
    }
    // Signals on every state change, so a ConnectDeadline wait reads the state again.
    pa_threaded_mainloop_signal(loop_.get(), 0);
}

void ControlConnection::onContextState(pa_context *context, void *self) {
    static_cast<ControlConnection *>(self)->noteFailure(
        !PA_CONTEXT_IS_GOOD(pa_context_get_state(context)));
}

// A change of our stream made anywhere (the desktop's mixer, pactl, ourselves): read it again.
void ControlConnection::onEvent(pa_context *context, pa_subscription_event_type_t type,
                                uint32_t index, void *self) {
    auto *connection = static_cast<ControlConnection *>(self);
    // Creation and removal events, and events for other streams, are ignored.
    if ((type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK) != PA_SUBSCRIPTION_EVENT_SINK_INPUT ||
        (type & PA_SUBSCRIPTION_EVENT_TYPE_MASK) != PA_SUBSCRIPTION_EVENT_CHANGE ||
        index != connection->sinkInput_.load(std::memory_order_relaxed)) {
        return;
    }
    // Uses onFollowedInfo, which updates lastSeen_ without counting an answer, so the reply is
    // never taken for the answer to a waiting question.
    sent(pa_context_get_sink_input_info(context, index, &ControlConnection::onFollowedInfo, self));
}

void ControlConnection::onFollowedInfo(pa_context *, const pa_sink_input_info *info, int eol,
                                       void *self) {
    if (eol == 0 && info) static_cast<ControlConnection *>(self)->noteVolume(*info, false);
}

void ControlConnection::onAskedInfo(pa_context *, const pa_sink_input_info *info, int eol,
                                    void *self) {
    auto *connection = static_cast<ControlConnection *>(self);
    // Entries only fill pending_; the answer is counted once, at the end marker.
    if (eol == 0) {
        if (info) connection->noteVolume(*info, true);
        return;
    }
    // The end of the answer (eol > 0), or the server's refusal (eol < 0: no such stream).
    connection->finishAnswer(eol > 0);
}

void ControlConnection::onWritten(pa_context *, int success, void *self) {
    auto *connection = static_cast<ControlConnection *>(self);
    {
        std::lock_guard guard(connection->mutex_);
        // On refusal the answer carries ok false together with the written volumes.
        connection->pending_ = {success != 0, connection->written_};
        if (success) connection->lastSeen_ = connection->written_;
    }
    // Passes complete as true in both cases, because pending_ already records whether the server
    // accepted.
    connection->finishAnswer(true);
}

} // namespace engine
