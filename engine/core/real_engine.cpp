// The real engine behind the C interface. Every method runs on the caller's (control) thread; the
// audio thread sees only the Mixer's atomics and voices, the decode thread only its voice list.
#include "core/decode_worker.h"
#include "core/handle_registry.h"
#include "core/mixer.h"
#include "core/reclaimer.h"
#include "core/source_factory.h"
#include "core/voice.h"
#include "dsp/fx_system.h"
#include "engine.h"
#include "engine_stats.h"
#include "output/audio_output.h"
#include "spectrum/spectrum_analyzer.h"

#include <array>
#include <memory>
#include <string>

namespace engine {
namespace {

// Init accepts mix rates in this range, both ends included.
constexpr int kMinMixRate = 4000;
constexpr int kMaxMixRate = 192000;
// SetMixer accepts mixer types 0 through this value.
constexpr int kLastKnownMixer = 11;
// startVoice decodes this many frames before the mixer can see a new voice, but only when a decode
// thread runs.
constexpr size_t kStartFrames = 4096; // decoded before a voice is heard, so it starts without a gap

// path is opened again for every play after the first; voice and channel describe the last play
// until it is stopped.
struct Stream {
    std::string path;
    bool loop = false;
    std::unique_ptr<Producer> unplayed; // the producer opened with the stream, until its first play
    std::shared_ptr<Voice> voice;
    int channel = -1;
};

// slot lies in the song range that starts at Mixer::kMaxChannels, above the channels the program
// addresses.
struct Song {
    std::string path;
    std::unique_ptr<Producer> unplayed;
    std::shared_ptr<Voice> voice;
    int slot = -1;
};

// Its address is the single FFT unit handle, so the pointer is the same on every call and nothing
// is allocated.
char fftUnitToken;

class RealEngine final : public Engine, private AudioSink {
  public:
    // reclaimer_ is declared before fx_, so it is already constructed when fx_ receives it.
    RealEngine() : fx_(reclaimer_) {}
    ~RealEngine() override { Close(); }

    float GetVersion() override { return FMOD_VERSION; }

    // Only three output types are accepted, and only before Init.
    bool SetOutput(int outputType) override {
        if (initialised_) return fail(FMOD_ERR_BUSY);
        if (outputType != FSOUND_OUTPUT_NOSOUND && outputType != FSOUND_OUTPUT_DSOUND &&
            outputType != FSOUND_OUTPUT_NOSOUND_NONREALTIME) {
            return fail(FMOD_ERR_INVALID_PARAM);
        }
        outputType_ = outputType;
        return true;
    }
    bool SetDriver(int driver) override {
        if (initialised_) return fail(FMOD_ERR_BUSY);
        if (driver != 0) return fail(FMOD_ERR_INVALID_PARAM); // only the default device
        return true;
    }
    bool SetMixer(int mixer) override {
        if (initialised_) return fail(FMOD_ERR_BUSY);
        if (mixer < 0 || mixer > kLastKnownMixer) return fail(FMOD_ERR_INVALID_PARAM);
        return true; // every mixer type selects the float mixer
    }
    bool SetHWND(void *) override {
        if (initialised_) return fail(FMOD_ERR_BUSY);
        return true; // no window is needed on this platform
    }
    // bufferMs_ is read only when Init opens the device output.
    bool SetBufferSize(int lenMs) override {
        if (initialised_) return fail(FMOD_ERR_BUSY);
        if (lenMs < 1) return fail(FMOD_ERR_INVALID_PARAM);
        bufferMs_ = lenMs;
        return true;
    }

    // Validates everything before changing any state, so a refused call leaves the engine as it
    // was. Settings given before Init (output type, buffer length, output volume) are applied
    // here. The effect system is handed to the mixer only when the system-channel effects flag is
    // set.
    bool Init(int mixRate, int maxSoftwareChannels, unsigned flags) override {
        if (initialised_) return fail(FMOD_ERR_BUSY);
        if (mixRate < kMinMixRate || mixRate > kMaxMixRate || maxSoftwareChannels < 1 ||
            maxSoftwareChannels > Mixer::kMaxChannels) {
            return fail(FMOD_ERR_INVALID_PARAM);
        }
        mixRate_ = mixRate;
        channels_ = maxSoftwareChannels;
        flags_ = flags;
        fx_.prepare(mixRate, Mixer::kBlockFrames);
        mixer_ =
            std::make_unique<Mixer>(mixRate, fxAllowed() ? &fx_ : nullptr, analyzer_, reclaimer_);
        mixer_->setOutputGain(outputLeft_, outputRight_);

        // Offline rendering gets no decode thread and no audio thread. The reclaimer then stays
        // not running, so retire frees at once and RenderOffline decodes on the caller's thread.
        if (outputType_ != FSOUND_OUTPUT_NOSOUND_NONREALTIME) {
            worker_ = std::make_unique<DecodeWorker>();
            reclaimer_.setAudioRunning(true);
            output_ = outputType_ == FSOUND_OUTPUT_DSOUND
                          ? openDefaultOutput(*this, mixRate, bufferMs_)
                          : startSilentOutput(*this, mixRate);
            // Rolls back in reverse order: stopping the reclaimer frees anything pending, and
            // resetting worker_ joins the decode thread. initialised_ stays false.
            if (!output_) {
                reclaimer_.setAudioRunning(false);
                worker_.reset();
                mixer_.reset();
                return fail(FMOD_ERR_INIT);
            }
        }
        initialised_ = true;
        return true;
    }

    // The order matters: the audio thread stops first and the decode thread second. Only then are
    // the voices, streams, songs and mixer released, so no other thread can still read them. The
    // output type, buffer length and output volume are kept for the next Init.
    void Close() override {
        output_.reset(); // the audio thread has stopped when this returns
        worker_.reset();
        reclaimer_.setAudioRunning(false);
        // slotVoices_ holds the shared owners of the playing voices; they are dropped only after
        // both threads have gone.
        for (auto &voice : slotVoices_)
            voice.reset();
        streams_.clear();
        songs_.clear();
        fx_.disableAll();
        fx_.publish();
        mixer_.reset();
        reclaimer_.freeAll();
        systemPaused_ = false;
        fxStaged_ = false;
        initialised_ = false;
    }

    int GetError() override { return error_; }
    void SetError(int code) override { error_ = code; }

    // The producer is opened here so a bad file is refused at load. It is kept as unplayed, so the
    // first play does not open it again.
    FMUSIC_MODULE *LoadSong(const char *name) override {
        tidy();
        if (!initialised_) return failNull<FMUSIC_MODULE>(FMOD_ERR_UNINITIALIZED);
        if (!name) return failNull<FMUSIC_MODULE>(FMOD_ERR_INVALID_PARAM);
        LoadResult loaded = loadSongSource(name, mixRate_);
        if (!loaded.producer) return failNull<FMUSIC_MODULE>(loaderError(loaded));
        auto song = std::make_unique<Song>();
        song->path = name;
        song->unplayed = std::move(loaded.producer);
        return songs_.add(std::move(song));
    }

    // Stopping this song's previous play first frees its own slot, so replaying a song never needs
    // a second song slot.
    bool PlaySong(FMUSIC_MODULE *mod) override {
        tidy();
        Song *song = findSong(mod);
        if (!song) return false;
        stopSong(*song);
        const int slot = freeSongSlot();
        // All 16 song slots hold unfinished voices.
        if (slot < 0) return fail(FMOD_ERR_CHANNEL_ALLOC);
        auto producer = std::move(song->unplayed);
        if (!producer) {
            LoadResult loaded = loadSongSource(song->path.c_str(), mixRate_);
            if (!loaded.producer) return fail(loaderError(loaded));
            producer = std::move(loaded.producer);
        }
        // Songs never loop at the voice level; only a stream's loop flag reaches its Voice.
        auto voice = std::make_shared<Voice>(std::move(producer), false);
        startVoice(slot, voice);
        song->voice = std::move(voice);
        song->slot = slot;
        return true;
    }

    bool StopSong(FMUSIC_MODULE *mod) override {
        tidy();
        Song *song = findSong(mod);
        if (!song) return false;
        stopSong(*song);
        return true;
    }

    // After erase, the handle is refused by findSong, and the registry never issues it again.
    bool FreeSong(FMUSIC_MODULE *mod) override {
        tidy();
        Song *song = findSong(mod);
        if (!song) return false;
        stopSong(*song);
        songs_.erase(mod);
        return true;
    }

    // Only the loop bit of mode is read, and the last two arguments are ignored. A producer that
    // reports no positive sample rate is refused as a bad file.
    FSOUND_STREAM *StreamOpen(const char *name, unsigned mode, int, int) override {
        tidy();
        if (!initialised_) return failNull<FSOUND_STREAM>(FMOD_ERR_UNINITIALIZED);
        if (!name) return failNull<FSOUND_STREAM>(FMOD_ERR_INVALID_PARAM);
        LoadResult loaded = openStreamSource(name);
        if (!loaded.producer) return failNull<FSOUND_STREAM>(loaderError(loaded));
        if (loaded.producer->sampleRate() <= 0) return failNull<FSOUND_STREAM>(FMOD_ERR_FILE_BAD);
        auto stream = std::make_unique<Stream>();
        stream->path = name;
        stream->loop = (mode & FSOUND_LOOP_NORMAL) != 0;
        stream->unplayed = std::move(loaded.producer);
        return streams_.add(std::move(stream));
    }

    // FSOUND_FREE picks the lowest channel without an unfinished voice; an explicit channel must
    // lie below the count given to Init. Returns the channel used, or -1 with the error set.
    int StreamPlay(int channel, FSOUND_STREAM *handle) override {
        tidy();
        Stream *stream = findStream(handle);
        if (!stream) return -1;
        if (channel != FSOUND_FREE && (channel < 0 || channel >= channels_)) {
            fail(FMOD_ERR_INVALID_PARAM);
            return -1;
        }
        // Stopping this stream's previous play first makes its old channel free again for the
        // FSOUND_FREE search.
        stopStream(*stream);
        const int target = channel == FSOUND_FREE ? freeChannel() : channel;
        if (target < 0) {
            fail(FMOD_ERR_CHANNEL_ALLOC);
            return -1;
        }
        auto producer = std::move(stream->unplayed);
        if (!producer) { // played before: start again from the beginning with a fresh decoder
            LoadResult loaded = openStreamSource(stream->path.c_str());
            if (!loaded.producer) {
                fail(loaderError(loaded));
                return -1;
            }
            producer = std::move(loaded.producer);
        }
        auto voice = std::make_shared<Voice>(std::move(producer), stream->loop);
        // Clears whatever else holds the target, such as a finished voice or another stream's
        // voice. That other stream keeps its voice pointer, but stopStream later sees the slot no
        // longer matches and leaves it alone.
        stopSlot(target);
        startVoice(target, voice);
        stream->voice = std::move(voice);
        stream->channel = target;
        return target;
    }

    bool StreamStop(FSOUND_STREAM *handle) override {
        tidy();
        Stream *stream = findStream(handle);
        if (!stream) return false;
        stopStream(*stream);
        return true;
    }

    bool StreamClose(FSOUND_STREAM *handle) override {
        tidy();
        Stream *stream = findStream(handle);
        if (!stream) return false;
        stopStream(*stream);
        streams_.erase(handle);
        return true;
    }

    // The channel is checked before the pan value, so a channel that is not playing fails even
    // with a valid pan.
    bool SetPan(int channel, int pan) override {
        Voice *voice = playingVoice(channel);
        if (!voice) return false;
        if (pan != FSOUND_STEREOPAN && (pan < 0 || pan > 255)) return fail(FMOD_ERR_INVALID_PARAM);
        voice->pan.store(pan, std::memory_order_relaxed);
        return true;
    }
    bool SetVolume(int channel, int vol) override {
        Voice *voice = playingVoice(channel);
        if (!voice) return false;
        if (vol < 0 || vol > 255) return fail(FMOD_ERR_INVALID_PARAM);
        voice->volume.store(vol, std::memory_order_relaxed);
        return true;
    }
    // The decode thread reads frequency to estimate how fast the voice drains its ring.
    bool SetFrequency(int channel, int freq) override {
        Voice *voice = playingVoice(channel);
        if (!voice) return false;
        if (freq < 1) return fail(FMOD_ERR_INVALID_PARAM);
        voice->frequency.store(freq, std::memory_order_relaxed);
        return true;
    }
    // Returns 0, with the error set, when the channel has no playing voice.
    int GetFrequency(int channel) override {
        Voice *voice = playingVoice(channel);
        return voice ? voice->frequency.load(std::memory_order_relaxed) : 0;
    }
    // Resuming wakes an output that rested while all was quiet.
    bool SetPaused(int channel, bool paused) override {
        if (channel == FSOUND_SYSTEMCHANNEL) return setSystemPaused(paused);
        Voice *voice = playingVoice(channel);
        if (!voice) return false;
        voice->paused.store(paused, std::memory_order_relaxed);
        if (!paused) wakeOutput();
        return true;
    }

    // Effects exist only on the system channel, and only when Init was given the system-channel
    // effects flag. A negative id from fx_.enable means the effect type was refused.
    int FxEnable(int channel, unsigned fx) override {
        if (!checkFxChannel(channel)) return -1;
        const int id = fx_.enable(fx);
        if (id < 0) {
            fail(FMOD_ERR_INVALID_PARAM);
            return -1;
        }
        publishChain();
        return id;
    }
    bool FxDisable(int channel) override {
        if (!checkFxChannel(channel)) return false;
        fx_.disableAll();
        publishChain();
        return true;
    }
    // When effects are not allowed, fxReady returns false without setting an error, and fxResult
    // then sets FMOD_ERR_INVALID_PARAM.
    bool FxSetParamEQ(int fxid, float center, float bandwidth, float gain) override {
        return fxResult(fxReady() && fx_.setParamEQ(fxid, center, bandwidth, gain));
    }
    bool FxSetChorus(int fxid, float wetDryMix, float depth, float feedback, float frequency,
                     int waveform, float delay, int phase) override {
        return fxResult(fxReady() && fx_.setChorus(fxid, wetDryMix, depth, feedback, frequency,
                                                   waveform, delay, phase));
    }
    bool FxSetFlanger(int fxid, float wetDryMix, float depth, float feedback, float frequency,
                      int waveform, float delay, int phase) override {
        return fxResult(fxReady() && fx_.setFlanger(fxid, wetDryMix, depth, feedback, frequency,
                                                    waveform, delay, phase));
    }
    bool FxSetEcho(int fxid, float wetDryMix, float feedback, float leftDelay, float rightDelay,
                   int panDelay) override {
        return fxResult(fxReady() &&
                        fx_.setEcho(fxid, wetDryMix, feedback, leftDelay, rightDelay, panDelay));
    }
    bool FxSetGargle(int fxid, int rateHz, int waveShape) override {
        return fxResult(fxReady() && fx_.setGargle(fxid, rateHz, waveShape));
    }
    bool FxSetI3DL2Reverb(int fxid, int room, int roomHF, float roomRolloffFactor, float decayTime,
                          float decayHFRatio, int reflections, float reflectionsDelay, int reverb,
                          float reverbDelay, float diffusion, float density,
                          float hfReference) override {
        return fxResult(fxReady() &&
                        fx_.setI3DL2Reverb(fxid, room, roomHF, roomRolloffFactor, decayTime,
                                           decayHFRatio, reflections, reflectionsDelay, reverb,
                                           reverbDelay, diffusion, density, hfReference));
    }

    FSOUND_DSPUNIT *DspGetFFTUnit() override {
        return reinterpret_cast<FSOUND_DSPUNIT *>(&fftUnitToken);
    }
    bool DspSetActive(FSOUND_DSPUNIT *unit, bool active) override {
        if (unit != DspGetFFTUnit()) return fail(FMOD_ERR_INVALID_PARAM);
        analyzer_.setActive(active);
        return true;
    }
    float *DspGetSpectrum() override { return analyzer_.spectrum(); }

    // Works before Init: the values are kept and Init passes them to the new mixer. A running
    // mixer ramps to the new gain over one block.
    bool SetOutputVolume(unsigned short left, unsigned short right) override {
        outputLeft_ = left;
        outputRight_ = right;
        if (mixer_) mixer_->setOutputGain(left, right);
        return true;
    }
    bool GetOutputVolume(unsigned short *left, unsigned short *right) override {
        if (!left || !right) return fail(FMOD_ERR_INVALID_PARAM);
        *left = outputLeft_;
        *right = outputRight_;
        return true;
    }

    // buffer must hold 2 * frames floats. frames = 0 renders nothing and succeeds.
    bool RenderOffline(float *buffer, int frames) override {
        tidy();
        if (!initialised_) return fail(FMOD_ERR_UNINITIALIZED);
        if (outputType_ != FSOUND_OUTPUT_NOSOUND_NONREALTIME || !buffer || frames < 0) {
            return fail(FMOD_ERR_INVALID_PARAM);
        }
        for (int done = 0; done < frames;) {
            const int n = std::min(Mixer::kBlockFrames, frames - done);
            // Decoding ahead on this thread, topped up the same way each block: same calls, same
            // samples.
            for (auto &voice : slotVoices_) {
                if (voice) voice->decodeAhead(Voice::kRingFrames);
            }
            // Every block tops up all slotted voices, finished ones included, before it is mixed.
            mixer_->render(buffer + static_cast<ptrdiff_t>(done) * 2, n);
            done += n;
        }
        return true;
    }

    // Statistics for engine_stats.h.
    int latencyMs() const { return output_ ? output_->latencyMs() : 0; }
    // Both statistics report 0 while there is no output or no mixer.
    uint64_t underruns() const { return output_ ? output_->underruns() : 0; }
    uint64_t starvations() const { return mixer_ ? mixer_->starvations() : 0; }

  private:
    // Called on the audio thread. mixer_ always outlives output_: Init creates the mixer first,
    // and Close destroys the output first.
    void renderAudio(float *stereo, int frames) noexcept override {
        mixer_->render(stereo, frames);
    }
    bool idle() const noexcept override { return mixer_->idle(); }
    // Something starts or resumes: an output resting while all was quiet must ask for audio again.
    void wakeOutput() {
        // Resets the quiet count at once, so idle() cannot let the output rest before the audio
        // thread has heard the new voice.
        mixer_->noteActivity();
        if (output_) output_->wake();
    }

    bool fail(int code) {
        error_ = code;
        return false;
    }
    template <typename T> T *failNull(int code) {
        error_ = code;
        return nullptr;
    }
    // A loader that failed without an error code is reported as a format error.
    static int loaderError(const LoadResult &loaded) {
        return loaded.error != 0 ? loaded.error : FMOD_ERR_FILE_FORMAT;
    }
    // Frees what the audio thread has let go of, and the voices of streams and songs that ended.
    void tidy() { reclaimer_.collect(); }

    bool fxAllowed() const { return (flags_ & FSOUND_INIT_ENABLESYSTEMCHANNELFX) != 0; }

    // Sets the error on every failure, so callers just return.
    Stream *findStream(FSOUND_STREAM *handle) {
        if (!initialised_) return failNull<Stream>(FMOD_ERR_UNINITIALIZED);
        Stream *stream = streams_.find(handle);
        return stream ? stream : failNull<Stream>(FMOD_ERR_INVALID_PARAM);
    }
    Song *findSong(FMUSIC_MODULE *handle) {
        if (!initialised_) return failNull<Song>(FMOD_ERR_UNINITIALIZED);
        Song *song = songs_.find(handle);
        return song ? song : failNull<Song>(FMOD_ERR_INVALID_PARAM);
    }

    // A slot with no voice, or with a finished voice, counts as free. Finished voices stay in
    // slotVoices_ until the slot is reused or stopped.
    bool slotPlaying(int slot) const {
        const auto &voice = slotVoices_[static_cast<size_t>(slot)];
        return voice && !voice->finished.load(std::memory_order_acquire);
    }
    // The voice on a channel the program may address, or null with the error set.
    Voice *playingVoice(int channel) {
        tidy();
        if (!initialised_) return failNull<Voice>(FMOD_ERR_UNINITIALIZED);
        if (channel < 0 || channel >= channels_ || !slotPlaying(channel)) {
            return failNull<Voice>(FMOD_ERR_INVALID_PARAM);
        }
        return slotVoices_[static_cast<size_t>(channel)].get();
    }
    // Returns the lowest free program channel, or -1.
    int freeChannel() const {
        for (int c = 0; c < channels_; ++c) {
            if (!slotPlaying(c)) return c;
        }
        return -1;
    }
    // Searches only the song slots, kMaxChannels to kSlots - 1 (128 to 143).
    int freeSongSlot() const {
        for (int s = Mixer::kMaxChannels; s < Mixer::kSlots; ++s) {
            if (!slotPlaying(s)) return s;
        }
        return -1;
    }

    // Decoding runs before the mixer is given the voice, so the audio thread's first read already
    // finds frames. With no decode thread, RenderOffline fills the ring before each block instead.
    void startVoice(int slot, const std::shared_ptr<Voice> &voice) {
        if (worker_) voice->decodeAhead(kStartFrames);
        slotVoices_[static_cast<size_t>(slot)] = voice;
        mixer_->setSlot(slot, voice.get());
        if (worker_) worker_->add(voice);
        wakeOutput();
    }
    // The voice is unpublished from the mixer before it is retired. The lambda holds a copy of the
    // shared pointer, so the voice stays alive until the Reclaimer drops the lambda after a later
    // audio block.
    void stopSlot(int slot) {
        std::shared_ptr<Voice> voice = std::move(slotVoices_[static_cast<size_t>(slot)]);
        if (!voice) return;
        mixer_->setSlot(slot, nullptr);
        if (worker_) worker_->remove(voice.get());
        reclaimer_.retire([voice] {});
    }
    void stopStream(Stream &stream) {
        // The slot is stopped only if this stream's voice is still there, since another play may
        // have taken the channel since.
        if (stream.voice && slotVoices_[static_cast<size_t>(stream.channel)] == stream.voice) {
            stopSlot(stream.channel);
        }
        stream.voice.reset();
        stream.channel = -1;
    }
    void stopSong(Song &song) {
        if (song.voice && slotVoices_[static_cast<size_t>(song.slot)] == song.voice) {
            stopSlot(song.slot);
        }
        song.voice.reset();
        song.slot = -1;
    }

    // Pausing sets only the flag; the mixer fades the system channel out over one block and then
    // stops mixing voices.
    bool setSystemPaused(bool paused) {
        tidy();
        if (!initialised_) return fail(FMOD_ERR_UNINITIALIZED);
        // A chain rebuilt while paused goes live as the output resumes: one crossfaded swap.
        if (!paused && fxStaged_) {
            fx_.publish();
            fxStaged_ = false;
        }
        systemPaused_ = paused;
        mixer_->setSystemPaused(paused);
        if (!paused) wakeOutput();
        return true;
    }

    bool checkFxChannel(int channel) {
        tidy();
        if (!initialised_) return fail(FMOD_ERR_UNINITIALIZED);
        // Only the system channel carries effects, and only when Init was given the flag that
        // allows them.
        if (channel != FSOUND_SYSTEMCHANNEL || !fxAllowed()) return fail(FMOD_ERR_INVALID_PARAM);
        return true;
    }
    // While the system channel is paused, chain changes are staged; setSystemPaused publishes them
    // on resume.
    void publishChain() {
        if (systemPaused_) {
            fxStaged_ = true;
            return;
        }
        fx_.publish();
    }
    bool fxReady() {
        tidy();
        if (!initialised_) {
            error_ = FMOD_ERR_UNINITIALIZED;
            return false;
        }
        return fxAllowed();
    }
    // Leaves FMOD_ERR_UNINITIALIZED in place when that was the cause.
    bool fxResult(bool ok) {
        if (!ok && initialised_) error_ = FMOD_ERR_INVALID_PARAM;
        return ok;
    }

    // Settings kept across Close, as the program set them.
    int outputType_ = FSOUND_OUTPUT_DSOUND;
    int bufferMs_ = 250;
    unsigned short outputLeft_ = 65535, outputRight_ = 65535;

    int error_ = FMOD_ERR_NONE;
    bool initialised_ = false;
    int mixRate_ = 44100;
    int channels_ = 0;
    unsigned flags_ = 0;
    bool systemPaused_ = false;
    // fxStaged_ records a chain change made while paused that is not yet published.
    bool fxStaged_ = false;

    // Declared in the order they may be destroyed last to first.
    Reclaimer reclaimer_;
    // Destroyed in reverse order: output_ first and reclaimer_ last. The destructor runs Close
    // before any of them is destroyed.
    SpectrumAnalyzer analyzer_;
    FxSystem fx_;
    std::unique_ptr<Mixer> mixer_;
    std::unique_ptr<DecodeWorker> worker_;
    std::array<std::shared_ptr<Voice>, Mixer::kSlots> slotVoices_;
    HandleRegistry<Stream, FSOUND_STREAM> streams_;
    HandleRegistry<Song, FMUSIC_MODULE> songs_;
    std::unique_ptr<AudioOutput> output_;
};

// A function-local static: constructed on first use and destroyed at program exit, which runs
// Close.
RealEngine &theEngine() {
    static RealEngine engine;
    return engine;
}

} // namespace

Engine &realEngine() {
    return theEngine();
}

} // namespace engine

extern "C" {
// These statistics entry points go through the same engine instance as the engine interface.
int VELMORINTH_GetOutputLatencyMs(void) {
    return engine::theEngine().latencyMs();
}
unsigned long long VELMORINTH_GetUnderrunCount(void) {
    return engine::theEngine().underruns();
}
unsigned long long VELMORINTH_GetDecodeStarvationCount(void) {
    return engine::theEngine().starvations();
}
}
