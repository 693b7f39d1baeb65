// SPDX-License-Identifier: MIT
// The page around the program: the terminal widget (xterm.js, whose script
// the page holds before this one), the module unpacked from the page
// itself, and one run of the program after another. The page's state is in
// <body data-program>: loading, running or ended.
import { LineDiscipline } from './line-discipline.mjs';
import { runProgram } from './wasi-host.mjs';

// What a terminal of the xterm family sets, and nothing else.
const kEnvironment = { TERM: 'xterm-256color' };
// The program's lines are at most 30 characters.
const kColumns = 36;
const kRows = 20;
// A monospace character is about 0.6 of its font size wide.
const kCharacterWidth = 0.6;

const kEnded = 'Program zakończył działanie.';
const kInterrupted = 'Program przerwany (Ctrl+C).';
const kRestart = 'Enter uruchamia go od nowa.';

async function start() {
  // Unpacked and compiled while the terminal is set up.
  const module = unpackModule(document.getElementById('program').textContent);
  const container = document.getElementById('terminal');
  const restartButton = document.getElementById('restart');
  const terminal = new globalThis.Terminal({
    cols: kColumns,
    rows: kRows,
    fontSize: fontSizeFor(container),
    screenReaderMode: true,
    cursorBlink: true,
  });
  terminal.open(container);
  new ResizeObserver(() => {
    terminal.options.fontSize = fontSizeFor(container);
  }).observe(container);
  // A tap or click anywhere on the terminal focuses its text field, which
  // brings up a phone's on-screen keyboard.
  container.addEventListener('click', () => terminal.focus());

  const compiled = await module;
  let session = null;
  const begin = () => {
    restartButton.hidden = true;
    session = runSession(terminal, compiled, () => {
      document.body.dataset.program = 'ended';
      restartButton.hidden = false;
      session = null;
    });
    document.body.dataset.program = 'running';
  };
  terminal.onData((data) => {
    if (session) session.receive(data);
    else if (/[\r\n]/.test(data)) begin();
  });
  restartButton.addEventListener('click', () => {
    if (!session) begin();
    terminal.focus();
  });
  begin();
  terminal.focus();
}

// Starts the program on a fresh screen; returns the line discipline that
// takes what is typed. Calls ended() when the program has ended.
function runSession(terminal, module, ended) {
  terminal.reset();
  let interrupt;
  const interrupted = new Promise((resolve) => {
    interrupt = () => resolve(false);
  });
  const discipline = new LineDiscipline({
    echo: (text) => terminal.write(text),
    interrupt: () => interrupt(),
  });
  const input = {
    read: (limit) => discipline.read(limit),
    wait: () => Promise.race([discipline.wait(), interrupted]),
  };
  const output = (descriptor, bytes) => terminal.write(discipline.output(bytes));
  runProgram(module, { input, output, environment: kEnvironment })
    .then(
      (result) => endingText(result),
      (error) => `Błąd programu: ${error.message}`,
    )
    .then((text) => {
      terminal.write(`\r\n${text}\r\n${kRestart}\r\n`);
      ended();
    });
  return discipline;
}

function endingText({ status, interrupted }) {
  if (interrupted) return kInterrupted;
  if (status === 0) return kEnded;
  return `Program zakończył działanie z kodem ${status}.`;
}

// The module as the page holds it: gzip, then base64.
async function unpackModule(base64) {
  const packed = fromBase64(base64);
  const stream = new Blob([packed]).stream().pipeThrough(new DecompressionStream('gzip'));
  return WebAssembly.compile(await new Response(stream).arrayBuffer());
}

// atob skips the line ends.
function fromBase64(base64) {
  const text = atob(base64);
  const bytes = new Uint8Array(text.length);
  for (let i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i);
  return bytes;
}

function fontSizeFor(container) {
  const fitting = Math.floor(container.clientWidth / (kColumns * kCharacterWidth));
  return Math.max(10, Math.min(20, fitting));
}

start().catch((error) => {
  document.body.dataset.program = 'failed';
  document.getElementById('help').textContent = `Nie udało się uruchomić programu: ${error.message}`;
});
