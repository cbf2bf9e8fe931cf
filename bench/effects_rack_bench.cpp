// Cost of the effect panels on the user-interface thread, against the real engine in
// non-real-time mode with all six effects enabled: one slider move of the reverb panel (twelve
// parameters), one of the equaliser (ten bands), and a whole chain rebuild.
#include "effects_rack.h"
#include "fmod.h"

#include <QApplication>
#include <QCheckBox>
#include <QSlider>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

struct Rig {
    QWidget window;
    QWidget *focusTarget = new QWidget(&window);
    EffectsRack *rack = nullptr;

    Rig() {
        window.resize(970, 498);
        focusTarget->setFocusPolicy(Qt::StrongFocus);
        rack = new EffectsRack(&window, focusTarget);
        for (QCheckBox *box : {rack->EqOn, rack->ChorusOn, rack->FlangerOn, rack->EchoOn,
                               rack->GargleOn, rack->ReverbOn})
            box->setChecked(true);
    }
};

Rig *rig = nullptr;

void BM_ReverbSliderMove(benchmark::State &state) {
    QSlider *slider = rig->rack->ReverbDecayTime;
    int step = 0;
    for (auto _ : state)
        slider->setValue(150 + (++step & 1));
}
BENCHMARK(BM_ReverbSliderMove)->Unit(benchmark::kMicrosecond);

void BM_EqualizerSliderMove(benchmark::State &state) {
    QSlider *slider = rig->rack->Eqtb[4];
    int step = 0;
    for (auto _ : state)
        slider->setValue(step++ & 1);
}
BENCHMARK(BM_EqualizerSliderMove)->Unit(benchmark::kMicrosecond);

void BM_ChainRebuildAllSix(benchmark::State &state) {
    for (auto _ : state)
        rig->rack->OnChange(nullptr);
}
BENCHMARK(BM_ChainRebuildAllSix)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!FSOUND_SetOutput(FSOUND_OUTPUT_NOSOUND_NONREALTIME) || !FSOUND_Init(44100, 128, 6)) {
        std::fprintf(stderr, "engine would not start (error %d)\n", FSOUND_GetError());
        return 1;
    }
    auto owned = std::make_unique<Rig>();
    rig = owned.get();

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    owned.reset();
    FSOUND_Close();
    return 0;
}
