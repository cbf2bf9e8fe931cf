/*
 * Runs the engine between start() and stop(). start() builds the effect system and the mixer and,
 * unless offline, a decode worker and an output; stop() takes them down with the output first. A
 * playable keeps an open function that makes producers. play() wraps a producer in a shared Voice
 * and registers it in slotVoices_, the mixer and the worker. stopSlot() unregisters it and hands
 * the last session reference to the reclaimer, which frees it in tidy(); most control calls begin
 * with tidy() for that reason.
 */
#include "core/session.h"

#include "common/failure.h"
#include "core/decode_worker.h"
#include "core/source_factory.h"
#include "core/voice.h"

#include <algorithm>
#include <string>

namespace engine {
namespace {

// Decoded before a voice is heard, so it starts without a gap.
constexpr size_t kStartFrames = 4096;

// The slots a playable of `kind` may take: streams the program's channels, songs their own.
struct SlotRange {
    // first is inclusive and end is exclusive.
    int first, end;
};
// Songs get slots kMaxChannels up to kSlots, above any program channel. Streams get 0 up to
// channels; with channels 32 they try slots 0 to 31.
SlotRange slotsFor(Playable::Kind kind, int channels) {
    if (kind == Playable::Kind::Song) return {Mixer::kMaxChannels, Mixer::kSlots};
    return {0, channels};
}

} // namespace

Session::Session() : fx_(reclaimer_) {}

Session::~Session() {
    stop();
}

void Session::start(const Setup &setup) {
    setup_ = setup;
    // Prepared even when effects are off, because the mixer only learns whether to use fx_ in the
    // next step.
    fx_.prepare(setup.mixRate, Mixer::kBlockFrames);
    // A null effect pointer means the mix runs without a chain.
    mixer_ = std::make_unique<Mixer>(setup.mixRate, setup.effects ? &fx_ : nullptr, analyzer_,
                                     reclaimer_);
    // Reapplies the gain kept from an earlier session.
    mixer_->setOutputGain(ownGain_.left, ownGain_.right);
    running_ = true;
    // Offline sessions have no worker and no output; renderOffline decodes and mixes on the
    // caller's thread.
    if (setup.output == Output::Offline) return;
    try {
        worker_ = std::make_unique<DecodeWorker>();
        reclaimer_.setAudioRunning(true);
        output_ = setup.output == Output::Device
                      ? openDefaultOutput(*this, setup.mixRate, setup.maxQueueMs)
                      : startSilentOutput(*this, setup.mixRate);
    } catch (...) {
        // Stopping before rethrowing leaves nothing half-started behind the exception.
        stop();
        throw;
    }
    if (!output_) {
        stop();
        throw Failure(Fault::NoOutput);
    }
    // Where the system keeps our volume, the engine's own gain stays out of the way.
    if (output_->hasStreamVolume()) mixer_->setOutputGain(65535, 65535);
    output_->setRelaxed(outputRelaxed_);
}

void Session::stop() {
    // Resetting the output first means nothing is reading the voices, effects or mixer released
    // below.
    output_.reset(); // the audio thread has stopped when this returns
    worker_.reset();
    reclaimer_.setAudioRunning(false);
    for (auto &voice : slotVoices_)
        voice.reset();
    fx_.disableAll();
    // Publishes the emptied chain so the live chain is cleared too.
    fx_.publish();
    mixer_.reset();
    // Runs after the mixer is gone and frees everything retired, including the voices of stopped
    // slots.
    reclaimer_.freeAll();
    systemPaused_ = false;
    chainStaged_ = false;
    running_ = false;
}

// open captures a copy of the path (and, for songs, the mix rate), so later plays can reopen the
// material. The first producer is opened here, so a bad file fails at load; if open throws, the
// playable is destroyed.
std::unique_ptr<Playable> Session::load(Playable::Kind kind, const char *path, bool loop) {
    tidy();
    auto playable = std::make_unique<Playable>();
    playable->kind = kind;
    playable->loop = loop;
    if (kind == Playable::Kind::Song) {
        playable->open = [path = std::string(path), rate = setup_.mixRate] {
            return loadSongSource(path.c_str(), rate);
        };
    } else {
        playable->open = [path = std::string(path)] {
            auto producer = openStreamSource(path.c_str());
            // The voice uses the stream's rate as its starting frequency, so a stream without a
            // rate counts as damaged.
            require(producer->sampleRate() > 0, Fault::DamagedFile);
            return producer;
        };
    }
    playable->unplayed = playable->open();
    return playable;
}

int Session::play(Playable &playable, int channel) {
    tidy();
    // The playable's previous voice stops even when it now goes to another channel.
    stop(playable);
    const int slot = channel == kAnyChannel ? freeSlot(playable.kind) : channel;
    require(slot >= 0, Fault::NoFreeChannel);
    // Played before: start again from the beginning with a fresh producer.
    auto producer = playable.unplayed ? std::move(playable.unplayed) : playable.open();
    auto voice = std::make_shared<Voice>(std::move(producer), playable.loop, setup_.mixRate);
    stopSlot(slot);
    startVoice(slot, voice);
    playable.voice = std::move(voice);
    playable.slot = slot;
    return slot;
}

void Session::stop(Playable &playable) {
    tidy();
    // The slot is only cleared if it still holds this playable's voice; another playable may have
    // taken the channel since.
    if (playable.voice && slotVoices_[static_cast<size_t>(playable.slot)] == playable.voice)
        stopSlot(playable.slot);
    playable.voice.reset();
    playable.slot = -1;
}

Voice *Session::playing(int channel) {
    tidy();
    // Song slots lie above setup_.channels and are never returned here. A voice that has finished
    // also gives null.
    if (channel < 0 || channel >= setup_.channels || !slotPlaying(channel)) return nullptr;
    return slotVoices_[static_cast<size_t>(channel)].get();
}

void Session::setPaused(Voice &voice, bool paused) {
    voice.paused.store(paused, std::memory_order_relaxed);
    if (!paused) wakeOutput();
}

void Session::setFrequency(Voice &voice, int frequency) {
    voice.frequency.store(frequency, std::memory_order_relaxed);
    if (worker_) worker_->replan();
}

void Session::setSystemPaused(bool paused) {
    tidy();
    // A chain rebuilt while paused goes live as the output resumes: one crossfaded swap.
    if (!paused && chainStaged_) {
        fx_.publish();
        chainStaged_ = false;
    }
    systemPaused_ = paused;
    mixer_->setSystemPaused(paused);
    if (!paused) wakeOutput();
}

int Session::enableEffect(unsigned type) {
    tidy();
    const int id = fx_.enable(type);
    if (id >= 0) publishChain();
    return id;
}

void Session::disableEffects() {
    tidy();
    fx_.disableAll();
    publishChain();
}

FxSystem &Session::effects() {
    tidy();
    return fx_;
}

void Session::setOutputVolume(StereoVolume volume) {
    if (output_ && output_->hasStreamVolume()) {
        require(output_->setStreamVolume(volume), Fault::NoOutput);
        return;
    }
    ownGain_ = volume;
    if (mixer_) mixer_->setOutputGain(volume.left, volume.right);
}

StereoVolume Session::outputVolume() const {
    if (output_ && output_->hasStreamVolume()) {
        const auto volume = output_->streamVolume();
        require(volume.has_value(), Fault::NoOutput);
        return *volume;
    }
    return ownGain_;
}

void Session::renderOffline(float *buffer, int frames) {
    tidy();
    // Works in blocks of at most kBlockFrames, so 2.5 blocks of frames become two full blocks and
    // a half block.
    for (int done = 0; done < frames;) {
        const int n = std::min(Mixer::kBlockFrames, frames - done);
        // Decoding ahead on this thread, topped up the same way each block: same calls, same
        // samples.
        for (auto &voice : slotVoices_) {
            // Offline there is no worker, so every voice is filled to its whole ring before each
            // block; the same calls then give the same samples.
            if (voice) voice->decodeAhead(voice->ringFrames());
        }
        // The buffer is interleaved stereo, so an offset of done frames is done*2 floats; done
        // 1024 writes from index 2048.
        mixer_->render(buffer + static_cast<ptrdiff_t>(done) * 2, n);
        done += n;
    }
}

void Session::setOutputRelaxed(bool relaxed) {
    outputRelaxed_ = relaxed;
    if (output_) output_->setRelaxed(relaxed);
}

int Session::latencyMs() const {
    return output_ ? output_->latencyMs() : 0;
}
uint64_t Session::underruns() const {
    return output_ ? output_->underruns() : 0;
}
uint64_t Session::starvations() const {
    return mixer_ ? mixer_->starvations() : 0;
}

// Called from the output's thread. mixer_ exists here because output_ is created after it and
// reset before it.
void Session::renderAudio(float *stereo, int frames) noexcept {
    mixer_->render(stereo, frames);
}

bool Session::idle() const noexcept {
    return mixer_->idle();
}

void Session::wakeOutput() {
    mixer_->noteActivity();
    if (output_) output_->wake();
}

void Session::publishChain() {
    if (systemPaused_) {
        chainStaged_ = true;
        return;
    }
    fx_.publish();
}

bool Session::slotPlaying(int slot) const {
    const auto &voice = slotVoices_[static_cast<size_t>(slot)];
    // Acquire pairs with the release store of finished in Voice::mixInto.
    return voice && !voice->finished.load(std::memory_order_acquire);
}

// A slot whose voice has finished counts as free. Returns -1 when every slot in the range is
// playing.
int Session::freeSlot(Playable::Kind kind) const {
    const SlotRange range = slotsFor(kind, setup_.channels);
    for (int slot = range.first; slot < range.end; ++slot) {
        if (!slotPlaying(slot)) return slot;
    }
    return -1;
}

void Session::startVoice(int slot, const std::shared_ptr<Voice> &voice) {
    // With a worker running, kStartFrames are decoded here first, so the first block has material.
    // Offline, renderOffline does this.
    if (worker_) voice->decodeAhead(kStartFrames);
    slotVoices_[static_cast<size_t>(slot)] = voice;
    mixer_->setSlot(slot, voice.get());
    if (worker_) worker_->add(voice);
    wakeOutput();
}

void Session::stopSlot(int slot) {
    std::shared_ptr<Voice> voice = std::move(slotVoices_[static_cast<size_t>(slot)]);
    if (!voice) return;
    mixer_->setSlot(slot, nullptr);
    if (worker_) worker_->remove(voice.get());
    // The lambda holds the voice alive until the reclaimer frees it, after the mixer has let go of
    // the slot.
    reclaimer_.retire([voice] {});
}

} // namespace engine
