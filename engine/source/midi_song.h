// MIDI songs rendered by FluidSynth with a General MIDI SoundFont.
#pragma once

#include "source/producer.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

// `smf` holds a Standard MIDI File (header and tracks only, see extractTracks). Without a usable
// SoundFont the song cannot be rendered: Fault::NoSynthesizer.
std::unique_ptr<Producer> openMidiSong(std::vector<std::uint8_t> smf, int renderRate);

} // namespace engine
