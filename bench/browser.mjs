// SPDX-License-Identifier: MIT
// The browser page's budgets, measured:
//   size      the page's bytes, and what makes them up;
//   load      from opening the page (file://) to the unit menu on the
//             terminal's screen, in Chromium and Firefox ESR;
//   reads     2,000 passes of the dialogue through the page's WASI host in
//             each browser, every line typed ahead (no read suspends) and
//             every line given only once the program waits (each read
//             suspends and resumes the program), against the native program
//             on the same input; the difference is what a suspension costs.
//
//   node bench/browser.mjs [wasm-build-dir] [runs] [native-program]
//
// Needs the page built (cmake --workflow --preset wasm32-wasi) and npm ci
// in web/. Without a native program, a Release tree is built in
// build/bench. The reads are timed on a page of the benchmark's own
// (<wasm-build-dir>/bench-reads.html, the host and the module without the
// widget), so that nothing but the host and the program is timed.
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

import { joinModules } from '../web/assemble.mjs';
import { kBrowsers, launch } from '../web/browsers.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const build = resolve(process.argv[2] ?? join(root, 'build', 'wasm32-wasi'));
const runs = Number(process.argv[3] ?? 7);
const passes = 2000;
const readsPerPass = 3;

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};
const kilobytes = (bytes) => `${(bytes / 1000).toFixed(1)} KB`;

// Every unit, short and long numbers, one pass each, the last answer 2:
// bench/run.sh's dialogue.
function dialogueInput(count) {
  const values = ['1', '0.001', '102451.5', '999', '-3', '16777217', '1e36', '2.5'];
  let text = '';
  for (let i = 0; i < count; i++) text += `${(i % 4) + 1}\n${values[i % 8]}\n${i === count - 1 ? 2 : 1}\n`;
  return text;
}

function pageFile() {
  const version = /CMAKE_PROJECT_VERSION:STATIC=(.*)/.exec(readFileSync(join(build, 'CMakeCache.txt'), 'utf8'))[1];
  return join(build, `length-converter-${version}.html`);
}

function size() {
  const page = readFileSync(pageFile(), 'utf8');
  const element = (pattern) => pattern.exec(page)?.[1] ?? '';
  const parts = {
    'terminal widget script (xterm.js)': element(/<script>([\s\S]*?)<\/script>/),
    'terminal widget styles': element(/<style>([\s\S]*?)<\/style>/),
    "page's script (host, line discipline, glue)": element(/<script type="module">([\s\S]*?)<\/script>/),
    'module, gzip and base64': element(/<script type="application\/octet-stream" id="program">([\s\S]*?)<\/script>/),
  };
  const total = Buffer.byteLength(page);
  console.log(`size: ${pageFile()}: ${total} bytes (${kilobytes(total)}; budget 800 KB)`);
  let counted = 0;
  for (const [name, text] of Object.entries(parts)) {
    const bytes = Buffer.byteLength(text);
    counted += bytes;
    console.log(`  ${kilobytes(bytes).padStart(9)}  ${name}`);
  }
  console.log(`  ${kilobytes(total - counted).padStart(9)}  the rest: markup, styles, policy, licences`);
  const module = readFileSync(join(build, 'length-converter.wasm'));
  const packed = spawnSync('gzip', ['-9', '-n', '-c'], { input: module }).stdout.length;
  console.log(`  module: ${module.length} bytes, ${packed} gzipped`);
}

// Milliseconds from the navigation's start to the frame after the menu's
// last line is in the terminal's rows.
function watchForMenu() {
  new MutationObserver((_, observer) => {
    const rows = document.querySelector('.xterm-rows');
    if (rows?.textContent.includes(' 4  - milimetry')) {
      observer.disconnect();
      requestAnimationFrame(() => {
        window.menuShown = performance.now();
      });
    }
  }).observe(document, { subtree: true, childList: true, characterData: true });
}

async function loadTimes(browser) {
  const times = [];
  const url = pathToFileURL(pageFile()).href;
  for (let i = 0; i < runs; i++) {
    const page = await browser.newPage();
    await page.evaluateOnNewDocument(watchForMenu);
    await page.goto(url);
    await page.waitForFunction(() => window.menuShown !== undefined);
    times.push(await page.evaluate(() => window.menuShown));
    await page.close();
  }
  return times;
}

// The page that times the reads: the host and the line discipline as the
// release page has them, the module, and timeReads(mode).
function readsPage() {
  const modules = ['line-discipline.mjs', 'wasi-host.mjs'].map((name) => [
    name,
    readFileSync(join(root, 'web', name), 'utf8'),
  ]);
  const module = readFileSync(join(build, 'length-converter.wasm')).toString('base64');
  const script = `${joinModules(modules)}
const module = await WebAssembly.compile(Uint8Array.from(atob('${module}'), (c) => c.charCodeAt(0)));
window.timeReads = async (mode, text) => {
  const lines = text.split(/(?<=\\n)/).map((line) => line.replace(/\\n$/, '\\r'));
  const discipline = new LineDiscipline({ echo: () => {}, interrupt: () => {} });
  if (mode === 'typed ahead') discipline.receive(lines.join(''));
  let waits = 0;
  let written = 0;
  const input = {
    read: (limit) => discipline.read(limit),
    wait: () => {
      waits++;
      queueMicrotask(() => discipline.receive(lines[waits - 1] ?? '\\x04'));
      return discipline.wait();
    },
  };
  const start = performance.now();
  const result = await runProgram(module, {
    input,
    output: (descriptor, bytes) => { written += bytes.length; },
    environment: { TERM: 'xterm-256color' },
  });
  return { milliseconds: performance.now() - start, waits, written, status: result.status };
};
window.ready = true;
`;
  const path = join(build, 'bench-reads.html');
  writeFileSync(path, `<!DOCTYPE html>\n<meta charset="utf-8">\n<script type="module">${script}</script>\n`);
  return pathToFileURL(path).href;
}

async function readTimes(browser, url, text) {
  const page = await browser.newPage();
  await page.goto(url);
  await page.waitForFunction(() => window.ready === true);
  const times = { 'typed ahead': [], suspending: [] };
  let waits = 0;
  for (let i = 0; i < runs; i++) {
    for (const mode of Object.keys(times)) {
      const result = await page.evaluate((m, t) => window.timeReads(m, t), mode, text);
      if (result.status !== 0) throw new Error(`the program ended with status ${result.status}`);
      times[mode].push(result.milliseconds);
      if (mode === 'suspending') waits = result.waits;
    }
  }
  await page.close();
  return { times, waits };
}

function nativeProgram() {
  if (process.argv[4]) return resolve(process.argv[4]);
  const tree = join(root, 'build', 'bench');
  const configure = ['-S', root, '-B', tree, '-DCMAKE_BUILD_TYPE=Release', '-DBUILD_TESTING=OFF'];
  for (const args of [configure, ['--build', tree]]) {
    if (spawnSync('cmake', args, { stdio: 'ignore' }).status !== 0) throw new Error(`cmake ${args.join(' ')} failed`);
  }
  return join(tree, 'length-converter');
}

function nativeTimes(program, text) {
  const folder = mkdtempSync(join(tmpdir(), 'length-converter-bench-'));
  try {
    const input = join(folder, 'dialogue.in');
    writeFileSync(input, text);
    const times = [];
    for (let i = 0; i < runs; i++) {
      const start = process.hrtime.bigint();
      // No clear command on PATH, output to /dev/null: nothing clears.
      const run = spawnSync('/bin/sh', ['-c', `"$0" <"$1" >/dev/null`, program, input], {
        env: { PATH: folder },
      });
      if (run.status !== 0) throw new Error(`${program} failed: ${run.stderr}`);
      times.push(Number(process.hrtime.bigint() - start) / 1e6);
    }
    return times;
  } finally {
    rmSync(folder, { recursive: true });
  }
}

async function main() {
  statSync(pageFile());
  size();
  const text = dialogueInput(passes);
  const url = readsPage();
  const native = median(nativeTimes(nativeProgram(), text));
  console.log(`\nreads: ${passes} passes (${passes * readsPerPass} reads), median of ${runs} runs`);
  console.log(`  native program, a file on standard input: ${native.toFixed(1)} ms`);
  const loads = [];
  for (const browser of kBrowsers) {
    const session = await launch(browser);
    try {
      const { times, waits } = await readTimes(session.browser, url, text);
      const ahead = median(times['typed ahead']);
      const suspending = median(times.suspending);
      console.log(`  ${session.version}: typed ahead ${ahead.toFixed(1)} ms, each read suspended ` +
        `${suspending.toFixed(1)} ms (${waits} suspensions): ` +
        `${(((suspending - ahead) / waits) * 1000).toFixed(1)} µs a suspension`);
      loads.push([session.version, await loadTimes(session.browser)]);
    } finally {
      await session.close();
    }
  }
  console.log(`\nload to the menu on screen, ${runs} loads each (budget 250 ms):`);
  for (const [version, times] of loads) {
    const shown = times.map((time) => time.toFixed(0)).join(' ');
    console.log(`  ${version}: median ${median(times).toFixed(0)} ms (${shown})`);
  }
}

await main();
