// SPDX-License-Identifier: MIT
// What the exhaustive tools share: their options, a record of the first
// mismatches that any thread may add to, and the sweep that hands a range of
// indices out in tasks to every thread and reports its progress on standard
// error.
#ifndef LENGTH_CONVERTER_SWEEP_H_
#define LENGTH_CONVERTER_SWEEP_H_

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace length_converter::sweep {

// Every `stride`th index (1: all of them), on `threads` threads (every core
// by default).
struct Options {
  std::uint64_t stride = 1;
  unsigned threads = std::max(1u, std::thread::hardware_concurrency());
};

// The whole number above zero that `text` is, with nothing before or after
// it; nullopt for anything else.
inline std::optional<std::uint64_t> positive_number(const char* text) {
  char* end = nullptr;
  const unsigned long long number = std::strtoull(text, &end, 10);
  if (end == text || *end != '\0' || number == 0 || text[0] == '-') return std::nullopt;
  return number;
}

// The options of a tool's command line, "--stride N" and "--threads N" in
// any order, each N a whole number from 1 to below `limit` (threads held to
// 1024 at the most); nullopt for any other word, a missing N or one out of
// range.
inline std::optional<Options> parse_options(int argc, char** argv, std::uint64_t limit) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view name = argv[i];
    if ((name != "--stride" && name != "--threads") || i + 1 == argc) return std::nullopt;
    const auto number = positive_number(argv[++i]);
    if (!number || *number >= limit) return std::nullopt;
    if (name == "--stride") {
      options.stride = *number;
    } else {
      options.threads = static_cast<unsigned>(std::min<std::uint64_t>(*number, 1024));
    }
  }
  return options;
}

// `seconds`, rounded to the nearest, as "1h 02m 03s".
inline std::string duration_text(double seconds) {
  const long long whole = std::llround(seconds);
  char text[32];
  std::snprintf(text, sizeof text, "%lldh %02lldm %02llds", whole / 3600, whole / 60 % 60,
                whole % 60);
  return text;
}

// Counts every mismatch added from any thread and keeps the first kShown.
template <typename Mismatch>
class Mismatches {
 public:
  static constexpr std::size_t kShown = 10;

  // Counts `mismatch`, and keeps it while fewer than kShown are kept.
  void add(Mismatch mismatch) {
    const std::lock_guard<std::mutex> lock(mutex_);
    ++count_;
    if (shown_.size() < kShown) shown_.push_back(std::move(mismatch));
  }
  // How many were added.
  std::uint64_t count() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return count_;
  }
  // The first kShown added (all of them, if fewer), in the order they came.
  std::vector<Mismatch> shown() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return shown_;
  }

 private:
  mutable std::mutex mutex_;
  std::uint64_t count_ = 0;
  std::vector<Mismatch> shown_;
};

// How a sweep cuts its indices up and what its progress line says.
struct Plan {
  std::uint64_t index_count = 0;       // the indices 0 to index_count - 1
  std::uint64_t indices_per_task = 1;  // how many a thread takes at a time
  unsigned threads = 1;                // how many threads take tasks
  const char* counted = "patterns";    // what an index stands for, in the progress line
  int rate_decimals = 2;               // decimals of the millions a second shown
};

// The progress line of `plan` with `done` of its indices done in `elapsed`
// seconds and `mismatches` found, ending in a line end: " 25.00%  250 of
// 1000 patterns  0.00M/s  ETA 0h 00m 02s  mismatches 7"; the ETA is "?"
// while nothing is done.
inline std::string progress_line(const Plan& plan, std::uint64_t done, double elapsed,
                                 std::uint64_t mismatches) {
  const auto done_count = static_cast<double>(done);
  const auto all = static_cast<double>(plan.index_count);
  const double rate = done_count / std::max(elapsed, 1e-9);
  const std::string eta = rate > 0 ? duration_text((all - done_count) / rate) : "?";
  char line[160];
  std::snprintf(line, sizeof line,
                "%6.2f%%  %" PRIu64 " of %" PRIu64 " %s  %.*fM/s  ETA %s  mismatches %" PRIu64 "\n",
                100 * done_count / all, done, plan.index_count, plan.counted, plan.rate_decimals,
                rate / 1e6, eta.c_str(), mismatches);
  return line;
}

// Runs check(begin, end) on `plan.threads` threads for consecutive tasks of
// `plan.indices_per_task` indices (the last one shorter) until every index
// of the plan has been checked once, writing a progress line to standard
// error every 5 seconds with the count of `mismatches`. `check` is called
// from several threads at once: what it keeps from task to task is its own
// to guard. Returns the seconds from the first task to the end of the last.
template <typename Mismatch, typename Check>
double run(const Plan& plan, const Mismatches<Mismatch>& mismatches, const Check& check) {
  std::atomic<std::uint64_t> next_index{0};
  std::atomic<std::uint64_t> indices_done{0};
  // Waited for instead of the count of indices done, which a fault in the
  // tasks' bounds would leave short for ever.
  std::atomic<unsigned> threads_working{plan.threads};
  const auto work = [&] {
    for (;;) {
      const std::uint64_t begin = next_index.fetch_add(plan.indices_per_task);
      if (begin >= plan.index_count) break;
      const std::uint64_t end = std::min(begin + plan.indices_per_task, plan.index_count);
      check(begin, end);
      indices_done += end - begin;
    }
    --threads_working;
  };

  const auto start = std::chrono::steady_clock::now();
  const auto seconds_since_start = [&] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  std::vector<std::thread> threads;
  for (unsigned i = 0; i < plan.threads; ++i) threads.emplace_back(work);

  auto next_report = start + std::chrono::seconds(5);
  while (threads_working > 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (std::chrono::steady_clock::now() < next_report) continue;
    next_report += std::chrono::seconds(5);
    const std::string line =
        progress_line(plan, indices_done.load(), seconds_since_start(), mismatches.count());
    std::fputs(line.c_str(), stderr);
  }
  for (std::thread& thread : threads) thread.join();
  return seconds_since_start();
}

}  // namespace length_converter::sweep

#endif  // LENGTH_CONVERTER_SWEEP_H_
