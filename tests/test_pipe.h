// SPDX-License-Identifier: MIT
// A pipe for the tests of the program's descriptor buffers, on POSIX and on
// Windows (binary mode): one end for the buffer under test, the other for
// the test to write or read; closes what is still open.
#ifndef LENGTH_CONVERTER_TESTS_TEST_PIPE_H_
#define LENGTH_CONVERTER_TESTS_TEST_PIPE_H_

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace length_converter {

class TestPipe {
 public:
#if defined(_WIN32)
  TestPipe() { EXPECT_EQ(_pipe(ends_, 65536, _O_BINARY), 0); }
#else
  TestPipe() { EXPECT_EQ(pipe(ends_), 0); }
#endif
  ~TestPipe() {
    close_read_end();
    close_write_end();
  }
  TestPipe(const TestPipe&) = delete;
  TestPipe& operator=(const TestPipe&) = delete;

  int read_end() const { return ends_[0]; }
  int write_end() const { return ends_[1]; }

  // Writes all of `bytes` to the write end in one call.
  void write(const std::string& bytes) const {
#if defined(_WIN32)
    const long written = _write(ends_[1], bytes.data(), static_cast<unsigned>(bytes.size()));
#else
    const long written = static_cast<long>(::write(ends_[1], bytes.data(), bytes.size()));
#endif
    ASSERT_EQ(written, static_cast<long>(bytes.size()));
  }

  // What one read of the read end returns, "" at its end or on failure.
  std::string arrived() const {
    std::string chars(65536, '\0');
#if defined(_WIN32)
    const long got = _read(ends_[0], chars.data(), static_cast<unsigned>(chars.size()));
#else
    const long got = static_cast<long>(read(ends_[0], chars.data(), chars.size()));
#endif
    chars.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return chars;
  }

  // What reads of the read end return until `size` bytes have arrived, or
  // less at its end or on failure.
  std::string arrived_up_to(std::size_t size) const {
    std::string all;
    while (all.size() < size) {
      const std::string piece = arrived();
      if (piece.empty()) break;
      all += piece;
    }
    return all;
  }

#if !defined(_WIN32)
  // Leaves `end` (read_end() or write_end()) non-blocking, as another
  // program on the same terminal may leave standard input or output.
  static void set_non_blocking(int end) { fcntl(end, F_SETFL, fcntl(end, F_GETFL) | O_NONBLOCK); }
#endif

  void close_read_end() { close_end(0); }
  void close_write_end() { close_end(1); }

 private:
  void close_end(int end) {
    if (ends_[end] < 0) return;
#if defined(_WIN32)
    _close(ends_[end]);
#else
    close(ends_[end]);
#endif
    ends_[end] = -1;
  }

  int ends_[2] = {-1, -1};
};

}  // namespace length_converter

#endif  // LENGTH_CONVERTER_TESTS_TEST_PIPE_H_
