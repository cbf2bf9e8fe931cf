#include "spectrum/spectrum_analyzer.h"

#include <fftw3.h>

#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <numbers>

namespace engine {
namespace {

// FFTW's planner is not thread-safe; plans are made and destroyed only under this lock (never on
// the audio thread).
std::mutex &plannerMutex() {
    static std::mutex m;
    return m;
}

// Room for several output blocks beyond the window, so the audio thread never writes where the
// control thread is still copying from (and if it ever did, the copy is taken again).
constexpr uint64_t kHistory = 8192;
constexpr uint64_t kHistoryMask = kHistory - 1;

} // namespace

struct SpectrumAnalyzer::Impl {
    Impl() {
        input = fftwf_alloc_real(kWindow);
        output = fftwf_alloc_complex(kWindow / 2 + 1);
        std::lock_guard lock(plannerMutex());
        plan = fftwf_plan_dft_r2c_1d(kWindow, input, output, FFTW_ESTIMATE);
        for (int n = 0; n < kWindow; ++n)
            window[n] =
                static_cast<float>(0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * n / kWindow));
        bins.fill(0.0f);
    }
    ~Impl() {
        {
            std::lock_guard lock(plannerMutex());
            fftwf_destroy_plan(plan);
        }
        fftwf_free(input);
        fftwf_free(output);
    }
    Impl(const Impl &) = delete;
    Impl &operator=(const Impl &) = delete;

    // Copies the newest kWindow mono samples (zeros where fewer arrived since activation).
    bool copyLatest() {
        const uint64_t end = written.load(std::memory_order_acquire);
        const uint64_t since = activatedAt.load(std::memory_order_relaxed);
        for (int n = 0; n < kWindow; ++n) {
            const int64_t index = static_cast<int64_t>(end) - kWindow + n;
            const bool present = index >= static_cast<int64_t>(since);
            input[n] = present ? history[static_cast<uint64_t>(index) & kHistoryMask].load(
                                     std::memory_order_relaxed) *
                                     window[n]
                               : 0.0f;
        }
        // If the writer lapped the window while we copied, the copy may mix two moments.
        return written.load(std::memory_order_acquire) - end <= kHistory - kWindow;
    }

    std::atomic<bool> active{false};
    std::atomic<uint64_t> written{0};     // mono samples written so far (audio thread)
    std::atomic<uint64_t> activatedAt{0}; // `written` when the analyser was last switched on
    std::array<std::atomic<float>, kHistory> history{};

    float *input = nullptr;
    fftwf_complex *output = nullptr;
    fftwf_plan plan = nullptr;
    std::array<float, kWindow> window{};
    std::array<float, kBins> bins{};
};

SpectrumAnalyzer::SpectrumAnalyzer() : impl_(std::make_unique<Impl>()) {}
SpectrumAnalyzer::~SpectrumAnalyzer() = default;

void SpectrumAnalyzer::setActive(bool active) {
    if (active && !impl_->active.load(std::memory_order_relaxed))
        impl_->activatedAt.store(impl_->written.load(std::memory_order_acquire),
                                 std::memory_order_relaxed);
    impl_->active.store(active, std::memory_order_release);
}

bool SpectrumAnalyzer::active() const {
    return impl_->active.load(std::memory_order_relaxed);
}

float *SpectrumAnalyzer::spectrum() {
    Impl &d = *impl_;
    if (!d.active.load(std::memory_order_relaxed)) return d.bins.data();
    for (int attempt = 0; attempt < 3 && !d.copyLatest(); ++attempt) {
    }
    fftwf_execute(d.plan);
    // One-sided amplitude: 2 |X| / sum(window) = |X| / 256; DC is not doubled. Squared in double,
    // which no float overflows, then a plain square root: std::hypot's care costs several times
    // as much, on every frame of the display.
    const auto magnitude = [&d](int k) {
        const double re = d.output[k][0], im = d.output[k][1];
        return static_cast<float>(std::sqrt(re * re + im * im));
    };
    d.bins[0] = magnitude(0) / 512.0f;
    for (int k = 1; k < kBins; ++k)
        d.bins[k] = magnitude(k) / 256.0f;
    return d.bins.data();
}

void SpectrumAnalyzer::capture(const float *stereo, int frames) noexcept {
    Impl &d = *impl_;
    if (!d.active.load(std::memory_order_relaxed)) return;
    const uint64_t start = d.written.load(std::memory_order_relaxed);
    for (int n = 0; n < frames; ++n) {
        const float mono = 0.5f * (stereo[2 * n] + stereo[2 * n + 1]);
        d.history[(start + static_cast<uint64_t>(n)) & kHistoryMask].store(
            mono, std::memory_order_relaxed);
    }
    d.written.store(start + static_cast<uint64_t>(frames), std::memory_order_release);
}

} // namespace engine
