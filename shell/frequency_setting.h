// The frequency part of the settings image: the position of the frequency slider (Hz), written
// by the slider's change handler and saved with the settings snapshot.
#pragma once

#include <cstdint>

extern int32_t FrequencySetting;
