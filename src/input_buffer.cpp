// SPDX-License-Identifier: MIT
#include "input_buffer.h"

#include <cerrno>
#include <iostream>

#include "descriptor_io.h"

namespace length_converter {
namespace {

// Fills a stream's get area from a descriptor, one read per underflow, and puts such a buffer
// behind std::cin for the lifetime of a swap object.
constexpr int kStandardInput = 0;

}  // namespace

DescriptorInputBuffer::DescriptorInputBuffer(int descriptor, std::size_t capacity)
    : descriptor_(descriptor), capacity_(capacity), chars_(new char[capacity]) {}

DescriptorInputBuffer::int_type DescriptorInputBuffer::underflow() {
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  if (ended_) return traits_type::eof();
  const long got = read_descriptor(descriptor_, chars_.get(), capacity_);
  if (got <= 0) {
    ended_ = true;
    // Only a negative result sets errno; an end of input (0) leaves error_ at 0.
    if (got < 0) error_ = errno;
    return traits_type::eof();
  }
  setg(chars_.get(), chars_.get(), chars_.get() + got);
  return traits_type::to_int_type(*gptr());
}

// buffer_ is declared before previous_, so it exists before std::cin points at it.
CinBufferSwap::CinBufferSwap() : buffer_(kStandardInput), previous_(std::cin.rdbuf(&buffer_)) {}

CinBufferSwap::~CinBufferSwap() { std::cin.rdbuf(previous_); }

}  // namespace length_converter
