// The floating-point state around the program's run.
#include "../../app/floating_point_environment.h"

#include <cmath>
#include <fenv.h>

#include <gtest/gtest.h>

// The caller's state is set first, with two traps enabled and rounding upward. This way the test
// can see the scoped object replace that state and then put it back when its block ends.
TEST(FloatingPointEnvironment, MasksEveryExceptionRoundsToNearestAndRestoresTheCallersState) {
    feenableexcept(FE_DIVBYZERO | FE_INVALID);
    fesetround(FE_UPWARD);
    {
        const FloatingPointEnvironment environment;
        EXPECT_EQ(fegetexcept(), 0);
        EXPECT_EQ(fegetround(), FE_TONEAREST);
        // Volatile keeps the division from being folded at compile time, so it runs under the
        // masked state.
        volatile double zero = 0.0;
        EXPECT_TRUE(std::isinf(1.0 / zero)); // masked: no trap
    }
    EXPECT_EQ(fegetexcept(), FE_DIVBYZERO | FE_INVALID);
    EXPECT_EQ(fegetround(), FE_UPWARD);
    fedisableexcept(FE_ALL_EXCEPT);
    fesetround(FE_TONEAREST);
}
