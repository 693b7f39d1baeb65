// SPDX-License-Identifier: MIT
// The browser page's budgets, measured:
//   size      the page's bytes, and what makes them up (budget 200,000);
//   load      from opening the page (file://) to the unit menu on its
//             screen, in Chromium and Firefox ESR, side by side with an
//             earlier release's page when one is named (alternating, each
//             load in a fresh tab; budget: half of the earlier page's);
//   paste     100,000 lines pasted into the page's field: the time until
//             the program has read them all, and the longest the page went
//             without drawing a frame meanwhile; and the line discipline
//             alone on 50,000 to 400,000 lines, which must grow linearly;
//   reads     2,000 passes of the dialogue through the page's WASI host in
//             each browser, every line typed ahead (no read suspends) and
//             every line given only once the program waits (each read
//             suspends and resumes the program), against the native program
//             on the same input; the difference is what a suspension costs.
//
//   node bench/browser.mjs [wasm-build-dir] [runs] [native-program] [earlier-page.html]
//
// Needs the page built (cmake --workflow --preset wasm32-wasi) and npm ci
// in web/. Without a native program, a Release tree is built in
// build/bench. The reads are timed on a page of the benchmark's own
// (<wasm-build-dir>/bench-reads.html, the host and the module alone), so
// that nothing but the host and the program is timed. Screen texts come
// from tests/screen_texts.h.
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

import { joinModules } from '../web/assemble.mjs';
import { kBrowsers, launch } from '../web/browsers.mjs';
import { LineDiscipline } from '../web/line-discipline.mjs';
import { screenTexts } from '../web/test-support.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const build = resolve(process.argv[2] ?? join(root, 'build', 'wasm32-wasi'));
const runs = Number(process.argv[3] ?? 9);
const earlierPage = process.argv[5] ? resolve(process.argv[5]) : undefined;
const menuLine = screenTexts().TEXT_MENU_MILLIMETRES.trimEnd();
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
    "page's script (host, line discipline, screen, glue)": element(/<script type="module">([\s\S]*?)<\/script>/),
    "page's styles": element(/<style>([\s\S]*?)<\/style>/),
    'module, zopfli (gzip) and base64': element(/<script type="application\/octet-stream" id="program">([\s\S]*?)<\/script>/),
  };
  const total = Buffer.byteLength(page);
  console.log(`size: ${pageFile()}: ${total} bytes (${kilobytes(total)}; budget 200,000 bytes)`);
  let counted = 0;
  for (const [name, text] of Object.entries(parts)) {
    const bytes = Buffer.byteLength(text);
    counted += bytes;
    console.log(`  ${kilobytes(bytes).padStart(9)}  ${name}`);
  }
  console.log(`  ${kilobytes(total - counted).padStart(9)}  the rest: markup, help, policy, licence`);
  const module = readFileSync(join(build, 'length-converter.wasm'));
  const packed = spawnSync('zopfli', ['-c', join(build, 'length-converter.wasm')]).stdout.length;
  const gzip = spawnSync('gzip', ['-9', '-n', '-c'], { input: module }).stdout.length;
  console.log(`  module: ${module.length} bytes, ${packed} by zopfli (gzip -9: ${gzip})`);
}

// Milliseconds from the navigation's start to the frame after the menu's
// last line is on the screen: the page's #screen, or an earlier page's
// terminal rows.
function watchForMenu(line) {
  new MutationObserver((_, observer) => {
    const screen = document.querySelector('#screen, .xterm-rows');
    if (screen?.textContent.includes(line)) {
      observer.disconnect();
      requestAnimationFrame(() => {
        window.menuShown = performance.now();
      });
    }
  }).observe(document, { subtree: true, childList: true, characterData: true });
}

// Loads each page in turn, `runs` times: { [url]: [milliseconds...] }.
async function loadTimes(browser, urls) {
  const times = Object.fromEntries(urls.map((url) => [url, []]));
  for (let i = 0; i < runs; i++) {
    for (const url of urls) {
      const page = await browser.newPage();
      await page.evaluateOnNewDocument(watchForMenu, menuLine);
      await page.goto(url);
      await page.waitForFunction(() => window.menuShown !== undefined);
      times[url].push(await page.evaluate(() => window.menuShown));
      await page.close();
    }
  }
  return times;
}

// 100,000 lines pasted into the page's field, through the clipboard (Ctrl+C
// in a text area of the benchmark's own, Ctrl+V in the field):
// milliseconds from the paste until the program has read the last line,
// and the longest gap between two frames meanwhile.
async function pasteTime(browser, lines) {
  const page = await browser.newPage();
  await page.goto(pathToFileURL(pageFile()).href);
  await page.waitForSelector('body[data-program="running"]');
  await page.evaluate((text) => {
    const area = document.createElement('textarea');
    area.value = text;
    document.body.append(area);
    area.select();
    window.pasteDone = new Promise((resolve) => {
      let longest = 0;
      let last = 0;
      let start = 0;
      const frame = (now) => {
        if (last) longest = Math.max(longest, now - last);
        last = now;
        if (document.body.dataset.program === 'ended') {
          resolve({ milliseconds: performance.now() - start, longestFrameGap: longest });
        } else requestAnimationFrame(frame);
      };
      document.addEventListener('paste', () => {
        start = performance.now();
        last = 0;
        requestAnimationFrame(frame);
      }, { capture: true, once: true });
    });
  }, lines);
  const control = async (key) => {
    await page.keyboard.down('Control');
    await page.keyboard.press(key);
    await page.keyboard.up('Control');
  };
  await control('KeyC');
  await page.evaluate(() => {
    document.querySelector('textarea').remove();
    document.getElementById('line').focus();
  });
  await control('KeyV');
  const result = await page.evaluate(() => window.pasteDone);
  await page.close();
  return result;
}

// The line discipline alone: milliseconds to take `count` lines in one
// paste and give them back, line by line.
function disciplineTime(count) {
  const text = '1\n'.repeat(count);
  const start = process.hrtime.bigint();
  const discipline = new LineDiscipline({ echo: () => {} });
  discipline.receive(text);
  let read = 0;
  while (discipline.read(4096) !== null) read++;
  if (read !== count) throw new Error(`${read} lines read of ${count}`);
  return Number(process.hrtime.bigint() - start) / 1e6;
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
  const discipline = new LineDiscipline({ echo: () => {} });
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
  console.log('\nthe line discipline alone, one paste, read line by line:');
  for (const count of [50000, 100000, 200000, 400000]) {
    const times = Array.from({ length: runs }, () => disciplineTime(count));
    console.log(`  ${count} lines: ${median(times).toFixed(1)} ms`);
  }
  const text = dialogueInput(passes);
  const url = readsPage();
  const native = median(nativeTimes(nativeProgram(), text));
  console.log(`\nreads: ${passes} passes (${passes * readsPerPass} reads), median of ${runs} runs`);
  console.log(`  native program, a file on standard input: ${native.toFixed(1)} ms`);
  const pageUrl = pathToFileURL(pageFile()).href;
  const urls = earlierPage ? [pathToFileURL(earlierPage).href, pageUrl] : [pageUrl];
  const loads = [];
  const pastes = [];
  const pasted = dialogueInput(Math.ceil(100000 / readsPerPass));
  for (const browser of kBrowsers) {
    const session = await launch(browser);
    try {
      const { times, waits } = await readTimes(session.browser, url, text);
      const ahead = median(times['typed ahead']);
      const suspending = median(times.suspending);
      console.log(`  ${session.version}: typed ahead ${ahead.toFixed(1)} ms, each read suspended ` +
        `${suspending.toFixed(1)} ms (${waits} suspensions): ` +
        `${(((suspending - ahead) / waits) * 1000).toFixed(1)} µs a suspension`);
      loads.push([session.version, await loadTimes(session.browser, urls)]);
      pastes.push([session.version, await pasteTime(session.browser, pasted)]);
    } finally {
      await session.close();
    }
  }
  console.log(`\nload to the menu on screen, ${runs} loads of each page, alternating:`);
  for (const [version, times] of loads) {
    for (const [page, list] of Object.entries(times)) {
      const shown = list.map((time) => time.toFixed(0)).join(' ');
      console.log(`  ${version}: ${page.split('/').slice(-2).join('/')}: median ${median(list).toFixed(0)} ms (${shown})`);
    }
    if (earlierPage) {
      const [before, now] = Object.values(times).map(median);
      console.log(`  ${version}: this page takes ${(now / before).toFixed(2)} of the earlier page's time (budget 0.5)`);
    }
  }
  console.log(`\npaste of ${pasted.split('\n').length - 1} lines into the page's field:`);
  for (const [version, { milliseconds, longestFrameGap }] of pastes) {
    console.log(`  ${version}: read to the end in ${milliseconds.toFixed(0)} ms, longest gap between frames ${longestFrameGap.toFixed(0)} ms`);
  }
}

await main();
