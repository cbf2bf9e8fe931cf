#include "source/loaders.h"

#include "fmodtypes.h"
#include "source/ffmpeg_stream.h"
#include "source/file_bytes.h"
#include "source/midi_file.h"
#include "source/midi_song.h"
#include "source/module_song.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <vector>

namespace engine {
namespace {

// Rates both renderers support.
constexpr int kMinRenderRate = 8000;
constexpr int kMaxRenderRate = 96000;
// Larger songs than these are not loaded into memory.
constexpr std::uint64_t kMaxModuleBytes = 1ull << 30;
constexpr std::uint64_t kMaxMidiBytes = 64ull << 20;

FileBytes readWhole(const char *path, std::uint64_t size, std::uint64_t limit) {
    if (size > limit) return {FMOD_ERR_MEMORY, {}};
    return readFileBytes(path, static_cast<std::size_t>(size));
}

LoadResult loadMidi(const char *path, std::uint64_t size, int renderRate, bool riffWrapped) {
    FileBytes file = readWhole(path, size, kMaxMidiBytes);
    if (file.error != 0) return {nullptr, file.error};
    std::vector<std::uint8_t> &bytes = file.bytes;
    if (riffWrapped) {
        ByteRange range = findRiffMidiData(bytes.data(), bytes.size());
        if (range.error != 0) return {nullptr, range.error};
        bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(range.offset + range.size),
                    bytes.end());
        bytes.erase(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(range.offset));
    }
    TrackData tracks = extractTracks(bytes.data(), bytes.size());
    if (tracks.error != 0) return {nullptr, tracks.error};
    return openMidiSong(std::move(tracks.smf), renderRate);
}

LoadResult loadSongChecked(const char *path, int renderRate) {
    FileInfo info = inspectFile(path);
    if (info.error != 0) return {nullptr, info.error};
    if (info.size == 0) return {nullptr, FMOD_ERR_FILE_FORMAT};

    FileBytes head = readFileBytes(path, std::max<std::size_t>(moduleProbeBytes(), 16));
    if (head.error != 0) return {nullptr, head.error};
    const std::uint8_t *data = head.bytes.data();
    const std::size_t size = head.bytes.size();

    // DirectMusic segments need a DirectMusic synthesizer, which this engine does not have.
    if (startsAsDirectMusicSegment(data, size)) return {nullptr, FMOD_ERR_FILE_FORMAT};
    if (startsAsStandardMidi(data, size)) return loadMidi(path, info.size, renderRate, false);
    if (startsAsRiffMidi(data, size)) return loadMidi(path, info.size, renderRate, true);

    ModuleProbe probe = probeModule(head.bytes, info.size);
    if (probe == ModuleProbe::NotModule) return {nullptr, FMOD_ERR_FILE_FORMAT};
    FileBytes whole = readWhole(path, info.size, kMaxModuleBytes);
    if (whole.error != 0) return {nullptr, whole.error};
    return openModuleSong(std::move(whole.bytes), renderRate, probe);
}

} // namespace

LoadResult loadSong(const char *path, int renderRate) {
    if (renderRate < kMinRenderRate || renderRate > kMaxRenderRate)
        return {nullptr, FMOD_ERR_INVALID_PARAM};
    try {
        return loadSongChecked(path, renderRate);
    } catch (const std::bad_alloc &) {
        return {nullptr, FMOD_ERR_MEMORY};
    }
}

LoadResult openStream(const char *path) {
    return openFfmpegStream(path);
}

} // namespace engine
