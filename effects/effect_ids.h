// Ids of the effect units on the system channel: the engine's id, or -1 when the unit does not
// exist (box unchecked, or the engine refused it). Zero until the chain is first built.
#pragma once

#include <cstdint>

extern std::int32_t EqFxIds[10];
extern std::int32_t ChorusFxId;
extern std::int32_t FlangerFxId;
extern std::int32_t EchoFxId;
extern std::int32_t GargleFxId;
extern std::int32_t ReverbFxId;
