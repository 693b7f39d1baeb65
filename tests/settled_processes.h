// SPDX-License-Identifier: MIT
// Whether a program under test has settled: it has stopped writing and waits,
// asleep, for input. A test that waits for output it expects ends the wait
// there, instead of at a long deadline, when the output is wrong.
#ifndef LENGTH_CONVERTER_TESTS_SETTLED_PROCESSES_H_
#define LENGTH_CONVERTER_TESTS_SETTLED_PROCESSES_H_

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <utility>
#include <vector>

namespace length_converter {

// How long output stays quiet between two looks at the processes. Long
// enough for any step of the program, whose output comes in one burst after
// each answer, to have begun on a loaded machine.
constexpr int kQuietMs = 300;

// A time from now; waits end there when nothing else ends them first.
class Deadline {
 public:
  explicit Deadline(std::chrono::milliseconds from_now)
      : end_(std::chrono::steady_clock::now() + from_now) {}

  // Milliseconds left, 0 once it has passed.
  int remaining_ms() const {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        end_ - std::chrono::steady_clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
  }

 private:
  std::chrono::steady_clock::time_point end_;
};

// Each process of a session and the processor time it has used, in clock
// ticks, in the order of the process IDs.
using ProcessTimes = std::vector<std::pair<pid_t, unsigned long long>>;

// Looks at the processes of one session (its leader's process ID), from
// /proc, once after each quiet time. They have settled when two looks in a
// row find every one of them asleep (or stopped) with the same processor
// times, and nothing was written or typed in between.
class SettledProcesses {
 public:
  explicit SettledProcesses(pid_t session = -1) : session_(session) {}

  void watch(pid_t session) {
    session_ = session;
    previous_.reset();
  }

  // Output arrived or input was sent: the looks start over.
  void reset() { previous_.reset(); }

  // Looks at the processes after a quiet time; whether they have settled.
  // Never where /proc cannot be read: only a deadline then ends a wait.
  bool settled();

 private:
  pid_t session_;
  std::optional<ProcessTimes> previous_;
};

}  // namespace length_converter

#endif  // LENGTH_CONVERTER_TESTS_SETTLED_PROCESSES_H_
