// Where the final mix goes in real time. An output calls its sink from its own audio thread until
// the output object is destroyed.
#pragma once

#include <cstdint>
#include <memory>

namespace engine {

class AudioSink {
  public:
    virtual ~AudioSink() = default;
    // Audio thread: fills `frames` stereo interleaved float frames. Must not lock, allocate, log
    // or touch files.
    virtual void renderAudio(float *stereo, int frames) noexcept = 0;
    // Any thread: true once the mix has been silent with nothing playing for a while. An output
    // may then stop asking for audio until it is woken.
    virtual bool idle() const noexcept { return false; }
};

class AudioOutput {
  public:
    virtual ~AudioOutput() = default;
    // Audio the device keeps queued ahead of what is heard, in milliseconds.
    virtual int latencyMs() const = 0;
    // Times the device ran dry since the output opened.
    virtual uint64_t underruns() const = 0;
    // Control thread: something may be heard again; an output that stopped asking for audio while
    // the sink was idle resumes at once.
    virtual void wake() {}
};

// The system's default audio device: the PulseAudio server (PipeWire speaks its protocol too), or
// through SDL2 (ALSA) when no server answers. Starts with a short queue and lets it grow after
// underruns, never past `maxQueueMs`. Null when no device can be opened.
std::unique_ptr<AudioOutput> openDefaultOutput(AudioSink &sink, int mixRate, int maxQueueMs);

// The PulseAudio server named by the environment (or the user's own). Null, after a bounded wait,
// when no server answers.
std::unique_ptr<AudioOutput> openPulseOutput(AudioSink &sink, int mixRate, int maxQueueMs);

// The default device through SDL2. Null when SDL cannot open one.
std::unique_ptr<AudioOutput> openSdlOutput(AudioSink &sink, int mixRate, int maxQueueMs);

// No device: a thread that mixes in real time and discards the sound.
std::unique_ptr<AudioOutput> startSilentOutput(AudioSink &sink, int mixRate);

} // namespace engine
