// Centre frequencies of the equaliser's ten bands, in Hz, band 1 first.
#pragma once

inline constexpr float EqBandCenters[10] = {80.0f,   170.0f,  310.0f,   600.0f,   1000.0f,
                                            3000.0f, 6000.0f, 12000.0f, 14000.0f, 16000.0f};
