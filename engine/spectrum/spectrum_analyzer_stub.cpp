// Placeholder until the analyser lands: a silent spectrum.
#include "spectrum/spectrum_analyzer.h"

namespace engine {
// Holds only the on/off flag and a zero-filled bin array, so spectrum() always returns kBins zeros
// at the same address, whether active or not.
struct SpectrumAnalyzer::Impl {
    bool active = false;
    float bins[kBins] = {};
};
SpectrumAnalyzer::SpectrumAnalyzer() : impl_(std::make_unique<Impl>()) {}
SpectrumAnalyzer::~SpectrumAnalyzer() = default;
void SpectrumAnalyzer::setActive(bool active) { impl_->active = active; }
bool SpectrumAnalyzer::active() const { return impl_->active; }
float *SpectrumAnalyzer::spectrum() { return impl_->bins; }
// Frames from the audio thread are dropped, so nothing ever changes the bins.
void SpectrumAnalyzer::capture(const float *, int) noexcept {}
} // namespace engine
