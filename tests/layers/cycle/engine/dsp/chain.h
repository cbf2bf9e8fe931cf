// Fixture for scripts/check-engine-layers.sh: the other half of the circle.
#pragma once
#include "core/mixer.h"
