// SPDX-License-Identifier: MIT
// The page's line discipline: what is echoed, and what the program reads.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { LineDiscipline } from './line-discipline.mjs';

const decoder = new TextDecoder();

// Types `typed` (after the program wrote `written`), then makes `reads`
// reads of 4096 bytes each (or of the limit given): each read's text,
// '<end>' for an end of input, null for nothing to read.
function session({ written = '', typed, reads = 1 }) {
  let echo = '';
  let interrupts = 0;
  const discipline = new LineDiscipline({
    echo: (text) => {
      echo += text;
    },
    interrupt: () => interrupts++,
  });
  discipline.output(new TextEncoder().encode(written));
  discipline.receive(typed);
  const limits = typeof reads === 'number' ? Array(reads).fill(4096) : reads;
  const texts = limits.map((limit) => {
    const bytes = discipline.read(limit);
    if (bytes === null) return null;
    return bytes.length === 0 ? '<end>' : decoder.decode(bytes);
  });
  return { echo, reads: texts, interrupts };
}

const cases = [
  { typed: '2', echo: '2', reads: [null] },
  { typed: '2\r', echo: '2\r\n', reads: ['2\n'] },
  { typed: '1,5 x\r', echo: '1,5 x\r\n', reads: ['1,5 x\n'] },
  { typed: '12\x7f3\r', echo: '12\b \b3\r\n', reads: ['13\n'] },
  { typed: 'zą\x7f\r', echo: 'zą\b \b\r\n', reads: ['z\n'], name: 'Backspace erases a Polish letter whole' },
  { typed: '\x7f\b1\r', echo: '1\r\n', reads: ['1\n'], name: 'Backspace at the start erases nothing' },
  { typed: '12\b\r', echo: '12\b \b\r\n', reads: ['1\n'] },
  { typed: '12\x153\r', echo: '12\b \b\b \b3\r\n', reads: ['3\n'], name: 'Ctrl-U' },
  { typed: '12\x04', echo: '12', reads: ['12', null], name: 'Ctrl-D sends the line as it is' },
  { typed: '\x04', echo: '', reads: ['<end>', null], name: 'Ctrl-D at the start ends the input' },
  { typed: '1\x04\x04', echo: '1', reads: ['1', '<end>'], name: 'Ctrl-D twice' },
  { typed: '1\r2\r\x04', echo: '1\r\n2\r\n', reads: ['1\n', '2\n', '<end>'], name: 'typed ahead' },
  { typed: '12345\r', reads: [2, 2, 4096], echo: '12345\r\n', expected: ['12', '34', '5\n'] },
  { typed: '\x1b[A\x1b[D1\r', echo: '1\r\n', reads: ['1\n'], name: 'arrow keys do nothing' },
  { typed: '\x1b[A', echo: '', reads: [null] },
  { typed: '\x071\x1a\r', echo: '1\r\n', reads: ['1\n'], name: 'other control keys do nothing' },
  { typed: ' 3\t20\r', echo: ' 3\t20\r\n', reads: [' 3\t20\n'] },
  { written: 'ab', typed: '\t\x7f', echo: '\t' + '\b \b'.repeat(6), reads: [null], name: 'Backspace erases a tab as wide as drawn' },
  { written: 'ab\n', typed: '\t\x7f', echo: '\t' + '\b \b'.repeat(8), reads: [null] },
  { written: 'ą=', typed: 'x\t\x7f', echo: 'x\t' + '\b \b'.repeat(5), reads: [null], name: 'the column counts a letter once' },
];

for (const { name, written, typed, echo, reads, expected } of cases) {
  test(`line discipline: ${name ?? JSON.stringify(typed)}`, () => {
    const result = session({ written, typed, reads: expected ? reads : reads.length });
    assert.equal(result.echo, echo, `echo of ${JSON.stringify(typed)}`);
    assert.deepEqual(result.reads, expected ?? reads, `reads of ${JSON.stringify(typed)}`);
    assert.equal(result.interrupts, 0);
  });
}

test('line discipline: Ctrl-C interrupts and drops what was typed', () => {
  const result = session({ typed: '1\r2\x03', reads: 1 });
  assert.deepEqual(result, { echo: '1\r\n2^C\r\n', reads: [null], interrupts: 1 });
});

test('line discipline: the output gets "\\r\\n" for each "\\n"', () => {
  const discipline = new LineDiscipline({ echo: () => {}, interrupt: () => {} });
  for (const [written, shown] of [
    ['', ''],
    ['abc', 'abc'],
    ['a\nb\n', 'a\r\nb\r\n'],
    ['\n\n', '\r\n\r\n'],
    ['\x1b[H\x1b[2J\x1b[3J==\n', '\x1b[H\x1b[2J\x1b[3J==\r\n'],
  ]) {
    const bytes = discipline.output(new TextEncoder().encode(written));
    assert.equal(decoder.decode(bytes), shown, JSON.stringify(written));
  }
});

test('line discipline: a wait ends when a line is sent, not before', async () => {
  const discipline = new LineDiscipline({ echo: () => {}, interrupt: () => {} });
  let woken = false;
  const waiting = discipline.wait().then(() => {
    woken = true;
  });
  discipline.receive('12');
  await new Promise((resolve) => setImmediate(resolve));
  assert.equal(woken, false);
  discipline.receive('\r');
  await waiting;
  assert.equal(decoder.decode(discipline.read(10)), '12\n');
});
