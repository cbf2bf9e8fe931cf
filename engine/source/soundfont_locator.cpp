#include "source/soundfont_locator.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

namespace engine {
namespace {

namespace fs = std::filesystem;

bool isRegularFile(const fs::path &path) {
    std::error_code error;
    return fs::is_regular_file(path, error);
}

// A SoundFont 2 file is a RIFF form "sfbk". Checked here so a wrong file is never handed to
// FluidSynth, whose other loaders would complain about it on stderr.
bool isSoundFont(const fs::path &path) {
    if (!isRegularFile(path)) return false;
    std::ifstream in(path, std::ios::binary);
    char head[12] = {};
    if (!in.read(head, sizeof head)) return false;
    return std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "sfbk", 4) == 0;
}

std::string firstSoundFontIn(const fs::path &folder) {
    std::error_code error;
    std::vector<fs::path> found;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const fs::path &path = it->path();
        std::string extension = path.extension().string();
        std::transform(extension.begin(), extension.end(), extension.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (extension == ".sf2" && isSoundFont(path)) found.push_back(path);
    }
    if (found.empty()) return {};
    return std::min_element(found.begin(), found.end())->string();
}

} // namespace

std::string locateSoundFont(const SoundFontPlaces &places) {
    // An explicit choice is honoured even when it names nothing usable: a silent fallback to
    // another SoundFont would hide the mistake.
    if (const char *chosen = std::getenv("VELMORINTH_SOUNDFONT"); chosen != nullptr && *chosen)
        return isSoundFont(chosen) ? std::string(chosen) : std::string();

    if (!places.preferred.empty() && isSoundFont(places.preferred)) return places.preferred;
    for (const std::string &folder : places.folders)
        if (std::string found = firstSoundFontIn(folder); !found.empty()) return found;
    return {};
}

std::string locateSoundFont() {
    return locateSoundFont({"/usr/share/sounds/sf2/default-GM.sf2",
                            {"/usr/share/sounds/sf2", "/usr/share/soundfonts"}});
}

} // namespace engine
