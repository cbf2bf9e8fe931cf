#include "resample/resampler.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {
namespace {
// Enough for priming either path where the other one is, whatever either has read ahead; and
// for the fixed path reading that far ahead of the variable one while they cross (at 192 kHz
// libsoxr holds some 3300 frames, and what it made of up to 3200 more may wait to be played).
constexpr size_t kHistoryFrames = 16384;
constexpr size_t kSpreadFrames = 16384;
constexpr size_t kReadAheadFrames = 1024;
} // namespace

Resampler::Resampler(int sourceRate, int mixRate, size_t maxBlockFrames)
    : sourceRate_(sourceRate), mixRate_(mixRate),
      naturalSpeed_(static_cast<double>(sourceRate) / static_cast<double>(mixRate)),
      window_(kHistoryFrames, kSpreadFrames, kReadAheadFrames),
      fixed_(sourceRate, mixRate, maxBlockFrames), variable_(maxBlockFrames),
      fromFixed_(maxBlockFrames * 2), fromVariable_(maxBlockFrames * 2) {}

bool Resampler::ended() const noexcept {
    switch (phase_) {
    case Phase::fixed:
        return fixed_.ended();
    case Phase::variable:
    case Phase::gliding:
    case Phase::steering:
        return variable_.ended();
    default:
        return fixed_.ended() && variable_.ended();
    }
}

void Resampler::leaveFixed(double speed, ResamplerSource &source) noexcept {
    const double time = static_cast<double>(fixed_.nextTime()) / static_cast<double>(fixed_.den());
    if (delivered_ == 0) { // nothing heard yet: nothing to hand over
        variable_.primeAt(time, speed, window_, source);
        phase_ = Phase::variable;
        return;
    }
    // Both paths at the source's own speed from the same point; the new speed follows the fade.
    variable_.primeAt(time, naturalSpeed_, window_, source);
    phase_ = Phase::toVariable;
    faded_ = 0;
}

void Resampler::steerToFixed() noexcept {
    const double now = variable_.nextTime();
    // The fixed path only lands on its lattice; the variable path steers onto the lattice point
    // nearest to where it would be, a change of speed of a fraction of a per mille.
    const double point = static_cast<double>(fixed_.aimAt(now + kSteerFrames * naturalSpeed_)) /
                         static_cast<double>(fixed_.den());
    steerSpeed_ = (point - now) / static_cast<double>(kSteerFrames);
    left_ = kSteerFrames;
    phase_ = Phase::steering;
}

size_t Resampler::crossfade(float *stereo, size_t frames, ResamplerSource &source) noexcept {
    const size_t a = fixed_.render(fromFixed_.data(), frames, window_, source);
    const size_t b =
        variable_.render(fromVariable_.data(), frames, naturalSpeed_, false, window_, source);
    // Only frames both paths have made can be mixed; the rest waits for the next call.
    const size_t both = std::min(a, b);
    fixed_.unread(fromFixed_.data() + both * 2, a - both);
    variable_.unread(fromVariable_.data() + both * 2, b - both);
    const bool toVariable = phase_ == Phase::toVariable;
    const double step = std::numbers::pi / static_cast<double>(kCrossfadeFrames);
    for (size_t i = 0; i < both; ++i) {
        // Raised cosine: the two paths are aligned, so their gains sum to one.
        const auto rising =
            static_cast<float>(0.5 - 0.5 * std::cos(step * static_cast<double>(faded_ + i + 1)));
        const float toVar = toVariable ? rising : 1.0f - rising;
        for (int c = 0; c < 2; ++c)
            stereo[2 * i + c] =
                fromFixed_[2 * i + c] * (1.0f - toVar) + fromVariable_[2 * i + c] * toVar;
    }
    faded_ += both;
    return both;
}

size_t Resampler::render(float *stereo, size_t frames, int frequency,
                         ResamplerSource &source) noexcept {
    const bool natural = frequency == sourceRate_;
    const double speed = static_cast<double>(frequency) / mixRate_;
    size_t done = 0;
    while (done < frames) {
        float *out = stereo + done * 2;
        size_t asked = frames - done;
        size_t got = 0;
        // The fixed path's place counts from the moment it is aimed again, before it reads.
        window_.follow(InputWindow::fixedPath,
                       phase_ != Phase::variable && phase_ != Phase::gliding, fixed_.cursor());
        window_.follow(InputWindow::variablePath, phase_ != Phase::fixed, variable_.cursor());
        switch (phase_) {
        case Phase::fixed:
            if (!natural) {
                leaveFixed(speed, source);
                continue;
            }
            got = fixed_.render(out, asked, window_, source);
            break;
        case Phase::variable:
            if (natural) {
                if (delivered_ == 0) { // nothing heard yet: nothing to hand over
                    fixed_.aimAt(variable_.nextTime());
                    phase_ = Phase::fixed;
                } else {
                    phase_ = Phase::gliding;
                    left_ = kGlideFrames;
                }
                continue;
            }
            got = variable_.render(out, asked, speed, true, window_, source);
            break;
        case Phase::gliding:
        case Phase::steering:
            if (!natural) {
                phase_ = Phase::variable;
                continue;
            }
            asked = std::min(asked, left_);
            got = phase_ == Phase::gliding
                      ? variable_.render(out, asked, naturalSpeed_, true, window_, source)
                      : variable_.render(out, asked, steerSpeed_, false, window_, source);
            left_ -= got;
            if (left_ > 0) break;
            if (phase_ == Phase::gliding) {
                steerToFixed();
            } else {
                phase_ = Phase::toFixed;
                faded_ = 0;
            }
            break;
        case Phase::toVariable:
        case Phase::toFixed:
            if (natural == (phase_ == Phase::toVariable)) {
                // Turned back halfway: the same fade, run the other way from where it stands.
                phase_ = natural ? Phase::toFixed : Phase::toVariable;
                faded_ = kCrossfadeFrames - faded_;
            }
            asked = std::min(asked, kCrossfadeFrames - faded_);
            got = crossfade(out, asked, source);
            if (faded_ == kCrossfadeFrames) {
                phase_ = phase_ == Phase::toVariable ? Phase::variable : Phase::fixed;
            } else if (got < asked && window_.sourceEnded()) {
                // The source ended inside the fade: its tail comes from where it was going.
                phase_ = phase_ == Phase::toVariable ? Phase::variable : Phase::fixed;
                done += got;
                delivered_ += static_cast<long long>(got);
                continue;
            }
            break;
        }
        done += got;
        delivered_ += static_cast<long long>(got);
        if (got < asked) break; // behind, or ended
    }
    return done;
}

} // namespace engine
