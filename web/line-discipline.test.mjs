// SPDX-License-Identifier: MIT
// The page's line discipline: what is echoed, what the program reads, and
// what is left for the text field.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { LineDiscipline } from './line-discipline.mjs';

const decoder = new TextDecoder();

// Sends `typed` (in one piece, or each of an array in turn), then makes
// `reads` reads of 4096 bytes each (or of the limits given): each read's
// text, '<end>' for an end of input, null for nothing to read.
function session({ typed, reads = 1 }) {
  let echo = '';
  const discipline = new LineDiscipline({
    echo: (text) => {
      echo += text;
    },
  });
  let left = '';
  for (const piece of [typed].flat()) left = discipline.receive(left + piece);
  const limits = typeof reads === 'number' ? Array(reads).fill(4096) : reads;
  const texts = limits.map((limit) => {
    const bytes = discipline.read(limit);
    if (bytes === null) return null;
    return bytes.length === 0 ? '<end>' : decoder.decode(bytes);
  });
  // Ctrl-C stops the discipline once: later ones find it stopped.
  const interrupts = discipline.interrupted ? 1 : 0;
  return { echo, reads: texts, left, interrupts };
}

const cases = [
  { typed: '2', echo: '', reads: [null], left: '2' },
  { typed: '2\r', echo: '2\n', reads: ['2\n'] },
  { typed: '2\n', echo: '2\n', reads: ['2\n', null], name: 'LF ends a line' },
  { typed: '2\r\n3\n', echo: '2\n3\n', reads: ['2\n', '3\n', null], name: 'CR LF ends one line' },
  { typed: '1,5 x\r', echo: '1,5 x\n', reads: ['1,5 x\n'] },
  { typed: 'zą\r', echo: 'zą\n', reads: ['zą\n'], name: 'a Polish letter in UTF-8' },
  { typed: '12\x04', echo: '12', reads: ['12', null], name: 'Ctrl-D sends the line as it is' },
  { typed: '\x04', echo: '', reads: ['<end>', null], name: 'Ctrl-D at the start ends the input' },
  { typed: '1\x04\x04', echo: '1', reads: ['1', '<end>'], name: 'Ctrl-D twice' },
  { typed: '1\r2\r\x04', echo: '1\n2\n', reads: ['1\n', '2\n', '<end>'], name: 'typed ahead' },
  { typed: ['1', '2\r3', '\r'], echo: '12\n3\n', reads: ['12\n', '3\n'], name: 'sent in pieces' },
  { typed: '12345\r', reads: [2, 2, 4096], echo: '12345\n', expected: ['12', '34', '5\n'] },
  { typed: '\x071\x1a\x1b\r', echo: '1\n', reads: ['1\n'], name: 'other control characters are dropped' },
  { typed: ' 3\t20\r', echo: ' 3\t20\n', reads: [' 3\t20\n'] },
  { typed: '1\r2\r3', echo: '1\n2\n', reads: ['1\n', '2\n', null], left: '3', name: 'a paste: the rest stays' },
];

for (const { name, typed, echo, reads, expected, left = '' } of cases) {
  test(`line discipline: ${name ?? JSON.stringify(typed)}`, () => {
    const result = session({ typed, reads: expected ? reads : reads.length });
    assert.equal(result.echo, echo, `echo of ${JSON.stringify(typed)}`);
    assert.deepEqual(result.reads, expected ?? reads, `reads of ${JSON.stringify(typed)}`);
    assert.equal(result.left, left, `left of ${JSON.stringify(typed)}`);
    assert.equal(result.interrupts, 0);
  });
}

// Ctrl-C: the line so far and ^C echoed; what was queued and whatever
// follows, in the same paste or later, never reaches the program.
for (const [typed, echo] of [
  ['1\r2\x03', '1\n2^C\n'],
  [['1\r2\x03', '3\r'], '1\n2^C\n'],
  ['1\r2\x033\r4\r', '1\n2^C\n'],
  ['\x03\x04', '^C\n'],
]) {
  test(`line discipline: Ctrl-C stops everything: ${JSON.stringify(typed)}`, () => {
    const result = session({ typed, reads: 2 });
    assert.deepEqual(result, { echo, reads: [null, null], left: '', interrupts: 1 });
  });
}

test('line discipline: a wait ends when a line is sent, not before; after Ctrl-C, with false', async () => {
  const discipline = new LineDiscipline({ echo: () => {} });
  let woken;
  const waiting = discipline.wait().then((resume) => {
    woken = resume;
  });
  discipline.receive('12');
  await new Promise((resolve) => setImmediate(resolve));
  assert.equal(woken, undefined);
  discipline.receive('12\r');
  await waiting;
  assert.equal(woken, true);
  assert.equal(decoder.decode(discipline.read(10)), '12\n');
  const stopped = discipline.wait();
  discipline.interrupt('4');
  assert.equal(await stopped, false);
  assert.equal(await discipline.wait(), false);
});

test('line discipline: 100,000 lines sent at once are read in order', () => {
  const count = 100000;
  const discipline = new LineDiscipline({ echo: () => {} });
  discipline.receive(Array.from({ length: count }, (_, i) => `${i}\n`).join(''));
  for (let i = 0; i < count; i++) {
    const line = discipline.read(4096);
    if (decoder.decode(line) !== `${i}\n`) assert.fail(`line ${i}: ${decoder.decode(line)}`);
  }
  assert.equal(discipline.read(4096), null);
});
