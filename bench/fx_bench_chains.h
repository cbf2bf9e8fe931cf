// The effect chains the benchmarks run: the player's whole chain at its start values, and the same
// with the equaliser gains of the SoX reference chain.
#pragma once

#include "dsp/fx_system.h"

namespace bench_chains {

inline constexpr float kBandCentres[10] = {80,   170,  310,   600,   1000,
                                           3000, 6000, 12000, 14000, 16000};
inline constexpr float kSoxEqGains[10] = {3, -2, 2, -1, 1, -2, 2, -1, 1, -3};

// Reverb, gargle, chorus, echo, flanger, then ten EQ bands: the order the player enables them.
inline void playerChain(engine::FxSystem &fx, bool soxEqGains) {
    fx.disableAll();
    fx.setI3DL2Reverb(fx.enable(6), -1000, 0, 0, 1.49f, 0.83f, -2602, 0.007f, 200, 0.011f, 100, 100,
                      5000);
    fx.setGargle(fx.enable(5), 1, 0);
    fx.setChorus(fx.enable(0), 0, 25, 0, 0, 1, 0, 2);
    fx.setEcho(fx.enable(3), 0, 0, 333, 333, 0);
    fx.setFlanger(fx.enable(4), 0, 25, 0, 0, 1, 0, 2);
    for (int band = 0; band < 10; ++band)
        fx.setParamEQ(fx.enable(7), kBandCentres[band], 12, soxEqGains ? kSoxEqGains[band] : 0.0f);
    fx.publish();
}

} // namespace bench_chains
