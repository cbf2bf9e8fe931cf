// The default device: the sound server first (PulseAudio, or PipeWire through its pulse service),
// SDL2 when none answers.
#include "output/audio_output.h"

namespace engine {

std::unique_ptr<AudioOutput> openDefaultOutput(AudioSink &sink, int mixRate, int maxQueueMs) {
    if (auto output = openPulseOutput(sink, mixRate, maxQueueMs)) return output;
    return openSdlOutput(sink, mixRate, maxQueueMs);
}

} // namespace engine
