/*
 * Fills the window from the source and trims its past: ensure records a reader's place, then reads
 * a chunk at a time until the wanted frames are held, the source ends or it is behind. Room comes
 * from sliding out frames older than the history kept behind the earliest reading reader.
 */
#include "resample/input_window.h"

#include <algorithm>
#include <cstring>

namespace engine {

// The zero-filled buffer starts holding historyFrames frames, indexed from -historyFrames, so
// silence precedes source frame 0.
InputWindow::InputWindow(size_t historyFrames, size_t spreadFrames, size_t chunkFrames)
    : history_(historyFrames), chunk_(chunkFrames),
      data_((historyFrames + spreadFrames + 2 * chunkFrames) * 2),
      begin_(-static_cast<int64_t>(historyFrames)), held_(historyFrames) {}

void InputWindow::makeRoom() noexcept {
    int64_t earliest = end();
    for (size_t r = 0; r < place_.size(); ++r)
        if (reading_[r]) earliest = std::min(earliest, place_[r]);
    // Clamping keeps the drop between zero and everything held; e.g. begin 0, earliest reader at
    // 20000, history 16384: 3616 frames dropped.
    const int64_t keepFrom = std::clamp(earliest - static_cast<int64_t>(history_), begin_, end());
    const auto drop = static_cast<size_t>(keepFrom - begin_);
    if (drop == 0) return;
    held_ -= drop;
    std::memmove(data_.data(), data_.data() + drop * 2, held_ * 2 * sizeof(float));
    begin_ = keepFrom;
}

size_t InputWindow::ensure(Reader reader, int64_t first, size_t wanted,
                           ResamplerSource &source) noexcept {
    // Recorded before the early return, so the next makeRoom already keeps history behind this
    // place.
    place_[reader] = first;
    if (first < begin_) return 0;
    const size_t capacity = data_.size() / 2;
    while (!ended_ && end() < first + static_cast<int64_t>(wanted)) {
        if (capacity - held_ < chunk_) makeRoom();
        const size_t room = std::min(capacity - held_, chunk_);
        if (room == 0) break;
        bool ended = false;
        const size_t got = std::min(source.read(data_.data() + held_ * 2, room, ended), room);
        held_ += got;
        ended_ = ended;
        if (got == 0) break; // behind for now
    }
    if (first >= end()) return 0;
    return static_cast<size_t>(end() - first);
}

} // namespace engine
