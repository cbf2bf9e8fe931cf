// The playing engine behind the C interface. Between start() and stop() it mixes every playing
// voice through the effect chain into the chosen output: the default device, a silent real-time
// clock, or the caller's buffers when rendering offline; streams and songs decode ahead on a thread
// of their own. The object lives for the whole run, so the spectrum array and effect ids stay
// valid across sessions. Every method runs on the control thread; arguments are checked by the
// caller (api/), failures are thrown as Failure (common/failure.h).
#pragma once

#include "common/reclaimer.h"
#include "core/mixer.h"
#include "core/playable.h"
#include "dsp/fx_system.h"
#include "output/audio_output.h"
#include "spectrum/spectrum_analyzer.h"

#include <array>
#include <cstdint>
#include <memory>

namespace engine {

class DecodeWorker;

class Session final : private AudioSink {
  public:
    static constexpr int kMaxChannels = Mixer::kMaxChannels;
    // For play(): the first free channel of the playable's kind.
    static constexpr int kAnyChannel = -1;

    enum class Output {
        Silent,  // mixed in real time on a thread of its own, heard by nobody
        Device,  // the system's default audio device
        Offline, // mixed only when renderOffline() asks
    };
    struct Setup {
        Output output = Output::Device;
        int mixRate = 44100;
        int channels = 32;    // channels the program addresses, 1..kMaxChannels
        bool effects = false; // an effect chain on the final mix
        int maxQueueMs = 250; // most audio a device may keep queued
    };

    Session();
    ~Session() override;
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    // Starts mixing. Throws Failure(NoOutput) when no device opens; the session is then stopped.
    void start(const Setup &setup);
    // Stops the output and lets go of every voice. Playables keep their records.
    void stop();
    bool running() const { return running_; }
    const Setup &setup() const { return setup_; }

    // Opens the material of a new playable (its first producer) at `path`.
    std::unique_ptr<Playable> load(Playable::Kind kind, const char *path, bool loop);
    // Plays `playable` from the start on `channel` (kAnyChannel: the first free channel of its
    // kind), stopping its last play and whatever else played on that channel. Returns the channel.
    // Throws Failure(NoFreeChannel) when none is free.
    int play(Playable &playable, int channel);
    // Stops the playable's voice, if it is still the one on its channel.
    void stop(Playable &playable);

    // The voice on a program channel that is playing (not yet at its end), or null.
    Voice *playing(int channel);
    // The voice on `channel` (from playing()) was paused or resumed.
    void setPaused(Voice &voice, bool paused);
    // Sets the frequency of a voice from playing().
    void setFrequency(Voice &voice, int frequency);
    // Pauses or resumes the whole output. An effect chain rebuilt while paused goes live as the
    // output resumes.
    void setSystemPaused(bool paused);

    // Effects on the final mix; only meaningful when started with effects. enableEffect returns
    // the unit's id, or -1 for a type there is no unit for.
    int enableEffect(unsigned type);
    void disableEffects();
    // Parameter setters reach the staged and live units through it.
    FxSystem &effects();

    SpectrumAnalyzer &analyzer() { return analyzer_; }
    // The program's output volume: our stream's volume in the sound server when the output keeps
    // one (a bounded wait; throws Failure(NoOutput) when the server does not answer), otherwise
    // the engine's own output gain, which is kept across stop and start.
    void setOutputVolume(StereoVolume volume);
    StereoVolume outputVolume() const;
    // Relaxed: nobody is about to change what is heard, so a device output may keep a long queue
    // and wake seldom; changes made meanwhile are heard that much later. Kept across stop and
    // start; not relaxed at first.
    void setOutputRelaxed(bool relaxed);
    // With Output::Offline: mixes the next `frames` frames into `buffer`, stereo interleaved.
    void renderOffline(float *buffer, int frames);

    // For engine_stats.h.
    int latencyMs() const;
    uint64_t underruns() const;
    uint64_t starvations() const;

  private:
    void renderAudio(float *stereo, int frames) noexcept override;
    bool idle() const noexcept override;
    // Something starts or resumes: an output resting while all was quiet must ask for audio again.
    void wakeOutput();
    // Frees what the audio thread has let go of, and the voices of playables that were stopped.
    void tidy() { reclaimer_.collect(); }
    void publishChain();

    bool slotPlaying(int slot) const;
    int freeSlot(Playable::Kind kind) const;
    void startVoice(int slot, const std::shared_ptr<Voice> &voice);
    void stopSlot(int slot);

    Setup setup_;
    StereoVolume ownGain_{65535, 65535}; // the engine's own output gain
    bool running_ = false;
    bool systemPaused_ = false;
    bool outputRelaxed_ = false;
    bool chainStaged_ = false;

    // Declared in the order they may be destroyed last to first.
    Reclaimer reclaimer_;
    SpectrumAnalyzer analyzer_;
    FxSystem fx_;
    std::unique_ptr<Mixer> mixer_;
    std::unique_ptr<DecodeWorker> worker_;
    std::array<std::shared_ptr<Voice>, Mixer::kSlots> slotVoices_;
    std::unique_ptr<AudioOutput> output_;
};

} // namespace engine
