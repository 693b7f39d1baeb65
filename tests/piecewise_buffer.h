// SPDX-License-Identifier: MIT
// Stream buffers that hand their characters out a few at a time, as a pipe
// or a terminal does, and that can answer the end of input once and then go
// on, as a terminal does after Ctrl-D: shared by the unit tests and the
// fuzzer, which check that every buffer reads as one string does and that
// no read asks for input after the end.
#ifndef LENGTH_CONVERTER_PIECEWISE_BUFFER_H_
#define LENGTH_CONVERTER_PIECEWISE_BUFFER_H_

#include <algorithm>
#include <cstddef>
#include <streambuf>
#include <string>
#include <utility>

#include "input_buffer.h"

namespace length_converter {

// Hands out `piece` characters of `text` per refill of its get area. With a
// piece of 0 it keeps no get area at all and hands out one character per
// call, as the buffer synchronised with C's stdio does. After `text` it
// answers the end of input once; asked again, it hands out `after_end` the
// same way. `Base` is std::streambuf, which the number reader reads with a
// buffer call per character, or InPlaceBuffer, whose get area it reads in
// place.
template <typename Base>
class PiecewiseBuffer : public Base {
 public:
  using typename Base::int_type;
  using typename Base::traits_type;

  PiecewiseBuffer(std::string text, std::size_t piece, const std::string& after_end = "")
      : chars_(std::move(text)), end_of_text_(chars_.size()), piece_(piece) {
    chars_ += after_end;
  }

  // Whether the buffer was asked for input after it had answered the end.
  bool asked_after_end() const { return asked_after_end_; }

 protected:
  int_type underflow() override {
    if (this->gptr() < this->egptr()) return traits_type::to_int_type(*this->gptr());
    if (at_end()) return traits_type::eof();
    if (piece_ == 0) return traits_type::to_int_type(chars_[next_]);
    // A piece ends at the end of the text, where the end of input is answered.
    const std::size_t limit = next_ < end_of_text_ ? end_of_text_ : chars_.size();
    char* const begin = chars_.data() + next_;
    const std::size_t size = std::min(piece_, limit - next_);
    this->setg(begin, begin, begin + size);
    next_ += size;
    return traits_type::to_int_type(*begin);
  }

  int_type uflow() override {
    if (piece_ != 0) return Base::uflow();
    if (at_end()) return traits_type::eof();
    return traits_type::to_int_type(chars_[next_++]);
  }

 private:
  // Whether there is nothing to hand out now: at the end of the text the
  // first time it is reached, and after everything.
  bool at_end() {
    if (answered_end_) asked_after_end_ = true;
    if (next_ == end_of_text_ && !answered_end_) {
      answered_end_ = true;
      return true;
    }
    return next_ == chars_.size();
  }

  std::string chars_;  // the text, then what comes after its end
  std::size_t end_of_text_;
  std::size_t piece_;
  std::size_t next_ = 0;
  bool answered_end_ = false;
  bool asked_after_end_ = false;
};

}  // namespace length_converter

#endif  // LENGTH_CONVERTER_PIECEWISE_BUFFER_H_
