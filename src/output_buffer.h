// SPDX-License-Identifier: MIT
// Standard output through a stream buffer of the program's own, which
// notices a failed write.
//
// Why not C's stdout behind the synchronised std::cout: a failed write
// there only sets a flag, and by the time the program looks at it the
// system's reason (errno) is long gone. This buffer keeps the reason of the
// first failed write, so that the program can stop and say what went wrong
// (a full disk, a closed output, a reader gone while SIGPIPE is ignored).
// It holds what is written until the stream is flushed, as C's stdout does
// on a pipe or a file: by the tie before each read, by the screen clear
// before it clears, and at the end of the program. A flush is one write
// call (more only when the system takes part of it).
#ifndef LENGTH_CONVERTER_OUTPUT_BUFFER_H_
#define LENGTH_CONVERTER_OUTPUT_BUFFER_H_

#include <array>
#include <streambuf>

namespace length_converter {

// A write-only stream buffer over a file descriptor: characters are held
// until sync (a flush) or until the buffer is full, then written with as many
// write calls as the system needs. A write interrupted by a signal is made
// again, and on a non-blocking descriptor the buffer waits until it can
// write. At the first write that fails the buffer keeps its errno and fails
// every later flush and overflow without writing again. Cannot seek.
class DescriptorOutputBuffer : public std::streambuf {
 public:
  explicit DescriptorOutputBuffer(int descriptor);

  // The errno of the first failed write; 0 while every write has succeeded.
  int error() const { return error_; }

 protected:
  int_type overflow(int_type c) override;
  int sync() override;

 private:
  // Writes what the buffer holds; false once a write has failed.
  bool write_held();

  int descriptor_;
  int error_ = 0;
  std::array<char, 4096> chars_;
};

// Swaps std::cout's stream buffer for a DescriptorOutputBuffer over
// descriptor 1 while it lives; when it ends, flushes std::cout and puts the
// previous buffer back. One at a time.
class CoutBufferSwap {
 public:
  CoutBufferSwap();
  ~CoutBufferSwap();
  CoutBufferSwap(const CoutBufferSwap&) = delete;
  CoutBufferSwap& operator=(const CoutBufferSwap&) = delete;

  // Flushes std::cout; returns the errno of the first write that failed, or
  // 0 when everything written has reached standard output.
  int finish();

 private:
  DescriptorOutputBuffer buffer_;
  std::streambuf* previous_;
};

}  // namespace length_converter

#endif  // LENGTH_CONVERTER_OUTPUT_BUFFER_H_
