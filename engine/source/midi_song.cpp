#include "source/midi_song.h"

#include "common/failure.h"
#include "source/soundfont_locator.h"

#include <fluidsynth.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

namespace engine {
namespace {

// The synthesizer renders in blocks of this many frames; the end is judged per block, so the
// output does not depend on how the caller slices its requests.
constexpr size_t kBlockFrames = 64;
// After the last event the voices' release and the reverb ring on until they fall below this
// level, or for at most kMaxTailSeconds.
constexpr float kSilence = 1e-6f;
constexpr int kMaxTailSeconds = 3;

// FluidSynth keeps process-wide state (its sample cache, one-time set-up) behind GLib locks that
// are not documented as safe for synths made and dropped on different threads at once. Songs are
// loaded on the control thread while another one renders on the decoding thread, so every call
// into the library takes this lock. Never taken on the audio thread.
std::mutex &libraryLock() {
    static std::mutex lock;
    return lock;
}

void ignoreLog(int, const char *, void *) {}

void silenceLibraryLog() {
    static std::once_flag once;
    std::call_once(once, [] {
        for (int level = FLUID_PANIC; level < LAST_LOG_LEVEL; ++level)
            fluid_set_log_function(level, &ignoreLog, nullptr);
    });
}

// One playing of the song from its start, torn down player first, then the synth it drives,
// then the settings the synth reads.
class Session {
  public:
    Session() = default;
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;
    ~Session() {
        if (player_ != nullptr) delete_fluid_player(player_);
        if (synth_ != nullptr) delete_fluid_synth(synth_);
        if (settings_ != nullptr) delete_fluid_settings(settings_);
    }

    // Throws a Failure when the synthesizer cannot be set up or refuses the song.
    void start(const std::vector<std::uint8_t> &smf, int rate, const std::string &soundFont) {
        settings_ = new_fluid_settings();
        require(settings_ != nullptr, Fault::OutOfMemory);
        // Rendered on the caller's thread, timed by samples: no audio driver, no shell, no
        // threads. Samples load as presets are chosen, which keeps FluidSynth's parallel loader
        // and its threads out of the process.
        bool configured =
            fluid_settings_setnum(settings_, "synth.sample-rate", rate) == FLUID_OK &&
            fluid_settings_setint(settings_, "synth.cpu-cores", 1) == FLUID_OK &&
            fluid_settings_setint(settings_, "synth.lock-memory", 0) == FLUID_OK &&
            fluid_settings_setint(settings_, "synth.dynamic-sample-loading", 1) == FLUID_OK &&
            // Twice FluidSynth's default gain brings General MIDI songs near the level of
            // modules without clipping dense arrangements.
            fluid_settings_setnum(settings_, "synth.gain", 0.4) == FLUID_OK &&
            fluid_settings_setint(settings_, "synth.reverb.active", 1) == FLUID_OK &&
            fluid_settings_setint(settings_, "synth.chorus.active", 1) == FLUID_OK &&
            fluid_settings_setstr(settings_, "player.timing-source", "sample") == FLUID_OK &&
            fluid_settings_setint(settings_, "player.reset-synth", 1) == FLUID_OK;
        require(configured, Fault::NoSynthesizer);

        synth_ = new_fluid_synth(settings_);
        require(synth_ != nullptr, Fault::OutOfMemory);
        require(fluid_synth_sfload(synth_, soundFont.c_str(), 1) != FLUID_FAILED,
                Fault::NoSynthesizer);

        player_ = new_fluid_player(synth_);
        require(player_ != nullptr, Fault::OutOfMemory);
        require(fluid_player_add_mem(player_, smf.data(), smf.size()) == FLUID_OK &&
                    fluid_player_play(player_) == FLUID_OK,
                Fault::DamagedFile);
    }

    void render(float *stereo, size_t frames) {
        fluid_synth_write_float(synth_, static_cast<int>(frames), stereo, 0, 2, stereo, 1, 2);
    }
    bool playerDone() const { return fluid_player_get_status(player_) == FLUID_PLAYER_DONE; }

  private:
    fluid_settings_t *settings_ = nullptr;
    fluid_synth_t *synth_ = nullptr;
    fluid_player_t *player_ = nullptr;
};

// Call with the library lock held.
std::unique_ptr<Session> startSession(const std::vector<std::uint8_t> &smf, int rate,
                                      const std::string &soundFont) {
    auto session = std::make_unique<Session>();
    session->start(smf, rate, soundFont);
    return session;
}

class MidiSong final : public Producer {
  public:
    MidiSong(std::vector<std::uint8_t> smf, int rate, std::string soundFont,
             std::unique_ptr<Session> session)
        : smf_(std::move(smf)), rate_(rate), soundFont_(std::move(soundFont)),
          session_(std::move(session)) {}

    ~MidiSong() override {
        std::lock_guard<std::mutex> hold(libraryLock());
        session_.reset();
    }

    int sampleRate() const override { return rate_; }

    size_t render(float *stereo, size_t frames) override {
        std::lock_guard<std::mutex> hold(libraryLock());
        size_t written = 0;
        while (written < frames && !ended_) {
            if (blockPosition_ == kBlockFrames) renderBlock();
            size_t take = std::min(kBlockFrames - blockPosition_, frames - written);
            std::copy_n(block_ + 2 * blockPosition_, 2 * take, stereo + 2 * written);
            blockPosition_ += take;
            written += take;
            if (blockPosition_ == kBlockFrames && finishing_) ended_ = true;
        }
        return written;
    }

    // A fresh synthesizer: nothing of the previous playing (voices, reverb) rings into the new.
    bool rewind() override {
        std::lock_guard<std::mutex> hold(libraryLock());
        try {
            session_ = startSession(smf_, rate_, soundFont_);
        } catch (const Failure &) {
            return false;
        }
        blockPosition_ = kBlockFrames;
        tailFrames_ = 0;
        finishing_ = false;
        ended_ = false;
        return true;
    }

  private:
    void renderBlock() {
        session_->render(block_, kBlockFrames);
        blockPosition_ = 0;
        if (!session_->playerDone()) return;
        tailFrames_ += kBlockFrames;
        float peak = 0.0f;
        for (float sample : block_)
            peak = std::max(peak, std::fabs(sample));
        // The block in hand is still handed out; the song ends after it.
        if (peak < kSilence || tailFrames_ >= static_cast<size_t>(kMaxTailSeconds) * rate_)
            finishing_ = true;
    }

    std::vector<std::uint8_t> smf_;
    int rate_;
    std::string soundFont_;
    std::unique_ptr<Session> session_;
    float block_[2 * kBlockFrames] = {};
    size_t blockPosition_ = kBlockFrames;
    size_t tailFrames_ = 0;
    bool finishing_ = false;
    bool ended_ = false;
};

} // namespace

std::unique_ptr<Producer> openMidiSong(std::vector<std::uint8_t> smf, int renderRate) {
    silenceLibraryLog();
    std::string soundFont = locateSoundFont();
    require(!soundFont.empty(), Fault::NoSynthesizer);
    std::unique_lock<std::mutex> hold(libraryLock());
    auto session = startSession(smf, renderRate, soundFont);
    return std::make_unique<MidiSong>(std::move(smf), renderRate, std::move(soundFont),
                                      std::move(session));
}

} // namespace engine
