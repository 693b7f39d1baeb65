// SPDX-License-Identifier: MIT
#include "input_buffer.h"

#include <cerrno>
#include <iostream>

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

namespace length_converter {
namespace {

constexpr int kStandardInput = 0;

// One read of up to `size` bytes; the count read, 0 at the end of input, or
// a negative number on failure.
long read_some(int descriptor, char* chars, std::size_t size) {
  for (;;) {
#if defined(_WIN32)
    const long got = _read(descriptor, chars, static_cast<unsigned>(size));
#else
    const long got = static_cast<long>(read(descriptor, chars, size));
#endif
    // A signal that interrupts the wait is not the end of input.
    if (got >= 0 || errno != EINTR) return got;
  }
}

}  // namespace

DescriptorInputBuffer::DescriptorInputBuffer(int descriptor, std::size_t capacity)
    : descriptor_(descriptor), capacity_(capacity), chars_(new char[capacity]) {}

DescriptorInputBuffer::int_type DescriptorInputBuffer::underflow() {
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  const long got = read_some(descriptor_, chars_.get(), capacity_);
  if (got <= 0) return traits_type::eof();
  setg(chars_.get(), chars_.get(), chars_.get() + got);
  return traits_type::to_int_type(*gptr());
}

StandardInput::StandardInput() : buffer_(kStandardInput), previous_(std::cin.rdbuf(&buffer_)) {}

StandardInput::~StandardInput() { std::cin.rdbuf(previous_); }

}  // namespace length_converter
