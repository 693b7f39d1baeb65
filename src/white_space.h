// SPDX-License-Identifier: MIT
// The white space a number read skips, and a fast way over long runs of it.
#ifndef LENGTH_CONVERTER_WHITE_SPACE_H_
#define LENGTH_CONVERTER_WHITE_SPACE_H_

namespace length_converter {

// Whether `c` is white space to a read: space, tab, line feed, vertical tab,
// form feed or carriage return, as the classic locale has it. The stream's
// own locale is not asked: looking up its facet would cost more than a
// short read.
inline bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Passes over whole groups of eight characters of [next, end) that are all
// white space, testing each group at once; returns where the first group
// holding another character, or the last seven characters or fewer, begin.
// A long run of white space costs a fraction of testing it character by
// character; what is left is for is_space.
const char* skip_white_space_groups(const char* next, const char* end);

}  // namespace length_converter

#endif  // LENGTH_CONVERTER_WHITE_SPACE_H_
