// SPDX-License-Identifier: MIT
// The blocks of lines that the documentation shows as the program's own
// output, taken from each kind of document as a reader sees them, for the
// tests that compare them with what the program writes.
#ifndef LENGTH_CONVERTER_TESTS_DOCS_DOC_BLOCKS_H_
#define LENGTH_CONVERTER_TESTS_DOCS_DOC_BLOCKS_H_

#include <string>
#include <string_view>
#include <vector>

namespace length_converter::docs {

// One block: the lines it shows, and the line of the document it starts on
// (counted from 1), for failure messages.
struct Block {
  int line = 0;
  std::vector<std::string> lines;
};

// A Markdown document's code blocks fenced as ```text; other fences (```sh)
// are commands, not screens.
std::vector<Block> markdown_blocks(std::string_view document);

// A manual page's blocks marked by a `.\" screen` comment line: the lines
// of the .nf ... .fi block after it, as troff shows them. Throws
// std::runtime_error, naming the line, for a marker without such a block
// and for a line troff would not show as written: a request, or an escape
// other than \- \& \e and \(aq.
std::vector<Block> manual_page_blocks(std::string_view page);

// A plain-text document's blocks drawn with a bar: runs of lines that start
// with "|" after any indentation, each without the bar and the one space
// after it.
std::vector<Block> text_blocks(std::string_view document);

}  // namespace length_converter::docs

#endif  // LENGTH_CONVERTER_TESTS_DOCS_DOC_BLOCKS_H_
