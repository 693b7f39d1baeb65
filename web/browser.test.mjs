// SPDX-License-Identifier: MIT
// The release page in real browsers, opened from file:// as a double-click
// opens it: Chromium and Firefox ESR, headless, typing as a person does and
// checking each screen row by row with the cursor, as the terminal tests
// do; the e2e dialogues byte for byte through the page's suspending read;
// and never a request but the page's own. Screenshots go to
// <build>/browser-screenshots/. A browser that is not installed is skipped,
// unless LENGTH_CONVERTER_REQUIRE_BROWSERS is set (as CI sets it).
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { pathToFileURL } from 'node:url';

import { browserProgram, kBrowsers, launch, readScreen } from './browsers.mjs';
import {
  buildDirectory,
  dialogues,
  pagePath,
  screenTexts,
  withClearsMarked,
  withoutClears,
} from './test-support.mjs';

const pageUrl = pathToFileURL(pagePath()).href;
const screenshots = join(buildDirectory(), 'browser-screenshots');
const texts = screenTexts();

const kUnitMenu = texts.TEXT_UNIT_MENU;
const kValuePrompt = texts.TEXT_VALUE_PROMPT;
// What follows a typed value: the rule, the report of `lines` (each after
// an empty line), the continue prompt.
const reportUnderValue = (...lines) =>
  texts.TEXT_UNDER_VALUE + texts.TEXT_HEADER + lines.map((line) => `\n${line}\n`).join('') +
  texts.TEXT_CONTINUE_PROMPT;
const kMetreReport = reportUnderValue(
  `${texts.TEXT_LABEL_KILOMETRES}0.001`,
  `${texts.TEXT_LABEL_CENTIMETRES}100`,
  `${texts.TEXT_LABEL_MILLIMETRES}1000`,
);
const k999MillimetreReport = reportUnderValue(
  `${texts.TEXT_LABEL_CENTIMETRES}99.9`,
  `${texts.TEXT_LABEL_METRES}0.999`,
  texts.TEXT_TOO_SMALL.trimEnd(),
);
const kEnded = 'Program zakończył działanie.';
const kInterrupted = 'Program przerwany (Ctrl+C).';
const kRestart = 'Enter uruchamia go od nowa.';

// Records what the program writes to standard output, run by run, and how
// often the page has said the program ended: the page's host is wrapped as
// the page instantiates the module, the page itself is not changed.
function recordRuns() {
  const runs = [];
  window.lengthConverterTest = { runs, ended: 0 };
  const instantiate = WebAssembly.instantiate;
  WebAssembly.instantiate = async function (module, imports) {
    const run = { output: [], memory: null };
    runs.push(run);
    const wasi = imports.wasi_snapshot_preview1;
    const write = wasi.fd_write;
    wasi.fd_write = (descriptor, vectors, count, written) => {
      if (descriptor === 1) {
        const view = new DataView(run.memory.buffer);
        for (let i = 0; i < count; i++) {
          const start = view.getUint32(vectors + 8 * i, true);
          const length = view.getUint32(vectors + 8 * i + 4, true);
          run.output.push(...new Uint8Array(run.memory.buffer, start, length));
        }
      }
      return write(descriptor, vectors, count, written);
    };
    const result = await instantiate.call(this, module, imports);
    run.memory = (result.instance ?? result).exports.memory;
    return result;
  };
  new MutationObserver(() => {
    if (document.body?.dataset.program === 'ended' && !window.lengthConverterTest.wasEnded) {
      window.lengthConverterTest.ended++;
    }
    window.lengthConverterTest.wasEnded = document.body?.dataset.program === 'ended';
  }).observe(document, { subtree: true, attributes: true, attributeFilter: ['data-program'] });
}

// Waits until the screen shows `shown` from its top row, the cursor where
// the text ends; fails with the screen as it was at the deadline.
async function expectScreen(page, shown, timeout = 5000) {
  const lines = shown.split('\n');
  const deadline = Date.now() + timeout;
  for (;;) {
    const screen = await readScreen(page);
    const rows = screen.rows.map((_, index) => (lines[index] ?? '').trimEnd());
    const expected = { rows, cursor: [lines.length - 1, lines.at(-1).length] };
    if (JSON.stringify(screen) === JSON.stringify(expected) || Date.now() > deadline) {
      assert.deepEqual(screen, expected, `the screen showing ${JSON.stringify(shown)}`);
      return;
    }
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
}

// Types text as keys: "\n" is Enter, "\t" Tab. A letter a US keyboard has
// not got (ą) is sent as the key a Polish keyboard has for it: Chromium's
// own typing would insert it as text, which the widget in screen-reader
// mode leaves to the screen reader.
async function type(page, browserName, text) {
  for (const character of text) {
    if (character === '\n') await page.keyboard.press('Enter');
    else if (character === '\t') await page.keyboard.press('Tab');
    else if (character > '\x7f' && browserName === 'chromium') {
      const session = await page.createCDPSession();
      await session.send('Input.dispatchKeyEvent', { type: 'keyDown', key: character, text: character });
      await session.send('Input.dispatchKeyEvent', { type: 'keyUp', key: character });
      await session.detach();
    } else await page.keyboard.type(character);
  }
}

async function control(page, letter) {
  await page.keyboard.down('Control');
  await page.keyboard.press(`Key${letter.toUpperCase()}`);
  await page.keyboard.up('Control');
}

const required = Boolean(process.env.LENGTH_CONVERTER_REQUIRE_BROWSERS);

for (const browser of kBrowsers) {
  const missing = browserProgram(browser)
    ? false
    : `no ${browser.programs.join(' or ')} on PATH, and ${browser.setting} is not set`;
  describe(browser.name, { skip: !required && missing }, () => {
    let session;
    before(async () => {
      assert.equal(missing, false);
      session = await launch(browser);
      console.log(`# ${browser.name}: ${session.version}`);
      mkdirSync(screenshots, { recursive: true });
    });
    after(async () => session?.close());

    // Opens the page in a new tab, from file://, offline where the browser
    // can be told so; run(page) does the test; then no request may have
    // been made but the page's own, and no script may have failed.
    // With `refusals`, the errors that report what the policy refused are
    // expected (Firefox reports them as the page's errors).
    async function withPage(run, { viewport = { width: 800, height: 700 }, record = false, refusals = false } = {}) {
      const page = await session.browser.newPage();
      const requests = [];
      const failures = [];
      page.on('request', (request) => requests.push(request.url()));
      page.on('pageerror', (error) => {
        if (!(refusals && error.message.startsWith('Content-Security-Policy:'))) failures.push(error.message);
      });
      try {
        if (browser.name === 'chromium') await page.setOfflineMode(true);
        await page.setViewport(viewport);
        if (record) await page.evaluateOnNewDocument(recordRuns);
        await page.goto(pageUrl);
        await page.waitForSelector('body[data-program="running"]');
        await run(page);
      } finally {
        await page.close();
      }
      assert.deepEqual(failures, []);
      assert.deepEqual(
        requests.filter((url) => url !== pageUrl),
        [],
        'requests but the page itself',
      );
    }

    test('shows each screen at the top, cleared, and reads 4 999 typed ahead at the menu', () =>
      withPage(async (page) => {
        await expectScreen(page, kUnitMenu);
        // What a screen reader reads: the same rows, brought up to date
        // once a second at most.
        const menuRows = kUnitMenu.trimEnd().split('\n');
        await page.waitForFunction(
          (rows) => {
            const tree = document.querySelectorAll('.xterm-accessibility-tree > [role="listitem"]');
            return rows.every((row, index) => tree[index]?.textContent === row);
          },
          { timeout: 5000 },
          menuRows,
        );
        await type(page, browser.name, '2\n');
        await expectScreen(page, kValuePrompt);
        await type(page, browser.name, '1\n');
        await expectScreen(page, `${kValuePrompt}1\n${kMetreReport}`);
        await page.screenshot({ path: join(screenshots, `${browser.name}.png`) });
        await type(page, browser.name, '1\n');
        await expectScreen(page, kUnitMenu);
        await type(page, browser.name, '4 999\n');
        await expectScreen(page, kValuePrompt + k999MillimetreReport);
        await type(page, browser.name, '2\n');
        await expectScreen(page, `${kValuePrompt}${k999MillimetreReport}2\n\n${kEnded}\n${kRestart}\n`);
      }));

    test('Backspace, Polish letters too, and Ctrl-U edit the line', () =>
      withPage(async (page) => {
        await type(page, browser.name, '3ą');
        await expectScreen(page, `${kUnitMenu}3ą`);
        await page.keyboard.press('Backspace');
        await page.keyboard.press('Backspace');
        await type(page, browser.name, '2');
        await expectScreen(page, `${kUnitMenu}2`);
        await type(page, browser.name, '\n55');
        await expectScreen(page, `${kValuePrompt}55`);
        await control(page, 'u');
        await expectScreen(page, kValuePrompt);
        await type(page, browser.name, '1\n');
        await expectScreen(page, `${kValuePrompt}1\n${kMetreReport}`);
      }));

    test('Ctrl-D at the start of a line ends the input; Enter, the button and Ctrl-C after it', () =>
      withPage(async (page) => {
        await control(page, 'd');
        await expectScreen(page, `${kUnitMenu}\n${kEnded}\n${kRestart}\n`);
        assert.equal(await page.$eval('#restart', (button) => button.hidden), false);
        // Another key does nothing; Enter starts it again on a fresh screen.
        await type(page, browser.name, '5');
        await expectScreen(page, `${kUnitMenu}\n${kEnded}\n${kRestart}\n`);
        await type(page, browser.name, '\n');
        await expectScreen(page, kUnitMenu);
        assert.equal(await page.$eval('#restart', (button) => button.hidden), true);
        await type(page, browser.name, '2\n');
        await expectScreen(page, kValuePrompt);
        await control(page, 'c');
        await expectScreen(page, `${kValuePrompt}^C\n\n${kInterrupted}\n${kRestart}\n`);
        await page.click('#restart');
        await expectScreen(page, kUnitMenu);
        // Keys go to the terminal again after the click.
        await type(page, browser.name, '2\n');
        await expectScreen(page, kValuePrompt);
      }));

    test('fetches nothing and runs no script but its own', () =>
      withPage(async (page) => {
        const refused = await page.evaluate(async () => {
          const violations = [];
          document.addEventListener('securitypolicyviolation', (event) =>
            violations.push(event.effectiveDirective),
          );
          const fetched = await fetch('http://127.0.0.1:9/').then(
            () => 'fetched',
            () => 'refused',
          );
          const script = document.createElement('script');
          script.textContent = 'window.injected = true;';
          document.head.append(script);
          await new Promise((resolve) => setTimeout(resolve, 100));
          return { fetched, injected: window.injected ?? 'refused', violations: violations.sort() };
        });
        assert.deepEqual(refused, {
          fetched: 'refused',
          injected: 'refused',
          violations: ['connect-src', 'script-src-elem'],
        });
        // No eval but WebAssembly's: the two scripts' hashes and nothing
        // else. (Code that the browsers' automation runs may call eval
        // whatever the policy says, so eval is not tried.)
        const policy = await page.$eval('meta[http-equiv="Content-Security-Policy"]', (meta) =>
          meta.content.split('; ').map((directive) => directive.split(' ')),
        );
        const scripts = policy.find(([name]) => name === 'script-src');
        assert.deepEqual(
          scripts.map((source) => source.replace(/^'sha256-[A-Za-z0-9+/]{43}='$/, 'hash')),
          ['script-src', 'hash', 'hash', "'wasm-unsafe-eval'"],
        );
        assert.deepEqual(policy.find(([name]) => name === 'default-src'), ['default-src', "'none'"]);
      }, { refusals: true }));

    test("fits a phone's width, and a tap on the terminal brings up its keyboard", () =>
      withPage(
        async (page) => {
          await expectScreen(page, kUnitMenu);
          const fit = await page.evaluate(() => ({
            scrolls: document.documentElement.scrollWidth > window.innerWidth,
            right: document.querySelector('.xterm-screen').getBoundingClientRect().right,
            width: window.innerWidth,
          }));
          assert.equal(fit.scrolls, false);
          assert.ok(fit.right <= fit.width, JSON.stringify(fit));
          // A tap beside the terminal's cells, on its frame, is a tap on it too.
          await page.evaluate(() => document.activeElement?.blur());
          const frame = await page.$eval('#terminal', (element) => {
            const { left, top, height } = element.getBoundingClientRect();
            return { x: left + 2, y: top + height / 2 };
          });
          await page.touchscreen.tap(frame.x, frame.y);
          const focused = await page.evaluate(() => document.activeElement?.className);
          assert.match(focused ?? '', /xterm-helper-textarea/);
          await type(page, browser.name, '2\n');
          await expectScreen(page, kValuePrompt);
          await page.screenshot({ path: join(screenshots, `${browser.name}-phone.png`) });
        },
        { viewport: { width: 360, height: 640, isMobile: true, hasTouch: true } },
      ));

    for (const dialogue of dialogues()) {
      const settings = Object.keys(dialogue.environment);
      const skip =
        dialogue.skip ?? (settings.length > 0 && `the page sets TERM alone, not ${settings.join(', ')}`);
      test(`dialogue ${dialogue.name}, byte for byte`, { skip }, () =>
        withPage(
          async (page) => {
            await type(page, browser.name, dialogue.input.toString('latin1'));
            await control(page, 'd');
            await page.waitForFunction(() => window.lengthConverterTest.ended > 0);
            const output = Buffer.from(
              await page.evaluate(() => window.lengthConverterTest.runs[0].output),
            );
            assert.equal(withoutClears(output).toString('latin1'), dialogue.expected.toString('latin1'));
            if (dialogue.name === 'every_unit') {
              const withClears = dialogues().find(({ name }) => name === 'clear_command_on_path');
              assert.equal(withClearsMarked(output).toString('latin1'), withClears.expected.toString('latin1'));
            }
          },
          { record: true },
        ));
    }
  });
}
