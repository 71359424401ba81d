#include "engine/engn.h"

#include <gtest/gtest.h>

TEST(Buffer, SizesAreRecorded) {
  InitBuffer(800, 400, clBlack);
  EXPECT_EQ(GetBufferWidth(), 800);
  EXPECT_EQ(GetBufferHeight(), 400);
  FreeBuffer();
}
