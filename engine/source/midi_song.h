// MIDI songs rendered by FluidSynth with a General MIDI SoundFont.
#pragma once

#include "source/loaders.h"

#include <cstdint>
#include <vector>

namespace engine {

// `smf` holds a Standard MIDI File (header and tracks only, see extractTracks). Without a usable
// SoundFont the song cannot be rendered: FMOD_ERR_INIT, as the synthesizer cannot be set up.
LoadResult openMidiSong(std::vector<std::uint8_t> smf, int renderRate);

} // namespace engine
