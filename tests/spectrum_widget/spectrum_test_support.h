// A QApplication for the analyser's tests, and the analyser built with the recording engine.
#pragma once

#include "mini_spectrum.h"
#include "recording_engine.h"

#include <QApplication>

#include <gtest/gtest.h>

inline void ensureApplication() {
    if (QCoreApplication::instance()) return;
    static int argc = 1;
    static char name[] = "spectrum-widget-tests";
    static char *argv[] = {name, nullptr};
    new QApplication(argc, argv); // kept for the whole run
}

class SpectrumFixture : public ::testing::Test {
  protected:
    struct ApplicationReady {
        ApplicationReady() { ensureApplication(); }
    } applicationReady; // before any widget

    // Sets the first element of `band` in the engine's spectrum so that its band's level is
    // `level`.
    void setLevel(int band, float level) { engine.spectrum[4 * band] = level / spectrum->Scale(); }

    testing_support::RecordingEngineScope engineScope;
    testing_support::RecordingEngine &engine = engineScope.fake;
    std::unique_ptr<TMiniSpectrum> spectrum = std::make_unique<TMiniSpectrum>();

    static constexpr QRgb Black = 0xff000000;
};
