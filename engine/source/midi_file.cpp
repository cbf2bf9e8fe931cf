/*
 * Recognises MIDI files by their leading chunk tags and finds the Standard MIDI File inside a
 * RIFF-MIDI wrapper. It also rebuilds a Standard MIDI File from only its header and MTrk chunks,
 * passing each track's events through restoreRunningStatus. Every chunk length is checked against
 * the bytes left before it is used, so neither walk reads past the data.
 */
#include "source/midi_file.h"

#include "common/failure.h"
#include "source/midi_running_status.h"

#include <cstring>

namespace engine {
namespace {

// The size check comes first so memcmp never reads past the data.
bool hasTag(const std::uint8_t *data, std::size_t size, std::size_t at, const char (&tag)[5]) {
    return size >= at + 4 && std::memcmp(data + at, tag, 4) == 0;
}

std::uint32_t bigEndian32(const std::uint8_t *p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           std::uint32_t{p[3]};
}

std::uint32_t littleEndian32(const std::uint8_t *p) {
    return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
           (std::uint32_t{p[3]} << 24);
}

// A RIFF form holds its tag at 0, a four-byte length at 4 and the form type at 8, so the checks
// need 12 bytes.
bool isRiffForm(const std::uint8_t *data, std::size_t size, const char (&form)[5]) {
    return hasTag(data, size, 0, "RIFF") && hasTag(data, size, 8, form);
}

void appendTrack(std::vector<std::uint8_t> &smf, const std::uint8_t *events, std::size_t size) {
    std::optional<std::vector<std::uint8_t>> restored = restoreRunningStatus(events, size);
    const std::uint8_t *body = restored ? restored->data() : events;
    const std::size_t length = restored ? restored->size() : size;
    // A track whose rewritten length does not fit the four-byte chunk length is left out.
    if (length > 0xffffffffu) return;
    smf.insert(smf.end(), {'M', 'T', 'r', 'k'});
    for (int shift = 24; shift >= 0; shift -= 8)
        smf.push_back(static_cast<std::uint8_t>(length >> shift));
    smf.insert(smf.end(), body, body + length);
}

} // namespace

bool startsAsStandardMidi(const std::uint8_t *data, std::size_t size) {
    return hasTag(data, size, 0, "MThd");
}

bool startsAsRiffMidi(const std::uint8_t *data, std::size_t size) {
    return isRiffForm(data, size, "RMID");
}

bool startsAsDirectMusicSegment(const std::uint8_t *data, std::size_t size) {
    return isRiffForm(data, size, "DMSG");
}

ByteRange findRiffMidiData(const std::uint8_t *data, std::size_t size) {
    require(startsAsRiffMidi(data, size), Fault::UnknownFormat);
    // Chunks start after the 12-byte RIFF header, and the walk is bounded by size, not by the
    // header's length field. A chunk of length 5 at 12 puts the next one at 12 + 8 + 5 + 1 = 26.
    std::size_t at = 12;
    while (size - at >= 8) {
        std::size_t length = littleEndian32(data + at + 4);
        std::size_t body = at + 8;
        require(length <= size - body, Fault::DamagedFile);
        if (hasTag(data, size, at, "data")) return {body, length};
        at = body + length + (length & 1); // chunks are padded to an even length
        if (at > size) break;
    }
    throw Failure(Fault::DamagedFile);
}

std::vector<std::uint8_t> extractTracks(const std::uint8_t *data, std::size_t size) {
    // 14 bytes are the header chunk's tag and length plus the 6 bytes every header holds. Longer
    // headers are copied whole.
    require(startsAsStandardMidi(data, size) && size >= 14, Fault::DamagedFile);
    std::size_t headerLength = bigEndian32(data + 4);
    require(headerLength >= 6 && headerLength <= size - 8, Fault::DamagedFile);
    std::size_t at = 8 + headerLength;
    std::vector<std::uint8_t> smf(data, data + at);
    int tracks = 0;
    while (size - at >= 8) {
        std::size_t length = bigEndian32(data + at + 4);
        require(length <= size - at - 8, Fault::DamagedFile);
        // Chunks of other kinds are stepped over by their length and left out.
        if (hasTag(data, size, at, "MTrk")) {
            appendTrack(smf, data + at + 8, length);
            ++tracks;
        }
        at += 8 + length;
    }
    require(tracks > 0, Fault::DamagedFile);
    return smf;
}

} // namespace engine
