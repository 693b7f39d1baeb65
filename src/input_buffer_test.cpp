// SPDX-License-Identifier: MIT
#include "input_buffer.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <future>
#include <iostream>
#include <iterator>
#include <string>

#include "read_number.h"
#include "test_pipe.h"
#if defined(_WIN32)
#include <io.h>
#else
#include <pthread.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <thread>
#endif

namespace length_converter {
namespace {

std::string rest_of(std::istream& in) {
  in.clear();
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(DescriptorInputBuffer, HandsOutEveryByteInOrderAcrossRefills) {
  std::string input;
  for (int i = 0; i < 1000; ++i) input += static_cast<char>(i * 7 % 256);
  for (const std::size_t capacity : {1, 2, 3, 7, 64, 65536}) {
    TestPipe pipe;
    pipe.write(input);
    pipe.close_write_end();
    DescriptorInputBuffer buffer(pipe.read_end(), capacity);
    std::istream in(&buffer);
    EXPECT_EQ(rest_of(in), input) << "capacity " << capacity;
  }
}

TEST(DescriptorInputBuffer, ReadsWhatIsReadyWithoutWaitingForMore) {
  TestPipe pipe;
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

// A descriptor that holds `before` and then, as the next read shows, fails
// with `error` (or ends, with 0).
struct FailingInput {
  const char* name;
  int descriptor;
  std::string before;
  int error;
};

// Reads `input` to its end as the dialogue would: what was read before it
// failed comes out, the input ends for good, and the buffer keeps the errno.
void expect_input_fails(const FailingInput& input) {
  SCOPED_TRACE(input.name);
  DescriptorInputBuffer buffer(input.descriptor, 3);
  std::istream in(&buffer);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), input.before);
  EXPECT_EQ(buffer.error(), input.error);
  std::int32_t value = 7;
  EXPECT_FALSE(read_int32(in, value));
  EXPECT_EQ(value, 7);
  EXPECT_EQ(in.rdstate(), std::ios_base::failbit | std::ios_base::eofbit);
  EXPECT_EQ(buffer.error(), input.error);
}

TEST(DescriptorInputBuffer, EndsTheInputAndKeepsTheErrorWhenAReadFails) {
  expect_input_fails({"a closed descriptor", -1, "", EBADF});
  TestPipe pipe;
  pipe.write("2\n1 ");
  pipe.close_write_end();
  expect_input_fails({"the end of a pipe, no error", pipe.read_end(), "2\n1 ", 0});
}

#if !defined(_WIN32)
TEST(DescriptorInputBuffer, KeepsTheErrorOfADirectoryAndOfATerminalThatIsGone) {
  const int directory = open("/", O_RDONLY);
  ASSERT_GE(directory, 0);
  expect_input_fails({"a directory", directory, "", EISDIR});
  close(directory);

  // Its master side reads what the terminal wrote, then fails with EIO once
  // the terminal side is closed: a read error in the middle of the input.
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
    GTEST_SKIP() << "no pseudo-terminal";
  }
  const int terminal = open(ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(terminal, 0);
  ASSERT_EQ(write(terminal, "2 1e", 4), 4);
  close(terminal);
  expect_input_fails({"a terminal that is gone", master, "2 1e", EIO});
  close(master);
}

// A failed read is not made again, even where the next would succeed.
TEST(DescriptorInputBuffer, ReadsNothingAfterAFailedRead) {
  TestPipe pipe;
  pipe.write("5\n");
  const int descriptor = dup(pipe.read_end());
  ASSERT_GE(descriptor, 0);
  close(descriptor);  // its number now names no descriptor: EBADF
  DescriptorInputBuffer buffer(descriptor);
  std::istream in(&buffer);
  std::int32_t value = 7;
  EXPECT_FALSE(read_int32(in, value));
  EXPECT_EQ(buffer.error(), EBADF);
  ASSERT_EQ(dup2(pipe.read_end(), descriptor), descriptor);  // readable from now on
  in.clear();
  EXPECT_FALSE(read_int32(in, value));
  EXPECT_EQ(value, 7);
  close(descriptor);
}

// A pseudo-terminal in canonical mode, as a shell leaves it: writing to the
// master is typing, and Ctrl-D on an empty line makes a read of the
// terminal return 0, after which it goes on reading what is typed next.
class Terminal {
 public:
  Terminal() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
    const char* const name = ptsname(master_);
    if (name != nullptr) terminal_ = open(name, O_RDWR | O_NOCTTY);
  }
  ~Terminal() {
    if (terminal_ >= 0) close(terminal_);
    if (master_ >= 0) close(master_);
  }
  bool opened() const { return terminal_ >= 0; }
  int descriptor() const { return terminal_; }
  void type(const std::string& keys) const {
    ASSERT_EQ(write(master_, keys.data(), keys.size()), static_cast<long>(keys.size()));
  }

 private:
  int master_ = -1;
  int terminal_ = -1;
};

TEST(DescriptorInputBuffer, ReadsNothingAfterTheEndOfInputOnAPseudoTerminal) {
  Terminal terminal;
  if (!terminal.opened()) GTEST_SKIP() << "no pseudo-terminal";
  terminal.type(
      "1e\x04\x04"
      "5\n");
  DescriptorInputBuffer buffer(terminal.descriptor());
  std::istream in(&buffer);
  float length = 7;
  ASSERT_TRUE(read_float(in, length));  // "1e", sent by the first Ctrl-D
  EXPECT_EQ(length, 0);
  EXPECT_TRUE(in.fail() && in.eof());
  // The second Ctrl-D ended the input: what was typed after it stays unread.
  EXPECT_EQ(rest_of(in), "");
  EXPECT_EQ(rest_of(in), "");
}

TEST(DescriptorInputBuffer, WaitsForInputOnANonBlockingDescriptor) {
  TestPipe pipe;
  TestPipe::set_non_blocking(pipe.read_end());
  DescriptorInputBuffer buffer(pipe.read_end());
  std::istream in(&buffer);
  auto read = std::async(std::launch::async, [&in] {
    std::int32_t value = 0;
    const bool stored = read_int32(in, value);
    return stored ? value : -1;
  });
  // Taking "no input yet" for the end would end the read at once.
  EXPECT_EQ(read.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
  pipe.write("5 ");
  EXPECT_EQ(read.get(), 5);
  EXPECT_TRUE(in.good());
}

// While it lives, SIGUSR1 is caught by a handler installed without
// SA_RESTART, so that it interrupts a read that waits with EINTR.
class InterruptingSignal {
 public:
  InterruptingSignal() {
    struct sigaction action {};
    action.sa_handler = [](int) {};
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    sigaction(SIGUSR1, &action, &previous_);
  }
  ~InterruptingSignal() { sigaction(SIGUSR1, &previous_, nullptr); }
  InterruptingSignal(const InterruptingSignal&) = delete;
  InterruptingSignal& operator=(const InterruptingSignal&) = delete;

  // Signals `thread` every few milliseconds for a while, so that some signal
  // arrives while it waits in a read.
  static void interrupt(pthread_t thread) {
    for (int i = 0; i < 20; ++i) {
      pthread_kill(thread, SIGUSR1);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

 private:
  struct sigaction previous_ {};
};

// Reads `pipe` in a thread of its own while SIGUSR1 interrupts its wait (in
// read, or in poll where the pipe is non-blocking), then lets `finish` act on
// the pipe: returns whether the read stored, the value and the stream.
struct InterruptedRead {
  bool stored = false;
  std::int32_t value = 0;
  std::ios_base::iostate state = std::ios_base::goodbit;
};

template <typename Finish>
InterruptedRead read_interrupted(TestPipe& pipe, bool non_blocking, Finish finish) {
  const InterruptingSignal signal;
  if (non_blocking) {
    TestPipe::set_non_blocking(pipe.read_end());
  }
  DescriptorInputBuffer buffer(pipe.read_end());
  std::istream in(&buffer);
  std::atomic<bool> started{false};
  InterruptedRead result;
  std::thread reader([&] {
    started = true;
    result.stored = read_int32(in, result.value);
  });
  while (!started) std::this_thread::yield();
  InterruptingSignal::interrupt(reader.native_handle());
  finish();
  reader.join();
  result.state = in.rdstate();
  return result;
}

TEST(DescriptorInputBuffer, ReadsOnAfterASignalInterruptsTheWait) {
  for (const bool non_blocking : {false, true}) {
    TestPipe pipe;
    const InterruptedRead read =
        read_interrupted(pipe, non_blocking, [&pipe] { pipe.write("42\n"); });
    EXPECT_TRUE(read.stored) << "non-blocking: " << non_blocking;
    EXPECT_EQ(read.value, 42) << "non-blocking: " << non_blocking;
    EXPECT_EQ(read.state, std::ios_base::goodbit) << "non-blocking: " << non_blocking;
  }
}

TEST(DescriptorInputBuffer, EndsTheInputAtItsEndAfterASignal) {
  for (const bool non_blocking : {false, true}) {
    TestPipe pipe;
    const InterruptedRead read =
        read_interrupted(pipe, non_blocking, [&pipe] { pipe.close_write_end(); });
    EXPECT_FALSE(read.stored) << "non-blocking: " << non_blocking;
    EXPECT_EQ(read.state, std::ios_base::failbit | std::ios_base::eofbit)
        << "non-blocking: " << non_blocking;
  }
}
#endif

TEST(CinBufferSwap, PutsItsBufferBehindCinWhileItLives) {
  std::streambuf* const before = std::cin.rdbuf();
  {
    const CinBufferSwap input;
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
