/*
 * Defines the unit ids; each OnChange sets all of them to -1 before enabling units.
 */
#include "effect_ids.h"

std::int32_t EqFxIds[10] = {};
std::int32_t ChorusFxId = 0;
std::int32_t FlangerFxId = 0;
std::int32_t EchoFxId = 0;
std::int32_t GargleFxId = 0;
std::int32_t ReverbFxId = 0;
