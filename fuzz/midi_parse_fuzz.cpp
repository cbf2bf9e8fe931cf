// libFuzzer harness over the MIDI container code that runs before FluidSynth sees a file: RIFF-MIDI
// unwrapping, chunk walking and running-status repair. Fast enough to explore it deeply, and it
// checks that a cleaned file comes out of a second cleaning unchanged.
#include "common/failure.h"
#include "source/midi_file.h"
#include "source/midi_running_status.h"

#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    try {
        engine::ByteRange range = engine::findRiffMidiData(data, size);
        if (range.offset > size || range.size > size - range.offset) std::abort();
    } catch (const engine::Failure &) {
    }

    engine::restoreRunningStatus(data, size);

    std::vector<std::uint8_t> once;
    try {
        once = engine::extractTracks(data, size);
    } catch (const engine::Failure &) {
        return 0;
    }
    try {
        if (engine::extractTracks(once.data(), once.size()) != once) std::abort();
    } catch (const engine::Failure &) {
        std::abort(); // a cleaned file must clean again
    }
    return 0;
}
