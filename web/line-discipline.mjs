// SPDX-License-Identifier: MIT
// The page's line discipline: what a Unix terminal in canonical mode does
// between the keyboard and a program that reads standard input, once the
// line being typed is edited by the page's own text field. Each line sent
// (Enter) is echoed and queued; the program gets a line only once it is
// sent; lines sent before the program asks wait in the queue, in order;
// Ctrl-D sends the line as it is, or at the start of a line ends the input;
// Ctrl-C echoes ^C, drops what was queued and everything after it, and
// stops the program in its read. A paste of many lines is taken in one
// pass, in time linear in its length.

const encoder = new TextEncoder();
const kEndOfInput = Symbol('end of input');
// What ends or stops a line: Enter (CR, LF or CR LF), Ctrl-D, Ctrl-C; and
// the other control characters (but tab), which the terminal drops.
const kSpecial = /\r\n|[\r\n\x04\x03]|[\x00-\x08\x0a-\x1f\x7f]/g;
// The queue's read position is moved past this many sent lines at most
// before the lines read are dropped from its front.
const kCompactAfter = 1024;

export class LineDiscipline {
  #echo;
  #queue = []; // lines sent (Uint8Array) and the ends of input, from #head on
  #head = 0;
  #interrupted = false;
  #wakeUp = null;

  // echo(text): shows text where the terminal would echo it ("\n" ends a
  // line).
  constructor({ echo }) {
    this.#echo = echo;
  }

  // True once Ctrl-C was typed: nothing reaches the program after that.
  get interrupted() {
    return this.#interrupted;
  }

  // Takes text as typed after the line already being typed: each line end
  // sends the line before it (with "\n"), Ctrl-D sends it as it is (or ends
  // the input at the start of a line), Ctrl-C stops everything. Returns the
  // text after the last line end, the line still being typed.
  receive(text) {
    if (this.#interrupted) return '';
    const echoed = [];
    let start = 0;
    let line = '';
    for (const match of text.matchAll(kSpecial)) {
      line += text.slice(start, match.index);
      start = match.index + match[0].length;
      const special = match[0];
      if (special === '\x03') {
        echoed.push(`${line}^C\n`);
        this.#flushEcho(echoed);
        this.#stop();
        return '';
      }
      if (special === '\x04') {
        echoed.push(line);
        this.#queue.push(line.length > 0 ? encoder.encode(line) : kEndOfInput);
        line = '';
      } else if (special === '\r' || special === '\n' || special === '\r\n') {
        echoed.push(`${line}\n`);
        this.#queue.push(encoder.encode(`${line}\n`));
        line = '';
      }
    }
    this.#flushEcho(echoed);
    this.#wake();
    return line + text.slice(start);
  }

  // Ctrl-C, with `line` typed so far.
  interrupt(line = '') {
    this.receive(`${line}\x03`);
  }

  // The bytes the program may read now, at most `limit`, never past the end
  // of the first line sent: a Uint8Array, empty for an end of input (Ctrl-D
  // at the start of a line); null when nothing has been sent yet, or after
  // Ctrl-C.
  read(limit) {
    if (this.#interrupted || this.#head === this.#queue.length) return null;
    const first = this.#queue[this.#head];
    if (first === kEndOfInput) {
      this.#shift();
      return new Uint8Array(0);
    }
    if (first.length <= limit) {
      this.#shift();
      return first;
    }
    this.#queue[this.#head] = first.subarray(limit);
    return first.subarray(0, limit);
  }

  // Resolves when read() has something to give, or with false after Ctrl-C:
  // the program is to stop in its read.
  wait() {
    if (this.#interrupted) return Promise.resolve(false);
    if (this.#head < this.#queue.length) return Promise.resolve(true);
    return new Promise((resolve) => {
      this.#wakeUp = resolve;
    });
  }

  #shift() {
    this.#queue[this.#head++] = undefined;
    if (this.#head >= kCompactAfter && this.#head * 2 >= this.#queue.length) {
      this.#queue = this.#queue.slice(this.#head);
      this.#head = 0;
    }
  }

  #flushEcho(echoed) {
    const text = echoed.join('');
    if (text !== '') this.#echo(text);
  }

  #wake() {
    if (this.#head === this.#queue.length && !this.#interrupted) return;
    const wakeUp = this.#wakeUp;
    this.#wakeUp = null;
    if (wakeUp) wakeUp(!this.#interrupted);
  }

  #stop() {
    this.#interrupted = true;
    this.#queue = [];
    this.#head = 0;
    this.#wake();
  }
}
