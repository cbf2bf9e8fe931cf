// Rendering a song's or stream's producer directly, below the engine's mixer.
#pragma once

#include "source/producer.h"

#include <cstddef>
#include <vector>

namespace testing_support {

// Renders until the producer ends (or `maxFrames`), in chunks of `chunk` frames; stereo
// interleaved.
std::vector<float> renderAll(engine::Producer &producer, std::size_t chunk = 4096,
                             std::size_t maxFrames = 20'000'000);

} // namespace testing_support
