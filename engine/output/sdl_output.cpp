// The default audio device through SDL2's callback interface. The callback runs on SDL's audio
// thread and mixes straight into the device buffer. The device period starts short; a watcher
// thread reopens the device with a doubled period after an underrun, up to the largest queue the
// program allows. The watcher also notices a device that went away (SDL stops calling back then)
// and opens one again as soon as SDL can; playback goes on from where the mix stopped.
#include "output/audio_output.h"
#include "output/flush_denormals.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <sched.h>
#include <thread>

namespace engine {
namespace {

constexpr int kFirstPeriodFrames = 1024; // ~23 ms queued at 44.1 kHz
constexpr int kSmallestPeriodFrames = 64;
constexpr int64_t kJitterNs = 3000000;
constexpr int kSettlingCallbacks = 4;
constexpr auto kWatchInterval = std::chrono::milliseconds(500);
constexpr auto kRetryInterval = std::chrono::milliseconds(200);

int64_t nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Asks for real-time scheduling for the calling (audio) thread, so a busy machine does not starve
// the device. Where the system refuses, the thread keeps its normal priority.
void requestRealTimeScheduling() noexcept {
    sched_param param{};
    param.sched_priority = std::min(10, sched_get_priority_max(SCHED_FIFO));
    sched_setscheduler(0, SCHED_FIFO, &param); // this thread only; a bare system call, no lock
}

class SdlOutput final : public AudioOutput {
  public:
    SdlOutput(AudioSink &sink, int mixRate, int maxQueueMs) : sink_(sink), mixRate_(mixRate) {
        // SDL asks the sound server to hold one period and refills it as it drains, so about one
        // period is queued (measured on PulseAudio: the stream's buffer swings between empty and
        // one period, plus a few milliseconds in the sink).
        const int64_t maxFrames = static_cast<int64_t>(maxQueueMs) * mixRate / 1000;
        maxPeriod_ = kSmallestPeriodFrames;
        while (maxPeriod_ * 2 <= maxFrames && maxPeriod_ < 32768)
            maxPeriod_ *= 2;
        period_ = std::min(kFirstPeriodFrames, maxPeriod_);
    }

    ~SdlOutput() override {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        if (watcher_.joinable()) watcher_.join();
        if (device_) SDL_CloseAudioDevice(device_);
        if (sdlStarted_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    bool start() {
        // SIGINT and SIGTERM belong to the program: SDL would otherwise swallow them.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Velmorinth");
        SDL_SetHint(SDL_HINT_AUDIO_DEVICE_STREAM_NAME, "Velmorinth");
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
        sdlStarted_ = true;
        if (!openDevice(period_)) return false;
        watcher_ = std::thread([this] { watch(); });
        return true;
    }

    int latencyMs() const override {
        return static_cast<int>(int64_t{1} * openedPeriod_.load() * 1000 / mixRate_);
    }
    uint64_t underruns() const override { return underruns_.load(std::memory_order_relaxed); }

  private:
    bool openDevice(int periodFrames) {
        SDL_AudioSpec want{};
        want.freq = mixRate_;
        want.format = AUDIO_F32SYS;
        want.channels = 2;
        want.samples = static_cast<Uint16>(periodFrames);
        want.callback = &SdlOutput::callback;
        want.userdata = this;
        SDL_AudioSpec have{};
        callbacksSinceOpen_.store(0);
        givenFrames_ = 0;
        // No changes allowed: SDL converts to whatever the device takes.
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (device_ == 0) return false;
        openedPeriod_.store(have.samples ? have.samples : periodFrames);
        SDL_PauseAudioDevice(device_, 0);
        return true;
    }

    static void SDLCALL callback(void *self, Uint8 *stream, int bytes) {
        static_cast<SdlOutput *>(self)->fill(reinterpret_cast<float *>(stream),
                                             bytes / static_cast<int>(2 * sizeof(float)));
    }

    void fill(float *stereo, int frames) noexcept {
        flushDenormals();
        // How far the callbacks run behind the audio given so far: steady while the device
        // plays on, it jumps when the device ran dry and stalled. The lowest value seen is the
        // device's own pace (reached once its queue is full); a late callback that the queue
        // covered stays within the queue's length of it.
        const int64_t now = nowNs();
        const int64_t lag = now - givenFrames_ * 1000000000 / mixRate_;
        const int64_t periodNs =
            int64_t{1000000000} * openedPeriod_.load(std::memory_order_relaxed) / mixRate_;
        const int callback = callbacksSinceOpen_.fetch_add(1, std::memory_order_relaxed);
        if (callback == 0) requestRealTimeScheduling();
        // The first callbacks come at the pace of the device starting up (the very first one may
        // be a second ahead of the rest), not at its playing pace.
        leastLag_ = callback < kSettlingCallbacks ? lag : std::min(leastLag_, lag);
        if (lag - leastLag_ > 2 * periodNs + kJitterNs) {
            underruns_.fetch_add(1, std::memory_order_relaxed);
            leastLag_ = lag; // count each dry spell once
        }
        givenFrames_ += frames;
        sink_.renderAudio(stereo, frames);
    }

    void watch() {
        uint64_t handled = 0;
        std::unique_lock lock(mutex_);
        while (!stop_) {
            wake_.wait_for(lock, device_ ? kWatchInterval : kRetryInterval);
            if (stop_) break;
            if (device_ && SDL_GetAudioDeviceStatus(device_) == SDL_AUDIO_STOPPED) closeDevice();
            if (!device_) {
                openDevice(period_);
                handled = underruns_.load(std::memory_order_relaxed);
                continue;
            }
            const uint64_t seen = underruns_.load(std::memory_order_relaxed);
            if (seen == handled) continue;
            handled = seen;
            if (period_ >= maxPeriod_) continue;
            period_ *= 2;
            closeDevice();
            openDevice(period_); // failing, the next round starts afresh
            handled = underruns_.load(std::memory_order_relaxed);
        }
    }

    void closeDevice() {
        SDL_CloseAudioDevice(device_);
        device_ = 0;
    }

    AudioSink &sink_;
    const int mixRate_;
    int maxPeriod_ = kFirstPeriodFrames;
    int period_ = kFirstPeriodFrames;
    bool sdlStarted_ = false;
    SDL_AudioDeviceID device_ = 0;
    std::atomic<int> openedPeriod_{kFirstPeriodFrames};
    int64_t leastLag_ = 0;    // audio thread only
    int64_t givenFrames_ = 0; // audio thread only
    std::atomic<int> callbacksSinceOpen_{0};
    std::atomic<uint64_t> underruns_{0};

    std::mutex mutex_; // watcher thread and destructor only, never the callback
    std::condition_variable wake_;
    bool stop_ = false;
    std::thread watcher_;
};

} // namespace

std::unique_ptr<AudioOutput> openSdlOutput(AudioSink &sink, int mixRate, int maxQueueMs) {
    auto output = std::make_unique<SdlOutput>(sink, mixRate, maxQueueMs);
    if (!output->start()) return nullptr;
    return output;
}

} // namespace engine
