// SPDX-License-Identifier: MIT
#include "input_buffer.h"

#include <cerrno>
#include <iostream>

#if defined(_WIN32)
#include <io.h>
#else
#include <poll.h>
#include <unistd.h>
#endif

namespace length_converter {
namespace {

constexpr int kStandardInput = 0;

#if !defined(_WIN32)
// Waits until `descriptor` has input, or its end, ready; false when it cannot.
bool wait_for_input(int descriptor) {
  pollfd ready{descriptor, POLLIN, 0};
  for (;;) {
    if (poll(&ready, 1, -1) >= 0) return true;
    if (errno != EINTR) return false;
  }
}
#endif

// One read of up to `size` bytes; the count read, 0 at the end of input, or
// a negative number on failure. Neither a signal that interrupts the wait
// nor a descriptor left non-blocking (by another program on the same
// terminal, say) is the end of input: the read is made again, after waiting
// for input in the second case.
long read_some(int descriptor, char* chars, std::size_t size) {
  for (;;) {
#if defined(_WIN32)
    const long got = _read(descriptor, chars, static_cast<unsigned>(size));
    if (got >= 0 || errno != EINTR) return got;
#else
    const long got = static_cast<long>(read(descriptor, chars, size));
    if (got >= 0) return got;
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      if (!wait_for_input(descriptor)) return -1;
    } else if (errno != EINTR) {
      return got;
    }
#endif
  }
}

}  // namespace

DescriptorInputBuffer::DescriptorInputBuffer(int descriptor, std::size_t capacity)
    : descriptor_(descriptor), capacity_(capacity), chars_(new char[capacity]) {}

DescriptorInputBuffer::int_type DescriptorInputBuffer::underflow() {
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  if (ended_) return traits_type::eof();
  const long got = read_some(descriptor_, chars_.get(), capacity_);
  if (got <= 0) {
    ended_ = true;
    return traits_type::eof();
  }
  setg(chars_.get(), chars_.get(), chars_.get() + got);
  return traits_type::to_int_type(*gptr());
}

StandardInput::StandardInput() : buffer_(kStandardInput), previous_(std::cin.rdbuf(&buffer_)) {}

StandardInput::~StandardInput() { std::cin.rdbuf(previous_); }

}  // namespace length_converter
