// Fixture for scripts/check-engine-layers.sh: a folder below the circle.
#pragma once
