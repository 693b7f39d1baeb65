// SPDX-License-Identifier: MIT
#include "screen.h"

#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace length_converter {
namespace {

class ExecutableOnPath : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/length-converter-path-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    directory_ = pattern;
    create(directory_ + "/cls", 0755);
    create(directory_ + "/plain", 0644);
    ASSERT_EQ(mkdir((directory_ + "/folder").c_str(), 0755), 0);
  }
  void TearDown() override {
    std::remove((directory_ + "/cls").c_str());
    std::remove((directory_ + "/plain").c_str());
    rmdir((directory_ + "/folder").c_str());
    rmdir(directory_.c_str());
  }
  static void create(const std::string& path, mode_t mode) {
    std::ofstream(path) << "#!/bin/sh\n";
    ASSERT_EQ(chmod(path.c_str(), mode), 0);
  }
  std::string directory_;
};

TEST_F(ExecutableOnPath, FindsOnlyExecutableFiles) {
  struct {
    std::string name;
    std::string search_path;
    bool found;
  } cases[] = {
      {"cls", directory_, true},
      {"cls", "/nonexistent:" + directory_ + ":/also-missing", true},
      {"cls", "/nonexistent", false},
      {"cls", "", false},
      {"plain", directory_, false},   // not executable
      {"folder", directory_, false},  // not a file
      {"missing", directory_, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(executable_on_path(c.name, c.search_path), c.found)
        << c.name << " on \"" << c.search_path << "\"";
  }
}

TEST_F(ExecutableOnPath, TakesAnEmptyEntryAsTheCurrentDirectory) {
  char previous[4096];
  ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
  ASSERT_EQ(chdir(directory_.c_str()), 0);
  EXPECT_TRUE(executable_on_path("cls", "/nonexistent:"));
  EXPECT_TRUE(executable_on_path("cls", ":/nonexistent"));
  EXPECT_FALSE(executable_on_path("cls", "/nonexistent"));
  ASSERT_EQ(chdir(previous), 0);
}

}  // namespace
}  // namespace length_converter
#endif
