// SPDX-License-Identifier: MIT
#include "output_buffer.h"

#include <cerrno>
#include <iostream>

#include "descriptor_io.h"

namespace length_converter {
namespace {

// A full array (overflow) and a flush (sync) both go through write_held, which empties the put
// area to the descriptor or, after a first failure, refuses; the swap class routes std::cout here
// and flushes before it lets go.
constexpr int kStandardOutput = 1;

}  // namespace

DescriptorOutputBuffer::DescriptorOutputBuffer(int descriptor) : descriptor_(descriptor) {
  setp(chars_.data(), chars_.data() + chars_.size());
}

bool DescriptorOutputBuffer::write_held() {
  if (error_ != 0) return false;
  const char* next = pbase();
  while (next < pptr()) {
    const long written =
        write_descriptor(descriptor_, next, static_cast<std::size_t>(pptr() - next));
    if (written <= 0) {
      // A write that takes nothing without an error would never end.
      error_ = written < 0 ? errno : EIO;
      return false;
    }
    // A partial write moves on by what was taken: 10 of 16 bytes leave 6 for the next call.
    next += written;
  }
  setp(chars_.data(), chars_.data() + chars_.size());
  return true;
}

DescriptorOutputBuffer::int_type DescriptorOutputBuffer::overflow(int_type c) {
  if (!write_held()) return traits_type::eof();
  // With no character to store, success must still return something other than eof.
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  *pptr() = traits_type::to_char_type(c);
  pbump(1);
  return c;
}

int DescriptorOutputBuffer::sync() { return write_held() ? 0 : -1; }

CoutBufferSwap::CoutBufferSwap() : buffer_(kStandardOutput), previous_(std::cout.rdbuf(&buffer_)) {}

CoutBufferSwap::~CoutBufferSwap() {
  std::cout.flush();
  std::cout.rdbuf(previous_);
}

int CoutBufferSwap::finish() {
  std::cout.flush();
  return buffer_.error();
}

}  // namespace length_converter
