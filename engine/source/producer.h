// Something that produces audio: a decoded stream file or a rendered song. Producers run on the
// decoding thread (or on the caller's thread when rendering offline), never on the audio thread.
#pragma once

#include <cstddef>

namespace engine {

class Producer {
  public:
    virtual ~Producer() = default;

    // The rate the producer renders at, in Hz (a stream's own rate; a song's render rate).
    virtual int sampleRate() const = 0;
    // Writes up to `frames` stereo interleaved float frames. Returns fewer only at the end of the
    // material (0 once it has ended).
    virtual size_t render(float *stereo, size_t frames) = 0;
    // Goes back to the beginning. Returns false if it cannot.
    virtual bool rewind() = 0;
};

} // namespace engine
