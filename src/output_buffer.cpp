// SPDX-License-Identifier: MIT
#include "output_buffer.h"

#include <cerrno>
#include <cstring>
#include <iostream>

#if defined(_WIN32)
#include <io.h>
#else
#include <poll.h>
#include <unistd.h>
#endif

namespace length_converter {
namespace {

constexpr int kStandardOutput = 1;

// One write of up to `size` bytes; the count written, or a negative number
// with errno set on failure. Neither a signal that interrupts the write nor
// a descriptor left non-blocking (a terminal shares that flag between the
// program's input and output) is a failure: the write is made again, after
// waiting until the descriptor takes output in the second case.
long write_some(int descriptor, const char* chars, std::size_t size) {
  for (;;) {
#if defined(_WIN32)
    const long written = _write(descriptor, chars, static_cast<unsigned>(size));
    if (written >= 0 || errno != EINTR) return written;
#else
    const long written = static_cast<long>(write(descriptor, chars, size));
    if (written >= 0) return written;
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      pollfd ready{descriptor, POLLOUT, 0};
      if (poll(&ready, 1, -1) < 0 && errno != EINTR) return -1;
    } else if (errno != EINTR) {
      return written;
    }
#endif
  }
}

}  // namespace

DescriptorOutputBuffer::DescriptorOutputBuffer(int descriptor) : descriptor_(descriptor) {
  setp(chars_.data(), chars_.data() + chars_.size());
}

bool DescriptorOutputBuffer::write_held() {
  if (error_ != 0) return false;
  const char* next = pbase();
  while (next < pptr()) {
    const long written = write_some(descriptor_, next, static_cast<std::size_t>(pptr() - next));
    if (written <= 0) {
      // A write that takes nothing without an error would never end.
      error_ = written < 0 ? errno : EIO;
      return false;
    }
    next += written;
  }
  setp(chars_.data(), chars_.data() + chars_.size());
  return true;
}

DescriptorOutputBuffer::int_type DescriptorOutputBuffer::overflow(int_type c) {
  if (!write_held()) return traits_type::eof();
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  *pptr() = traits_type::to_char_type(c);
  pbump(1);
  return c;
}

int DescriptorOutputBuffer::sync() { return write_held() ? 0 : -1; }

StandardOutput::StandardOutput() : buffer_(kStandardOutput), previous_(std::cout.rdbuf(&buffer_)) {}

StandardOutput::~StandardOutput() {
  std::cout.flush();
  std::cout.rdbuf(previous_);
}

int StandardOutput::finish() {
  std::cout.flush();
  return buffer_.error();
}

void report_write_error(std::ostream& err, int error) {
  err << "length-converter: write error: " << std::strerror(error) << '\n';
  err.flush();
}

}  // namespace length_converter
