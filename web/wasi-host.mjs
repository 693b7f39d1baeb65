// SPDX-License-Identifier: MIT
// A WASI host (preview 1) for the program's module, with no more than it
// imports: standard input, output and error as a terminal (a character
// device, so that isatty is true), the command line (the program's name
// alone: the page starts the dialogue), the environment, and the exit. A read of
// standard input that finds nothing typed suspends the program (the module
// is built with Asyncify, see cmake/Wasm.cmake) until the input has a line
// for it, and resumes it in that read. Nothing here depends on a browser:
// the tests run it under Node too.

// Asyncify's saved stack: from 16 bytes up to the start of the program's
// data, which the module is linked to begin at 16 KiB (--global-base).
const kAsyncifyData = 16;
const kAsyncifyDataEnd = 16384;
const kRewinding = 2;

const kSuccess = 0;
const kBadDescriptor = 8;
const kInvalid = 28;
const kNotSeekable = 70;

const kCharacterDevice = 2;
// fd_read, fd_write and poll_fd_readwrite; no fd_seek or fd_tell, which
// wasi-libc's isatty takes for a file.
const kTerminalRights = (1n << 1n) | (1n << 6n) | (1n << 27n);
const kEventFdRead = 1;
const kEventFdWrite = 2;

// Thrown by proc_exit to leave the module with the program's status.
class ProgramExit extends Error {
  constructor(status) {
    super(`exit status ${status}`);
    this.status = status;
  }
}

// Runs the compiled WebAssembly.Module `module` once to its end.
//   input: { read(limit), wait() }, as LineDiscipline's: read gives a
//     Uint8Array (empty at the end of input) or null when nothing is typed
//     yet; wait() resolves when read has something, or with false when the
//     program is to be stopped there instead (Ctrl-C).
//   output(descriptor, bytes): what the program writes to 1 or 2.
//   environment: the program's environment, an object of strings.
// Resolves to { status } at the program's exit, or { interrupted: true }
// when a wait said to stop. Rejects when the module traps.
export async function runProgram(module, { input, output, environment }) {
  const host = new Host(input, output, environment);
  const instance = await WebAssembly.instantiate(module, {
    wasi_snapshot_preview1: host.imports(),
  });
  return host.run(instance.exports);
}

// The names of the WASI functions the host provides.
export function importNames() {
  return Object.keys(new Host(null, null, {}).imports());
}

class Host {
  #input;
  #output;
  #arguments;
  #environment;
  #exports = null;
  #pendingWait = null;

  constructor(input, output, environment) {
    this.#input = input;
    this.#output = output;
    const encoder = new TextEncoder();
    this.#arguments = [encoder.encode('length-converter\0')];
    this.#environment = Object.entries(environment).map(([name, value]) =>
      encoder.encode(`${name}=${value}\0`),
    );
  }

  async run(exports) {
    this.#exports = exports;
    // Below the program's data the module holds nothing: a module linked
    // without the room would have its data overwritten.
    if (new Uint8Array(exports.memory.buffer, 0, kAsyncifyDataEnd).some((byte) => byte !== 0)) {
      throw new Error('the module has data below 16 KiB, where Asyncify keeps its stack');
    }
    new Int32Array(exports.memory.buffer, kAsyncifyData, 2).set([
      kAsyncifyData + 8,
      kAsyncifyDataEnd,
    ]);
    for (;;) {
      try {
        exports._start();
      } catch (error) {
        if (error instanceof ProgramExit) return { status: error.status };
        throw error;
      }
      if (this.#pendingWait === null) return { status: 0 };
      // The program is unwound out of its read: wait for a line, then
      // rewind it into the same read.
      exports.asyncify_stop_unwind();
      const resume = await this.#pendingWait;
      this.#pendingWait = null;
      if (resume === false) return { interrupted: true };
      exports.asyncify_start_rewind(kAsyncifyData);
    }
  }

  imports() {
    return {
      args_sizes_get: (countAddress, sizeAddress) =>
        this.#stringsSizes(this.#arguments, countAddress, sizeAddress),
      args_get: (pointersAddress, stringsAddress) =>
        this.#copyStrings(this.#arguments, pointersAddress, stringsAddress),
      environ_sizes_get: (countAddress, sizeAddress) =>
        this.#stringsSizes(this.#environment, countAddress, sizeAddress),
      environ_get: (pointersAddress, stringsAddress) =>
        this.#copyStrings(this.#environment, pointersAddress, stringsAddress),
      fd_fdstat_get: (descriptor, address) => {
        if (!isStandard(descriptor)) return kBadDescriptor;
        const view = this.#view();
        view.setUint8(address, kCharacterDevice);
        view.setUint16(address + 2, 0, true);
        view.setBigUint64(address + 8, kTerminalRights, true);
        view.setBigUint64(address + 16, 0n, true);
        return kSuccess;
      },
      fd_close: (descriptor) => (isStandard(descriptor) ? kSuccess : kBadDescriptor),
      fd_seek: (descriptor) => (isStandard(descriptor) ? kNotSeekable : kBadDescriptor),
      fd_write: (descriptor, vectors, count, writtenAddress) => {
        if (descriptor !== 1 && descriptor !== 2) return kBadDescriptor;
        const bytes = this.#gather(vectors, count);
        this.#output(descriptor, bytes);
        this.#view().setUint32(writtenAddress, bytes.length, true);
        return kSuccess;
      },
      fd_read: (descriptor, vectors, count, readAddress) =>
        this.#read(descriptor, vectors, count, readAddress),
      // The program polls only a descriptor that said it would block,
      // which none of these does: each is reported ready.
      poll_oneoff: (subscriptions, events, count, eventCountAddress) => {
        const view = this.#view();
        for (let i = 0; i < count; i++) {
          const subscription = subscriptions + 48 * i;
          const event = events + 32 * i;
          const type = view.getUint8(subscription + 8);
          view.setBigUint64(event, view.getBigUint64(subscription, true), true);
          const known = type === kEventFdRead || type === kEventFdWrite;
          view.setUint16(event + 8, known ? kSuccess : kInvalid, true);
          view.setUint8(event + 10, type);
          view.setBigUint64(event + 16, known ? 1n : 0n, true);
          view.setUint16(event + 24, 0, true);
        }
        view.setUint32(eventCountAddress, count, true);
        return kSuccess;
      },
      proc_exit: (status) => {
        throw new ProgramExit(status);
      },
    };
  }

  // The count and total size of `strings` (each ending in NUL), as
  // args_sizes_get and environ_sizes_get answer.
  #stringsSizes(strings, countAddress, sizeAddress) {
    const view = this.#view();
    view.setUint32(countAddress, strings.length, true);
    view.setUint32(sizeAddress, strings.reduce((sum, entry) => sum + entry.length, 0), true);
    return kSuccess;
  }

  // `strings` one after the other from stringsAddress, and a pointer to
  // each at pointersAddress, as args_get and environ_get answer.
  #copyStrings(strings, pointersAddress, stringsAddress) {
    const view = this.#view();
    let at = stringsAddress;
    strings.forEach((entry, index) => {
      view.setUint32(pointersAddress + 4 * index, at, true);
      this.#bytes().set(entry, at);
      at += entry.length;
    });
    return kSuccess;
  }

  #read(descriptor, vectors, count, readAddress) {
    const exports = this.#exports;
    if (exports.asyncify_get_state() === kRewinding) exports.asyncify_stop_rewind();
    if (descriptor !== 0) return kBadDescriptor;
    const view = this.#view();
    let limit = 0;
    for (let i = 0; i < count; i++) limit += view.getUint32(vectors + 8 * i + 4, true);
    const bytes = this.#input.read(limit);
    if (bytes === null) {
      // Nothing typed yet: unwind the program out of this call; run()
      // waits, then rewinds it here, into this read again.
      this.#pendingWait = this.#input.wait();
      new Int32Array(exports.memory.buffer, kAsyncifyData, 1)[0] = kAsyncifyData + 8;
      exports.asyncify_start_unwind(kAsyncifyData);
      return kSuccess;
    }
    this.#scatter(bytes, vectors, count);
    this.#view().setUint32(readAddress, bytes.length, true);
    return kSuccess;
  }

  #gather(vectors, count) {
    const view = this.#view();
    const parts = [];
    let total = 0;
    for (let i = 0; i < count; i++) {
      const start = view.getUint32(vectors + 8 * i, true);
      const length = view.getUint32(vectors + 8 * i + 4, true);
      parts.push(this.#bytes().slice(start, start + length));
      total += length;
    }
    const bytes = new Uint8Array(total);
    let at = 0;
    for (const part of parts) {
      bytes.set(part, at);
      at += part.length;
    }
    return bytes;
  }

  #scatter(bytes, vectors, count) {
    const view = this.#view();
    let from = 0;
    for (let i = 0; i < count && from < bytes.length; i++) {
      const start = view.getUint32(vectors + 8 * i, true);
      const length = view.getUint32(vectors + 8 * i + 4, true);
      const part = bytes.subarray(from, from + length);
      this.#bytes().set(part, start);
      from += part.length;
    }
  }

  // Fresh views each time: the program's memory may have grown, which
  // detaches the old buffer.
  #view() {
    return new DataView(this.#exports.memory.buffer);
  }

  #bytes() {
    return new Uint8Array(this.#exports.memory.buffer);
  }
}

function isStandard(descriptor) {
  return descriptor >= 0 && descriptor <= 2;
}
