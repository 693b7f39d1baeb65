// SPDX-License-Identifier: MIT
#include "white_space.h"

#include <cstdint>
#include <cstring>

namespace length_converter {

const char* skip_white_space_groups(const char* next, const char* end) {
  constexpr std::uint64_t kOnes = 0x0101010101010101;
  constexpr std::uint64_t kHighBits = kOnes * 0x80;
  while (end - next >= 8) {
    std::uint64_t group;
    std::memcpy(&group, next, sizeof group);
    // With every high bit clear, adding to each byte carries into no other.
    if ((group & kHighBits) != 0) break;
    const std::uint64_t from_tab = group + kOnes * (0x80 - '\t');
    const std::uint64_t past_return = group + kOnes * (0x80 - '\r' - 1);
    const std::uint64_t not_space = (group ^ (kOnes * ' ')) + kOnes * 0x7f;
    // A byte's high bit: from tab to carriage return, or a space.
    const std::uint64_t white = (from_tab & ~past_return) | ~not_space;
    if ((white & kHighBits) != kHighBits) break;
    next += 8;
  }
  return next;
}

}  // namespace length_converter
