// SPDX-License-Identifier: MIT
// The console dialogue: unit menu, value prompt, report, continue prompt,
// repeated while the user answers 1.
#ifndef LENGTH_CONVERTER_DIALOGUE_H_
#define LENGTH_CONVERTER_DIALOGUE_H_

#include <istream>
#include <ostream>

#include "number_text.h"

namespace length_converter {

// Clears the screen; everything written to the stream is shown before.
using ScreenClear = void (*)(std::ostream& out);

// Runs passes of the dialogue, reading `in` and writing `out`, until the
// continue answer is not 1, a read stores nothing (end of input, or a read
// after a failed one), or flushing `out` before a read fails (then `out` is
// left bad, for the caller to report). Unreadable input is handled by the
// read rules and never reported.
void run_dialogue(std::istream& in, std::ostream& out, ScreenClear clear_screen,
                  ExponentWidth width);

}  // namespace length_converter

#endif  // LENGTH_CONVERTER_DIALOGUE_H_
