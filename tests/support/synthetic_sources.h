// Synthetic material with exactly known samples, played through the engine's normal path: while a
// SyntheticSources scope lives, FSOUND_Stream_Open and FMUSIC_LoadSong take these names in place
// of file paths:
//   "sine:<hz>:<rate>:<frames>"   mono sine of amplitude 0.5 on both channels
//   "dc:<value>:<rate>:<frames>"  constant value on both channels
//   "ramp:<rate>:<frames>"        frame i holds i / frames (left) and -i / frames (right)
//   "noise:<rate>:<frames>"       fixed pseudo-random stereo noise in [-0.9, 0.9]
//   "failing:<rate>:<frames>"     0.5 for `frames` frames, then every render and rewind throws
//                                 (a decoder that breaks down: a damaged file, a vanished disk)
//   "unopenable:<what>"           opening throws: "memory" std::bad_alloc, "foreign" an exception
//                                 of no kind the engine knows (as a library might throw)
// Any other name is a missing file.
#pragma once

#include "source/producer.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace testing_support {

// Frames computed by a function of the frame index (left, right); ends after `length` frames.
class FunctionProducer final : public engine::Producer {
  public:
    using Sample = std::function<std::pair<float, float>(size_t)>;
    FunctionProducer(int rate, size_t length, Sample sample)
        : rate_(rate), length_(length), sample_(std::move(sample)) {}
    int sampleRate() const override { return rate_; }
    size_t render(float *stereo, size_t frames) override;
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

// The producer a synthetic name describes; throws as the engine's loaders do for others.
std::unique_ptr<engine::Producer> makeSynthetic(const std::string &material);

// Puts the synthetic material in place of the file loaders for the scope's lifetime.
class SyntheticSources {
  public:
    SyntheticSources();
    ~SyntheticSources();
    SyntheticSources(const SyntheticSources &) = delete;
    SyntheticSources &operator=(const SyntheticSources &) = delete;
};

} // namespace testing_support
