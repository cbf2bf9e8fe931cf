// Where the final mix goes in real time. An output calls its sink from its own audio thread until
// the output object is destroyed.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

namespace engine {

// A volume on the wave-volume scale: 0 (silent) .. 65535 (full) for each side.
struct StereoVolume {
    uint16_t left = 0;
    uint16_t right = 0;
    friend bool operator==(const StereoVolume &, const StereoVolume &) = default;
};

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
    // Control thread: relaxed, nobody is about to change what is heard, so the device may keep a
    // long queue and wake seldom; not relaxed (the start), a short queue so that a change of the
    // mix is heard soon. Going back to the short queue lets what is queued play out.
    virtual void setRelaxed(bool) {}

    // True for an output whose volume the system keeps for this program (a sound server's volume
    // of our stream, which the desktop's own controls show and change); the engine's own output
    // gain is the volume of the others.
    virtual bool hasStreamVolume() const { return false; }
    // Control thread, a bounded wait: the stream's volume now, or nothing when the system does
    // not answer in time or has no stream of ours at the moment (gone, reconnecting).
    virtual std::optional<StereoVolume> streamVolume() { return std::nullopt; }
    // Control thread, a bounded wait: true once the system confirmed the new volume.
    virtual bool setStreamVolume(StereoVolume) { return false; }
};

// The system's default audio device: the PulseAudio server (PipeWire speaks its protocol too), or
// through SDL2 (ALSA) when no server answers. Starts with a short queue and lets it grow after
// underruns, never past `maxQueueMs`. Null when no device can be opened.
std::unique_ptr<AudioOutput> openDefaultOutput(AudioSink &sink, int mixRate, int maxQueueMs);

// The PulseAudio server named by the environment (or the user's own). Null, after a bounded wait,
// when no server answers. When the server goes away later, the output connects again by itself as
// soon as one answers at the same address, and playback goes on.
std::unique_ptr<AudioOutput> openPulseOutput(AudioSink &sink, int mixRate, int maxQueueMs);

// The default device through SDL2. Null when SDL cannot open one. A device that goes away later
// is opened again as soon as SDL can.
std::unique_ptr<AudioOutput> openSdlOutput(AudioSink &sink, int mixRate, int maxQueueMs);

// No device: a thread that mixes in real time and discards the sound.
std::unique_ptr<AudioOutput> startSilentOutput(AudioSink &sink, int mixRate);

} // namespace engine
