// SPDX-License-Identifier: MIT
// What the page's screen makes of the program's output: the clears, the
// numbered choices, the prompt that names the text field. The texts come
// from tests/screen_texts.h.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { afterClears, choiceOf, promptOf } from './screen-text.mjs';
import { kAnsiClear, screenTexts } from './test-support.mjs';

const texts = screenTexts();
const kMenu = texts.TEXT_UNIT_MENU;

for (const [output, expected] of [
  ['', { cleared: false, text: '', rest: '' }],
  [kMenu, { cleared: false, text: kMenu, rest: '' }],
  [kAnsiClear + kMenu, { cleared: true, text: kMenu, rest: '' }],
  [`12\n${kAnsiClear}${texts.TEXT_VALUE_PROMPT}`, { cleared: true, text: texts.TEXT_VALUE_PROMPT, rest: '' }],
  [`a${kAnsiClear}b${kAnsiClear}c`, { cleared: true, text: 'c', rest: '' }],
  ['a\x1b[2Jb', { cleared: true, text: 'b', rest: '' }],
  ['a\x1b[Hb\x1b[1mc\x1b[0Jd', { cleared: false, text: 'abcd', rest: '' }],
  ['ab\x1b[H\x1b[', { cleared: false, text: 'ab', rest: '\x1b[' }],
  ['ab\x1b', { cleared: false, text: 'ab', rest: '\x1b' }],
  ['a\x1bb', { cleared: false, text: 'ab', rest: '' }],
]) {
  test(`screen: the output ${JSON.stringify(output)}`, () => {
    assert.deepEqual(afterClears(output), expected, JSON.stringify(output));
  });
}

test('screen: a clear split between two writes', () => {
  const first = afterClears(`x${kAnsiClear.slice(0, 5)}`);
  const second = afterClears(first.rest + kAnsiClear.slice(5) + kMenu);
  assert.deepEqual([first.text, second], ['x', { cleared: true, text: kMenu, rest: '' }]);
});

for (const [line, number] of [
  [texts.TEXT_MENU_KILOMETRES, '1'],
  [texts.TEXT_MENU_MILLIMETRES, '4'],
  [texts.TEXT_ANSWER_GO_ON, '1'],
  [texts.TEXT_ANSWER_END, '2'],
  [' 12  - x\n', '12'],
  [texts.TEXT_MENU_TITLE, null],
  [texts.TEXT_EQUALS_RULE, null],
  [texts.TEXT_HYPHEN_RULE, null],
  [`${texts.TEXT_LABEL_METRES}1\n`, null],
  ['-3\n', null],
  ['1\n', null],
  ['0 - x\n', null],
  ['  1 - x\n', null],
  ['1   - x\n', null],
]) {
  test(`screen: the choice of ${JSON.stringify(line)}: ${number}`, () => {
    assert.equal(choiceOf(line), number, JSON.stringify(line));
  });
}

// Each line's words, spaces squeezed.
const squeezed = (text) => text.trim().replace(/\s+/g, ' ');
const choices = texts.TEXT_MENU_UNITS.split(/(?<=\n)/);
const report = `${texts.TEXT_VALUE_PROMPT}1\n${texts.TEXT_UNDER_VALUE}${texts.TEXT_HEADER}\n${texts.TEXT_LABEL_KILOMETRES}0.001\n`;
for (const [shown, prompt] of [
  ['', ''],
  [kMenu, [texts.TEXT_MENU_TITLE, ...choices].map(squeezed).join('; ')],
  [`${kMenu}2\n`, '2'],
  [texts.TEXT_VALUE_PROMPT, squeezed(texts.TEXT_VALUE_TITLE)],
  [report + texts.TEXT_CONTINUE_PROMPT, [texts.TEXT_ANSWER_GO_ON, texts.TEXT_ANSWER_END].map(squeezed).join('; ')],
]) {
  test(`screen: the prompt of ${JSON.stringify(shown)}`, () => {
    assert.equal(promptOf(shown), prompt, JSON.stringify(shown));
  });
}
