// SPDX-License-Identifier: MIT
#include "output_buffer.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <iostream>
#include <ostream>
#include <sstream>
#include <string>
#if defined(_WIN32)
#include <io.h>
#else
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <thread>
#endif

#include "test_pipe.h"

namespace length_converter {
namespace {

TEST(DescriptorOutputBuffer, HoldsWhatIsWrittenUntilAFlush) {
  TestPipe pipe;
  DescriptorOutputBuffer buffer(pipe.write_end());
  std::ostream out(&buffer);
  out << "menu\n" << 12 << '\n';
  out.flush();
  // One write: a read of the pipe takes the whole flushed text at once.
  EXPECT_EQ(pipe.arrived(), "menu\n12\n");
  out << '1';
  out.flush();
  EXPECT_EQ(pipe.arrived(), "1");
  // More than the buffer holds, each byte different from its neighbours,
  // so that a byte lost or written twice where the buffer overflows shows.
  std::string varied;
  for (int i = 0; i < 10000; ++i) varied += static_cast<char>(i * 7 % 251);
  out << varied;
  out.flush();
  EXPECT_EQ(pipe.arrived_up_to(varied.size()), varied);
  EXPECT_TRUE(out.good());
  EXPECT_EQ(buffer.error(), 0);
}

TEST(DescriptorOutputBuffer, KeepsTheErrorOfTheFirstFailedWrite) {
  DescriptorOutputBuffer buffer(-1);
  std::ostream out(&buffer);
  out << "menu\n";
  EXPECT_TRUE(out.good());  // held, not yet written
  out.flush();
  EXPECT_TRUE(out.bad());
  EXPECT_EQ(buffer.error(), EBADF);
}

// A reader that went away while SIGPIPE is ignored, as nohup and some
// service managers leave it (Windows has no SIGPIPE): each write fails.
TEST(DescriptorOutputBuffer, FailsWhenTheReaderIsGone) {
#if !defined(_WIN32)
  struct sigaction ignore {};
  struct sigaction previous {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &previous);
#endif
  TestPipe pipe;
  pipe.close_read_end();
  DescriptorOutputBuffer buffer(pipe.write_end());
  std::ostream out(&buffer);
  out << "menu\n";
  out.flush();
  EXPECT_TRUE(out.bad());
#if defined(_WIN32)
  // The runtime's errno for it varies (Wine's msvcrt gives EINVAL).
  EXPECT_NE(buffer.error(), 0);
#else
  EXPECT_EQ(buffer.error(), EPIPE);
  sigaction(SIGPIPE, &previous, nullptr);
#endif
}

#if !defined(_WIN32)
TEST(DescriptorOutputBuffer, FailsOnAFullDevice) {
  const int full = open("/dev/full", O_WRONLY);
  if (full < 0) GTEST_SKIP() << "no /dev/full";
  DescriptorOutputBuffer buffer(full);
  std::ostream out(&buffer);
  out << std::string(5000, 'x');  // past the buffer: written before the flush
  EXPECT_TRUE(out.bad());
  EXPECT_EQ(buffer.error(), ENOSPC);
  close(full);
}

// Once a write has failed, nothing more is written, even where the system
// would take it again (a disk with room again, a file size limit raised):
// the output would otherwise miss a piece in its middle.
TEST(DescriptorOutputBuffer, WritesNothingAfterAFailedWrite) {
  char name[] = "/tmp/length-converter-output-XXXXXX";
  const int file = mkstemp(name);
  ASSERT_GE(file, 0);
  const auto previous_handler = signal(SIGXFSZ, SIG_IGN);
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit small = saved;
  small.rlim_cur = 10;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  DescriptorOutputBuffer buffer(file);
  std::ostream out(&buffer);
  out << "0123456789abcdef";
  out.flush();  // the first ten bytes fit, the rest fails
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, previous_handler);
  EXPECT_EQ(buffer.error(), EFBIG);
  out.clear();
  out << "more";
  out.flush();
  EXPECT_TRUE(out.bad());
  struct stat written {};
  fstat(file, &written);
  EXPECT_EQ(written.st_size, 10);
  close(file);
  std::remove(name);
}

// Ending without finish() loses nothing held, and std::cout has its own
// buffer back: one left behind would be used after it is destroyed.
TEST(CoutBufferSwap, WritesWhatItHoldsAndGivesCoutItsBufferBackWhenItEnds) {
  std::cout.flush();
  std::streambuf* const before = std::cout.rdbuf();
  TestPipe pipe;
  const int saved = dup(STDOUT_FILENO);
  ASSERT_GE(saved, 0);
  ASSERT_EQ(dup2(pipe.write_end(), STDOUT_FILENO), STDOUT_FILENO);
  bool swapped = false;
  {
    const CoutBufferSwap output;
    swapped = dynamic_cast<DescriptorOutputBuffer*>(std::cout.rdbuf()) != nullptr;
    std::cout << "held, never finished";
  }
  std::streambuf* const after = std::cout.rdbuf();
  dup2(saved, STDOUT_FILENO);
  close(saved);
  EXPECT_TRUE(swapped);
  EXPECT_EQ(after, before);
  EXPECT_EQ(pipe.arrived(), "held, never finished");
}

TEST(DescriptorOutputBuffer, WaitsOnANonBlockingDescriptorThatIsFull) {
  TestPipe pipe;
  TestPipe::set_non_blocking(pipe.write_end());
  DescriptorOutputBuffer buffer(pipe.write_end());
  std::ostream out(&buffer);
  // More than the pipe holds (64 KiB on Linux), drained by a second thread
  // once the writer waits.
  const std::string text(300000, 'y');
  std::string arrived;
  std::thread reader([&] { arrived = pipe.arrived_up_to(text.size()); });
  out << text;
  out.flush();
  reader.join();
  EXPECT_TRUE(out.good());
  EXPECT_EQ(buffer.error(), 0);
  EXPECT_EQ(arrived.size(), text.size());
}
#endif

}  // namespace
}  // namespace length_converter
