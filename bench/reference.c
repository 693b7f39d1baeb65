/* The same dialogue as a minimal C program with stdio, for comparison: the
 * same texts written one by one, one fflush before each read, scanf reads
 * and printf("%g") numbers. No screen clears. */
#include <stdio.h>

static const char equals_rule[] = "============================\n";
static const char hyphen_rule[] = "-----------------------------\n";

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

    printf("%s", equals_rule);
    printf("podaj liczbe\n");
    fflush(stdout);
    float v;
    if (scanf("%f", &v) != 1) return 0;
    printf("%s", hyphen_rule);
    switch (code) {
      case 2:
        printf("Jednostki \n");
        printf("\n");
        line("kilometry:", v / 1000.0f);
        printf("\n");
        line("centymetry:", v * 100.0f);
        printf("\n");
        line("milimetry:", v * 1000.0f);
        break;
      case 3: {
        printf("Jednostki \n");
        printf("\n");
        line("metry:", v / 100.0f);
        printf("\n");
        line("milimetry:", v * 10.0f);
        printf("\n");
        float km = v / 100000.0f;
        if ((long double)km < 0.0001L) printf("Kilometry: Za malo aby wyswietlic\n");
        else line("kilometry:", km);
        break;
      }
      case 4: {
        printf("Jednostki \n");
        printf("\n");
        line("centymetry:", v / 10.0f);
        printf("\n");
        line("metry:", v / 1000.0f);
        printf("\n");
        float km = v / 1000000.0f;
        if ((long double)km < 0.001L) printf("Kilometry: Za malo aby wyswietlic\n");
        else line("kilometry:", km);
        break;
      }
      default:
        printf("Jednostki\n ");
        printf("\n");
        line("metry:", v * 1000.0f);
        printf("\n");
        line("centymetry:", v * 100000.0f);
        printf("\n");
        line("milimetry:", v * 1000000.0f);
        break;
    }
    printf("%s", hyphen_rule);
    printf("1 - ide dalej\n");
    printf("2 - koniec\n");
    fflush(stdout);
    int answer;
    if (scanf("%d", &answer) != 1 || answer != 1) return 0;
  }
}
