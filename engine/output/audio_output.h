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
};

class AudioOutput {
  public:
    virtual ~AudioOutput() = default;
    // Audio the device keeps queued ahead of what is heard, in milliseconds.
    virtual int latencyMs() const = 0;
    // Times the device ran dry since the output opened.
    virtual uint64_t underruns() const = 0;
};

// The system's default audio device (SDL2: PipeWire, PulseAudio or ALSA). Starts with a short queue
// and lets it grow after underruns, never past `maxQueueMs`. Null when no device can be opened.
std::unique_ptr<AudioOutput> openDefaultOutput(AudioSink &sink, int mixRate, int maxQueueMs);

// No device: a thread that mixes in real time and discards the sound.
std::unique_ptr<AudioOutput> startSilentOutput(AudioSink &sink, int mixRate);

} // namespace engine
