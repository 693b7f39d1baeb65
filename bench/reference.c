/* SPDX-License-Identifier: MIT */
/* The same dialogue as a minimal C program with stdio, for comparison: the
 * same texts written one by one, one fflush before each read, scanf reads
 * and printf("%g") numbers. No screen clears. The texts are the tests' own
 * (screen_texts.h, made from tests/screen_texts.json); the tests build it and
 * compare what it writes with the program on their dialogues
 * (e2e.reference_writes_*), so a unit it lacks fails there. */
#include <stdio.h>

#include "screen_texts.h"

struct conversion {
  const char* label;
  int divides;
  float factor;
};

struct report {
  const char* header;
  struct conversion lines[3];
  double kilometre_threshold; /* 0: the third line is always written */
};

static const struct report reports[] = {
    {TEXT_KILOMETRE_HEADER,
     {{TEXT_LABEL_METRES, 0, 1000.0f}, {TEXT_LABEL_CENTIMETRES, 0, 100000.0f}, {TEXT_LABEL_MILLIMETRES, 0, 1e6f}},
     0},
    {TEXT_HEADER,
     {{TEXT_LABEL_KILOMETRES, 1, 1000.0f}, {TEXT_LABEL_CENTIMETRES, 0, 100.0f}, {TEXT_LABEL_MILLIMETRES, 0, 1000.0f}},
     0},
    {TEXT_HEADER,
     {{TEXT_LABEL_METRES, 1, 100.0f}, {TEXT_LABEL_MILLIMETRES, 0, 10.0f}, {TEXT_LABEL_KILOMETRES, 1, 100000.0f}},
     0.0001},
    {TEXT_HEADER,
     {{TEXT_LABEL_CENTIMETRES, 1, 10.0f}, {TEXT_LABEL_METRES, 1, 1000.0f}, {TEXT_LABEL_KILOMETRES, 1, 1e6f}},
     0.001},
};

static float apply(const struct conversion* c, float v) { return c->divides ? v / c->factor : v * c->factor; }

static void line(const char* label, float value) { printf("%s%g\n", label, (double)value); }

int main(void) {
  for (;;) {
    printf("%s", TEXT_EQUALS_RULE);
    printf("%s", TEXT_MENU_TITLE);
    printf("%s", TEXT_HYPHEN_RULE);
    printf("%s", TEXT_MENU_KILOMETRES);
    printf("%s", TEXT_MENU_METRES);
    printf("%s", TEXT_MENU_CENTIMETRES);
    printf("%s", TEXT_MENU_MILLIMETRES);
    printf("%s", TEXT_HYPHEN_RULE);
    fflush(stdout);
    int code;
    if (scanf("%d", &code) != 1) return 0;
    const struct report* r = &reports[code >= 2 && code <= 4 ? code - 1 : 0];

    printf("%s", TEXT_EQUALS_RULE);
    printf("%s", TEXT_VALUE_TITLE);
    fflush(stdout);
    float v;
    if (scanf("%f", &v) != 1) return 0;
    printf("%s", TEXT_HYPHEN_RULE);
    printf("%s", r->header);
    printf("\n");
    line(r->lines[0].label, apply(&r->lines[0], v));
    printf("\n");
    line(r->lines[1].label, apply(&r->lines[1], v));
    printf("\n");
    float last = apply(&r->lines[2], v);
    if (r->kilometre_threshold > 0 && (long double)last < (long double)r->kilometre_threshold)
      printf("%s", TEXT_TOO_SMALL);
    else
      line(r->lines[2].label, last);

    printf("%s", TEXT_HYPHEN_RULE);
    printf("%s", TEXT_ANSWER_GO_ON);
    printf("%s", TEXT_ANSWER_END);
    fflush(stdout);
    int answer;
    if (scanf("%d", &answer) != 1 || answer != 1) return 0;
  }
}
