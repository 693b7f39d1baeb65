// SPDX-License-Identifier: MIT
// For the tests: the end-to-end dialogues of tests/e2e/dialogues.txt, as
// the WebAssembly program runs them, and where the build put the module and
// the page.
import { readFileSync, readdirSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = join(dirname(fileURLToPath(import.meta.url)), '..');
const cases = join(root, 'tests', 'e2e', 'cases');

// What an xterm's clear writes, as the program does on a terminal.
export const kAnsiClear = '\x1b[H\x1b[2J\x1b[3J';

// The WebAssembly build tree: LENGTH_CONVERTER_WASM_BUILD, by default the
// wasm32-wasi preset's.
export function buildDirectory() {
  return process.env.LENGTH_CONVERTER_WASM_BUILD ?? join(root, 'build', 'wasm32-wasi');
}

export function modulePath() {
  return join(buildDirectory(), 'length-converter.wasm');
}

// The one length-converter-<version>.html of the build tree.
export function pagePath() {
  const pages = readdirSync(buildDirectory()).filter((name) =>
    /^length-converter-.+\.html$/.test(name),
  );
  if (pages.length !== 1) throw new Error(`${buildDirectory()} holds ${pages.length} pages`);
  return join(buildDirectory(), pages[0]);
}

// Each dialogue: { name, input, expected (Buffers), environment (the
// settings' variables), arguments (the command line's, after the program's
// name), skip (why WASI runs it not, or undefined), pageSkip (why the page
// runs it not: skip, or that the page passes no arguments) }. The
// page's reading of the list, which tests/e2e/dialogues.cmake reads for the
// native programs.
export function dialogues() {
  const list = readFileSync(join(root, 'tests', 'e2e', 'dialogues.txt'), 'utf8');
  return list
    .split('\n')
    .map((line) => line.trim())
    .filter((line) => line !== '' && !line.startsWith('#'))
    .map((line) => {
      const [name, input, expected, ...settings] = line.split(/\s+/);
      if (expected === undefined) throw new Error(`dialogues.txt: not NAME INPUT EXPECTED [SETTING...]: ${line}`);
      const dialogue = {
        name,
        input: readFileSync(join(cases, `${input}.in`)),
        expected: readFileSync(join(cases, `${expected}.out`)),
        environment: {},
        arguments: [],
        skip: undefined,
      };
      for (const setting of settings) applySetting(dialogue, setting);
      const noArguments = dialogue.arguments.length > 0 ? 'the page gives the program no arguments' : undefined;
      dialogue.pageSkip = dialogue.skip ?? noArguments;
      return dialogue;
    });
}

function applySetting(dialogue, setting) {
  const digits = /^digits=(.+)$/.exec(setting);
  const args = /^args=(.+)$/.exec(setting);
  if (digits) dialogue.environment.PRINTF_EXPONENT_DIGITS = digits[1];
  else if (args) dialogue.arguments = args[1].split(',');
  else if (setting === 'windows') {
    dialogue.skip = "Windows only: its C runtime's text mode (CRLF, Ctrl-Z), which WASI has not got";
  } else if (setting === 'clear-stub') {
    dialogue.skip = 'a clear command on PATH: WASI starts no command, so the program looks for none';
  } else throw new Error(`dialogues.txt: ${dialogue.name} has an unknown setting '${setting}'`);
}

// The output with each clear written as the e2e stub's "<clear>\n".
export function withClearsMarked(bytes) {
  return Buffer.from(Buffer.from(bytes).toString('latin1').split(kAnsiClear).join('<clear>\n'), 'latin1');
}

// The output with every clear left out.
export function withoutClears(bytes) {
  return Buffer.from(Buffer.from(bytes).toString('latin1').split(kAnsiClear).join(''), 'latin1');
}

// The texts of tests/screen_texts.json, which every test of the program's
// screens takes them from, each entry's text or the earlier entries it
// joins: { TEXT_UNIT_MENU: '...', ... }, the names of the C tests' macros.
export function screenTexts() {
  const source = join(root, 'tests', 'screen_texts.json');
  const texts = {};
  for (const { name, text, joins } of JSON.parse(readFileSync(source, 'utf8')).texts) {
    if (text !== undefined) texts[name] = text;
    else {
      const unknown = joins.find((joined) => !Object.hasOwn(texts, joined));
      if (unknown) throw new Error(`${source}: ${name} joins ${unknown}, which no entry before it defines`);
      texts[name] = joins.map((joined) => texts[joined]).join('');
    }
  }
  return texts;
}
