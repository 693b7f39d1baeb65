// SPDX-License-Identifier: MIT
#include "input_buffer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <future>
#include <iostream>
#include <iterator>
#include <string>

#include "read_number.h"

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#else
#include <unistd.h>
#endif

namespace length_converter {
namespace {

std::string rest_of(std::istream& in) {
  in.clear();
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A pipe whose read end the test reads; closes what is still open.
class Pipe {
 public:
#if defined(_WIN32)
  Pipe() { EXPECT_EQ(_pipe(ends_, 65536, _O_BINARY), 0); }
#else
  Pipe() { EXPECT_EQ(pipe(ends_), 0); }
#endif
  ~Pipe() {
    close_write_end();
    if (ends_[0] >= 0) close_descriptor(ends_[0]);
  }
  int read_end() const { return ends_[0]; }
  void write(const std::string& bytes) const {
#if defined(_WIN32)
    const long written = _write(ends_[1], bytes.data(), static_cast<unsigned>(bytes.size()));
#else
    const long written = ::write(ends_[1], bytes.data(), bytes.size());
#endif
    ASSERT_EQ(written, static_cast<long>(bytes.size()));
  }
  void close_write_end() {
    if (ends_[1] >= 0) close_descriptor(ends_[1]);
    ends_[1] = -1;
  }

 private:
#if defined(_WIN32)
  static void close_descriptor(int descriptor) { _close(descriptor); }
#else
  static void close_descriptor(int descriptor) { close(descriptor); }
#endif
  int ends_[2] = {-1, -1};
};

TEST(DescriptorInputBuffer, HandsOutEveryByteInOrderAcrossRefills) {
  std::string input;
  for (int i = 0; i < 1000; ++i) input += static_cast<char>(i * 7 % 256);
  for (const std::size_t capacity : {1, 2, 3, 7, 64, 65536}) {
    Pipe pipe;
    pipe.write(input);
    pipe.close_write_end();
    DescriptorInputBuffer buffer(pipe.read_end(), capacity);
    std::istream in(&buffer);
    EXPECT_EQ(rest_of(in), input) << "capacity " << capacity;
  }
}

TEST(DescriptorInputBuffer, ReadsWhatIsReadyWithoutWaitingForMore) {
  Pipe pipe;
  pipe.write("5 ");
  DescriptorInputBuffer buffer(pipe.read_end());
  std::istream in(&buffer);
  auto read = std::async(std::launch::async, [&in] {
    std::int32_t value = 0;
    read_int32(in, value);
    return value;
  });
  const bool answered = read.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
  pipe.close_write_end();  // ends a read that waits for more
  EXPECT_TRUE(answered) << "the read waited for more input than the number";
  EXPECT_EQ(read.get(), 5);
  EXPECT_TRUE(in.good());
}

TEST(DescriptorInputBuffer, EndsTheInputWhenTheReadFails) {
  DescriptorInputBuffer buffer(-1);
  std::istream in(&buffer);
  std::int32_t value = 7;
  EXPECT_FALSE(read_int32(in, value));
  EXPECT_EQ(value, 7);
  EXPECT_TRUE(in.fail());
  EXPECT_TRUE(in.eof());
}

TEST(StandardInput, PutsItsBufferBehindCinWhileItLives) {
  std::streambuf* const before = std::cin.rdbuf();
  {
    const StandardInput input;
    EXPECT_NE(dynamic_cast<DescriptorInputBuffer*>(std::cin.rdbuf()), nullptr);
  }
  EXPECT_EQ(std::cin.rdbuf(), before);
}

#if defined(_WIN32)
// The runtime's text mode, beneath the buffer: CRLF reads as LF and Ctrl-Z
// ends the input of a file.
TEST(DescriptorInputBuffer, ReadsTextModeAsTheRuntimeDoes) {
  const char* const name = "input_buffer_test_text_mode.txt";
  std::ofstream(name, std::ios::binary) << "2\r\n1 \r\r\n\r\n2\x1a"
                                        << "3\r\n";
  std::string through_stdio;
  if (std::FILE* const file = std::fopen(name, "r")) {
    for (int c; (c = std::fgetc(file)) != EOF;) through_stdio += static_cast<char>(c);
    std::fclose(file);
  }
  EXPECT_EQ(through_stdio, "2\n1 \r\n\n2");

  const int descriptor = _open(name, _O_RDONLY | _O_TEXT);
  ASSERT_GE(descriptor, 0);
  for (const std::size_t capacity : {1, 3, 4096}) {
    ASSERT_EQ(_lseek(descriptor, 0, SEEK_SET), 0);
    DescriptorInputBuffer buffer(descriptor, capacity);
    std::istream in(&buffer);
    EXPECT_EQ(rest_of(in), through_stdio) << "capacity " << capacity;
  }
  _close(descriptor);
  std::remove(name);
}
#endif

}  // namespace
}  // namespace length_converter
