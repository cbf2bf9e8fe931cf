/*
 * Sorts a file into song kinds by its first bytes and hands it to the matching loader. DirectMusic
 * segments are refused, and Standard or RIFF-wrapped MIDI goes through track extraction to
 * FluidSynth. Anything libopenmpt does not rule out is loaded as a module. Whole files are read
 * only after the kind is chosen and the size is checked against that kind's limit.
 */
#include "source/loaders.h"

#include "common/failure.h"
#include "source/ffmpeg_stream.h"
#include "source/file_bytes.h"
#include "source/midi_file.h"
#include "source/midi_song.h"
#include "source/module_song.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace engine {
namespace {

// Rates both renderers support.
constexpr int kMinRenderRate = 8000;
constexpr int kMaxRenderRate = 96000;
// Larger songs than these are not loaded into memory.
constexpr std::uint64_t kMaxModuleBytes = 1ull << 30;
constexpr std::uint64_t kMaxMidiBytes = 64ull << 20;

std::vector<std::uint8_t> readWhole(const char *path, std::uint64_t size, std::uint64_t limit) {
    // The size from inspectFile is checked before any read, so a 2 GiB module fails with
    // OutOfMemory without allocating.
    require(size <= limit, Fault::OutOfMemory);
    return readFileBytes(path, static_cast<std::size_t>(size));
}

std::unique_ptr<Producer> loadMidi(const char *path, std::uint64_t size, int renderRate,
                                   bool riffWrapped) {
    std::vector<std::uint8_t> bytes = readWhole(path, size, kMaxMidiBytes);
    if (riffWrapped) {
        ByteRange range = findRiffMidiData(bytes.data(), bytes.size());
        // The tail goes first so range.offset still counts from the start. With offset 20 and size
        // 100 in a 130-byte file, bytes 120..129 go, then 0..19.
        bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(range.offset + range.size),
                    bytes.end());
        bytes.erase(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(range.offset));
    }
    return openMidiSong(extractTracks(bytes.data(), bytes.size()), renderRate);
}

} // namespace

std::unique_ptr<Producer> loadSong(const char *path, int renderRate) {
    require(renderRate >= kMinRenderRate && renderRate <= kMaxRenderRate, Fault::BadArgument);
    const std::uint64_t fileSize = inspectFile(path);
    require(fileSize > 0, Fault::UnknownFormat);

    // At least 16 bytes, so the RIFF form checks, which need 12, always see the form tag; a
    // shorter file just gives fewer bytes.
    std::vector<std::uint8_t> head =
        readFileBytes(path, std::max<std::size_t>(moduleProbeBytes(), 16));
    const std::uint8_t *data = head.data();
    const std::size_t size = head.size();

    // DirectMusic segments need a DirectMusic synthesizer, which this engine does not have.
    require(!startsAsDirectMusicSegment(data, size), Fault::UnknownFormat);
    if (startsAsStandardMidi(data, size)) return loadMidi(path, fileSize, renderRate, false);
    if (startsAsRiffMidi(data, size)) return loadMidi(path, fileSize, renderRate, true);

    // Undecided passes along with Module, and decides how a failed load is reported.
    ModuleProbe probe = probeModule(head, fileSize);
    require(probe != ModuleProbe::NotModule, Fault::UnknownFormat);
    return openModuleSong(readWhole(path, fileSize, kMaxModuleBytes), renderRate, probe);
}

std::unique_ptr<Producer> openStream(const char *path) {
    return openFfmpegStream(path);
}

} // namespace engine
