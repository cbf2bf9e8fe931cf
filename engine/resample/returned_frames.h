// Output frames a path has made but its caller gave back (a hand-over that went past its point):
// they are delivered again, in order, before anything new. Room for one block is set aside when
// the path is made, so nothing here allocates while rendering.
#pragma once

#include <cstddef>
#include <cstring>
#include <vector>

namespace engine {

class ReturnedFrames {
  public:
    explicit ReturnedFrames(size_t maxFrames) : frames_(maxFrames * 2) {}

    size_t count() const noexcept { return count_; }
    void clear() noexcept { count_ = 0; }

    // Puts `frames` stereo frames back in front of those already held.
    void giveBack(const float *stereo, size_t frames) noexcept {
        std::memmove(frames_.data() + frames * 2, frames_.data(), count_ * 2 * sizeof(float));
        std::memcpy(frames_.data(), stereo, frames * 2 * sizeof(float));
        count_ += frames;
    }

    // Moves up to `frames` held frames into `stereo`; returns how many.
    size_t takeInto(float *stereo, size_t frames) noexcept {
        const size_t taken = frames < count_ ? frames : count_;
        if (taken == 0) return 0;
        std::memcpy(stereo, frames_.data(), taken * 2 * sizeof(float));
        count_ -= taken;
        std::memmove(frames_.data(), frames_.data() + taken * 2, count_ * 2 * sizeof(float));
        return taken;
    }

  private:
    std::vector<float> frames_;
    size_t count_ = 0;
};

} // namespace engine
