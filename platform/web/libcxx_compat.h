// SPDX-License-Identifier: Zlib
// Fills in what the C++ library of Debian's Emscripten (3.1.6, libc++ 14)
// lacks of C++20 and the rest of the code uses, so that the engine and the
// readers build for the browser unchanged. Included ahead of every source
// file of the web build (CMakeLists.txt); each piece stands aside as soon as
// the library has its own.
#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>

#ifndef __cpp_lib_smart_ptr_for_overwrite
namespace std {
// An array of N default-initialised (for bytes: not zeroed) elements.
template <class T>
requires is_unbounded_array_v<T> unique_ptr<T> make_unique_for_overwrite(size_t N) {
  return unique_ptr<T>(new remove_extent_t<T>[N]);
}
} // namespace std
#endif
