// SPDX-License-Identifier: MIT
#include "settled_processes.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace length_converter {
namespace {

// A child process leading a session of its own, killed at the end.
class Child {
 public:
  // The child spins on the processor when `busy`, otherwise sleeps.
  explicit Child(bool busy) {
    pid_ = fork();
    if (pid_ == 0) {
      setsid();
      if (busy) {
        // The volatile count keeps the compiler from taking the loop, which
        // has no other effect, for one it may assume ends.
        for (volatile unsigned long spins = 0;; spins = spins + 1) {
        }
      }
      for (;;) pause();
    }
  }
  ~Child() {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_;
};

// Looks three times, a quiet time apart; whether the last look found the
// processes settled.
bool settled_after_three_looks(SettledProcesses& processes) {
  bool settled = false;
  for (int look = 0; look < 3; ++look) {
    std::this_thread::sleep_for(std::chrono::milliseconds(kQuietMs));
    settled = processes.settled();
  }
  return settled;
}

TEST(SettledProcesses, SettleWhenEveryProcessSleeps) {
  Child sleeping(false);
  ASSERT_GT(sleeping.pid(), 0);
  SettledProcesses processes(sleeping.pid());
  EXPECT_TRUE(settled_after_three_looks(processes));
  // Output or input in between: the looks start over.
  processes.reset();
  EXPECT_FALSE(processes.settled());
}

TEST(SettledProcesses, NeverSettleWhileAProcessRuns) {
  Child running(true);
  ASSERT_GT(running.pid(), 0);
  SettledProcesses processes(running.pid());
  EXPECT_FALSE(settled_after_three_looks(processes));
}

}  // namespace
}  // namespace length_converter
