// The real engine behind the C interface: it checks every argument against the interface's rules,
// maps handles to the session's playables and hands the call on to the session (core/). Every
// failure is thrown as a Failure; fmod.cpp turns it into the error code. Every method runs on the
// caller's (control) thread.
#include "api/engine.h"
#include "api/engine_stats.h"
#include "common/failure.h"
#include "common/handle_registry.h"
#include "core/session.h"
#include "core/voice.h"
#include "dsp/fx_params.h"
#include "fmodtypes.h"

#include <memory>

namespace engine {

// The effect types as the chain numbers them are the interface's own constants.
static_assert(static_cast<unsigned>(FxType::Chorus) == FSOUND_FX_CHORUS);
static_assert(static_cast<unsigned>(FxType::Echo) == FSOUND_FX_ECHO);
static_assert(static_cast<unsigned>(FxType::Flanger) == FSOUND_FX_FLANGER);
static_assert(static_cast<unsigned>(FxType::Gargle) == FSOUND_FX_GARGLE);
static_assert(static_cast<unsigned>(FxType::I3DL2Reverb) == FSOUND_FX_I3DL2REVERB);
static_assert(static_cast<unsigned>(FxType::ParamEq) == FSOUND_FX_PARAMEQ);
// These let the interface's numbers reach the session unchanged: FxEnable hands `fx` on as it is,
// SetPan stores FSOUND_STEREOPAN as given, and StreamPlay passes FSOUND_FREE as the session's
// any-channel value.
static_assert(kStereoPan == FSOUND_STEREOPAN);
static_assert(Session::kAnyChannel == FSOUND_FREE);

namespace {

// Bounds are inclusive: 4000 and 192000 pass, 3999 fails Init with BadArgument.
constexpr int kMinMixRate = 4000;
constexpr int kMaxMixRate = 192000;
// Mixer types 0 through 11 are accepted; anything else is BadArgument.
constexpr int kLastKnownMixer = 11;

// Only its address is used, as the single FFT unit handle; its content is never read.
char fftUnitToken;

// Set-up calls must come before Init; playback, effect and DSP calls need it running. Each check
// throws a Failure before anything changes.
class RealEngine final : public Engine {
  public:
    // Stops the session and drops all handles before the members themselves are destroyed.
    ~RealEngine() override { Close(); }

    float GetVersion() override { return FMOD_VERSION; }

    // Only remembered here; it takes effect at the next Init.
    bool SetOutput(int outputType) override {
        requireStopped();
        require(outputType == FSOUND_OUTPUT_NOSOUND || outputType == FSOUND_OUTPUT_DSOUND ||
                    outputType == FSOUND_OUTPUT_NOSOUND_NONREALTIME,
                Fault::BadArgument);
        outputType_ = outputType;
        return true;
    }
    bool SetDriver(int driver) override {
        requireStopped();
        require(driver == 0, Fault::BadArgument); // only the default device
        return true;
    }
    bool SetMixer(int mixer) override {
        requireStopped();
        require(mixer >= 0 && mixer <= kLastKnownMixer, Fault::BadArgument);
        return true; // every mixer type selects the float mixer
    }
    bool SetHWND(void *) override {
        requireStopped();
        return true; // no window is needed on this platform
    }
    bool SetBufferSize(int lenMs) override {
        requireStopped();
        require(lenMs >= 1, Fault::BadArgument);
        // Becomes the session's maxQueueMs at the next Init.
        bufferMs_ = lenMs;
        return true;
    }

    bool Init(int mixRate, int maxSoftwareChannels, unsigned flags) override {
        requireStopped();
        // Example: Init(44100, 32, 0) passes if 32 does not exceed Session::kMaxChannels; a rate
        // of 0 or 0 channels fails with BadArgument.
        require(mixRate >= kMinMixRate && mixRate <= kMaxMixRate && maxSoftwareChannels >= 1 &&
                    maxSoftwareChannels <= Session::kMaxChannels,
                Fault::BadArgument);
        Session::Setup setup;
        // The no-sound output, and any other stored type besides the two named, gives a Silent
        // session.
        setup.output = outputType_ == FSOUND_OUTPUT_NOSOUND_NONREALTIME ? Session::Output::Offline
                       : outputType_ == FSOUND_OUTPUT_DSOUND            ? Session::Output::Device
                                                                        : Session::Output::Silent;
        setup.mixRate = mixRate;
        setup.channels = maxSoftwareChannels;
        // Effects exist only when this flag is set at Init; FxEnable and every FxSet call later
        // fail with BadArgument without it.
        setup.effects = (flags & FSOUND_INIT_ENABLESYSTEMCHANNELFX) != 0;
        setup.maxQueueMs = bufferMs_;
        session_.start(setup);
        return true;
    }

    void Close() override {
        // Needs no running session and keeps outputType_ and bufferMs_, so a later Init reuses
        // them. The session stops before the handles are dropped.
        session_.stop();
        streams_.clear();
        songs_.clear();
    }

    // Reading does not clear the code.
    int GetError() override { return error_; }
    void SetError(int code) override { error_ = code; }

    FMUSIC_MODULE *LoadSong(const char *name) override {
        requireRunning();
        require(name != nullptr, Fault::BadArgument);
        // Songs never loop. Each load gets a new handle from the song registry.
        return songs_.add(session_.load(Playable::Kind::Song, name, false));
    }
    bool PlaySong(FMUSIC_MODULE *mod) override {
        // A song always goes to any free channel, and the channel the session picks is not
        // returned.
        session_.play(live(songs_, mod), Session::kAnyChannel);
        return true;
    }
    bool StopSong(FMUSIC_MODULE *mod) override {
        session_.stop(live(songs_, mod));
        return true;
    }
    bool FreeSong(FMUSIC_MODULE *mod) override {
        // live throws before anything is erased, so freeing an already freed handle fails with
        // BadArgument and changes nothing.
        session_.stop(live(songs_, mod));
        songs_.erase(mod);
        return true;
    }

    // Offset and length are ignored. Only the FSOUND_LOOP_NORMAL bit of `mode` is read.
    FSOUND_STREAM *StreamOpen(const char *name, unsigned mode, int, int) override {
        requireRunning();
        require(name != nullptr, Fault::BadArgument);
        const bool loop = (mode & FSOUND_LOOP_NORMAL) != 0;
        return streams_.add(session_.load(Playable::Kind::Stream, name, loop));
    }
    int StreamPlay(int channel, FSOUND_STREAM *handle) override {
        Playable &stream = live(streams_, handle);
        // With 32 channels, 0 through 31 or FSOUND_FREE pass, and 32 fails. The handle is checked
        // first.
        require(channel == FSOUND_FREE || (channel >= 0 && channel < session_.setup().channels),
                Fault::BadArgument);
        // The channel the stream ended up on, which the C caller gets back.
        return session_.play(stream, channel);
    }
    bool StreamStop(FSOUND_STREAM *handle) override {
        session_.stop(live(streams_, handle));
        return true;
    }
    bool StreamClose(FSOUND_STREAM *handle) override {
        session_.stop(live(streams_, handle));
        streams_.erase(handle);
        return true;
    }

    bool SetPan(int channel, int pan) override {
        Voice &voice = playing(channel);
        // The pan value is checked only after the channel is found playing, so a call on an idle
        // channel reports the channel problem.
        require(pan == FSOUND_STEREOPAN || (pan >= 0 && pan <= 255), Fault::BadArgument);
        // A relaxed store gives only atomicity: the value is simply picked up whenever it is next
        // read.
        voice.pan.store(pan, std::memory_order_relaxed);
        return true;
    }
    bool SetVolume(int channel, int vol) override {
        Voice &voice = playing(channel);
        require(vol >= 0 && vol <= 255, Fault::BadArgument);
        voice.volume.store(vol, std::memory_order_relaxed);
        return true;
    }
    bool SetFrequency(int channel, int freq) override {
        Voice &voice = playing(channel);
        require(freq >= 1, Fault::BadArgument);
        // The frequency goes through the session rather than a direct store like pan and volume.
        session_.setFrequency(voice, freq);
        return true;
    }
    int GetFrequency(int channel) override {
        return playing(channel).frequency.load(std::memory_order_relaxed);
    }
    bool SetPaused(int channel, bool paused) override {
        // The system channel needs no playing voice, only a running engine.
        if (channel == FSOUND_SYSTEMCHANNEL) {
            requireRunning();
            session_.setSystemPaused(paused);
            return true;
        }
        session_.setPaused(playing(channel), paused);
        return true;
    }

    int FxEnable(int channel, unsigned fx) override {
        requireSystemChannel(channel);
        // A negative id from the session, for an effect type it does not take, becomes
        // BadArgument.
        const int id = session_.enableEffect(fx);
        require(id >= 0, Fault::BadArgument);
        return id;
    }
    bool FxDisable(int channel) override {
        requireSystemChannel(channel);
        session_.disableEffects();
        return true;
    }
    bool FxSetParamEQ(int fxid, float center, float bandwidth, float gain) override {
        // Each setter reports by its result whether it took the id and the values; false becomes
        // BadArgument.
        require(effects().setParamEQ(fxid, center, bandwidth, gain), Fault::BadArgument);
        return true;
    }
    bool FxSetChorus(int fxid, float wetDryMix, float depth, float feedback, float frequency,
                     int waveform, float delay, int phase) override {
        require(effects().setChorus(fxid, wetDryMix, depth, feedback, frequency, waveform, delay,
                                    phase),
                Fault::BadArgument);
        return true;
    }
    bool FxSetFlanger(int fxid, float wetDryMix, float depth, float feedback, float frequency,
                      int waveform, float delay, int phase) override {
        require(effects().setFlanger(fxid, wetDryMix, depth, feedback, frequency, waveform, delay,
                                     phase),
                Fault::BadArgument);
        return true;
    }
    bool FxSetEcho(int fxid, float wetDryMix, float feedback, float leftDelay, float rightDelay,
                   int panDelay) override {
        require(effects().setEcho(fxid, wetDryMix, feedback, leftDelay, rightDelay, panDelay),
                Fault::BadArgument);
        return true;
    }
    bool FxSetGargle(int fxid, int rateHz, int waveShape) override {
        require(effects().setGargle(fxid, rateHz, waveShape), Fault::BadArgument);
        return true;
    }
    bool FxSetI3DL2Reverb(int fxid, int room, int roomHF, float roomRolloffFactor, float decayTime,
                          float decayHFRatio, int reflections, float reflectionsDelay, int reverb,
                          float reverbDelay, float diffusion, float density,
                          float hfReference) override {
        require(effects().setI3DL2Reverb(fxid, room, roomHF, roomRolloffFactor, decayTime,
                                         decayHFRatio, reflections, reflectionsDelay, reverb,
                                         reverbDelay, diffusion, density, hfReference),
                Fault::BadArgument);
        return true;
    }

    FSOUND_DSPUNIT *DspGetFFTUnit() override {
        // The same address on every call, whether or not the engine runs.
        return reinterpret_cast<FSOUND_DSPUNIT *>(&fftUnitToken);
    }
    bool DspSetActive(FSOUND_DSPUNIT *unit, bool active) override {
        // Only the token's address is accepted as a unit.
        require(unit == DspGetFFTUnit(), Fault::BadArgument);
        session_.analyzer().setActive(active);
        return true;
    }
    // The pointer comes from the session's analyzer; there is no running check here.
    float *DspGetSpectrum() override { return session_.analyzer().spectrum(); }

    bool SetOutputVolume(unsigned short left, unsigned short right) override {
        // Neither a running session nor any range is checked; every pair of values is passed on.
        session_.setOutputVolume({left, right});
        return true;
    }
    bool GetOutputVolume(unsigned short *left, unsigned short *right) override {
        require(left != nullptr && right != nullptr, Fault::BadArgument);
        const StereoVolume volume = session_.outputVolume();
        *left = volume.left;
        *right = volume.right;
        return true;
    }

    bool SetOutputRelaxed(bool relaxed) override {
        session_.setOutputRelaxed(relaxed);
        return true;
    }

    bool RenderOffline(float *buffer, int frames) override {
        requireRunning();
        // Only an Offline session renders on demand; 0 frames is accepted.
        require(session_.setup().output == Session::Output::Offline && buffer != nullptr &&
                    frames >= 0,
                Fault::BadArgument);
        session_.renderOffline(buffer, frames);
        return true;
    }

    // Read by the VELMORINTH statistics functions below.
    const Session &session() const { return session_; }

  private:
    void requireStopped() const { require(!session_.running(), Fault::AfterStart); }
    void requireRunning() const { require(session_.running(), Fault::NotStarted); }

    // The playable behind a live handle of its kind.
    template <typename Handle>
    Playable &live(HandleRegistry<Playable, Handle> &registry, const Handle *handle) {
        // Running is checked before the lookup, so a call before Init reports NotStarted, not a
        // bad handle.
        requireRunning();
        Playable *playable = registry.find(handle);
        require(playable != nullptr, Fault::BadArgument);
        return *playable;
    }
    // The voice on a program channel that plays.
    Voice &playing(int channel) {
        requireRunning();
        // A channel the session reports as idle, or unknown to it, gives nullptr and then
        // BadArgument.
        Voice *voice = session_.playing(channel);
        require(voice != nullptr, Fault::BadArgument);
        return *voice;
    }
    void requireSystemChannel(int channel) const {
        requireRunning();
        // Effect calls need both the system channel and effects enabled at Init.
        require(channel == FSOUND_SYSTEMCHANNEL && session_.setup().effects, Fault::BadArgument);
    }
    FxSystem &effects() {
        requireRunning();
        require(session_.setup().effects, Fault::BadArgument);
        return session_.effects();
    }

    // Settings kept across Close, as the program set them.
    int outputType_ = FSOUND_OUTPUT_DSOUND;
    int bufferMs_ = 250;

    int error_ = FMOD_ERR_NONE;
    // Declared before the handles: the playables go first, then the session.
    Session session_;
    // Destroyed before session_, which is declared before them; ~RealEngine has already cleared
    // them through Close.
    HandleRegistry<Playable, FSOUND_STREAM> streams_;
    HandleRegistry<Playable, FMUSIC_MODULE> songs_;
};

RealEngine &theEngine() {
    // Created on the first call and destroyed at program exit, when its destructor closes the
    // session.
    static RealEngine engine;
    return engine;
}

} // namespace

Engine &realEngine() {
    return theEngine();
}

} // namespace engine

extern "C" {
int VELMORINTH_GetOutputLatencyMs(void) {
    // These go to the real engine even while a test engine is installed, since they use
    // theEngine() rather than current().
    return engine::theEngine().session().latencyMs();
}
unsigned long long VELMORINTH_GetUnderrunCount(void) {
    return engine::theEngine().session().underruns();
}
unsigned long long VELMORINTH_GetDecodeStarvationCount(void) {
    return engine::theEngine().session().starvations();
}
}
