// Some MIDI files go on in running status after a SysEx or meta event, which the Standard MIDI
// File rules say ends it. FluidSynth follows the rule and drops such notes; writing the status
// byte out again keeps them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace engine {

// Returns the track's events with an explicit status byte wherever a channel message relies on a
// running status that a SysEx or meta event had interrupted; nullopt when the events cannot be
// parsed (the track is then best left as it is).
std::optional<std::vector<std::uint8_t>> restoreRunningStatus(const std::uint8_t *track,
                                                              std::size_t size);

} // namespace engine
