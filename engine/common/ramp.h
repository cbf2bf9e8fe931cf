// The one way the engine moves between two values without a click: a linear ramp over a fixed
// number of steps (samples or frames). Step k (counted from 0) of an n-step ramp stands at
// (k + 1) / n: the first step has already moved and the last lands on the target, so ramps that
// follow each other neither repeat nor skip a value. Used for gains (voices, the system channel's
// pause, the output gain), crossfades between two signals (effect chains, delay taps) and
// envelope changes.
#pragma once

namespace engine {

class Ramp {
  public:
    Ramp() = default;
    explicit Ramp(int steps) noexcept { start(steps); }

    // Begins a ramp of `steps` steps (at least one).
    void start(int steps) noexcept {
        steps_ = steps > 0 ? steps : 1;
        left_ = steps_;
    }
    bool running() const noexcept { return left_ > 0; }

    // Where the next step stands, in (0, 1]; 1 once the ramp has ended.
    float next() noexcept {
        if (left_ == 0) return 1.0f;
        const float t = static_cast<float>(steps_ - left_ + 1) / static_cast<float>(steps_);
        --left_;
        return t;
    }

  private:
    int steps_ = 1;
    int left_ = 0;
};

// The value a ramp from `from` to `to` has at position `t`.
inline float between(float from, float to, float t) noexcept {
    return from + (to - from) * t;
}

} // namespace engine
