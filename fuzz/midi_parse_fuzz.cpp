// libFuzzer harness over the MIDI container code that runs before FluidSynth sees a file: RIFF-MIDI
// unwrapping, chunk walking and running-status repair. Fast enough to explore it deeply, and it
// checks that a cleaned file comes out of a second cleaning unchanged.
#include "source/midi_file.h"
#include "source/midi_running_status.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    engine::ByteRange range = engine::findRiffMidiData(data, size);
    if (range.error == 0 && (range.offset > size || range.size > size - range.offset)) std::abort();

    engine::restoreRunningStatus(data, size);

    engine::TrackData once = engine::extractTracks(data, size);
    if (once.error != 0) return 0;
    engine::TrackData twice = engine::extractTracks(once.smf.data(), once.smf.size());
    if (twice.error != 0 || twice.smf != once.smf) std::abort();
    return 0;
}
