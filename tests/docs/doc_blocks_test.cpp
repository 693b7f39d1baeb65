// SPDX-License-Identifier: MIT
#include "doc_blocks.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace length_converter::docs {
namespace {

using Lines = std::vector<std::string>;

TEST(MarkdownBlocks, TakesTheTextFencesOnly) {
  const auto blocks = markdown_blocks(
      "Intro\n"
      "```sh\n"
      "```text\n"  // inside a command block: not a screen
      "```\n"
      "```text\n"
      "Jednostki \n"
      "\n"
      "```\n");
  ASSERT_EQ(blocks.size(), 1u);
  // Lines count from 1 and name the first line inside the fence, not the fence itself.
  EXPECT_EQ(blocks[0].line, 6);
  EXPECT_EQ(blocks[0].lines, (Lines{"Jednostki ", ""}));
}

TEST(ManualPageBlocks, ShowsTheMarkedBlocksAsTroffDoes) {
  const auto blocks = manual_page_blocks(
      ".nf\n"
      "unmarked\n"
      ".fi\n"
      ".\\\" screen\n"
      ".RS 4\n"
      ".nf\n"
      " 1  \\- kilometry\n"
      "Jednostki \\&\n"
      "$ printf \\(aq2\\en\\(aq\n"
      ".fi\n");
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_EQ(blocks[0].line, 7);
  // The zero-width \& vanishes but leaves the space before it; \(aq becomes a quote and \e a
  // backslash, so \en reads as backslash and n, not a line end.
  EXPECT_EQ(blocks[0].lines, (Lines{" 1  - kilometry", "Jednostki ", "$ printf '2\\n'"}));
}

TEST(ManualPageBlocks, RefusesWhatItCannotShowAsTroffDoes) {
  for (const char* page : {
           ".\\\" screen\n.nf\n.B bold\n.fi\n",         // a request
           ".\\\" screen\n.nf\n\\fBbold\\fR\n.fi\n",    // a font escape
           ".\\\" screen\n.nf\nno end of the block\n",  // no .fi
           ".\\\" screen\n",                            // no block at all
       }) {
    EXPECT_THROW(manual_page_blocks(page), std::runtime_error) << page;
  }
}

TEST(TextBlocks, TakesTheLinesDrawnWithABar) {
  const auto blocks = text_blocks(
      "  Usage:\n"
      "\n"
      "    | =====\n"
      "    |  1  - kilometry\n"
      "    |\n"
      "  Between.\n"
      "    | 2 - koniec\n");
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_EQ(blocks[0].line, 3);
  // One space after the bar is dropped and further ones stay; a bare bar gives an empty line,
  // while a line without a bar ends the block.
  EXPECT_EQ(blocks[0].lines, (Lines{"=====", " 1  - kilometry", ""}));
  EXPECT_EQ(blocks[1].lines, (Lines{"2 - koniec"}));
}

}  // namespace
}  // namespace length_converter::docs
