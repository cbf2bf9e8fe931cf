/*
 * Pulls a producer's stereo output chunk by chunk into one growing buffer until the producer
 * returns nothing or the frame cap is reached.
 */
#include "producer_render.h"

#include <algorithm>

namespace testing_support {

std::vector<float> renderAll(engine::Producer &producer, std::size_t chunk, std::size_t maxFrames) {
    std::vector<float> out;
    std::vector<float> buffer(2 * chunk);
    while (out.size() / 2 < maxFrames) {
        // Asks only for the frames still allowed: with maxFrames 10000 and chunk 4096 the requests
        // are 4096, 4096, then 1808.
        std::size_t got =
            producer.render(buffer.data(), std::min(chunk, maxFrames - out.size() / 2));
        out.insert(out.end(), buffer.begin(),
                   buffer.begin() + static_cast<std::ptrdiff_t>(2 * got));
        if (got == 0) break;
    }
    return out;
}

} // namespace testing_support
