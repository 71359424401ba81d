// SPDX-License-Identifier: Zlib
#include "tools/art.h"

// The forms differ on purpose, so that the bundled data exercises the reader.
std::vector<TDataPicture> MakePictures() {
  return {
      {"Tree.bmp", TBmpForm::Rle8, MakeTree()},
      {"Plat.bmp", TBmpForm::Rgb24, MakePlat()},
      {"Cloud.bmp", TBmpForm::Pal4, MakeCloud()},
      {"Finish.bmp", TBmpForm::Pal8Core, MakeFinish()},
      {"MainHeroStep1.bmp", TBmpForm::Rle4, MakeWalkStrip(true)},
      {"MainHeroJump1.bmp", TBmpForm::Pal8V5, MakeJumpStrip(true)},
      {"MainHeroStep2.bmp", TBmpForm::Bitfields32, MakeWalkStrip(false)},
      {"MainHeroJump2.bmp", TBmpForm::Rgb24TopDown, MakeJumpStrip(false)},
  };
}
