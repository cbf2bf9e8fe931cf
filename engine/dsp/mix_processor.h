// A stage that works on the final mix in place. process() runs on the audio thread: it must not
// lock, allocate, log or touch files.
#pragma once

namespace engine {

class MixProcessor {
  public:
    virtual ~MixProcessor() = default;
    virtual void process(float *stereo, int frames) noexcept = 0;
};

} // namespace engine
