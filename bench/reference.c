/* SPDX-License-Identifier: MIT */
/* The same dialogue as a minimal C program with stdio, for comparison: the
 * same texts written one by one, one fflush before each read, scanf reads
 * and printf("%g") numbers. No screen clears. */
#include <stdio.h>

static const char equals_rule[] = "============================\n";
static const char hyphen_rule[] = "-----------------------------\n";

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
    {"Jednostki\n ", {{"metry:", 0, 1000.0f}, {"centymetry:", 0, 100000.0f}, {"milimetry:", 0, 1e6f}}, 0},
    {"Jednostki \n", {{"kilometry:", 1, 1000.0f}, {"centymetry:", 0, 100.0f}, {"milimetry:", 0, 1000.0f}}, 0},
    {"Jednostki \n", {{"metry:", 1, 100.0f}, {"milimetry:", 0, 10.0f}, {"kilometry:", 1, 100000.0f}}, 0.0001},
    {"Jednostki \n", {{"centymetry:", 1, 10.0f}, {"metry:", 1, 1000.0f}, {"kilometry:", 1, 1e6f}}, 0.001},
};

static float apply(const struct conversion* c, float v) { return c->divides ? v / c->factor : v * c->factor; }

static void line(const char* label, float value) { printf("%s%g\n", label, (double)value); }

int main(void) {
  for (;;) {
    printf("%s", equals_rule);
    printf("Wybierz jednostke\n");
    printf("%s", hyphen_rule);
    printf(" 1  - kilometry\n");
    printf(" 2  - metry\n");
    printf(" 3  - centymetry\n");
    printf(" 4  - milimetry\n");
    printf("%s", hyphen_rule);
    fflush(stdout);
    int code;
    if (scanf("%d", &code) != 1) return 0;
    const struct report* r = &reports[code >= 2 && code <= 4 ? code - 1 : 0];

    printf("%s", equals_rule);
    printf("podaj liczbe\n");
    fflush(stdout);
    float v;
    if (scanf("%f", &v) != 1) return 0;
    printf("%s", hyphen_rule);
    printf("%s", r->header);
    printf("\n");
    line(r->lines[0].label, apply(&r->lines[0], v));
    printf("\n");
    line(r->lines[1].label, apply(&r->lines[1], v));
    printf("\n");
    float last = apply(&r->lines[2], v);
    if (r->kilometre_threshold > 0 && (long double)last < (long double)r->kilometre_threshold)
      printf("Kilometry: Za malo aby wyswietlic\n");
    else
      line(r->lines[2].label, last);

    printf("%s", hyphen_rule);
    printf("1 - ide dalej\n");
    printf("2 - koniec\n");
    fflush(stdout);
    int answer;
    if (scanf("%d", &answer) != 1 || answer != 1) return 0;
  }
}
