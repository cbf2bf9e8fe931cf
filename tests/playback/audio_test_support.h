// Helpers for tests that measure the engine's rendered audio: an offline engine session, synthetic
// sources with exactly known samples, fixtures made with sox/ffmpeg in a temp dir, and measurements
// (tone amplitude, level).
#pragma once

#include "core/source_factory.h"
#include "dsp/peak_limiter.h"
#include "fmod.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <numbers>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace audio_test {

// ---- Synthetic sources ------------------------------------------------------------------------

// Frames computed by a function of the frame index (left, right); ends after `length` frames.
class FunctionProducer final : public engine::Producer {
  public:
    using Sample = std::function<std::pair<float, float>(size_t)>;
    FunctionProducer(int rate, size_t length, Sample sample)
        : rate_(rate), length_(length), sample_(std::move(sample)) {}
    int sampleRate() const override { return rate_; }
    size_t render(float *stereo, size_t frames) override {
        size_t n = 0;
        for (; n < frames && position_ < length_; ++n, ++position_) {
            const auto [l, r] = sample_(position_);
            stereo[2 * n] = l;
            stereo[2 * n + 1] = r;
        }
        return n;
    }
    bool rewind() override {
        position_ = 0;
        return true;
    }

  private:
    int rate_;
    size_t length_;
    Sample sample_;
    size_t position_ = 0;
};

// Synthetic material by name, so tests pass it through StreamOpen like a path:
//   "sine:<hz>:<rate>:<frames>"   mono sine of amplitude 0.5 on both channels
//   "dc:<value>:<rate>:<frames>"  constant value on both channels
//   "ramp:<rate>:<frames>"        frame i holds i / frames (left) and -i / frames (right)
//   "noise:<rate>:<frames>"       fixed pseudo-random stereo noise in [-0.9, 0.9]
//   "failing:<rate>:<frames>"     0.5 for `frames` frames, then every render and rewind throws
// A decoder that breaks down after a while (a damaged file, a vanished disk).
class FailingProducer final : public engine::Producer {
  public:
    FailingProducer(int rate, size_t frames) : rate_(rate), left_(frames) {}
    int sampleRate() const override { return rate_; }
    size_t render(float *stereo, size_t frames) override {
        if (left_ == 0) throw std::runtime_error("read error");
        const size_t n = std::min(frames, left_);
        std::fill(stereo, stereo + n * 2, 0.5f);
        left_ -= n;
        return n;
    }
    bool rewind() override { throw std::runtime_error("read error"); }

  private:
    int rate_;
    size_t left_;
};

inline std::unique_ptr<engine::Producer> makeSynthetic(const std::string &material) {
    std::vector<std::string> f;
    size_t start = 0;
    for (size_t colon; (colon = material.find(':', start)) != std::string::npos;
         start = colon + 1) {
        f.push_back(material.substr(start, colon - start));
    }
    f.push_back(material.substr(start));
    auto num = [&](size_t i) { return std::stod(f.at(i)); };
    if (f[0] == "sine") {
        const double hz = num(1), rate = num(2);
        return std::make_unique<FunctionProducer>(
            static_cast<int>(rate), static_cast<size_t>(num(3)), [hz, rate](size_t i) {
                const auto v =
                    static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * hz * i / rate));
                return std::pair{v, v};
            });
    }
    if (f[0] == "dc") {
        const auto v = static_cast<float>(num(1));
        return std::make_unique<FunctionProducer>(static_cast<int>(num(2)),
                                                  static_cast<size_t>(num(3)), [v](size_t) {
                                                      return std::pair{v, v};
                                                  });
    }
    if (f[0] == "ramp") {
        const double n = num(2);
        return std::make_unique<FunctionProducer>(
            static_cast<int>(num(1)), static_cast<size_t>(n), [n](size_t i) {
                return std::pair{static_cast<float>(i / n), static_cast<float>(-(i / n))};
            });
    }
    if (f[0] == "failing") {
        return std::make_unique<FailingProducer>(static_cast<int>(num(1)),
                                                 static_cast<size_t>(num(2)));
    }
    if (f[0] == "noise") {
        return std::make_unique<FunctionProducer>(
            static_cast<int>(num(1)), static_cast<size_t>(num(2)), [](size_t i) {
                auto hash = [](uint64_t x) {
                    x ^= x >> 33;
                    x *= 0xff51afd7ed558ccdULL;
                    x ^= x >> 33;
                    return static_cast<float>((x % 20001) / 10000.0 - 1.0) * 0.9f;
                };
                return std::pair{hash(2 * i + 1), hash(2 * i + 2)};
            });
    }
    return nullptr;
}

inline engine::LoadResult openSynthetic(const char *path) {
    auto producer = makeSynthetic(path);
    if (!producer) return {nullptr, FMOD_ERR_FILE_NOTFOUND};
    return {std::move(producer), 0};
}
inline engine::LoadResult loadSyntheticSong(const char *path, int) {
    return openSynthetic(path);
}

// Installs the synthetic sources for a test's lifetime.
struct SyntheticSources {
    SyntheticSources() { engine::setSourceFactories(&openSynthetic, &loadSyntheticSong); }
    ~SyntheticSources() { engine::setSourceFactories(nullptr, nullptr); }
};

// ---- Engine session ---------------------------------------------------------------------------

inline constexpr int kRate = 44100;
// What the engine renders lags the mix by the output limiter's look-ahead.
inline constexpr int kLookAhead = engine::PeakLimiter::lookAheadFrames(kRate);

// An initialised offline engine; closes it again at the end.
class OfflineEngine {
  public:
    explicit OfflineEngine(int channels = 32, unsigned flags = 0, int rate = kRate) {
        FSOUND_Close();
        ok = FSOUND_SetOutput(FSOUND_OUTPUT_NOSOUND_NONREALTIME) &&
             FSOUND_Init(rate, channels, flags);
    }
    ~OfflineEngine() {
        FSOUND_Close();
        FSOUND_SetOutput(FSOUND_OUTPUT_DSOUND);
        FSOUND_SetOutputVolume(65535, 65535);
    }
    OfflineEngine(const OfflineEngine &) = delete;
    OfflineEngine &operator=(const OfflineEngine &) = delete;
    bool ok = false;
};

// Renders `frames` frames offline; stereo interleaved.
inline std::vector<float> render(int frames) {
    std::vector<float> out(static_cast<size_t>(frames) * 2, 123.0f);
    EXPECT_TRUE(FSOUND_RenderOffline(out.data(), frames));
    return out;
}

// One channel (0 left, 1 right) of a stereo buffer, frames [from, to).
inline std::vector<float> side(const std::vector<float> &stereo, int which, size_t from = 0,
                               size_t to = SIZE_MAX) {
    std::vector<float> out;
    to = std::min(to, stereo.size() / 2);
    for (size_t i = from; i < to; ++i)
        out.push_back(stereo[2 * i + which]);
    return out;
}

// ---- Measurements -----------------------------------------------------------------------------

// Amplitude of the sinusoid at `hz` in `x` (Goertzel with a Hann window, scaled so a sine of
// amplitude A reads A).
inline double toneAmplitude(const std::vector<float> &x, double hz, double rate = kRate) {
    const size_t n = x.size();
    if (n == 0) return 0;
    const double w = 2 * std::numbers::pi * hz / rate;
    const double coeff = 2 * std::cos(w);
    double s1 = 0, s2 = 0, windowSum = 0;
    for (size_t i = 0; i < n; ++i) {
        const double hann = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / (n - 1));
        windowSum += hann;
        const double s = x[i] * hann + coeff * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    const double power = s1 * s1 + s2 * s2 - coeff * s1 * s2;
    return 2 * std::sqrt(std::max(power, 0.0)) / windowSum;
}

inline double rms(const std::vector<float> &x) {
    if (x.empty()) return 0;
    double sum = 0;
    for (float v : x)
        sum += static_cast<double>(v) * v;
    return std::sqrt(sum / x.size());
}

// The frequency (of those tried, step `step` Hz) with the strongest tone.
inline double strongestTone(const std::vector<float> &x, double from, double to, double step,
                            double rate = kRate) {
    double best = from, bestAmp = -1;
    for (double hz = from; hz <= to; hz += step) {
        const double a = toneAmplitude(x, hz, rate);
        if (a > bestAmp) {
            bestAmp = a;
            best = hz;
        }
    }
    return best;
}

// Largest difference between neighbouring samples of one channel: a click shows as a jump.
inline float largestStep(const std::vector<float> &x) {
    float worst = 0;
    for (size_t i = 1; i < x.size(); ++i)
        worst = std::max(worst, std::fabs(x[i] - x[i - 1]));
    return worst;
}

// ---- Fixture files ----------------------------------------------------------------------------

// A temporary directory, removed with everything in it at the end.
class TempDir {
  public:
    TempDir() {
        std::string templ = (std::filesystem::temp_directory_path() / "velmorinth-XXXXXX").string();
        path_ = mkdtemp(templ.data()) ? templ : std::string();
    }
    ~TempDir() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    std::string file(const std::string &name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

// Runs a shell command quietly; true on success.
inline bool shell(const std::string &command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

inline std::string corpus(const std::string &relative) {
    return std::string(VELMORINTH_CORPUS) + "/" + relative;
}

// Sets environment variables for a scope and puts the old values back.
class ScopedEnvironment {
  public:
    void set(const char *name, const char *value) {
        const char *old = std::getenv(name);
        saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
        setenv(name, value, 1);
    }
    ~ScopedEnvironment() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second) {
                setenv(it->first.c_str(), it->second->c_str(), 1);
            } else {
                unsetenv(it->first.c_str());
            }
        }
    }

  private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

} // namespace audio_test
