// SPDX-License-Identifier: MIT
#include "descriptor_io.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <sstream>
#include <string>

namespace length_converter {
namespace {

// Covers the four combinations of failing and not failing, including the order of the lines when
// both fail.
TEST(ReportIoErrors, WritesALineForEachFailureAndSaysWhetherThereWasOne) {
  // The words after the last colon are strerror's messages for EISDIR and ENOSPC, so the test
  // depends on the C library's wording.
  const std::string read_line = "length-converter: read error: Is a directory\n";
  const std::string write_line = "length-converter: write error: No space left on device\n";
  struct {
    int read_error;
    int write_error;
    std::string lines;
  } cases[] = {
      {0, 0, ""},
      {EISDIR, 0, read_line},
      {0, ENOSPC, write_line},
      {EISDIR, ENOSPC, read_line + write_line},
  };
  for (const auto& c : cases) {
    std::ostringstream err;
    // The result must be true exactly when the row expects some line.
    EXPECT_EQ(report_io_errors(err, c.read_error, c.write_error), !c.lines.empty())
        << "read error " << c.read_error << ", write error " << c.write_error;
    EXPECT_EQ(err.str(), c.lines) << "read error " << c.read_error << ", write error "
                                  << c.write_error;
  }
}

}  // namespace
}  // namespace length_converter
