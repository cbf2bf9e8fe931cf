// engine/resample: converting a voice's source to the mix rate.
//
// Resampler is what a voice holds: at the source's own rate it takes the fixed-ratio path (libsoxr,
// high quality, cheap); at any other speed the variable-ratio path (libsamplerate). Switching
// between the two is a short crossfade between paths primed to the same point of the source, so a
// frequency change is never heard as a click. Everything is allocated at construction: render()
// neither allocates nor locks.
#pragma once

#include "resample/fixed_ratio_path.h"
#include "resample/input_window.h"
#include "resample/variable_ratio_path.h"

#include <cstddef>
#include <vector>

namespace engine {

class Resampler {
  public:
    // Lengths in output frames: a crossfade between the paths; and before handing back to the
    // fixed path, the glide back to the source's own speed and the steering onto its lattice.
    static constexpr size_t kCrossfadeFrames = 512;
    static constexpr size_t kGlideFrames = 512;
    static constexpr size_t kSteerFrames = 512;

    // Throws Failure(OutOfMemory) when the library cannot be set up, std::bad_alloc.
    Resampler(int sourceRate, int mixRate, size_t maxBlockFrames);

    // Audio thread: up to `frames` (at most maxBlockFrames) output frames of the source played at
    // `frequency` (source frames per second of output; the source's own rate plays it as it is).
    // Returns fewer when the source is behind (the rest may follow later) or has ended.
    size_t render(float *stereo, size_t frames, int frequency, ResamplerSource &source) noexcept;
    // Every frame of an ended source has been rendered.
    bool ended() const noexcept;

    // Which path plays now (for tests and statistics).
    bool onFixedPath() const noexcept { return phase_ == Phase::fixed; }
    bool onVariablePath() const noexcept { return phase_ == Phase::variable; }

  private:
    enum class Phase { fixed, toVariable, variable, gliding, steering, toFixed };

    void leaveFixed(double speed, ResamplerSource &source) noexcept;
    void steerToFixed() noexcept;
    size_t crossfade(float *stereo, size_t frames, ResamplerSource &source) noexcept;

    const int sourceRate_;
    const double mixRate_;
    const double naturalSpeed_;
    InputWindow window_;
    FixedRatioPath fixed_;
    VariableRatioPath variable_;
    std::vector<float> fromFixed_;
    std::vector<float> fromVariable_;
    Phase phase_ = Phase::fixed;
    size_t faded_ = 0; // frames of the running crossfade done
    size_t left_ = 0;  // frames of gliding or steering still to go
    double steerSpeed_ = 1.0;
    long long delivered_ = 0;
};

} // namespace engine
