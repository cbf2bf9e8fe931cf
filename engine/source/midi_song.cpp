#include "source/midi_song.h"

#include "fmodtypes.h"
#include "source/soundfont_locator.h"

#include <fluidsynth.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <new>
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

    // Returns 0 or an FMOD_ERR_* code.
    int start(const std::vector<std::uint8_t> &smf, int rate, const std::string &soundFont) {
        settings_ = new_fluid_settings();
        if (settings_ == nullptr) return FMOD_ERR_MEMORY;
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
        if (!configured) return FMOD_ERR_INIT;

        synth_ = new_fluid_synth(settings_);
        if (synth_ == nullptr) return FMOD_ERR_MEMORY;
        if (fluid_synth_sfload(synth_, soundFont.c_str(), 1) == FLUID_FAILED) return FMOD_ERR_INIT;

        player_ = new_fluid_player(synth_);
        if (player_ == nullptr) return FMOD_ERR_MEMORY;
        if (fluid_player_add_mem(player_, smf.data(), smf.size()) != FLUID_OK ||
            fluid_player_play(player_) != FLUID_OK)
            return FMOD_ERR_FILE_BAD;
        return 0;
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

struct Started {
    std::unique_ptr<Session> session;
    int error = 0;
};

// Call with the library lock held.
Started startSession(const std::vector<std::uint8_t> &smf, int rate, const std::string &soundFont) {
    auto session = std::make_unique<Session>();
    if (int error = session->start(smf, rate, soundFont); error != 0) return {nullptr, error};
    return {std::move(session), 0};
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
        Started fresh = startSession(smf_, rate_, soundFont_);
        if (!fresh.session) return false;
        session_ = std::move(fresh.session);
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

LoadResult openMidiSong(std::vector<std::uint8_t> smf, int renderRate) {
    silenceLibraryLog();
    std::string soundFont = locateSoundFont();
    if (soundFont.empty()) return {nullptr, FMOD_ERR_INIT};
    try {
        std::unique_lock<std::mutex> hold(libraryLock());
        Started started = startSession(smf, renderRate, soundFont);
        if (!started.session) return {nullptr, started.error};
        auto song = std::make_unique<MidiSong>(std::move(smf), renderRate, std::move(soundFont),
                                               std::move(started.session));
        return {std::move(song), 0};
    } catch (const std::bad_alloc &) {
        return {nullptr, FMOD_ERR_MEMORY};
    }
}

} // namespace engine
