// Fixture for scripts/check-engine-layers.sh: core and dsp include each other.
#pragma once
#include "common/ring.h"
#include "dsp/chain.h"
