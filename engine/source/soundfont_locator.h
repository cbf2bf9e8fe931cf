// Where the General MIDI SoundFont for MIDI songs is found at run time.
#pragma once

#include <string>
#include <vector>

namespace engine {

// The environment variable VELMORINTH_SOUNDFONT names the SoundFont to use, if set. Otherwise
// /usr/share/sounds/sf2/default-GM.sf2, then the first other .sf2 file (by name) in
// /usr/share/sounds/sf2/ and then in /usr/share/soundfonts/. Only SoundFont 2 files count.
// Returns "" when none is found.
std::string locateSoundFont();

// The same search over other places: `preferred` first, then the folders in order.
struct SoundFontPlaces {
    std::string preferred;
    std::vector<std::string> folders;
};
std::string locateSoundFont(const SoundFontPlaces &places);

} // namespace engine
