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
// settings' variables), skip (why WASI runs it not, or undefined) }.
export function dialogues() {
  const list = readFileSync(join(root, 'tests', 'e2e', 'dialogues.txt'), 'utf8');
  return list
    .split('\n')
    .filter((line) => line.trim() !== '' && !line.startsWith('#'))
    .map((line) => {
      const [name, input, expected, ...settings] = line.trim().split(/\s+/);
      const dialogue = {
        name,
        input: readFileSync(join(cases, `${input}.in`)),
        expected: readFileSync(join(cases, `${expected}.out`)),
        environment: {},
        skip: undefined,
      };
      for (const setting of settings) applySetting(dialogue, setting);
      return dialogue;
    });
}

function applySetting(dialogue, setting) {
  const digits = /^digits=(.+)$/.exec(setting);
  if (digits) dialogue.environment.PRINTF_EXPONENT_DIGITS = digits[1];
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

// The texts of tests/screen_texts.h, which every test of the program's
// screens takes them from: { TEXT_UNIT_MENU: '...', ... }.
export function screenTexts() {
  const header = readFileSync(join(root, 'tests', 'screen_texts.h'), 'utf8');
  const plainC = header
    .slice(0, header.indexOf('#ifdef __cplusplus'))
    .replace(/\/\*[\s\S]*?\*\//g, '')
    .replace(/\\\n/g, ' ');
  const texts = {};
  for (const [, name, body] of plainC.matchAll(/^#define (TEXT_\w+)\s+(.*)$/gm)) {
    texts[name] = body
      .match(/"(?:[^"\\]|\\.)*"|\w+/g)
      .map((token) => (token.startsWith('"') ? JSON.parse(token) : texts[token]))
      .join('');
  }
  return texts;
}
