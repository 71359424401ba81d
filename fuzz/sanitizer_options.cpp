// SPDX-License-Identifier: Zlib
// Undefined behaviour found while fuzzing must stop the run like a crash, so
// the fuzzer keeps the input; by default UBSan reports and carries on.
extern "C" const char* __ubsan_default_options() {
  return "halt_on_error=1:print_stacktrace=1";
}
