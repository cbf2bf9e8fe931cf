// The floating-point state the sound engine runs in: every exception masked, rounding to nearest.
// The state found at construction comes back at destruction.
#pragma once

#include <cfenv>

class FloatingPointEnvironment {
  public:
    FloatingPointEnvironment() {
        std::feholdexcept(&saved_);
        std::fesetround(FE_TONEAREST);
    }
    ~FloatingPointEnvironment() { std::fesetenv(&saved_); }
    FloatingPointEnvironment(const FloatingPointEnvironment &) = delete;
    FloatingPointEnvironment &operator=(const FloatingPointEnvironment &) = delete;

  private:
    std::fenv_t saved_;
};
