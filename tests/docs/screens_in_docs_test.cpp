// SPDX-License-Identifier: MIT
// Every screen the documentation shows is the program's own: the session in
// the README, the screens and examples of both manual pages and the screens
// of the archives' READMEs are compared with what the built program writes,
// and so is each example of a length on the command line
// ("$ length-converter 2.5 km" and the report under it).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "doc_blocks.h"

namespace length_converter::docs {
namespace {

using Lines = std::vector<std::string>;

std::string file_text(const std::string& relative_path) {
  std::ifstream file(std::string(SOURCE_DIR) + "/" + relative_path, std::ios::binary);
  EXPECT_TRUE(file) << "cannot read " << relative_path;
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

Lines lines_of(const std::string& text) {
  Lines lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

// Shows lines between bars, so that trailing spaces stand out.
std::string shown(const Lines& lines) {
  std::string text;
  for (const auto& line : lines) text += "  |" + line + "|\n";
  return text;
}

// What the program writes to standard output with `input` on standard input,
// `arguments` after its name, PATH set to `search_path` and
// PRINTF_EXPONENT_DIGITS unset; a test fails unless it exits with status 0.
std::string program_output(const std::string& input, const std::string& search_path,
                           const Lines& arguments = {}) {
  std::vector<std::string> variables{"PATH=" + search_path};
  for (char** variable = environ; *variable != nullptr; ++variable) {
    const std::string entry = *variable;
    if (entry.rfind("PATH=", 0) != 0 && entry.rfind("PRINTF_EXPONENT_DIGITS=", 0) != 0) {
      variables.push_back(entry);
    }
  }
  std::vector<char*> envp;
  envp.reserve(variables.size() + 1);
  for (auto& variable : variables) envp.push_back(variable.data());
  envp.push_back(nullptr);
  Lines words = {PROGRAM};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  int to_program[2];
  int from_program[2];
  if (pipe(to_program) != 0 || pipe(from_program) != 0) {
    ADD_FAILURE() << "pipe: " << strerror(errno);
    return "";
  }
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(to_program[0], STDIN_FILENO);
    dup2(from_program[1], STDOUT_FILENO);
    for (const int end : {to_program[0], to_program[1], from_program[0], from_program[1]}) {
      close(end);
    }
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  close(to_program[0]);
  close(from_program[1]);
  // The answers are a few bytes, far less than a pipe holds.
  EXPECT_EQ(write(to_program[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
  close(to_program[1]);
  std::string output;
  char chunk[4096];
  for (ssize_t got; (got = read(from_program[0], chunk, sizeof chunk)) > 0;) {
    output.append(chunk, static_cast<std::size_t>(got));
  }
  close(from_program[0]);
  int status = -1;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << "the program on input \"" << input << "\" ended with status " << status;
  return output;
}

// Where the program waits for an answer: after the first `lines_before`
// lines of a screen, for the answer numbered `answer`.
struct Wait {
  std::size_t lines_before;
  std::size_t answer;
};

// One screen: what the program writes between two clears, and where on it
// the program waits.
struct Screen {
  Lines lines;
  std::vector<Wait> waits;
};

// The screens of a dialogue of `answers`, one to a line, each clear marked by
// the stub cls on PATH. Where the program waits for each answer is found by
// ending the input before it: at the end of input the program stops at once,
// so what it wrote up to then is what stood there while it waited.
std::vector<Screen> screens_of(const Lines& answers) {
  std::string input;
  std::vector<std::size_t> wait_offsets;
  for (const auto& answer : answers) {
    wait_offsets.push_back(program_output(input, STUB_CLEAR_PATH).size());
    input += answer + "\n";
  }
  const std::string output = program_output(input, STUB_CLEAR_PATH);

  std::vector<Screen> screens(1);
  std::size_t offset = 0;
  std::size_t next_wait = 0;
  const auto note_waits = [&] {
    for (; next_wait < wait_offsets.size() && wait_offsets[next_wait] <= offset; ++next_wait) {
      EXPECT_EQ(wait_offsets[next_wait], offset) << "the program waits in the middle of a line";
      screens.back().waits.push_back(Wait{screens.back().lines.size(), next_wait});
    }
  };
  for (const auto& line : lines_of(output)) {
    note_waits();
    offset += line.size() + 1;
    if (line == "<clear>") {
      if (!screens.back().lines.empty() || !screens.back().waits.empty()) screens.emplace_back();
    } else {
      screens.back().lines.push_back(line);
    }
  }
  note_waits();
  EXPECT_EQ(next_wait, wait_offsets.size()) << "the output ends before every answer was read";
  return screens;
}

// The screen as a terminal shows it: each answer typed where the program
// waits for it, its line echoed.
Lines with_answers(const Screen& screen, const Lines& answers) {
  Lines lines;
  auto wait = screen.waits.begin();
  for (std::size_t i = 0; i <= screen.lines.size(); ++i) {
    for (; wait != screen.waits.end() && wait->lines_before == i; ++wait) {
      lines.push_back(answers[wait->answer]);
    }
    if (i < screen.lines.size()) lines.push_back(screen.lines[i]);
  }
  return lines;
}

// Whether `block` is a run of lines of one screen that ends where the
// program waits: a prompt as the screen shows it while waiting for the answer.
bool is_a_prompt_of(const Lines& block, const std::vector<Screen>& screens) {
  for (const auto& screen : screens) {
    for (const auto& wait : screen.waits) {
      if (wait.lines_before < block.size()) continue;
      const auto start =
          screen.lines.begin() + static_cast<std::ptrdiff_t>(wait.lines_before - block.size());
      if (std::equal(block.begin(), block.end(), start)) return true;
    }
  }
  return false;
}

std::string shown(const std::vector<Screen>& screens) {
  std::string text;
  for (const auto& screen : screens) text += "a screen:\n" + shown(screen.lines);
  return text;
}

// The one-metre dialogue: metres, the length 1, then end. The screens the
// documentation quotes outside a session or an example are its prompts.
const Lines kOneMetre = {"2", "1", "2"};

// Expects every block of `blocks` from `file` to be a prompt of the one-metre
// dialogue, and at least one block there.
void expect_prompts_of_one_metre(const std::string& file, const std::vector<Block>& blocks) {
  EXPECT_FALSE(blocks.empty()) << file << " shows no screen of the program";
  const std::vector<Screen> screens = screens_of(kOneMetre);
  for (const auto& block : blocks) {
    EXPECT_TRUE(is_a_prompt_of(block.lines, screens))
        << file << ":" << block.line << " shows\n"
        << shown(block.lines)
        << "which is not what the program writes before it waits for an answer; it writes\n"
        << shown(screens);
  }
}

// The answer of a session's line marked "<- typed" ("2     <- typed: metres":
// what stands before the spaces and the mark, which the screen does not
// show), or nullopt for a line without the mark.
std::optional<std::string> typed_answer(const std::string& line) {
  const std::size_t mark = line.find("<- typed");
  if (mark == std::string::npos || mark == 0 || line[mark - 1] != ' ') return std::nullopt;
  return line.substr(0, line.find_last_not_of(' ', mark - 1) + 1);
}

// The input of a manual page's example, "$ printf '2\n1\n2\n' |
// length-converter": what printf writes, its only escape "\n"; nullopt
// for any other line.
std::optional<std::string> example_input(const std::string& line) {
  const std::string start = "$ printf '";
  const std::string end = "' | length-converter";
  if (line.size() < start.size() + end.size() || line.compare(0, start.size(), start) != 0 ||
      line.compare(line.size() - end.size(), end.size(), end) != 0) {
    return std::nullopt;
  }
  std::string input;
  for (std::size_t i = start.size(); i < line.size() - end.size(); ++i) {
    if (line[i] == '\'') return std::nullopt;
    if (line[i] != '\\') {
      input += line[i];
    } else if (line[i + 1] == 'n') {
      input += '\n';
      ++i;
    } else {
      return std::nullopt;
    }
  }
  return input;
}

// The arguments of an example that gives a length on the command line,
// "$ length-converter 2.5 km" (also "$ ./length-converter" in its folder,
// or "> length-converter" at the Windows command prompt): the words after
// the name, separated by one space, none holding what a shell would read
// otherwise (quotes, escapes, redirections, expansions); nullopt for any
// other line.
std::optional<Lines> command_arguments(const std::string& line) {
  std::size_t start = 0;
  for (const std::string command :
       {"$ length-converter", "$ ./length-converter", "> length-converter"}) {
    if (line.compare(0, command.size(), command) == 0) start = command.size();
  }
  if (start == 0) return std::nullopt;
  if (line.find_first_of("'\"\\$`|&;<>()*?[]{}~#%^\t", start) != std::string::npos) {
    return std::nullopt;
  }
  Lines arguments;
  std::size_t at = start;
  while (at < line.size()) {
    if (line[at] != ' ' || at + 1 == line.size() || line[at + 1] == ' ') return std::nullopt;
    const std::size_t end = std::min(line.find(' ', at + 1), line.size());
    arguments.push_back(line.substr(at + 1, end - at - 1));
    at = end;
  }
  return arguments;
}

// Expects the lines of `block` after a command line's example to be what
// the program writes with those arguments; returns false, checking nothing,
// when the block is not such an example.
bool check_command_example(const std::string& file, const Block& block) {
  const auto arguments = block.lines.empty() ? std::nullopt : command_arguments(block.lines[0]);
  if (!arguments) return false;
  const Lines output = lines_of(program_output("", NO_CLEAR_PATH, *arguments));
  const Lines shown_output(block.lines.begin() + 1, block.lines.end());
  EXPECT_EQ(shown(shown_output), shown(output))
      << file << ":" << block.line << ", the output of " << block.lines[0];
  return true;
}

TEST(Readme, ShowsTheProgramsScreensOfItsSession) {
  std::vector<Block> blocks;
  for (const auto& block : markdown_blocks(file_text("README.md"))) {
    if (!check_command_example("README.md", block)) blocks.push_back(block);
  }
  ASSERT_FALSE(blocks.empty()) << "README.md shows no session (```text blocks)";
  Lines answers;
  std::vector<Lines> shown_screens;
  for (const auto& block : blocks) {
    Lines lines;
    for (const auto& line : block.lines) {
      if (const auto answer = typed_answer(line)) {
        answers.push_back(*answer);
        lines.push_back(*answer);
      } else {
        lines.push_back(line);
      }
    }
    shown_screens.push_back(lines);
  }
  const std::vector<Screen> screens = screens_of(answers);
  ASSERT_EQ(blocks.size(), screens.size())
      << "README.md shows " << blocks.size() << " screens; with the answers it types, the "
      << "program writes " << screens.size() << ":\n"
      << shown(screens);
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    EXPECT_EQ(shown(shown_screens[i]), shown(with_answers(screens[i], answers)))
        << "README.md:" << blocks[i].line << ", the screen of the session's answers";
  }
}

TEST(ManualPages, ShowTheProgramsScreensAndExamples) {
  for (const std::string file : {"docs/length-converter.1.in", "docs/length-converter.pl.1.in"}) {
    std::vector<Block> blocks;
    try {
      blocks = manual_page_blocks(file_text(file));
    } catch (const std::runtime_error& error) {
      ADD_FAILURE() << file << ": " << error.what();
      continue;
    }
    std::vector<Block> prompts;
    for (const auto& block : blocks) {
      if (check_command_example(file, block)) continue;
      const auto input = block.lines.empty() ? std::nullopt : example_input(block.lines[0]);
      if (!input) {
        prompts.push_back(block);
        continue;
      }
      const Lines output = lines_of(program_output(*input, NO_CLEAR_PATH));
      const Lines shown_output(block.lines.begin() + 1, block.lines.end());
      EXPECT_EQ(shown(shown_output), shown(output))
          << file << ":" << block.line << ", the example's output";
    }
    expect_prompts_of_one_metre(file, prompts);
  }
}

TEST(ArchiveReadmes, ShowTheProgramsScreens) {
  for (const std::string file : {"docs/linux-readme.txt.in", "docs/windows-readme.txt.in"}) {
    std::vector<Block> prompts;
    for (const auto& block : text_blocks(file_text(file))) {
      if (!check_command_example(file, block)) prompts.push_back(block);
    }
    expect_prompts_of_one_metre(file, prompts);
  }
}

}  // namespace
}  // namespace length_converter::docs
