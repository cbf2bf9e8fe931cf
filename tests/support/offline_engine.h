// An engine session rendering offline through the C interface, for tests that measure what the
// device would get.
#pragma once

#include "dsp/peak_limiter.h"

#include <vector>

namespace testing_support {

inline constexpr int kRate = 44100;
// What the engine renders lags the mix by the output limiter's look-ahead.
inline constexpr int kLookAhead = engine::PeakLimiter::lookAheadFrames(kRate);

// An initialised offline engine; closes it again at the end and puts the output type and the
// output volume back as a fresh run has them.
class OfflineEngine {
  public:
    explicit OfflineEngine(int channels = 32, unsigned flags = 0, int rate = kRate);
    ~OfflineEngine();
    OfflineEngine(const OfflineEngine &) = delete;
    OfflineEngine &operator=(const OfflineEngine &) = delete;
    bool ok = false;
};

// Renders the next `frames` frames offline, stereo interleaved; a failed render fails the test.
std::vector<float> render(int frames);

} // namespace testing_support
