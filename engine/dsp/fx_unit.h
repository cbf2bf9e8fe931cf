// One effect unit of the chain, and the shell every unit shares. The control thread posts parameter
// sets; the audio thread takes the newest once per block and the unit ramps towards it, so a
// slider move never clicks. When a chain replaces another, a unit can take over the running state
// of its predecessor of the same type, so reverb and echo tails carry on.
#pragma once

#include "common/mailbox.h"
#include "dsp/fx_params.h"

#include <utility>

namespace engine {

class FxUnit {
  public:
    explicit FxUnit(FxType type) : type_(type) {}
    virtual ~FxUnit() = default;
    FxUnit(const FxUnit &) = delete;
    FxUnit &operator=(const FxUnit &) = delete;

    FxType type() const { return type_; }

    // Audio thread: takes the newest parameter set if one arrived, then works on interleaved
    // stereo in place.
    virtual void process(float *stereo, int frames) noexcept = 0;

    // Audio thread: continues the sound of `previous`, a unit of the same type and sample rate that
    // this one replaces, by taking over its running state (delay lines, filter memories, LFO
    // phases, smoothed values). This unit keeps its own parameters and ramps to them from there.
    virtual void takeOver(FxUnit &previous) noexcept = 0;

  private:
    FxType type_;
};

// A unit that takes parameter sets of type Params.
template <typename Params> class ParamUnit : public FxUnit {
  public:
    ParamUnit(FxType type, const Params &initial)
        : FxUnit(type), inbox_(initial), posted_(inbox_), arrived_(inbox_), params_(initial) {}

    // Control thread.
    void post(const Params &params) { posted_.publish(params); }

  protected:
    // Audio thread: true when a new parameter set arrived since the last call.
    bool takeParams() noexcept {
        if (!arrived_.take()) return false;
        params_ = arrived_.current();
        return true;
    }
    const Params &params() const { return params_; }

  private:
    Mailbox<Params> inbox_;
    typename Mailbox<Params>::Writer posted_;
    typename Mailbox<Params>::Reader arrived_;
    Params params_;
};

// The parameter take-up and the hand-over, written once. `Unit` holds only its DSP, reached by
// this class (a friend of it):
//   State state_;                       everything that sounds on: delay lines, filter memories,
//                                       LFO phases, ramps. Handed over whole between chains.
//   void apply() noexcept;              turns params() into targets for the state's ramps and
//                                       filters; runs after a new set arrived or a hand-over.
//   void render(float *, int) noexcept; the DSP on interleaved stereo in place.
template <typename Unit, typename Params> class EffectUnit : public ParamUnit<Params> {
  public:
    using ParamUnit<Params>::ParamUnit;

    void process(float *stereo, int frames) noexcept final {
        if (this->takeParams() || applyPending_) unit().apply();
        applyPending_ = false;
        unit().render(stereo, frames);
    }

    void takeOver(FxUnit &previous) noexcept final {
        using std::swap;
        swap(unit().state_, static_cast<Unit &>(previous).state_);
        applyPending_ = true;
    }

  private:
    Unit &unit() noexcept { return static_cast<Unit &>(*this); }
    bool applyPending_ = false;
};

} // namespace engine
