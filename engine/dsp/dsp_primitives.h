// Small building blocks shared by the effects: delay lines, linear ramps, crossfading taps and the
// guards against subnormal numbers.
#pragma once

#include "common/ramp.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#define VELMORINTH_HAS_MXCSR 1
#endif

namespace engine {

// Subnormal floats are very slow on x86; recursive state decays into them after the music stops.
inline float flushTiny(float v) {
    return std::fabs(v) < 1e-25f ? 0.0f : v;
}
inline double flushTiny(double v) {
    return std::fabs(v) < 1e-30 ? 0.0 : v;
}

// Sets flush-to-zero and denormals-are-zero for the scope, then restores the caller's mode.
class ScopedFlushToZero {
  public:
#ifdef VELMORINTH_HAS_MXCSR
    ScopedFlushToZero() : saved_(_mm_getcsr()) {
        _mm_setcsr(saved_ | 0x8040u);
    }
    ~ScopedFlushToZero() {
        _mm_setcsr(saved_);
    }

  private:
    unsigned saved_;
#endif
};

// A power-of-two ring. Per sample: read the past (delay >= 1), write the present, advance.
class DelayLine {
  public:
    void allocate(size_t minLength) {
        size_t n = 1;
        while (n < minLength + 2)
            n <<= 1;
        buf_.assign(n, 0.0f);
        mask_ = n - 1;
        pos_ = 0;
    }
    size_t length() const { return buf_.size(); }

    // The sample written `delay` samples ago (delay 0: the one written this sample).
    float read(size_t delay) const { return buf_[(pos_ - delay) & mask_]; }
    // Linear interpolation between the two neighbouring samples; delay must not be negative.
    float readFractional(float delay) const {
        const size_t whole = static_cast<size_t>(delay);
        const float frac = delay - static_cast<float>(whole);
        const float a = read(whole);
        return a + (read(whole + 1) - a) * frac;
    }
    void write(float v) { buf_[pos_] = v; }
    void advance() { pos_ = (pos_ + 1) & mask_; }

    // The next n samples at once (n at most the length), as DelayBank's spans.
    void readSpan(size_t delay, int n, float *out) const {
        const size_t at = (pos_ - delay) & mask_;
        const size_t first = std::min(static_cast<size_t>(n), buf_.size() - at);
        std::copy_n(buf_.data() + at, first, out);
        std::copy_n(buf_.data(), static_cast<size_t>(n) - first, out + first);
    }
    void writeSpan(const float *in, int n) {
        const size_t first = std::min(static_cast<size_t>(n), buf_.size() - pos_);
        std::copy_n(in, first, buf_.data() + pos_);
        std::copy_n(in + first, static_cast<size_t>(n) - first, buf_.data());
    }
    void advance(int n) { pos_ = (pos_ + static_cast<size_t>(n)) & mask_; }

  private:
    std::vector<float> buf_;
    size_t mask_ = 0;
    size_t pos_ = 0;
};

// Several delay lines of one length that advance together: one write position for all of them.
template <int Lines> class DelayBank {
  public:
    void allocate(size_t minLength) {
        size_t n = 1;
        while (n < minLength + 2)
            n <<= 1;
        buf_.assign(n * Lines, 0.0f);
        length_ = n;
        mask_ = n - 1;
        pos_ = 0;
    }
    float read(int line, size_t delay) const {
        return buf_[static_cast<size_t>(line) * length_ + ((pos_ - delay) & mask_)];
    }
    void write(int line, float v) { buf_[static_cast<size_t>(line) * length_ + pos_] = v; }
    void advance() { pos_ = (pos_ + 1) & mask_; }

    // The next n samples at once (n at most the length): readSpan gives what read(line, delay)
    // would over n write-advance steps, writeSpan stores what n writes would; advance(n) moves on.
    // A read sees this span's writes only where delay < n, as the step-by-step order would.
    void readSpan(int line, size_t delay, int n, float *out) const {
        const float *base = buf_.data() + static_cast<size_t>(line) * length_;
        const size_t at = (pos_ - delay) & mask_;
        const size_t first = std::min(static_cast<size_t>(n), length_ - at);
        std::copy_n(base + at, first, out);
        std::copy_n(base, static_cast<size_t>(n) - first, out + first);
    }
    void writeSpan(int line, const float *in, int n) {
        float *base = buf_.data() + static_cast<size_t>(line) * length_;
        const size_t first = std::min(static_cast<size_t>(n), length_ - pos_);
        std::copy_n(in, first, base + pos_);
        std::copy_n(in + first, static_cast<size_t>(n) - first, base);
    }
    void advance(int n) { pos_ = (pos_ + static_cast<size_t>(n)) & mask_; }

  private:
    std::vector<float> buf_;
    size_t length_ = 0;
    size_t mask_ = 0;
    size_t pos_ = 0;
};

// A value that glides linearly to a new target over a fixed number of steps.
class LinearRamp {
  public:
    void reset(float v) {
        value_ = target_ = v;
        left_ = 0;
    }
    void setTarget(float target, int steps) {
        if (target == target_) return;
        target_ = target;
        left_ = steps > 0 ? steps : 1;
        step_ = (target_ - value_) / static_cast<float>(left_);
    }
    float next() {
        if (left_ > 0) {
            value_ += step_;
            if (--left_ == 0) value_ = target_;
        }
        return value_;
    }
    float value() const { return value_; }
    float target() const { return target_; }
    bool ramping() const { return left_ > 0; }

  private:
    float value_ = 0.0f;
    float target_ = 0.0f;
    float step_ = 0.0f;
    int left_ = 0;
};

// A read position in a delay line. A new delay is reached by crossfading from the old tap to the
// new one, because a jump of the read position would click.
class CrossfadeTap {
  public:
    void reset(int delay, int fadeFrames) {
        current_ = next_ = target_ = delay;
        fadeFrames_ = fadeFrames > 0 ? fadeFrames : 1;
        fade_ = Ramp();
    }
    void setTarget(int delay) { target_ = delay; }
    int target() const { return target_; }
    int current() const { return current_; }
    bool settled() const { return !fade_.running() && current_ == target_; }

    // `at(delay)` gives the line's sample `delay` samples back.
    template <typename At> float read(At at) {
        if (!fade_.running()) {
            if (target_ == current_) return at(static_cast<size_t>(current_));
            next_ = target_;
            fade_.start(fadeFrames_);
        }
        const float t = fade_.next();
        const float a = at(static_cast<size_t>(current_));
        const float b = at(static_cast<size_t>(next_));
        if (!fade_.running()) current_ = next_;
        return between(a, b, t);
    }

  private:
    int current_ = 1;
    int next_ = 1;
    int target_ = 1;
    int fadeFrames_ = 1;
    Ramp fade_;
};

// Frames over which parameter changes are ramped, and taps crossfaded.
inline int rampFrames(int sampleRate) {
    return sampleRate / 100 > 0 ? sampleRate / 100 : 1;
}
inline int tapFadeFrames(int sampleRate) {
    return sampleRate / 50 > 0 ? sampleRate / 50 : 1;
}

inline float millibelsToGain(int mB) {
    return mB <= -10000 ? 0.0f : std::pow(10.0f, mB / 2000.0f);
}

} // namespace engine
