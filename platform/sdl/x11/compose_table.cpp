// SPDX-License-Identifier: Zlib
#include "platform/sdl/x11/compose_table.h"

#include <cstdlib>

namespace {
// Keeps the variable's earlier state in an optional, so that one set to an empty string is not
// later unset.
constexpr const char* Variable = "XCOMPOSEFILE";
}

TComposeTableSkipped::TComposeTableSkipped() {
  if (const char* Value = std::getenv(Variable))
    Found = Value;
  setenv(Variable, "/dev/null", 1);
}

TComposeTableSkipped::~TComposeTableSkipped() {
  if (Found)
    setenv(Variable, Found->c_str(), 1);
  else
    unsetenv(Variable);
}
