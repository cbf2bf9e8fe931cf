/*
 * Builds producers from colon-separated material descriptions such as "sine:440:44100:1000" and
 * installs them as the engine's stream and song factories while a SyntheticSources object lives.
 * Most kinds wrap a per-frame function in FunctionProducer; "failing" and "unopenable" produce
 * read errors and opening errors instead.
 */
#include "synthetic_sources.h"

#include "common/failure.h"
#include "core/source_factory.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <numbers>
#include <stdexcept>
#include <vector>

namespace testing_support {
namespace {

// Renders frames of 0.5 until its count runs out, then throws on the next render call; rewind
// throws every time.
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

// "sine:440:44100:1000" splits into four fields; text without a colon gives one field, and a
// trailing colon gives an empty last field.
std::vector<std::string> fields(const std::string &material) {
    std::vector<std::string> f;
    size_t start = 0;
    for (size_t colon; (colon = material.find(':', start)) != std::string::npos;
         start = colon + 1) {
        f.push_back(material.substr(start, colon - start));
    }
    f.push_back(material.substr(start));
    return f;
}

std::unique_ptr<engine::Producer> openSynthetic(const char *path) {
    return makeSynthetic(path);
}
// The song loader's extra int is ignored, so songs and streams use the same descriptions.
std::unique_ptr<engine::Producer> loadSyntheticSong(const char *path, int) {
    return makeSynthetic(path);
}

} // namespace

// Position persists across calls, so the last call returns fewer frames than asked for and later
// calls return 0.
size_t FunctionProducer::render(float *stereo, size_t frames) {
    size_t n = 0;
    for (; n < frames && position_ < length_; ++n, ++position_) {
        const auto [l, r] = sample_(position_);
        stereo[2 * n] = l;
        stereo[2 * n + 1] = r;
    }
    return n;
}

std::unique_ptr<engine::Producer> makeSynthetic(const std::string &material) {
    const std::vector<std::string> f = fields(material);
    // at() makes a missing field throw std::out_of_range, and stod throws on text that is not a
    // number.
    auto num = [&](size_t i) { return std::stod(f.at(i)); };
    // f[0] always exists because fields returns at least one element.
    if (f[0] == "sine") {
        // Gives a 0.5-amplitude tone, identical in both channels; 441 Hz at 44100 has a period of
        // 100 frames.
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
    // Field 1 is the rate and field 2 the length n; with n = 4 the left channel is 0, 0.25, 0.5,
    // 0.75 and the right channel is the same values negated.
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
    // A deterministic value per frame index, with the left and right channels hashed from
    // different inputs, 2i+1 and 2i+2. x % 20001 lies in 0 to 20000, which maps to -1 to 1 and,
    // after scaling by 0.9, to -0.9 to 0.9.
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
    // "unopenable:memory" throws bad_alloc and any other second field throws runtime_error; with
    // no second field, at() throws out_of_range.
    if (f[0] == "unopenable") {
        if (f.at(1) == "memory") throw std::bad_alloc();
        throw std::runtime_error("a library gave up");
    }
    // Every unrecognised kind is reported as a missing file.
    throw engine::Failure(engine::Fault::FileMissing);
}

SyntheticSources::SyntheticSources() {
    engine::setSourceFactories(&openSynthetic, &loadSyntheticSong);
}

SyntheticSources::~SyntheticSources() {
    // Null factories are installed when the object is destroyed.
    engine::setSourceFactories(nullptr, nullptr);
}

} // namespace testing_support
