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

void ignoreLog(int, const char *, void *) {}

void silenceLibraryLog() {
    static std::once_flag once;
    std::call_once(once, [] {
        for (int level = FLUID_PANIC; level < LAST_LOG_LEVEL; ++level)
            fluid_set_log_function(level, &ignoreLog, nullptr);
    });
}

struct SettingsDeleter {
    void operator()(fluid_settings_t *settings) const { delete_fluid_settings(settings); }
};
struct SynthDeleter {
    void operator()(fluid_synth_t *synth) const { delete_fluid_synth(synth); }
};
struct PlayerDeleter {
    void operator()(fluid_player_t *player) const { delete_fluid_player(player); }
};

// One playing of the song from its start. The player must go before the synth it drives, and
// the synth before its settings: members are destroyed in reverse order.
struct Session {
    std::unique_ptr<fluid_settings_t, SettingsDeleter> settings;
    std::unique_ptr<fluid_synth_t, SynthDeleter> synth;
    std::unique_ptr<fluid_player_t, PlayerDeleter> player;
};

int makeSession(const std::vector<std::uint8_t> &smf, int rate, const std::string &soundFont,
                Session &session) {
    session.settings.reset(new_fluid_settings());
    if (!session.settings) return FMOD_ERR_MEMORY;
    fluid_settings_t *settings = session.settings.get();
    // Rendered on the caller's thread, timed by samples: no audio driver, no shell, no threads.
    bool configured =
        fluid_settings_setnum(settings, "synth.sample-rate", rate) == FLUID_OK &&
        fluid_settings_setint(settings, "synth.cpu-cores", 1) == FLUID_OK &&
        fluid_settings_setint(settings, "synth.lock-memory", 0) == FLUID_OK &&
        fluid_settings_setint(settings, "synth.reverb.active", 1) == FLUID_OK &&
        fluid_settings_setint(settings, "synth.chorus.active", 1) == FLUID_OK &&
        fluid_settings_setstr(settings, "player.timing-source", "sample") == FLUID_OK &&
        fluid_settings_setint(settings, "player.reset-synth", 1) == FLUID_OK;
    if (!configured) return FMOD_ERR_INIT;

    session.synth.reset(new_fluid_synth(settings));
    if (!session.synth) return FMOD_ERR_MEMORY;
    if (fluid_synth_sfload(session.synth.get(), soundFont.c_str(), 1) == FLUID_FAILED)
        return FMOD_ERR_INIT;

    session.player.reset(new_fluid_player(session.synth.get()));
    if (!session.player) return FMOD_ERR_MEMORY;
    if (fluid_player_add_mem(session.player.get(), smf.data(), smf.size()) != FLUID_OK ||
        fluid_player_play(session.player.get()) != FLUID_OK)
        return FMOD_ERR_FILE_BAD;
    return 0;
}

class MidiSong final : public Producer {
  public:
    MidiSong(std::vector<std::uint8_t> smf, int rate, std::string soundFont, Session session)
        : smf_(std::move(smf)), rate_(rate), soundFont_(std::move(soundFont)),
          session_(std::move(session)) {}

    int sampleRate() const override { return rate_; }

    size_t render(float *stereo, size_t frames) override {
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

    bool rewind() override {
        Session fresh;
        if (makeSession(smf_, rate_, soundFont_, fresh) != 0) return false;
        // Swapped through a local so the old session is torn down player first.
        Session old = std::exchange(session_, std::move(fresh));
        blockPosition_ = kBlockFrames;
        tailFrames_ = 0;
        finishing_ = false;
        ended_ = false;
        return true;
    }

  private:
    void renderBlock() {
        fluid_synth_write_float(session_.synth.get(), static_cast<int>(kBlockFrames), block_, 0, 2,
                                block_, 1, 2);
        blockPosition_ = 0;
        if (fluid_player_get_status(session_.player.get()) != FLUID_PLAYER_DONE) return;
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
    Session session_;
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
        Session session;
        if (int error = makeSession(smf, renderRate, soundFont, session); error != 0)
            return {nullptr, error};
        return {std::make_unique<MidiSong>(std::move(smf), renderRate, std::move(soundFont),
                                           std::move(session)),
                0};
    } catch (const std::bad_alloc &) {
        return {nullptr, FMOD_ERR_MEMORY};
    }
}

} // namespace engine
