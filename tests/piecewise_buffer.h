// SPDX-License-Identifier: MIT
// The number reader on stream buffers that hand their characters out a few
// at a time, as a pipe or a terminal does: shared by the unit tests and the
// fuzzer, which check that every buffer reads as one string does.
#ifndef LENGTH_CONVERTER_PIECEWISE_BUFFER_H_
#define LENGTH_CONVERTER_PIECEWISE_BUFFER_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <sstream>
#include <streambuf>
#include <string>
#include <utility>

#include "float_bits.h"
#include "read_number.h"

namespace length_converter {

// Hands out `piece` characters of `text` per refill of its get area. With a
// piece of 0 it keeps no get area at all and hands out one character per
// call, as the buffer synchronised with C's stdio does.
class PiecewiseBuffer : public std::streambuf {
 public:
  PiecewiseBuffer(std::string text, std::size_t piece) : text_(std::move(text)), piece_(piece) {}

 protected:
  int_type underflow() override {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    if (next_ == text_.size()) return traits_type::eof();
    if (piece_ == 0) return traits_type::to_int_type(text_[next_]);
    char* const begin = text_.data() + next_;
    const std::size_t size = std::min(piece_, text_.size() - next_);
    setg(begin, begin, begin + size);
    next_ += size;
    return traits_type::to_int_type(*begin);
  }

  int_type uflow() override {
    if (piece_ != 0) return std::streambuf::uflow();
    if (next_ == text_.size()) return traits_type::eof();
    return traits_type::to_int_type(text_[next_++]);
  }

 private:
  std::string text_;
  std::size_t piece_;
  std::size_t next_ = 0;
};

// Reads `in` in the dialogue's order (an integer, a length, an integer, and
// again) until a read stores nothing. Returns a record of every read (whether
// it stored, the value, a length as its bits, the stream state) and of the
// characters left unread.
inline std::string reads_in_dialogue_order(std::istream& in) {
  std::ostringstream record;
  for (int read = 0;; ++read) {
    bool stored;
    if (read % 3 == 1) {
      float length = 0;
      stored = read_float(in, length);
      record << stored << ' ' << bits_of(length);
    } else {
      std::int32_t code = 0;
      stored = read_int32(in, code);
      record << stored << ' ' << code;
    }
    record << ' ' << in.rdstate() << '|';
    if (!stored) break;
  }
  in.clear();
  record << std::string(std::istreambuf_iterator<char>(in), {});
  return record.str();
}

}  // namespace length_converter

#endif  // LENGTH_CONVERTER_PIECEWISE_BUFFER_H_
