// SPDX-License-Identifier: MIT
// Standard input through a stream buffer of the program's own.
//
// The standard streams stay synchronised with C's stdio, so std::cout still
// writes through to C's stdout and is flushed exactly where it was: by the
// tie before each read on a good stream, and by the screen clear before the
// clear runs. Only the input side changes. The synchronised std::cin pays two
// getc calls and an ungetc for every character it hands out; this buffer
// reads the descriptor in large blocks and hands characters out of memory.
// Unsynchronised streams would spare the input toll too, but would give
// std::cout a buffer of its own, to be flushed by hand wherever the
// write-through stream reached the screen. Output already makes one write
// call before each read, the fewest possible, so that route would save only
// a little library work around each of them.
//
// What a reader sees stays the same:
// - Each refill is one read call, which returns as soon as the descriptor
//   has anything ready (a line from a terminal, whatever a pipe holds), so a
//   read never waits for more than the input has ready, just as C's stdin,
//   which fills its buffer the same way.
// - Characters a read leaves stay in the buffer for the next read, also when
//   a screen clear runs in between, as they stayed in C's stdin buffer: the
//   clear command reads no input.
// - Every read still goes through std::cin by formatted extraction: the
//   readers construct its sentry, which flushes the tied std::cout first.
// - On Windows the read is the C runtime's own _read, beneath its stdio: in
//   text mode it turns CRLF into LF and stops at Ctrl-Z just as getc did.
#ifndef LENGTH_CONVERTER_INPUT_BUFFER_H_
#define LENGTH_CONVERTER_INPUT_BUFFER_H_

#include <cstddef>
#include <memory>
#include <streambuf>

namespace length_converter {

// A read-only stream buffer over a file descriptor. Each refill makes one read
// of at most `capacity` bytes and hands out what it returns; the end of input
// and a failed read (a bad descriptor, say) both end the input. Cannot seek.
class DescriptorInputBuffer : public std::streambuf {
 public:
#if defined(_WIN32)
  // The size of the runtime's own stdin buffer, so that console reads are
  // made as before: much larger console reads fail on older Windows.
  static constexpr std::size_t kDefaultCapacity = 4096;
#else
  static constexpr std::size_t kDefaultCapacity = 65536;
#endif

  explicit DescriptorInputBuffer(int descriptor, std::size_t capacity = kDefaultCapacity);

 protected:
  int_type underflow() override;

 private:
  int descriptor_;
  std::size_t capacity_;
  // Left uninitialised: a read fills what is used, and pages never read into
  // cost nothing.
  std::unique_ptr<char[]> chars_;
};

// While it lives, std::cin reads descriptor 0 through a DescriptorInputBuffer;
// the previous buffer is put back when it ends. One at a time.
class StandardInput {
 public:
  StandardInput();
  ~StandardInput();
  StandardInput(const StandardInput&) = delete;
  StandardInput& operator=(const StandardInput&) = delete;

 private:
  DescriptorInputBuffer buffer_;
  std::streambuf* previous_;
};

}  // namespace length_converter

#endif  // LENGTH_CONVERTER_INPUT_BUFFER_H_
