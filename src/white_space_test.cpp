// SPDX-License-Identifier: MIT
#include "white_space.h"

#include <gtest/gtest.h>

#include <string>

namespace length_converter {
namespace {

const std::string kWhite = " \t\n\v\f\r";

TEST(IsSpace, TakesTheSixCharactersOfTheClassicLocaleOnly) {
  for (int byte = 0; byte < 256; ++byte) {
    const char c = static_cast<char>(byte);
    EXPECT_EQ(is_space(c), kWhite.find(c) != std::string::npos) << "byte " << byte;
  }
}

// White space of every kind, `size` characters of it.
std::string white_run(std::size_t size) {
  std::string run;
  for (std::size_t i = 0; i < size; ++i) run += kWhite[i * 5 % kWhite.size()];
  return run;
}

TEST(SkipWhiteSpaceGroups, PassesOverWholeGroupsOfWhiteSpaceOnly) {
  // From any alignment in memory, only whole groups of eight.
  for (std::size_t offset = 0; offset < 8; ++offset) {
    for (std::size_t size = 0; size <= 25; ++size) {
      const std::string text = std::string(offset, 'x') + white_run(size);
      const char* const begin = text.data() + offset;
      EXPECT_EQ(skip_white_space_groups(begin, text.data() + text.size()) - begin,
                static_cast<long>(size / 8 * 8))
          << size << " characters of white space at offset " << offset;
    }
  }
  // Any other character stops it at the start of its group.
  for (int byte = 0; byte < 256; ++byte) {
    const char c = static_cast<char>(byte);
    if (kWhite.find(c) != std::string::npos) continue;
    for (std::size_t place = 0; place < 24; ++place) {
      std::string text = white_run(24);
      text[place] = c;
      EXPECT_EQ(skip_white_space_groups(text.data(), text.data() + text.size()) - text.data(),
                static_cast<long>(place / 8 * 8))
          << "byte " << byte << " at " << place;
    }
  }
}

}  // namespace
}  // namespace length_converter
