// SPDX-License-Identifier: Zlib
// The recording tilewalk --play reads, as a whole text: every line checked
// and its header read (app/recording.h), whatever the bytes. A recording
// comes from someone else's machine.
#include "app/recording.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  TRecordingHeader Header;
  std::string Why;
  CheckRecording(std::string_view(reinterpret_cast<const char*>(Data), Size), 800, 600, Header,
                 Why);
  return 0;
}
