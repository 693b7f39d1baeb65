// SPDX-License-Identifier: MIT
// The page around the program: its screen (#screen, the output since the
// last clear and the lines sent, a polite live region that gets only the
// new text), the text field where the line is typed (#line, native
// editing), the module unpacked from the page itself, and one run of the
// program after another. The page's state is in <body data-program>:
// loading, running or ended.
import { LineDiscipline } from './line-discipline.mjs';
import { afterClears, choiceOf, promptOf } from './screen-text.mjs';
import { runProgram } from './wasi-host.mjs';

// What a terminal of the xterm family sets, and nothing else.
const kEnvironment = { TERM: 'xterm-256color' };
// How long the program may run on lines sent ahead before the page lets
// the browser draw and take keys again, in milliseconds.
const kSlice = 12;
// How much of the screen's end the prompt is taken from.
const kPromptTail = 4000;

const kEnded = 'Program zakończył działanie.';
const kInterrupted = 'Program przerwany (Ctrl+C).';
const kRestart = 'Enter uruchamia go od nowa.';
const kCommaHint =
  'Program czyta ułamki z kropką, np. 2.5: przy przecinku weźmie tylko liczbę przed nim.';

// The screen: program output and echoes, appended as they come, one node
// for each piece, so that a screen reader is told only the new text.
class Screen {
  #element;
  #choose;
  #shown = '';
  #pending = '';
  #rest = '';
  #decoder = new TextDecoder();
  #changed;

  // choose(number): a choice was tapped. changed(): new text is shown.
  constructor(element, { choose, changed }) {
    this.#element = element;
    this.#choose = choose;
    this.#changed = changed;
  }

  get shown() {
    return this.#shown;
  }

  reset() {
    this.#decoder = new TextDecoder();
    this.#rest = '';
    this.#pending = '';
    this.#clear();
  }

  // The program's output (bytes); shown at the next flush().
  write(bytes) {
    const { cleared, text, rest } = afterClears(
      this.#rest + this.#decoder.decode(bytes, { stream: true }),
    );
    this.#rest = rest;
    if (cleared) {
      this.#pending = '';
      this.#clear();
    }
    this.#pending += text;
  }

  // What the user sent, as a terminal echoes it, or a text of the page's own.
  echo(text) {
    this.flush();
    this.#append(text, false);
  }

  // Shows the output written since the last flush.
  flush() {
    const text = this.#pending;
    this.#pending = '';
    if (text !== '') this.#append(text, true);
  }

  // The choices on the screen stop answering (the program has ended).
  disableChoices() {
    for (const button of this.#element.querySelectorAll('button')) button.disabled = true;
  }

  #clear() {
    this.#element.replaceChildren();
    this.#shown = '';
  }

  // Appends text nodes and choice buttons, never changing a node already
  // shown: a screen reader is told only what is added.
  #append(text, withChoices) {
    const piece = document.createDocumentFragment();
    let plain = '';
    for (const line of withChoices ? text.split(/(?<=\n)/) : [text]) {
      const number = withChoices && line.endsWith('\n') ? choiceOf(line) : null;
      if (number === null) {
        plain += line;
        continue;
      }
      const button = document.createElement('button');
      button.type = 'button';
      button.className = 'choice';
      button.textContent = line.slice(0, -1);
      button.addEventListener('click', () => this.#choose(number));
      if (plain !== '') piece.append(plain);
      piece.append(button);
      plain = '\n';
    }
    if (plain !== '') piece.append(plain);
    this.#element.append(piece);
    this.#shown = (this.#shown + text).slice(-kPromptTail);
    this.#changed();
  }
}

async function start() {
  // Unpacked and compiled while the page is set up.
  const module = unpackModule(document.getElementById('program').textContent);
  const field = document.getElementById('line');
  const prompt = document.getElementById('line-prompt');
  const hint = document.getElementById('hint');
  const interruptButton = document.getElementById('interrupt');
  const restartButton = document.getElementById('restart');
  const entry = document.getElementById('entry');
  const terminal = document.getElementById('terminal');
  let session = null;
  let endedText = '';

  const screen = new Screen(document.getElementById('screen'), {
    choose: (number) => {
      session?.send(`${number}\n`);
      field.focus();
    },
    changed: () => {
      prompt.textContent = session ? promptOf(screen.shown) : `${endedText} ${kRestart}`;
      terminal.scrollIntoView({ block: 'end' });
    },
  });

  const compiled = await module;
  const showHint = () => {
    hint.textContent = field.value.includes(',') ? kCommaHint : '';
  };
  // The line in the field, and the hint that goes with it.
  const setLine = (text) => {
    field.value = text;
    showHint();
  };
  const begin = () => {
    restartButton.hidden = true;
    interruptButton.hidden = false;
    setLine('');
    session = runSession(screen, compiled, (text) => {
      endedText = text;
      session = null;
      document.body.dataset.program = 'ended';
      interruptButton.hidden = true;
      restartButton.hidden = false;
      screen.disableChoices();
      screen.echo(`\n${text}\n${kRestart}\n`);
    });
    document.body.dataset.program = 'running';
  };
  // Nothing selected: neither in a text field nor on the page.
  const noSelection = () => {
    const active = document.activeElement;
    const inField = active && typeof active.selectionStart === 'number' && active.selectionStart !== active.selectionEnd;
    return !inField && (window.getSelection()?.isCollapsed ?? true);
  };

  entry.addEventListener('submit', (event) => {
    event.preventDefault();
    if (!session) {
      begin();
      return;
    }
    setLine(session.send(`${field.value}\n`));
  });
  field.addEventListener('input', showHint);
  // A paste of several lines: each line sent as if typed and Entered, what
  // follows the last line end left in the field. One line: the field's own.
  field.addEventListener('paste', (event) => {
    const pasted = event.clipboardData?.getData('text/plain') ?? '';
    if (!session || !/[\r\n\x03\x04]/.test(pasted)) return;
    event.preventDefault();
    const before = field.value.slice(0, field.selectionStart);
    const after = field.value.slice(field.selectionEnd);
    const typed = session.send(before + pasted);
    setLine(typed + after);
    field.setSelectionRange(typed.length, typed.length);
  });
  document.addEventListener('keydown', (event) => {
    if (!event.ctrlKey || event.altKey || event.metaKey || !session) return;
    const key = event.key.toLowerCase();
    if (key === 'c' && noSelection()) {
      // As at a terminal; with a selection, the browser copies it.
      event.preventDefault();
      session.interrupt(field.value);
      setLine('');
    } else if (key === 'd' && event.target === field) {
      event.preventDefault();
      setLine(session.send(`${field.value}\x04`));
    } else if (key === 'u' && event.target === field) {
      event.preventDefault();
      setLine('');
    }
  });
  interruptButton.addEventListener('click', () => {
    session?.interrupt(field.value);
    setLine('');
    field.focus();
  });
  restartButton.addEventListener('click', () => {
    if (!session) begin();
    field.focus();
  });
  // A tap or a click on the screen, but not the end of a selection, goes
  // to the field, which brings up a phone's on-screen keyboard.
  terminal.addEventListener('click', (event) => {
    if (event.target === field || event.target.closest('button')) return;
    if (window.getSelection()?.isCollapsed ?? true) field.focus();
  });
  followVisualViewport();
  begin();
  field.focus();
  // The site's copy of the page (for a web host) names its manifest: its
  // service worker keeps the page for use without a network.
  if (document.querySelector('link[rel="manifest"]') && 'serviceWorker' in navigator) {
    navigator.serviceWorker.register('service-worker.js').catch(() => {});
  }
}

// Starts the program on a fresh screen; returns { send(text), interrupt(line) }:
// send takes text typed after the field's line and gives back what is left
// for the field. Calls ended(text) with the page's words for the end.
function runSession(screen, module, ended) {
  screen.reset();
  const discipline = new LineDiscipline({ echo: (text) => screen.echo(text) });
  // A program that reads lines sent ahead runs without waiting: every
  // kSlice ms its read is made to wait for a moment, so that the browser
  // draws and takes keys.
  let sliceStart = performance.now();
  let yielding = false;
  const input = {
    read: (limit) => {
      if (performance.now() - sliceStart > kSlice && !discipline.interrupted) {
        yielding = true;
        return null;
      }
      return discipline.read(limit);
    },
    wait: () => {
      screen.flush();
      const waited = yielding
        ? new Promise((resolve) => setTimeout(resolve, 0)).then(() => !discipline.interrupted)
        : discipline.wait();
      yielding = false;
      return waited.then((resume) => {
        sliceStart = performance.now();
        return resume;
      });
    },
  };
  const output = (descriptor, bytes) => screen.write(bytes);
  runProgram(module, { input, output, environment: kEnvironment })
    .then(
      (result) => endingText(result),
      (error) => `Błąd programu: ${error.message}`,
    )
    .then((text) => {
      screen.flush();
      ended(text);
    });
  return {
    send: (text) => discipline.receive(text),
    interrupt: (line) => discipline.interrupt(line),
  };
}

function endingText({ status, interrupted }) {
  if (interrupted) return kInterrupted;
  if (status === 0) return kEnded;
  return `Program zakończył działanie z kodem ${status}.`;
}

// On a phone, the on-screen keyboard covers the bottom of the layout
// viewport in some browsers: the field is brought back into the part
// still visible.
function followVisualViewport() {
  const viewport = window.visualViewport;
  if (!viewport) return;
  viewport.addEventListener('resize', () => {
    const field = document.getElementById('line');
    if (document.activeElement === field) field.scrollIntoView({ block: 'nearest' });
  });
}

// The module as the page holds it: gzip, then base64.
async function unpackModule(base64) {
  const packed = fromBase64(base64);
  const stream = new Blob([packed]).stream().pipeThrough(new DecompressionStream('gzip'));
  return WebAssembly.compile(await new Response(stream).arrayBuffer());
}

// atob skips the white space around the text in the page.
function fromBase64(base64) {
  const text = atob(base64);
  const bytes = new Uint8Array(text.length);
  for (let i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i);
  return bytes;
}

start().catch((error) => {
  document.body.dataset.program = 'failed';
  document.getElementById('help').textContent = `Nie udało się uruchomić programu: ${error.message}`;
});
