// SPDX-License-Identifier: MIT
#include "sweep.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace length_converter::sweep {
namespace {

// A sample that skips or repeats indices still passes when what it checks
// is right: only a count of every index handed out tells.
TEST(Sweep, ChecksEveryIndexOnceInTasksOfThePlannedSize) {
  // Each row is an edge of the cutting: no index at all, a single one, a short last task (10 in
  // threes gives 3, 3, 3 and 1), a count that divides evenly (4096 by 64), and a task longer than
  // the whole range, which run() cuts to 100.
  const struct {
    std::uint64_t index_count;
    std::uint64_t indices_per_task;
    unsigned threads;
  } cases[] = {{0, 4, 2}, {1, 1, 1}, {10, 3, 4}, {1000, 64, 3}, {4096, 64, 8}, {100, 1000, 8}};
  for (const auto& c : cases) {
    const std::string where = "indices " + std::to_string(c.index_count) + ", tasks of " +
                              std::to_string(c.indices_per_task) + ", threads " +
                              std::to_string(c.threads);
    // Atomic because an index handed out twice could be counted by two threads at once. Built at
    // full size, as atomics can be neither copied nor moved.
    std::vector<std::atomic<int>> times_checked(c.index_count);
    std::atomic<std::uint64_t> tasks{0};
    std::atomic<bool> task_too_long{false};
    const Mismatches<int> mismatches;
    const Plan plan{c.index_count, c.indices_per_task, c.threads, "patterns", 2};
    // run() joins its threads before it returns, so the captured locals outlive every call and the
    // counts below are final.
    run(plan, mismatches, [&](std::uint64_t begin, std::uint64_t end) {
      if (end - begin > c.indices_per_task) task_too_long = true;
      // at() throws for an index past the range. Leaving a thread's function, that exception ends
      // the whole test program instead of writing out of bounds.
      for (std::uint64_t index = begin; index < end; ++index) ++times_checked.at(index);
      ++tasks;
    });
    for (std::uint64_t index = 0; index < c.index_count; ++index) {
      EXPECT_EQ(times_checked[index].load(), 1) << where << ", index " << index;
    }
    EXPECT_FALSE(task_too_long.load()) << where;
    // Division rounded up: 10 indices in tasks of 3 give (10 + 2) / 3 = 4, and none in tasks of 4
    // give 3 / 4 = 0.
    EXPECT_EQ(tasks.load(), (c.index_count + c.indices_per_task - 1) / c.indices_per_task) << where;
  }
}

TEST(Mismatches, CountsEveryOneFromEveryThreadAndKeepsTheFirstTen) {
  Mismatches<int> mismatches;
  // One thread adds first, so the order is known: 0 to 9 are kept, 10 to 24 just counted.
  for (int i = 0; i < 25; ++i) mismatches.add(i);
  EXPECT_EQ(mismatches.count(), 25u);
  EXPECT_EQ(mismatches.shown(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));

  // The kept list is already full, so these threads raise the count alone: 25 + 4 * 10000 = 40025.
  // An update lost between threads would leave it lower.
  std::vector<std::thread> threads(4);
  for (std::thread& thread : threads) {
    thread = std::thread([&] {
      for (int i = 0; i < 10000; ++i) mismatches.add(-1);
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(mismatches.count(), 40025u);
  EXPECT_EQ(mismatches.shown().size(), 10u);
}

TEST(ParseOptions, TakesStrideAndThreadsBelowTheLimit) {
  const struct {
    std::vector<std::string> words;
    std::optional<std::uint64_t> stride;  // nullopt: the line is refused
    unsigned threads;                     // 0: the default
  } cases[] = {
      {{}, 1, 0},
      {{"--stride", "4093"}, 4093, 0},
      {{"--threads", "3", "--stride", "7"}, 7, 3},
      {{"--threads", "5000"}, 1, 1024},
      {{"--stride", "10000"}, std::nullopt, 0},  // the limit itself
      {{"--stride", "9999"}, 9999, 0},
      {{"--threads", "10000"}, std::nullopt, 0},
      {{"--stride", "0"}, std::nullopt, 0},
      {{"--stride", "-3"}, std::nullopt, 0},
      {{"--stride", "3x"}, std::nullopt, 0},
      {{"--stride", ""}, std::nullopt, 0},
      {{"--stride"}, std::nullopt, 0},
      {{"--step", "3"}, std::nullopt, 0},
      {{"4093"}, std::nullopt, 0},
  };
  for (const auto& c : cases) {
    std::vector<std::string> words = c.words;
    // Stands in for argv[0], which parse_options skips.
    words.insert(words.begin(), "tool");
    std::vector<char*> argv;
    std::string line;
    for (std::string& word : words) {
      // Points into `words`, which must not change until the parse is over.
      argv.push_back(word.data());
      line += " \"" + word + "\"";
    }
    const auto options = parse_options(static_cast<int>(argv.size()), argv.data(), 10000);
    // ASSERT rather than EXPECT: past this line a parsed result implies that c.stride holds a
    // value to dereference.
    ASSERT_EQ(options.has_value(), c.stride.has_value()) << line;
    if (!options) continue;
    EXPECT_EQ(options->stride, *c.stride) << line;
    EXPECT_EQ(options->threads, c.threads != 0 ? c.threads : Options{}.threads) << line;
  }
}

TEST(DurationText, RoundsToTheSecond) {
  // 59.5 becomes 60 before it is split, so it carries into the minutes; 360000 shows that hours
  // run on past 24.
  const struct {
    double seconds;
    const char* text;
  } cases[] = {
      {0, "0h 00m 00s"}, {59.5, "0h 01m 00s"}, {3723.4, "1h 02m 03s"}, {360000, "100h 00m 00s"}};
  for (const auto& c : cases) EXPECT_EQ(duration_text(c.seconds), c.text) << c.seconds;
}

TEST(ProgressLine, ShowsTheShareTheRateTheEtaAndTheMismatches) {
  const Plan patterns{1000, 10, 1, "patterns", 2};
  // 250 in half a second is 500 a second, or 0.0005 million, shown as 0.00. The 750 left need 1.5
  // seconds, which rounds up to 2.
  EXPECT_EQ(progress_line(patterns, 250, 0.5, 7),
            " 25.00%  250 of 1000 patterns  0.00M/s  ETA 0h 00m 02s  mismatches 7\n");
  EXPECT_EQ(progress_line(patterns, 0, 5, 0),
            "  0.00%  0 of 1000 patterns  0.00M/s  ETA ?  mismatches 0\n");
  const Plan values{8000000, 10, 1, "values", 3};
  // 600000 a second leaves 2000000 / 600000 = 3.33 seconds, shown as 3.
  EXPECT_EQ(progress_line(values, 6000000, 10, 12),
            " 75.00%  6000000 of 8000000 values  0.600M/s  ETA 0h 00m 03s  mismatches 12\n");
}

}  // namespace
}  // namespace length_converter::sweep
