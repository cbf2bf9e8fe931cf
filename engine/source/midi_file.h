// Checks on Standard MIDI Files and their RIFF wrapping (RIFF-MIDI, "RMID"), made before the
// synthesizer sees the data so a damaged file is refused at load rather than playing silence.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

bool startsAsStandardMidi(const std::uint8_t *data, std::size_t size);
bool startsAsRiffMidi(const std::uint8_t *data, std::size_t size);
// A DirectMusic segment: RIFF form "DMSG".
bool startsAsDirectMusicSegment(const std::uint8_t *data, std::size_t size);

struct ByteRange {
    std::size_t offset = 0;
    std::size_t size = 0;
};

// Finds the Standard MIDI File inside a RIFF-MIDI file: the payload of its "data" chunk. Throws
// Failure(UnknownFormat) for data that is not RIFF-MIDI, Failure(DamagedFile) when there is no
// whole "data" chunk.
ByteRange findRiffMidiData(const std::uint8_t *data, std::size_t size);

// Walks the chunks of a Standard MIDI File and keeps only its header and its tracks: chunks of
// other kinds are allowed by the format but not every player skips them. Running status
// interrupted by SysEx or meta events is written out (see restoreRunningStatus). Throws
// Failure(DamagedFile) when the header is unsound, a chunk runs past the end of the data or there
// is no track.
std::vector<std::uint8_t> extractTracks(const std::uint8_t *data, std::size_t size);

} // namespace engine
