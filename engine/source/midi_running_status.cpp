/*
 * Walks one track event by event, copying each delta time and event to a new buffer. The last
 * channel status is written back in front of the first running-status message after a SysEx or
 * meta event. Every skip is checked against the bytes left. Any event that cannot be stepped over
 * whole makes the function return nullopt.
 */
#include "source/midi_running_status.h"

namespace engine {
namespace {

class TrackReader {
  public:
    TrackReader(const std::uint8_t *data, std::size_t size) : data_(data), size_(size) {}
    bool atEnd() const { return at_ >= size_; }
    std::size_t position() const { return at_; }
    std::uint8_t peek() const { return data_[at_]; }

    // Skips a variable-length quantity (at most four bytes); returns its value, or nullopt.
    std::optional<std::uint32_t> skipQuantity() {
        // Seven bits per byte, with the high bit set on all but the last: 81 00 gives 128. A fifth
        // byte counts as unparseable.
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            if (atEnd()) return std::nullopt;
            std::uint8_t byte = data_[at_++];
            value = (value << 7) | (byte & 0x7f);
            if ((byte & 0x80) == 0) return value;
        }
        return std::nullopt;
    }
    bool skip(std::size_t count) {
        if (count > size_ - at_) return false;
        at_ += count;
        return true;
    }

  private:
    const std::uint8_t *data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// Program change (Cx) and channel pressure (Dx) carry one data byte; every other channel message
// carries two.
int dataBytesOf(std::uint8_t status) {
    std::uint8_t kind = status & 0xf0;
    return kind == 0xc0 || kind == 0xd0 ? 1 : 2;
}

} // namespace

std::optional<std::vector<std::uint8_t>> restoreRunningStatus(const std::uint8_t *track,
                                                              std::size_t size) {
    std::vector<std::uint8_t> out;
    out.reserve(size + 16);
    TrackReader reader(track, size);
    std::uint8_t running = 0;
    bool interrupted = false;
    auto copyFrom = [&](std::size_t start) {
        out.insert(out.end(), track + start, track + reader.position());
    };

    while (!reader.atEnd()) {
        std::size_t start = reader.position();
        // A delta time at the very end has no event after it, which is unparseable too.
        if (!reader.skipQuantity() || reader.atEnd()) return std::nullopt; // delta time
        copyFrom(start);
        start = reader.position();
        std::uint8_t lead = reader.peek();
        if (lead == 0xff) { // meta event: type, length, data
            if (!reader.skip(2)) return std::nullopt;
            auto length = reader.skipQuantity();
            if (!length || !reader.skip(*length)) return std::nullopt;
            interrupted = true;
        } else if (lead == 0xf0 || lead == 0xf7) { // SysEx: length, data
            reader.skip(1);
            auto length = reader.skipQuantity();
            if (!length || !reader.skip(*length)) return std::nullopt;
            interrupted = true;
        } else if (lead >= 0xf0) {
            return std::nullopt; // not an event a file may hold
        } else if (lead & 0x80) {
            running = lead;
            interrupted = false;
            if (!reader.skip(1 + dataBytesOf(lead))) return std::nullopt;
        } else {
            // Data bytes before any status byte have no status to run on.
            if (running == 0) return std::nullopt;
            // For 00 90 3C 40, 00 FF 06 01 41, 00 3C 00, the output matches the input with 90
            // added before the last 3C 00.
            if (interrupted) out.push_back(running);
            interrupted = false;
            if (!reader.skip(dataBytesOf(running))) return std::nullopt;
        }
        copyFrom(start);
    }
    return out;
}

} // namespace engine
