// SPDX-License-Identifier: MIT
// The page's terminal line discipline: what a Unix terminal in canonical
// mode does between the keyboard and a program that reads standard input.
// Keys are echoed and edited on the current line, which the program gets
// only when Enter (or Ctrl-D) sends it; lines typed before the program asks
// wait in a queue; Ctrl-C ends the program. On output, "\n" becomes "\r\n"
// (the terminal's ONLCR), and the column is followed, so that Backspace
// erases a tab as wide as it was drawn.

const encoder = new TextEncoder();
const kEndOfInput = Symbol('end of input');
const kTabWidth = 8;
// CSI and SS3 sequences, and ESC with one character (Alt and a key).
const kEscapeSequence = /\x1b(?:\[[0-?]*[ -/]*[@-~]|O.|.)?/gs;

export class LineDiscipline {
  #echo;
  #interrupt;
  #line = []; // the characters of the line being typed, each with its width
  #column = 0; // where the cursor is
  #queue = []; // lines sent (Uint8Array) and the ends of input
  #wakeUp = null;

  // echo(text): writes text to the terminal. interrupt(): Ctrl-C was typed.
  constructor({ echo, interrupt }) {
    this.#echo = echo;
    this.#interrupt = interrupt;
  }

  // Takes what the terminal reports as typed: one key's text, or a paste.
  // A key's escape sequence (an arrow, a function key) is ignored, as are
  // control characters that edit nothing.
  receive(data) {
    for (const character of data.replace(kEscapeSequence, '')) this.#receiveCharacter(character);
  }

  // The bytes the program may read now, at most `limit`, never past the end
  // of the first line sent: a Uint8Array, empty for an end of input (Ctrl-D
  // at the start of a line); null when nothing has been sent yet.
  read(limit) {
    if (this.#queue.length === 0) return null;
    const first = this.#queue[0];
    if (first === kEndOfInput) {
      this.#queue.shift();
      return new Uint8Array(0);
    }
    if (first.length <= limit) {
      this.#queue.shift();
      return first;
    }
    this.#queue[0] = first.subarray(limit);
    return first.subarray(0, limit);
  }

  // Resolves when read() has something to give.
  wait() {
    if (this.#queue.length > 0) return Promise.resolve();
    return new Promise((resolve) => {
      this.#wakeUp = resolve;
    });
  }

  // The program's output for the terminal: "\n" as "\r\n". Follows the
  // column, counting each character once (UTF-8 continuation bytes and
  // control bytes not at all).
  output(bytes) {
    let newlines = 0;
    for (const byte of bytes) {
      if (byte === 0x0a) newlines++;
      this.#advanceColumn(byte);
    }
    if (newlines === 0) return bytes;
    const converted = new Uint8Array(bytes.length + newlines);
    let at = 0;
    for (const byte of bytes) {
      if (byte === 0x0a) converted[at++] = 0x0d;
      converted[at++] = byte;
    }
    return converted;
  }

  #advanceColumn(byte) {
    if (byte === 0x0a || byte === 0x0d) this.#column = 0;
    else if (byte === 0x09) this.#column += kTabWidth - (this.#column % kTabWidth);
    else if (byte === 0x08) this.#column = Math.max(0, this.#column - 1);
    else if (byte >= 0x20 && byte !== 0x7f && (byte & 0xc0) !== 0x80) this.#column++;
  }

  #write(text) {
    this.#advanceTextColumn(text);
    this.#echo(text);
  }

  #advanceTextColumn(text) {
    for (const byte of encoder.encode(text)) this.#advanceColumn(byte);
  }

  #receiveCharacter(character) {
    switch (character) {
      case '\r':
      case '\n':
        this.#write('\r\n');
        this.#send(this.#takeLine() + '\n');
        return;
      case '\x7f': // Backspace
      case '\b':
        this.#eraseCharacters(1);
        return;
      case '\x15': // Ctrl-U
        this.#eraseCharacters(this.#line.length);
        return;
      case '\x04': // Ctrl-D: the line as it is, or the end of input
        if (this.#line.length > 0) this.#send(this.#takeLine());
        else this.#send(kEndOfInput);
        return;
      case '\x03': // Ctrl-C
        this.#write('^C\r\n');
        this.#line = [];
        this.#queue = [];
        this.#interrupt();
        return;
      default:
        if (character < ' ' && character !== '\t') return;
        this.#type(character);
    }
  }

  #type(character) {
    const before = this.#column;
    this.#write(character);
    this.#line.push({ character, width: this.#column - before });
  }

  #eraseCharacters(count) {
    for (let i = 0; i < count && this.#line.length > 0; i++) {
      const { width } = this.#line.pop();
      this.#write('\b \b'.repeat(width));
    }
  }

  #takeLine() {
    const text = this.#line.map(({ character }) => character).join('');
    this.#line = [];
    return text;
  }

  #send(line) {
    this.#queue.push(line === kEndOfInput ? line : encoder.encode(line));
    const wakeUp = this.#wakeUp;
    this.#wakeUp = null;
    if (wakeUp) wakeUp();
  }
}
