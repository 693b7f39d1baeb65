/* SPDX-License-Identifier: MIT */
/* The floor of the dialogue benchmark: a program that makes the same three
 * writes of the same texts per pass as length-converter, and nothing else.
 * It drains standard input in large reads, parses and formats nothing.
 *
 *   floor PASSES CYCLE-OUTPUT
 *
 * CYCLE-OUTPUT is the program's own output for one cycle of the benchmark's
 * passes. It is cut into the texts of the writes the program makes: before
 * every "====" rule line (which opens the unit menu and the value prompt) and
 * after every "podaj liczbe" line (the value prompt, flushed before the value
 * is read), as tests/screen_texts.json writes them; PASSES * 3 of them are
 * written in turn, one write call each. */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "screen_texts.h"

enum { kMaxTexts = 256, kCycleCapacity = 1 << 16 };

static int is_line(const char* line, size_t length, const char* text) {
  return length == strlen(text) && memcmp(line, text, length) == 0;
}

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: floor PASSES CYCLE-OUTPUT\n");
    return 2;
  }
  const long passes = atol(argv[1]);
  static char cycle[kCycleCapacity];
  const int file = open(argv[2], O_RDONLY);
  const ssize_t size = file < 0 ? -1 : read(file, cycle, sizeof cycle);
  if (size <= 0 || size == (ssize_t)sizeof cycle) {
    fprintf(stderr, "floor: cannot read %s\n", argv[2]);
    return 2;
  }

  const char* text_start[kMaxTexts];
  size_t text_length[kMaxTexts];
  int texts = 0;
  const char* start = cycle;
  const char* const end = cycle + size;
  for (const char* line = cycle; line < end && texts < kMaxTexts - 1;) {
    const char* const newline = memchr(line, '\n', (size_t)(end - line));
    const char* const next = newline != NULL ? newline + 1 : end;
    const size_t length = (size_t)(next - line);
    if (line > start && is_line(line, length, TEXT_EQUALS_RULE)) {
      text_start[texts] = start;
      text_length[texts++] = (size_t)(line - start);
      start = line;
    }
    if (is_line(line, length, TEXT_VALUE_TITLE)) {
      text_start[texts] = start;
      text_length[texts++] = (size_t)(next - start);
      start = next;
    }
    line = next;
  }
  text_start[texts] = start;
  text_length[texts++] = (size_t)(end - start);

  static char drain[1 << 20];
  while (read(0, drain, sizeof drain) > 0) {
  }
  for (long i = 0; i < passes * 3; i++) {
    if (write(1, text_start[i % texts], text_length[i % texts]) < 0) return 1;
  }
  return 0;
}
