// The spectrum of the final mix. The audio thread hands over its latest frames without locks; the
// control thread runs the FFT when it asks for the spectrum, so the analysis costs the mixer nothing.
#pragma once

#include <memory>

namespace engine {

class SpectrumAnalyzer {
  public:
    static constexpr int kBins = 512;
    static constexpr int kWindow = 1024;

    SpectrumAnalyzer();
    ~SpectrumAnalyzer();

    // Control thread.
    void setActive(bool active);
    bool active() const;
    // Control thread: analyses the latest 1024 frames (silence if fewer arrived) into the array
    // that this object owns and returns it. The array's address never changes; its contents change
    // only inside this call. While inactive it returns the array unchanged.
    float *spectrum();

    // Audio thread: the final mix as the user hears it. Does nothing while inactive.
    void capture(const float *stereo, int frames) noexcept;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace engine
