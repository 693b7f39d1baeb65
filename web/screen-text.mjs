// SPDX-License-Identifier: MIT
// What the page's screen makes of the program's output, with no browser
// needed: the clears in it, the numbered choices a tap can answer, and the
// prompt that names the text field.

// CSI sequences: the program writes only the clear, ESC[H ESC[2J ESC[3J;
// erasing the display (2J, 3J) empties the screen, every other sequence is
// dropped.
const kControlSequence = /\x1b\[([0-?]*)[ -/]*([@-~])/g;
// What may be the start of a control sequence that a later write ends.
const kUnfinishedSequence = /\x1b(?:\[[0-?]*[ -/]*)?$/;
// A numbered choice: " 1  - kilometry", "1 - ide dalej".
const kChoice = /^ ?([1-9][0-9]*) {1,2}- \S/;
// A rule line: "=====" or "-----".
const kRule = /^(?:={3,}|-{3,})$/;

// Splits output text into what follows the last clear: returns
// { cleared, text, rest }, where cleared says whether the screen is to be
// emptied before text is shown, and rest is an unfinished control
// sequence at the end, to be put before the next write.
export function afterClears(output) {
  const unfinished = kUnfinishedSequence.exec(output);
  const rest = unfinished ? unfinished[0] : '';
  const complete = output.slice(0, output.length - rest.length);
  let cleared = false;
  let text = '';
  let start = 0;
  for (const match of complete.matchAll(kControlSequence)) {
    text += complete.slice(start, match.index);
    start = match.index + match[0].length;
    if (match[2] === 'J' && (match[1] === '2' || match[1] === '3')) {
      cleared = true;
      text = '';
    }
  }
  text += complete.slice(start);
  // A lone ESC (not a sequence) would show as nothing but a box.
  return { cleared, text: text.replaceAll('\x1b', ''), rest };
}

// The number a line offers as a choice, or null.
export function choiceOf(line) {
  const match = kChoice.exec(line);
  return match ? match[1] : null;
}

// What the program asks on a screen showing `shown`: the last group of
// lines between rules, with the single line before it when the group is
// all choices (a menu's title); each line's spaces squeezed, "; " between
// lines. Empty when the screen shows nothing to read.
export function promptOf(shown) {
  const groups = [[]];
  for (const line of shown.split('\n')) {
    const squeezed = line.trim().replace(/\s+/g, ' ');
    if (kRule.test(squeezed)) groups.push([]);
    else if (squeezed !== '') groups.at(-1).push({ text: squeezed, choice: choiceOf(line) !== null });
  }
  const filled = groups.filter((group) => group.length > 0);
  const last = filled.at(-1) ?? [];
  const before = filled.at(-2);
  const titled =
    last.length > 0 && last.every(({ choice }) => choice) && before?.length === 1
      ? [...before, ...last]
      : last;
  return titled.map(({ text }) => text).join('; ');
}
