// SPDX-License-Identifier: MIT
#include "doc_blocks.h"

#include <stdexcept>

namespace length_converter::docs {
namespace {

std::vector<std::string> lines_of(std::string_view document) {
  std::vector<std::string> lines;
  while (!document.empty()) {
    const std::size_t end = document.find('\n');
    lines.emplace_back(document.substr(0, end));
    if (end == std::string_view::npos) break;
    document.remove_prefix(end + 1);
  }
  return lines;
}

bool starts_with(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// One line of a no-fill block as troff shows it. The escapes are the few a
// screen needs; anything else would need troff itself to render, so it is
// refused rather than guessed at.
std::string troff_shown(const std::string& line, int line_number) {
  const auto refuse = [&](const std::string& what) {
    throw std::runtime_error("line " + std::to_string(line_number) + ": " + what + " in \"" + line +
                             "\"");
  };
  if (starts_with(line, ".") || starts_with(line, "'")) refuse("a request");
  std::string shown;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] != '\\') {
      shown += line[i];
      continue;
    }
    const std::string_view rest = std::string_view(line).substr(i + 1);
    if (starts_with(rest, "-")) {
      shown += '-';
      i += 1;
    } else if (starts_with(rest, "&")) {
      i += 1;  // zero width: keeps a trailing space from being dropped
    } else if (starts_with(rest, "e")) {
      shown += '\\';
      i += 1;
    } else if (starts_with(rest, "(aq")) {
      shown += '\'';
      i += 3;
    } else {
      refuse("an escape this test does not render");
    }
  }
  return shown;
}

}  // namespace

std::vector<Block> markdown_blocks(std::string_view document) {
  const std::vector<std::string> lines = lines_of(document);
  std::vector<Block> blocks;
  enum { kOutside, kInScreen, kInOtherFence } where = kOutside;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (where != kOutside) {
      if (line == "```") {
        where = kOutside;
      } else if (where == kInScreen) {
        blocks.back().lines.push_back(line);
      }
    } else if (line == "```text") {
      blocks.push_back(Block{static_cast<int>(i) + 2, {}});
      where = kInScreen;
    } else if (starts_with(line, "```")) {
      where = kInOtherFence;
    }
  }
  return blocks;
}

std::vector<Block> manual_page_blocks(std::string_view page) {
  const std::vector<std::string> lines = lines_of(page);
  std::vector<Block> blocks;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i] != ".\\\" screen") continue;
    const int marker = static_cast<int>(i) + 1;
    std::size_t start = i + 1;
    while (start < lines.size() && lines[start] != ".nf") ++start;
    std::size_t end = start;
    while (end < lines.size() && lines[end] != ".fi") ++end;
    if (end >= lines.size()) {
      throw std::runtime_error("line " + std::to_string(marker) +
                               ": a screen marker with no .nf ... .fi block after it");
    }
    Block block{static_cast<int>(start) + 2, {}};
    for (std::size_t shown = start + 1; shown < end; ++shown) {
      block.lines.push_back(troff_shown(lines[shown], static_cast<int>(shown) + 1));
    }
    blocks.push_back(std::move(block));
    i = end;
  }
  return blocks;
}

std::vector<Block> text_blocks(std::string_view document) {
  const std::vector<std::string> lines = lines_of(document);
  std::vector<Block> blocks;
  bool in_block = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    const std::size_t bar = line.find_first_not_of(' ');
    if (bar == std::string::npos || line[bar] != '|') {
      in_block = false;
      continue;
    }
    if (!in_block) blocks.push_back(Block{static_cast<int>(i) + 1, {}});
    in_block = true;
    const std::string_view shown = std::string_view(line).substr(bar + 1);
    blocks.back().lines.emplace_back(starts_with(shown, " ") ? shown.substr(1) : shown);
  }
  return blocks;
}

}  // namespace length_converter::docs
