// One effect unit of the chain. The control thread posts parameter sets; the audio thread takes the
// newest once per block and ramps towards it, so a slider move never clicks.
#pragma once

#include "core/mailbox.h"
#include "dsp/fx_params.h"

namespace engine {

class FxUnit {
  public:
    explicit FxUnit(FxType type) : type_(type) {}
    virtual ~FxUnit() = default;
    FxUnit(const FxUnit &) = delete;
    FxUnit &operator=(const FxUnit &) = delete;

    FxType type() const { return type_; }

    // Audio thread: works on interleaved stereo in place.
    virtual void process(float *stereo, int frames) noexcept = 0;

    // Audio thread: continues the sound of `previous`, a unit of the same type and sample rate that
    // this one replaces, by taking over its running state (delay lines, filter memories, LFO
    // phases, smoothed values). This unit keeps its own parameters and ramps to them from there.
    virtual void takeOver(FxUnit &previous) noexcept = 0;

  private:
    FxType type_;
};

template <typename Params> class ParamUnit : public FxUnit {
  public:
    ParamUnit(FxType type, const Params &initial)
        : FxUnit(type), inbox_(initial), params_(initial) {}

    // Control thread.
    void post(const Params &params) { inbox_.publish(params); }

  protected:
    // Audio thread: true when a new parameter set arrived since the last call.
    bool takeParams() noexcept {
        if (!inbox_.take()) return false;
        params_ = inbox_.current();
        return true;
    }
    const Params &params() const { return params_; }

  private:
    Mailbox<Params> inbox_;
    Params params_;
};

} // namespace engine
