#include "platform/graphics.h"

#include <gtest/gtest.h>

TEST(Bitmap, NewImageIsEmpty) {
  TBitmap B;
  EXPECT_TRUE(B.Empty());
}
