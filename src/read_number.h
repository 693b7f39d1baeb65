// SPDX-License-Identifier: MIT
// Formatted reads of the two kinds of number the dialogue asks for.
//
// These follow one fixed set of rules on every standard library instead of
// calling the library's operator>>, whose rules for floating-point input differ
// between implementations (libc++ accepts "inf", "nan" and hexadecimal, swallows
// trailing letters and stores infinity on overflow), and whose libstdc++ version
// keeps every digit of a number in memory. Each read is formatted input as
// the standard's extractors do it: it constructs the stream's sentry
// (flushing the tied output stream), skips white space unless skipws is
// clear, takes characters from the stream buffer and reports through failbit
// and eofbit. One thing differs: an exception thrown by the stream buffer
// passes through unchanged, without setting badbit (the program's own
// buffers throw none: a failed read is the end of input). White space is
// space, tab, line feed, vertical tab, form feed and carriage return,
// whatever the stream's locale. From the program's own buffers
// (InPlaceBuffer) characters are taken in place, so a long run of them costs
// a loop over memory; from any other buffer, with one buffer call each. Once
// the buffer has answered the end of input, a read asks it for nothing more.
#ifndef LENGTH_CONVERTER_READ_NUMBER_H_
#define LENGTH_CONVERTER_READ_NUMBER_H_

#include <cstdint>
#include <istream>

namespace length_converter {

// Reads an optionally signed decimal integer. Returns false, storing nothing,
// when the stream was not good or held only white space before its end (the
// sentry then sets failbit, and eofbit at the end). Otherwise stores the value
// and returns true; failbit is set when no digit followed (stores 0) or the
// value lies outside the signed 32-bit range (stores the nearer limit), and
// eofbit when the number ran up to the end of input.
bool read_int32(std::istream& in, std::int32_t& value);

// Reads a decimal number ("-12.5e3", ".5", "5.") and rounds it to the nearest
// single-precision value, ties to even. Returns false, storing nothing, on the
// same conditions as read_int32. Otherwise stores the value and returns true;
// failbit is set when the characters taken do not form a number (stores 0) or
// the value lies beyond the single-precision range (stores the largest finite
// value of its sign), and eofbit when the number ran up to the end of input.
// Memory use does not depend on the length of the number.
bool read_float(std::istream& in, float& value);

}  // namespace length_converter

#endif  // LENGTH_CONVERTER_READ_NUMBER_H_
