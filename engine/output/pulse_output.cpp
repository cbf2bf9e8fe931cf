// The PulseAudio server (or PipeWire's pulse service) through libpulse's asynchronous interface:
// our playback stream on one connection (its main loop's thread is the audio thread) and the
// stream's volume on another. When the server goes away (a restart, a crash, the end of the audio
// session), a thread of the output's own notices, and connects both again as soon as a server
// answers at the same address; the mix simply waits meanwhile.
//
// The volume of our stream belongs to the server and to the desktop's controls. A new stream gets
// a volume from us only once the program has set one itself: then it is the volume the server
// last reported for the stream (changes made elsewhere included), so the stream keeps its volume
// across a reconnect. Until then the server decides, from what it remembers of this program.
#include "output/audio_output.h"
#include "output/pulse_control.h"
#include "output/pulse_playback.h"
#include "output/wake_signal.h"

#include <atomic>
#include <thread>

namespace engine {
namespace {

// How often a lost server is looked for again.
constexpr int kRetryMs = 200;

class PulseOutput final : public AudioOutput {
  public:
    PulseOutput(AudioSink &sink, int mixRate, int maxQueueMs)
        : playback_(sink, mixRate, maxQueueMs, lost_), control_(lost_) {}

    ~PulseOutput() override {
        stop_.store(true);
        lost_.raise();
        playback_.interrupt();
        control_.interrupt();
        if (supervisor_.joinable()) supervisor_.join();
        // The connections end with their members: first the volume's, then the audio thread.
    }

    PulseOutput(const PulseOutput &) = delete;
    PulseOutput &operator=(const PulseOutput &) = delete;

    // The first connection, autospawning a server where the user's configuration says so; false
    // when no server answers within the time allowed.
    bool start() {
        if (!lost_.valid() || !playback_.startLoop() || !control_.startLoop()) return false;
        if (!connect(true)) return false;
        supervisor_ = std::thread([this] { supervise(); });
        return true;
    }

    int latencyMs() const override { return playback_.latencyMs(); }
    uint64_t underruns() const override { return playback_.underruns(); }
    void wake() override { playback_.wake(); }
    void setRelaxed(bool relaxed) override { playback_.setRelaxed(relaxed); }

    bool hasStreamVolume() const override { return true; }
    std::optional<StereoVolume> streamVolume() override {
        const auto volumes = control_.read();
        if (!volumes) return std::nullopt;
        return levelsFor(*volumes);
    }
    bool setStreamVolume(StereoVolume levels) override {
        volumeChosen_.store(true);
        return control_.write(serverVolumesFor(levels));
    }

  private:
    bool connect(bool mayAutospawn) {
        if (!control_.connect(mayAutospawn, stop_)) return false;
        std::optional<SideVolumes> startVolume;
        if (volumeChosen_.load()) startVolume = control_.lastSeen();
        if (!playback_.connect(startVolume, mayAutospawn, stop_)) {
            control_.disconnect();
            return false;
        }
        control_.follow(playback_.sinkInput());
        return true;
    }

    // Its own thread: waits for a lost connection, then connects again until a server answers.
    // Never autospawns: after a deliberate stop of the server, or the end of the session, a player
    // starting one of its own would be unwelcome.
    void supervise() {
        while (!stop_.load()) {
            lost_.wait(-1);
            if (stop_.load()) return;
            if (playback_.healthy() && control_.healthy()) continue;
            playback_.disconnect();
            control_.disconnect();
            while (!stop_.load() && !connect(false)) {
                lost_.wait(kRetryMs);
            }
        }
    }

    WakeSignal lost_;
    std::atomic<bool> stop_{false};
    PlaybackConnection playback_;
    ControlConnection control_;
    std::atomic<bool> volumeChosen_{false};
    std::thread supervisor_;
};

} // namespace

std::unique_ptr<AudioOutput> openPulseOutput(AudioSink &sink, int mixRate, int maxQueueMs) {
    auto output = std::make_unique<PulseOutput>(sink, mixRate, maxQueueMs);
    if (!output->start()) return nullptr;
    return output;
}

} // namespace engine
