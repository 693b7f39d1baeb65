// SPDX-License-Identifier: MIT
// The WebAssembly program on the end-to-end dialogues, byte for byte:
// under Node's own WASI (standard input and output files, which are no
// terminal), and under the page's host, a terminal, typing each line only
// when the program waits for it, so that every read suspends the program.
import assert from 'node:assert/strict';
import { closeSync, mkdtempSync, openSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { test } from 'node:test';
import { WASI } from 'node:wasi';

import { dialogues, modulePath, screenTexts, withClearsMarked, withoutClears } from './test-support.mjs';
import { LineDiscipline } from './line-discipline.mjs';
import { importNames, runProgram } from './wasi-host.mjs';

const module = new WebAssembly.Module(readFileSync(modulePath()));

test('the module is stripped and imports only what the page provides', () => {
  assert.deepEqual(
    WebAssembly.Module.customSections(module, 'name').length +
      WebAssembly.Module.customSections(module, 'producers').length,
    0,
  );
  const provided = new Set(importNames());
  for (const { module: from, name } of WebAssembly.Module.imports(module)) {
    assert.ok(from === 'wasi_snapshot_preview1' && provided.has(name), `${from}.${name}`);
  }
  assert.ok(WebAssembly.Module.exports(module).some(({ name }) => name === 'asyncify_start_unwind'));
});

// Runs the module under Node's WASI with files for its standard streams.
function runUnderNode(input, environment, programArguments = []) {
  const folder = mkdtempSync(join(tmpdir(), 'length-converter-wasi-'));
  try {
    const inputFile = join(folder, 'in');
    const outputFile = join(folder, 'out');
    const errorFile = join(folder, 'err');
    writeFileSync(inputFile, input);
    const descriptors = [openSync(inputFile, 'r'), openSync(outputFile, 'w'), openSync(errorFile, 'w')];
    const wasi = new WASI({
      version: 'preview1',
      args: ['length-converter', ...programArguments],
      env: environment,
      stdin: descriptors[0],
      stdout: descriptors[1],
      stderr: descriptors[2],
      returnOnExit: true,
    });
    // wasiImport, not getImportObject(), which Node 18 has not got.
    const instance = new WebAssembly.Instance(module, { wasi_snapshot_preview1: wasi.wasiImport });
    const status = wasi.start(instance);
    descriptors.forEach(closeSync);
    return { status, output: readFileSync(outputFile), errors: readFileSync(errorFile, 'utf8') };
  } finally {
    rmSync(folder, { recursive: true });
  }
}

// Runs the module under the page's host, typing `input` one line at a time
// into its line discipline whenever the program waits, then Ctrl-D.
async function runUnderThePagesHost(input, environment) {
  const lines = input.toString('latin1').split(/(?<=\n)/);
  const output = [];
  const errors = [];
  let waits = 0;
  const discipline = new LineDiscipline({ echo: () => {} });
  const result = await runProgram(module, {
    input: {
      read: (limit) => discipline.read(limit),
      wait: () => {
        waits++;
        // As a person types, after the program has waited.
        setImmediate(() => {
          const line = lines.shift();
          discipline.receive(line === undefined ? '\x04' : line.replace(/\n$/, '\r'));
        });
        return discipline.wait();
      },
    },
    output: (descriptor, bytes) => (descriptor === 1 ? output : errors).push(Buffer.from(bytes)),
    environment,
  });
  return { ...result, output: Buffer.concat(output), errors: Buffer.concat(errors), waits };
}

for (const dialogue of dialogues()) {
  const { name, input, expected, skip, pageSkip } = dialogue;
  test(`Node's WASI: ${name}`, { skip }, () => {
    const { status, output, errors } = runUnderNode(input, dialogue.environment, dialogue.arguments);
    assert.equal(errors, '');
    assert.equal(status, 0);
    assert.equal(output.toString('latin1'), expected.toString('latin1'), `${name}.out`);
  });

  test(`the page's host, every read suspended: ${name}`, { skip: pageSkip }, async () => {
    const environment = { TERM: 'xterm-256color', ...dialogue.environment };
    const result = await runUnderThePagesHost(input, environment);
    assert.deepEqual({ status: result.status, errors: result.errors.length }, { status: 0, errors: 0 });
    assert.equal(withoutClears(result.output).toString('latin1'), expected.toString('latin1'));
    // Each line typed after the program waited for it.
    assert.ok(result.waits >= 2, `${result.waits} waits`);
  });
}

// On a terminal the program clears with the ANSI sequence where the e2e
// stub's clear command would run, unless TERM is dumb.
const everyUnit = dialogues().find(({ name }) => name === 'clear_command_on_path');
for (const [term, cleared] of [
  ['xterm-256color', true],
  [undefined, true],
  ['', true],
  ['dumb', false],
]) {
  test(`the page's host clears the screen with TERM=${term ?? '(unset)'}: ${cleared}`, async () => {
    const environment = term === undefined ? {} : { TERM: term };
    const { output } = await runUnderThePagesHost(everyUnit.input, environment);
    const withoutStub = readFileSync(new URL('../tests/e2e/cases/every_unit.out', import.meta.url));
    const expected = cleared ? everyUnit.expected : withoutStub;
    assert.equal(withClearsMarked(output).toString('latin1'), expected.toString('latin1'));
  });
}

// Every variable given reaches the program, in whatever order: TERM=dumb
// leaves out the clears, PRINTF_EXPONENT_DIGITS=2 narrows the exponents.
const twoDigits = dialogues().find(({ name }) => name === 'two_exponent_digits');
for (const environment of [
  { TERM: 'dumb', PRINTF_EXPONENT_DIGITS: '2' },
  { PRINTF_EXPONENT_DIGITS: '2', TERM: 'dumb' },
  { LANG: 'C', TERM: 'dumb', PRINTF_EXPONENT_DIGITS: '2' },
]) {
  test(`the page's host gives the program every variable: ${JSON.stringify(environment)}`, async () => {
    const { output } = await runUnderThePagesHost(twoDigits.input, environment);
    assert.equal(output.toString('latin1'), twoDigits.expected.toString('latin1'));
  });
}

test("the page's host stops the program at an interrupt, in its read, whatever follows it", async () => {
  const discipline = new LineDiscipline({ echo: () => {} });
  const output = [];
  // 2, Enter, Ctrl-C, then a whole pass, in one paste: the 2 too is
  // dropped, as a terminal drops what is queued at an interrupt.
  const keys = ['2\r\x031\r1\r1\r'];
  let waits = 0;
  const result = await runProgram(module, {
    input: {
      read: (limit) => discipline.read(limit),
      wait: () => {
        waits++;
        const typed = keys.shift();
        if (typed) setImmediate(() => discipline.receive(typed));
        return discipline.wait();
      },
    },
    output: (descriptor, bytes) => output.push(Buffer.from(bytes)),
    environment: {},
  });
  assert.deepEqual({ result, waits }, { result: { interrupted: true }, waits: 1 });
  const menu = screenTexts().TEXT_UNIT_MENU;
  assert.equal(withoutClears(Buffer.concat(output)).toString('latin1'), menu);
});
