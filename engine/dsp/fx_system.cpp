/*
 * Keeps the staged effect chain on the control thread and runs the published one on the audio
 * thread. enable() and the set functions edit slots; publish() builds fresh units from every slot
 * and swaps the chain into the atomic pending pointer. The audio thread's process() picks it up at
 * the start of its next block, hands state over or crossfades, and sends the old chain back
 * through the finished ring, which the next publish() drains into the reclaimer. Parameter changes
 * are stored in the slot and, once published, posted to the live unit as well.
 */
#include "dsp/fx_system.h"

#include "common/ramp.h"
#include "common/reclaimer.h"
#include "common/spsc_ring.h"
#include "dsp/dsp_primitives.h"
#include "dsp/echo.h"
#include "dsp/gargle.h"
#include "dsp/i3dl2_reverb.h"
#include "dsp/modulated_delay.h"
#include "dsp/param_eq.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <variant>
#include <vector>

namespace engine {
namespace {

using AnyParams =
    std::variant<ParamEqParams, ModDelayParams, EchoParams, GargleParams, ReverbParams>;

// An immutable sequence of units. The audio thread runs it; the control thread builds it.
struct FxChain {
    std::vector<std::unique_ptr<FxUnit>> units;
};

// A unit of the staged chain as the control thread sees it: its parameters, and the live unit
// that runs them once the chain has been published.
struct Slot {
    int id;
    FxType type;
    AnyParams params;
    // Points into the chain last built by publish(); it is null before the first publish after
    // enable(), so a set call then only stores the parameters.
    FxUnit *live = nullptr;
};

bool knownType(unsigned type) {
    // Values between the enumerators, such as 1 or 2, reach the final return false.
    switch (static_cast<FxType>(type)) {
    case FxType::Chorus:
    case FxType::Echo:
    case FxType::Flanger:
    case FxType::Gargle:
    case FxType::I3DL2Reverb:
    case FxType::ParamEq:
        return true;
    }
    return false;
}

AnyParams defaultsFor(FxType type) {
    switch (type) {
    case FxType::Chorus:
        return ModDelayParams{};
    case FxType::Flanger:
        return flangerDefaults();
    case FxType::Echo:
        return EchoParams{};
    case FxType::Gargle:
        return GargleParams{};
    case FxType::I3DL2Reverb:
        return ReverbParams{};
    case FxType::ParamEq:
        // ParamEq leaves the switch so that every path ends in a return.
        break;
    }
    return ParamEqParams{};
}

std::unique_ptr<FxUnit> makeUnit(const Slot &slot, int sampleRate) {
    switch (slot.type) {
    case FxType::Chorus:
    case FxType::Flanger:
        // Chorus and flanger share one class, told apart by the type; std::get matches because a
        // slot's parameters only ever take its own type's set.
        return std::make_unique<ModulatedDelayUnit>(slot.type, sampleRate,
                                                    std::get<ModDelayParams>(slot.params));
    case FxType::Echo:
        return std::make_unique<EchoUnit>(sampleRate, std::get<EchoParams>(slot.params));
    case FxType::Gargle:
        return std::make_unique<GargleUnit>(sampleRate, std::get<GargleParams>(slot.params));
    case FxType::I3DL2Reverb:
        return std::make_unique<ReverbUnit>(sampleRate, std::get<ReverbParams>(slot.params));
    case FxType::ParamEq:
        break;
    }
    return std::make_unique<ParamEqUnit>(sampleRate, std::get<ParamEqParams>(slot.params));
}

void runUnits(const FxChain *chain, size_t from, float *stereo, int frames) noexcept {
    if (!chain) return;
    for (size_t i = from; i < chain->units.size(); ++i)
        chain->units[i]->process(stereo, frames);
}

size_t unitCount(const FxChain *chain) {
    return chain ? chain->units.size() : 0;
}

} // namespace

struct FxSystem::Impl {
    explicit Impl(Reclaimer &r) : reclaimer(r) {}

    Reclaimer &reclaimer;
    int sampleRate = 44100;
    // Also the block size process() splits into, and so the size scratch holds: two floats per
    // frame.
    int maxBlockFrames = 4096;
    int nextId = 0;
    std::vector<Slot> staged;

    // Control -> audio: the newest published chain, not yet taken. Audio -> control: chains the
    // audio thread has finished with. Each publish drains the ring first and adds at most one
    // chain to it later, so it never fills.
    std::atomic<FxChain *> pending{nullptr};
    SpscRing<FxChain *> finished{64};
    SpscRing<FxChain *>::Writer finishedByAudio{finished};
    SpscRing<FxChain *>::Reader finishedToRetire{finished};

    // Audio thread only.
    FxChain *running = nullptr;
    std::vector<float> scratch;

    Slot *find(int id, FxType type) {
        // Ids are unique, so the first match decides; an id of another type gives nullptr, which
        // makes its setter return false.
        for (Slot &s : staged)
            if (s.id == id) return s.type == type ? &s : nullptr;
        return nullptr;
    }

    void retire(FxChain *chain) {
        // Chains the audio thread has let go of are deleted through the reclaimer, not here.
        if (chain) reclaimer.retire([chain] { delete chain; });
    }
    void drainFinished() {
        FxChain *chain = nullptr;
        while (finishedToRetire.read(&chain, 1) == 1)
            retire(chain);
    }
    // Only while no audio thread runs process().
    void dropEverything() {
        drainFinished();
        // Deleted at once, not through the reclaimer, as this runs only while no audio thread is
        // in process().
        delete pending.exchange(nullptr, std::memory_order_acq_rel);
        delete running;
        running = nullptr;
    }

    void processBlock(float *stereo, int frames) noexcept;
};

// The first block after a publish runs both chains and crossfades from the old output to the new.
// Units at the head of the new chain that match the old chain's head type for type take over their
// predecessors' state instead, so re-enabling the same effects keeps reverb and echo tails and
// needs no crossfade at all.
void FxSystem::Impl::processBlock(float *stereo, int frames) noexcept {
    // exchange empties pending as it takes it, so each published chain is taken once; of several
    // publishes before this block, only the newest is still there.
    FxChain *next = pending.exchange(nullptr, std::memory_order_acq_rel);
    if (!next) {
        runUnits(running, 0, stereo, frames);
        return;
    }
    FxChain *old = running;
    const size_t oldCount = unitCount(old);
    const size_t newCount = next->units.size();
    size_t shared = 0;
    // Example: old Echo, Reverb and new Echo, Reverb, ParamEq share two units, whose state moves
    // over; only the ParamEq is then crossfaded in. Old Echo and new Reverb share none.
    while (shared < oldCount && shared < newCount &&
           old->units[shared]->type() == next->units[shared]->type()) {
        next->units[shared]->takeOver(*old->units[shared]);
        ++shared;
    }
    // The shared head runs once, before the copy, so both tails start from the same signal.
    for (size_t i = 0; i < shared; ++i)
        next->units[i]->process(stereo, frames);
    if (shared < oldCount || shared < newCount) {
        float *oldOut = scratch.data();
        std::copy_n(stereo, 2 * frames, oldOut);
        runUnits(old, shared, oldOut, frames);
        runUnits(next, shared, stereo, frames);
        // The crossfade lasts this one block; later blocks run only the new chain.
        Ramp crossfade(frames);
        for (int n = 0; n < frames; ++n) {
            const float t = crossfade.next();
            for (int ch = 0; ch < 2; ++ch)
                stereo[2 * n + ch] = between(oldOut[2 * n + ch], stereo[2 * n + ch], t);
        }
    }
    running = next;
    // The old chain goes back to the control thread, which retires it when publish() or
    // dropEverything() next drains the ring.
    if (old) finishedByAudio.write(&old, 1);
}

FxSystem::FxSystem(Reclaimer &reclaimer) : impl_(std::make_unique<Impl>(reclaimer)) {
    // Sized for the default block so that process() works before prepare().
    impl_->scratch.assign(2 * static_cast<size_t>(impl_->maxBlockFrames), 0.0f);
}

FxSystem::~FxSystem() {
    impl_->dropEverything();
}

void FxSystem::prepare(int sampleRate, int maxBlockFrames) {
    // Both chains and all slots go, but nextId keeps counting, so ids from before never match a
    // new slot.
    impl_->dropEverything();
    impl_->staged.clear();
    impl_->sampleRate = sampleRate > 0 ? sampleRate : 44100;
    impl_->maxBlockFrames = maxBlockFrames > 0 ? maxBlockFrames : 4096;
    impl_->scratch.assign(2 * static_cast<size_t>(impl_->maxBlockFrames), 0.0f);
}

int FxSystem::enable(unsigned type) {
    // Returns -1 for an unknown type; a new unit goes at the end of the staged chain and takes
    // part only from the next publish().
    if (!knownType(type)) return -1;
    const auto fxType = static_cast<FxType>(type);
    const int id = impl_->nextId++;
    impl_->staged.push_back({id, fxType, defaultsFor(fxType)});
    return id;
}

void FxSystem::disableAll() {
    // Takes effect on the next publish(); until then the running chain keeps playing, and the old
    // ids are no longer found.
    impl_->staged.clear();
}

void FxSystem::publish() {
    impl_->drainFinished();
    auto chain = std::make_unique<FxChain>();
    // Every unit is new; state survives a publish only through the audio thread's takeOver().
    for (Slot &slot : impl_->staged) {
        chain->units.push_back(makeUnit(slot, impl_->sampleRate));
        slot.live = chain->units.back().get();
    }
    // A chain the audio thread never took is ours again and can go at once.
    impl_->retire(impl_->pending.exchange(chain.release(), std::memory_order_acq_rel));
}

namespace {
template <typename Params> bool store(Slot *slot, const Params &params) {
    if (!slot) return false;
    slot->params = params;
    // The cast holds because find() matched the slot's type to the setter, and each setter passes
    // that type's Params.
    if (slot->live) static_cast<ParamUnit<Params> *>(slot->live)->post(params);
    return true;
}
} // namespace

bool FxSystem::setParamEQ(int id, float center, float bandwidth, float gain) {
    return store(impl_->find(id, FxType::ParamEq), clamped(ParamEqParams{center, bandwidth, gain}));
}

bool FxSystem::setChorus(int id, float wetDryMix, float depth, float feedback, float frequency,
                         int waveform, float delay, int phase) {
    return store(impl_->find(id, FxType::Chorus),
                 clampedChorus({wetDryMix, depth, feedback, frequency, waveform, delay, phase}));
}

bool FxSystem::setFlanger(int id, float wetDryMix, float depth, float feedback, float frequency,
                          int waveform, float delay, int phase) {
    return store(impl_->find(id, FxType::Flanger),
                 clampedFlanger({wetDryMix, depth, feedback, frequency, waveform, delay, phase}));
}

bool FxSystem::setEcho(int id, float wetDryMix, float feedback, float leftDelay, float rightDelay,
                       int panDelay) {
    return store(impl_->find(id, FxType::Echo),
                 clamped(EchoParams{wetDryMix, feedback, leftDelay, rightDelay, panDelay}));
}

bool FxSystem::setGargle(int id, int rateHz, int waveShape) {
    return store(impl_->find(id, FxType::Gargle), clamped(GargleParams{rateHz, waveShape}));
}

bool FxSystem::setI3DL2Reverb(int id, int room, int roomHF, float roomRolloffFactor,
                              float decayTime, float decayHFRatio, int reflections,
                              float reflectionsDelay, int reverb, float reverbDelay,
                              float diffusion, float density, float hfReference) {
    return store(impl_->find(id, FxType::I3DL2Reverb),
                 clamped(ReverbParams{room, roomHF, roomRolloffFactor, decayTime, decayHFRatio,
                                      reflections, reflectionsDelay, reverb, reverbDelay, diffusion,
                                      density, hfReference}));
}

void FxSystem::process(float *stereo, int frames) noexcept {
    ScopedFlushToZero ftz;
    const int block = impl_->maxBlockFrames;
    // Each block checks pending afresh, so a publish can take effect part way through a call. For
    // 10000 frames with blocks of 4096: 4096, 4096 and 1808.
    for (int done = 0; done < frames; done += block)
        impl_->processBlock(stereo + 2 * done, std::min(block, frames - done));
}

} // namespace engine
