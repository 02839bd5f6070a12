/*
 * Checks that flipping subtracts y from the height: 100 - 10 = 90.
 */
#include <gtest/gtest.h>

#include "platform/Geometry.h"

TEST(Geometry, FlipsAroundTheReferenceHeight) {
    EXPECT_EQ(wl::platform::flipVertically({3, 10}, 100).y, 90);
}
