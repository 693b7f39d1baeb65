// SPDX-License-Identifier: MIT
#include "dialogue.h"

#include <gtest/gtest.h>

#include <iterator>
#include <sstream>
#include <string>

#include "report.h"
#include "screen_texts.h"

namespace length_converter {
namespace {

using screen_texts::kContinuePrompt;
using screen_texts::kUnderValue;
using screen_texts::kUnitMenu;
using screen_texts::kValuePrompt;
const std::string kClear = "<cls>";

std::string report(Unit unit, float source) {
  std::ostringstream out;
  write_report(out, unit, source, ExponentWidth::kThree);
  return out.str();
}

// The screens of one whole pass, up to the continue prompt.
std::string pass(Unit unit, float source) {
  return kClear + kUnitMenu + kClear + kValuePrompt + kUnderValue + report(unit, source) +
         kContinuePrompt;
}

std::string dialogue_output(const std::string& input) {
  std::istringstream in(input);
  std::ostringstream out;
  in.tie(&out);
  run_dialogue(
      in, out, [](std::ostream& screen) { screen << kClear; }, ExponentWidth::kThree);
  return out.str();
}

TEST(Dialogue, RunsPassesUntilTheAnswerIsNotOne) {
  struct {
    const char* input;
    std::string expected;
  } cases[] = {
      {"2\n1\n2\n", pass(Unit::kMetres, 1)},
      {"2 1 2", pass(Unit::kMetres, 1)},  // one line feeds several reads
      {"\n\n2\n\n\n1\n\n2\n", pass(Unit::kMetres, 1)},
      {"1\n5\n1\n4\n1000\n2\n", pass(Unit::kKilometres, 5) + pass(Unit::kMillimetres, 1000)},
      {"7\n1\n0\n", pass(Unit::kKilometres, 1)},
      {"0\n1\n3\n", pass(Unit::kKilometres, 1)},
      {"-2\n1\n2\n", pass(Unit::kKilometres, 1)},
      {"3\n10\n1\n3\n20\n-1\n", pass(Unit::kCentimetres, 10) + pass(Unit::kCentimetres, 20)},
      // The integer read stops at the point; the value read takes ".5".
      {"2.5\n2\n", pass(Unit::kMetres, 0.5f)},
      // The comma is left for the continue read, which stores 0 and ends.
      {"2\n2,5\n1\n", pass(Unit::kMetres, 2)},
      {"2\n5abc\n1\n", pass(Unit::kMetres, 5)},
      // An unreadable unit code reads as 0 and selects kilometres; the value
      // read then meets a failed stream, stores nothing, and the dialogue ends.
      {"x\n1\n", kClear + kUnitMenu + kClear + kValuePrompt},
      {"99999999999\n1\n", kClear + kUnitMenu + kClear + kValuePrompt},
      // An unreadable value reads as 0; the continue read stores nothing.
      {"3\nabc\n1\n", pass(Unit::kCentimetres, 0)},
      {"2\n1e39\n1\n", pass(Unit::kMetres, 3.40282347e+38f)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(dialogue_output(c.input), c.expected) << "input: " << c.input;
  }
}

TEST(Dialogue, EndsAtTheEndOfInput) {
  struct {
    const char* input;
    std::string expected;
  } cases[] = {
      {"", kClear + kUnitMenu},
      {"\n \n", kClear + kUnitMenu},
      {"2\n", kClear + kUnitMenu + kClear + kValuePrompt},
      {"2\n1\n", pass(Unit::kMetres, 1)},
      // The value runs up to the end of input: the report is written and the
      // continue read stores nothing.
      {"2\n1", pass(Unit::kMetres, 1)},
      {"2\n1\n1\n", pass(Unit::kMetres, 1) + kClear + kUnitMenu},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(dialogue_output(c.input), c.expected) << "input: " << c.input;
  }
}

// Takes what is written; the flush numbered `failing_flush` (from 1) of
// those that have something new to write fails, and so does every later one,
// as writes to a full disk or a closed output do.
class FailingFlushes : public std::stringbuf {
 public:
  explicit FailingFlushes(int failing_flush) : failing_flush_(failing_flush) {}

 protected:
  int sync() override {
    if (str().size() != flushed_size_) {
      flushed_size_ = str().size();
      ++flushes_;
    }
    return flushes_ >= failing_flush_ ? -1 : 0;
  }

 private:
  int failing_flush_;
  int flushes_ = 0;
  std::size_t flushed_size_ = 0;
};

// The dialogue stops at the first flush that fails, before the read that
// would follow it: what is typed from there on stays unread.
TEST(Dialogue, StopsAtTheFirstFailedWrite) {
  const std::string answers[] = {"1\n", "5\n", "1\n", "4\n", "1000\n", "2\n"};
  for (int failing = 1; failing <= 6; ++failing) {
    std::string input;
    for (const std::string& answer : answers) input += answer;
    std::string unread;
    for (int i = failing - 1; i < 6; ++i) unread += answers[i];
    std::istringstream in(input);
    FailingFlushes buffer(failing);
    std::ostream out(&buffer);
    in.tie(&out);
    run_dialogue(
        in, out, [](std::ostream&) {}, ExponentWidth::kThree);
    EXPECT_TRUE(out.bad()) << "flush " << failing << " fails";
    in.clear();
    const std::string rest(std::istreambuf_iterator<char>(in), {});
    // Each read leaves the line end after its answer.
    EXPECT_EQ(rest, failing == 1 ? unread : "\n" + unread) << "flush " << failing << " fails";
  }
}

}  // namespace
}  // namespace length_converter
