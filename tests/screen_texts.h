/* SPDX-License-Identifier: MIT */
/* What the user must see, as the tests expect it: every screen text and
 * report text, written out once for every test, the benchmark's C reference
 * and the fuzzer. It is kept apart from the program's own constants on
 * purpose: a test that took its expected text from the code would pass
 * whatever the code says.
 *
 * Plain C string literals, so that C code can use them too and adjacent
 * pieces join at compile time; C++ gets the same texts as std::string
 * constants in length_converter::screen_texts. */
#ifndef LENGTH_CONVERTER_TESTS_SCREEN_TEXTS_H_
#define LENGTH_CONVERTER_TESTS_SCREEN_TEXTS_H_

/* The two rule lines: 28 equals signs, 29 hyphens. */
#define TEXT_EQUALS_RULE "============================\n"
#define TEXT_HYPHEN_RULE "-----------------------------\n"

/* The unit menu: its title, then one line per unit in the order of its
 * menu code. */
#define TEXT_MENU_TITLE "Wybierz jednostke\n"
#define TEXT_MENU_KILOMETRES " 1  - kilometry\n"
#define TEXT_MENU_METRES " 2  - metry\n"
#define TEXT_MENU_CENTIMETRES " 3  - centymetry\n"
#define TEXT_MENU_MILLIMETRES " 4  - milimetry\n"
#define TEXT_UNIT_MENU                                                                    \
  TEXT_EQUALS_RULE TEXT_MENU_TITLE TEXT_HYPHEN_RULE TEXT_MENU_KILOMETRES TEXT_MENU_METRES \
      TEXT_MENU_CENTIMETRES TEXT_MENU_MILLIMETRES TEXT_HYPHEN_RULE

/* The value prompt, and the rule written under the typed value. */
#define TEXT_VALUE_TITLE "podaj liczbe\n"
#define TEXT_VALUE_PROMPT TEXT_EQUALS_RULE TEXT_VALUE_TITLE
#define TEXT_UNDER_VALUE TEXT_HYPHEN_RULE

/* The continue prompt under each report: a rule and its two answers. */
#define TEXT_ANSWER_GO_ON "1 - ide dalej\n"
#define TEXT_ANSWER_END "2 - koniec\n"
#define TEXT_CONTINUE_PROMPT TEXT_HYPHEN_RULE TEXT_ANSWER_GO_ON TEXT_ANSWER_END

/* Report headers: the kilometre report's, whose second line holds one space,
 * and every other report's, whose first line ends in a space. */
#define TEXT_KILOMETRE_HEADER "Jednostki\n "
#define TEXT_HEADER "Jednostki \n"

/* Report labels, and the message that replaces a kilometre line. */
#define TEXT_LABEL_KILOMETRES "kilometry:"
#define TEXT_LABEL_METRES "metry:"
#define TEXT_LABEL_CENTIMETRES "centymetry:"
#define TEXT_LABEL_MILLIMETRES "milimetry:"
#define TEXT_TOO_SMALL "Kilometry: Za malo aby wyswietlic\n"

#ifdef __cplusplus
#include <string>

namespace length_converter::screen_texts {

inline const std::string kUnitMenu = TEXT_UNIT_MENU;
inline const std::string kValuePrompt = TEXT_VALUE_PROMPT;
inline const std::string kUnderValue = TEXT_UNDER_VALUE;
inline const std::string kContinuePrompt = TEXT_CONTINUE_PROMPT;
inline const std::string kKilometreHeader = TEXT_KILOMETRE_HEADER;
inline const std::string kHeader = TEXT_HEADER;
inline const std::string kTooSmall = TEXT_TOO_SMALL;

}  // namespace length_converter::screen_texts
#endif

#endif /* LENGTH_CONVERTER_TESTS_SCREEN_TEXTS_H_ */
