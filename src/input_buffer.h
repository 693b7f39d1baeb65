// SPDX-License-Identifier: MIT
// Standard input through a stream buffer of the program's own.
//
// Why: the standard std::cin, synchronised with C's stdio, pays two getc
// calls and an ungetc for every character it hands out; this buffer reads
// the descriptor in large blocks and hands characters out of memory, and
// the number reader takes them in place from its get area (InPlaceBuffer).
// Output is the business of output_buffer.h. A reader sees what C's stdin
// would give it:
// - Each refill is one read call, which returns as soon as the descriptor
//   has anything ready (a line from a terminal, whatever a pipe holds), so a
//   read never waits for more than the input has ready.
// - Characters a read leaves stay in the buffer for the next read, also when
//   a screen clear runs in between: the clear command reads no input.
// - Once a read call has returned the end of input, the descriptor is never
//   read again, as C's end-of-file flag has it: at a terminal, the Ctrl-D
//   that ends the input is the last thing the program takes from it.
// - A read call that fails ends the input too, as C's error flag does, but
//   the buffer keeps its errno, so that the program can say why its input
//   ended (a directory, a closed descriptor, a terminal that hung up).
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

// A read-only stream buffer whose get area the number reader may read in
// place, through these public members, instead of making a buffer call for
// each character; the standard keeps a std::streambuf's get area protected.
// A derived class's underflow may fill the get area or, as std::streambuf
// allows, leave it empty and hand out one character at a time through
// uflow; the reader takes characters in place only from a get area.
class InPlaceBuffer : public std::streambuf {
 public:
  // The characters not yet taken: [next(), end()), empty when none are held.
  const char* next() const { return gptr(); }
  const char* end() const { return egptr(); }

  // Takes the characters before `position`, which lies in [next(), end()].
  // The new read position is counted from gptr(), as setg wants the
  // buffer's own writable pointer, not the reader's const one.
  void take_to(const char* position) { setg(eback(), gptr() + (position - gptr()), egptr()); }
};

// A read-only stream buffer over a file descriptor. Each refill makes one read
// of at most `capacity` bytes and hands out what it returns. The end of input
// and a failed read (a bad descriptor, say) both end the input for good: the
// descriptor is not read again, and a failed read keeps its errno. A read
// interrupted by a signal is made again, and on a non-blocking descriptor the
// buffer waits until input is ready. Cannot seek.
class DescriptorInputBuffer : public InPlaceBuffer {
 public:
#if defined(_WIN32)
  // The size of the runtime's own stdin buffer: much larger console reads
  // fail on older Windows.
  static constexpr std::size_t kDefaultCapacity = 4096;
#else
  static constexpr std::size_t kDefaultCapacity = 65536;
#endif

  explicit DescriptorInputBuffer(int descriptor, std::size_t capacity = kDefaultCapacity);

  // The errno of the read that failed and ended the input; 0 while no read
  // has failed, also after the end of input.
  int error() const { return error_; }

 protected:
  int_type underflow() override;

 private:
  int descriptor_;
  std::size_t capacity_;
  bool ended_ = false;
  int error_ = 0;
  // Left uninitialised: a read fills what is used, and pages never read into
  // cost nothing.
  std::unique_ptr<char[]> chars_;
};

// Swaps std::cin's stream buffer for a DescriptorInputBuffer over
// descriptor 0 while it lives, and puts the previous one back when it ends.
// One at a time.
class CinBufferSwap {
 public:
  CinBufferSwap();
  ~CinBufferSwap();
  CinBufferSwap(const CinBufferSwap&) = delete;
  CinBufferSwap& operator=(const CinBufferSwap&) = delete;

  // The errno of the failed read that ended standard input, or 0.
  int error() const { return buffer_.error(); }

 private:
  DescriptorInputBuffer buffer_;
  std::streambuf* previous_;
};

}  // namespace length_converter

#endif  // LENGTH_CONVERTER_INPUT_BUFFER_H_
