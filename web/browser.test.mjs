// SPDX-License-Identifier: MIT
// The release page in real browsers, opened from file:// as a double-click
// opens it: Chromium and Firefox ESR, headless, typing, pasting and tapping
// as a person does and checking each screen row by row with the line being
// typed; what a screen reader is told; every screen size, forced colours
// and less motion; axe-core in each state; the e2e dialogues byte for byte
// through the page's suspending read; never a request but the page's own;
// and the site folder served from 127.0.0.1, installable and offline.
// Screenshots go to <build>/browser-screenshots/. A browser that is not
// installed is skipped, unless LENGTH_CONVERTER_REQUIRE_BROWSERS is set
// (as CI sets it).
import assert from 'node:assert/strict';
import { mkdirSync, readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { pathToFileURL } from 'node:url';

import { browserProgram, kBrowsers, launch, readScreen } from './browsers.mjs';
import { serveSite } from './site-server.mjs';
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
const axeSource = readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');
const texts = screenTexts();

const kUnitMenu = texts.TEXT_UNIT_MENU;
const kValuePrompt = texts.TEXT_VALUE_PROMPT;
// What follows a typed value, up to the end of the continue prompt: the
// rule, the report and the prompt, as the golden file of a dialogue holds
// them (its first value's).
const reportUnderValue = (dialogueName) => {
  const output = dialogues()
    .find(({ name }) => name === dialogueName)
    .expected.toString('latin1');
  const start = output.indexOf(kValuePrompt) + kValuePrompt.length;
  const end = output.indexOf(texts.TEXT_CONTINUE_PROMPT, start) + texts.TEXT_CONTINUE_PROMPT.length;
  return output.slice(start, end);
};
const kMetreReport = reportUnderValue('one_metre');
const k999MillimetreReport = reportUnderValue('typed_ahead');
// The page's own words at the end.
const kEnded = 'Program zakończył działanie.';
const kInterrupted = 'Program przerwany (Ctrl+C).';
const kRestart = 'Enter uruchamia go od nowa.';
// The unit menu's lines, without their line ends.
const kChoices = texts.TEXT_MENU_UNITS.split('\n').slice(0, -1);
// A screen reader's words of a line: its spaces squeezed.
const spoken = (line) => line.trim().replace(/\s+/g, ' ');

// Records what the program writes to standard output and reads from
// standard input, run by run, how often the page has said the program
// ended, and every change of the screen's nodes: the page's host is
// wrapped as the page instantiates the module, the page itself is not
// changed.
function recordRuns() {
  const runs = [];
  const screenChanges = [];
  window.lengthConverterTest = { runs, ended: 0, screenChanges };
  const instantiate = WebAssembly.instantiate;
  WebAssembly.instantiate = async function (module, imports) {
    const run = { output: [], input: [], exports: null };
    runs.push(run);
    const wasi = imports.wasi_snapshot_preview1;
    const write = wasi.fd_write;
    const gather = (vectors, count, total) => {
      const view = new DataView(run.exports.memory.buffer);
      const bytes = [];
      for (let i = 0; i < count && bytes.length < total; i++) {
        const start = view.getUint32(vectors + 8 * i, true);
        const length = Math.min(view.getUint32(vectors + 8 * i + 4, true), total - bytes.length);
        bytes.push(...new Uint8Array(run.exports.memory.buffer, start, length));
      }
      return bytes;
    };
    wasi.fd_write = (descriptor, vectors, count, written) => {
      if (descriptor === 1) run.output.push(...gather(vectors, count, Infinity));
      return write(descriptor, vectors, count, written);
    };
    const read = wasi.fd_read;
    wasi.fd_read = (descriptor, vectors, count, readAddress) => {
      const status = read(descriptor, vectors, count, readAddress);
      // Not while Asyncify unwinds the program out of the read (state 1).
      if (run.exports.asyncify_get_state() === 0) {
        const total = new DataView(run.exports.memory.buffer).getUint32(readAddress, true);
        run.input.push(...gather(vectors, count, total));
      }
      return status;
    };
    const result = await instantiate.call(this, module, imports);
    run.exports = (result.instance ?? result).exports;
    return result;
  };
  new MutationObserver((records) => {
    for (const record of records) {
      if (record.type === 'attributes') {
        const ended = document.body?.dataset.program === 'ended';
        if (ended && !window.lengthConverterTest.wasEnded) window.lengthConverterTest.ended++;
        window.lengthConverterTest.wasEnded = ended;
      } else if (record.target.closest?.('#screen') || record.target.parentElement?.closest('#screen')) {
        screenChanges.push({
          type: record.type,
          added: [...record.addedNodes].map((node) => node.textContent),
          removed: record.removedNodes.length,
        });
      }
    }
  }).observe(document, {
    subtree: true,
    childList: true,
    characterData: true,
    attributes: true,
    attributeFilter: ['data-program'],
  });
}

// Waits until the screen shows `shown` and the field holds `line`; fails
// with the screen, row by row, as it was at the deadline.
async function expectScreen(page, shown, line = '', timeout = 5000) {
  const expected = { rows: shown.split('\n'), line };
  const deadline = Date.now() + timeout;
  for (;;) {
    const screen = await readScreen(page);
    if (JSON.stringify(screen) === JSON.stringify(expected) || Date.now() > deadline) {
      assert.deepEqual(screen, expected, `the screen showing ${JSON.stringify(shown)}`);
      return;
    }
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
}

// Types text as keys into the focused element: "\n" is Enter.
async function type(page, text) {
  for (const character of text) {
    if (character === '\n') await page.keyboard.press('Enter');
    else await page.keyboard.type(character);
  }
}

async function control(page, letter) {
  await page.keyboard.down('Control');
  await page.keyboard.press(`Key${letter.toUpperCase()}`);
  await page.keyboard.up('Control');
}

// A paste of `text` into the field, through the clipboard: copied from a
// text area of the test's own with Ctrl+C, pasted with Ctrl+V.
async function paste(page, text) {
  await page.evaluate((copied) => {
    const area = document.createElement('textarea');
    area.id = 'test-clipboard';
    area.value = copied;
    document.body.append(area);
    area.select();
  }, text);
  await control(page, 'c');
  await page.evaluate(() => {
    document.getElementById('test-clipboard').remove();
    document.getElementById('line').focus();
  });
  await control(page, 'v');
}

// The choice button on the screen whose text is `line`.
async function choice(page, line) {
  const buttons = await page.$$('#screen button');
  for (const button of buttons) {
    if ((await button.evaluate((element) => element.textContent)) === line) return button;
  }
  assert.fail(`no choice ${JSON.stringify(line)} on the screen`);
}

const programInput = (page) =>
  page.evaluate(() => String.fromCharCode(...window.lengthConverterTest.runs.at(-1).input));

// axe-core on the page as it is: no violation, and nothing it could not
// decide.
async function expectAccessible(page, state) {
  await page.evaluate(axeSource);
  const results = await page.evaluate(async () => {
    const { violations, incomplete } = await window.axe.run(document, {
      resultTypes: ['violations', 'incomplete'],
    });
    const summary = (list) => list.map(({ id, nodes }) => `${id}: ${nodes.map((node) => node.target).join(', ')}`);
    return { violations: summary(violations), incomplete: summary(incomplete) };
  });
  assert.deepEqual(results, { violations: [], incomplete: [] }, `axe-core at ${state}`);
}

const required = Boolean(process.env.LENGTH_CONVERTER_REQUIRE_BROWSERS);
// Short screens: a phone in landscape, a phone and a landscape phone with
// the on-screen keyboard up, and a 1280 by 720 window at 200% and 400%.
const kShortScreens = [
  { name: 'landscape', width: 740, height: 360, isMobile: true, hasTouch: true },
  { name: 'keyboard-up', width: 360, height: 420, isMobile: true, hasTouch: true },
  { name: 'landscape-keyboard-up', width: 740, height: 170, isMobile: true, hasTouch: true },
  { name: 'zoom-200', width: 640, height: 360 },
  { name: 'zoom-400', width: 320, height: 180 },
];
const kPhone = { width: 360, height: 640, isMobile: true, hasTouch: true };
// Firefox's settings for what the system may ask of a page.
const kFirefoxAccessibility = { 'ui.prefersReducedMotion': 1, 'browser.display.document_color_use': 2 };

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

    // Opens the page in a new tab, from file:// (or `url`), offline where the
    // browser can be told so; run(page) does the test; then no request may
    // have been made but the page's own, and no script may have failed.
    // With `refusals`, the errors that report what the policy refused are
    // expected (Firefox reports them as the page's errors).
    async function withPage(
      run,
      { viewport = { width: 800, height: 700 }, refusals = false, media = [], on = session } = {},
    ) {
      const page = await on.browser.newPage();
      const requests = [];
      const failures = [];
      page.on('request', (request) => requests.push(request.url()));
      page.on('pageerror', (error) => {
        if (!(refusals && error.message.startsWith('Content-Security-Policy:'))) failures.push(error.message);
      });
      try {
        if (browser.name === 'chromium') {
          await page.setOfflineMode(true);
          // forced-colors, which puppeteer's own call does not know.
          if (media.length > 0) {
            const cdp = await page.createCDPSession();
            await cdp.send('Emulation.setEmulatedMedia', { features: media });
          }
        }
        await page.setViewport(viewport);
        await page.evaluateOnNewDocument(recordRuns);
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

    test('shows each screen, cleared, echoes what is sent, and reads 4 999 typed ahead at the menu', () =>
      withPage(async (page) => {
        await expectScreen(page, kUnitMenu);
        await type(page, '2\n');
        await expectScreen(page, kValuePrompt);
        await type(page, '1\n');
        await expectScreen(page, `${kValuePrompt}1\n${kMetreReport}`);
        await page.screenshot({ path: join(screenshots, `${browser.name}.png`) });
        await type(page, '1\n');
        await expectScreen(page, kUnitMenu);
        await type(page, '4 999\n');
        await expectScreen(page, kValuePrompt + k999MillimetreReport);
        await type(page, '2\n');
        await expectScreen(page, `${kValuePrompt}${k999MillimetreReport}2\n\n${kEnded}\n${kRestart}\n`);
        assert.equal(await programInput(page), '2\n1\n1\n4 999\n2\n');
      }));

    test('lines sent before the program asks wait for it, in order, echoed where sent', () =>
      withPage(async (page) => {
        // Sent at once: the second and third wait for the value prompt and
        // the continue prompt.
        await page.$eval('#line', (field) => {
          for (const line of ['2', '1', '1']) {
            field.value = line;
            field.form.requestSubmit();
          }
        });
        await expectScreen(page, kUnitMenu);
        assert.equal(await programInput(page), '2\n1\n1\n');
      }));

    test('Backspace, Polish letters too, and Ctrl-U edit the line', () =>
      withPage(async (page) => {
        await type(page, '3ą');
        await expectScreen(page, kUnitMenu, '3ą');
        await page.keyboard.press('Backspace');
        await page.keyboard.press('Backspace');
        await type(page, '2');
        await expectScreen(page, kUnitMenu, '2');
        await type(page, '\n55');
        await expectScreen(page, kValuePrompt, '55');
        await control(page, 'u');
        await expectScreen(page, kValuePrompt);
        await type(page, '1\n');
        await expectScreen(page, `${kValuePrompt}1\n${kMetreReport}`);
      }));

    test('Ctrl-D at the start of a line ends the input; Enter, the button, Ctrl-C and Przerwij', () =>
      withPage(async (page) => {
        await control(page, 'd');
        await expectScreen(page, `${kUnitMenu}\n${kEnded}\n${kRestart}\n`);
        assert.equal(await page.$eval('#restart', (button) => button.hidden), false);
        assert.equal(await page.$eval('#interrupt', (button) => button.hidden), true);
        // Typed text does nothing; Enter starts it again on a fresh screen.
        await type(page, '5');
        await expectScreen(page, `${kUnitMenu}\n${kEnded}\n${kRestart}\n`, '5');
        await type(page, '\n');
        await expectScreen(page, kUnitMenu);
        assert.equal(await page.$eval('#restart', (button) => button.hidden), true);
        await type(page, '2\n');
        await expectScreen(page, kValuePrompt);
        await type(page, '7');
        await control(page, 'c');
        await expectScreen(page, `${kValuePrompt}7^C\n\n${kInterrupted}\n${kRestart}\n`);
        await page.click('#restart');
        await expectScreen(page, kUnitMenu);
        // Keys go to the field again after the click.
        await type(page, '12');
        await control(page, 'd');
        await expectScreen(page, `${kUnitMenu}12`);
        await page.click('#interrupt');
        await expectScreen(page, `${kUnitMenu}12^C\n\n${kInterrupted}\n${kRestart}\n`);
        assert.equal(await page.evaluate(() => document.activeElement.id), 'line');
        await page.keyboard.press('Tab');
        assert.equal(await page.evaluate(() => document.activeElement.id), 'restart');
      }));

    test('a tap on each numbered choice sends its number and Enter', () =>
      withPage(async (page) => {
        for (const [index, line] of kChoices.entries()) {
          await expectScreen(page, kUnitMenu);
          await (await choice(page, line)).click();
          await expectScreen(page, kValuePrompt);
          await type(page, '1\n');
          await page.waitForFunction(() => document.querySelectorAll('#screen button').length === 2);
          await (await choice(page, texts.TEXT_ANSWER_GO_ON.slice(0, -1))).click();
          assert.equal((await programInput(page)).split('\n').slice(-4).join('\n'), `${index + 1}\n1\n1\n`);
        }
        await expectScreen(page, kUnitMenu);
        await type(page, '2\n1\n');
        await page.waitForFunction(() => document.querySelectorAll('#screen button').length === 2);
        await (await choice(page, texts.TEXT_ANSWER_END.slice(0, -1))).click();
        await expectScreen(page, `${kValuePrompt}1\n${kMetreReport}2\n\n${kEnded}\n${kRestart}\n`);
        // Once the program has ended, its choices answer nothing, and look
        // like the screen's text, no longer like something to tap.
        const ended = await page.$$eval('#screen button', (buttons) =>
          buttons.map((button) => {
            const style = getComputedStyle(button);
            const text = getComputedStyle(button.parentElement);
            return { disabled: button.disabled, looksLikeText: style.color === text.color && style.textDecorationLine === 'none' };
          }),
        );
        assert.deepEqual(ended, [{ disabled: true, looksLikeText: true }, { disabled: true, looksLikeText: true }]);
      }));

    test('a comma shows a hint that the program reads a dot, and is sent as typed', () =>
      withPage(async (page) => {
        const hint = () =>
          page.$eval('#hint', (element) => ({ text: element.textContent, shown: element.offsetHeight > 0 }));
        await type(page, '2\n2,5');
        const shown = await hint();
        assert.equal(shown.shown, true);
        assert.match(shown.text, /kropk/);
        assert.equal(await page.$eval('#line', (field) => field.getAttribute('aria-describedby')), 'hint');
        await type(page, '\n');
        assert.deepEqual(await hint(), { text: '', shown: false });
        await page.waitForFunction(() => document.body.dataset.program === 'ended');
        assert.equal(await programInput(page), '2\n2,5\n');
      }));

    test('Ctrl+C copies a selected result and the program goes on; Ctrl+V pastes it', () =>
      withPage(async (page) => {
        await type(page, '2\n1\n');
        await expectScreen(page, `${kValuePrompt}1\n${kMetreReport}`);
        const selected = `${texts.TEXT_LABEL_KILOMETRES}0.001`;
        const { from, to } = await page.$eval(
          '#screen',
          (screen, text) => {
            const walker = document.createTreeWalker(screen, NodeFilter.SHOW_TEXT);
            while (walker.nextNode()) {
              const at = walker.currentNode.data.indexOf(text);
              if (at < 0) continue;
              const range = document.createRange();
              range.setStart(walker.currentNode, at);
              range.setEnd(walker.currentNode, at + text.length);
              const box = range.getBoundingClientRect();
              return { from: [box.left + 1, box.top + box.height / 2], to: [box.right - 1, box.top + box.height / 2] };
            }
            return {};
          },
          selected,
        );
        await page.mouse.move(...from);
        await page.mouse.down();
        await page.mouse.move(...to, { steps: 5 });
        await page.mouse.up();
        assert.equal(await page.evaluate(() => window.getSelection().toString()), selected);
        await control(page, 'c');
        assert.equal(await page.evaluate(() => document.body.dataset.program), 'running');
        await page.focus('#line');
        await control(page, 'v');
        await expectScreen(page, `${kValuePrompt}1\n${kMetreReport}`, selected);
        await control(page, 'u');
        await type(page, '1\n');
        await expectScreen(page, kUnitMenu);
      }));

    test('a paste of several lines sends each as if typed and Entered, the rest stays in the field', () =>
      withPage(async (page) => {
        await type(page, '2');
        await paste(page, '\r\n1\n1\n3\n25');
        await expectScreen(page, kValuePrompt, '25');
        await type(page, '\n');
        await page.waitForFunction(() => document.querySelectorAll('#screen button').length === 2);
        assert.equal(await programInput(page), '2\n1\n1\n3\n25\n');
      }));

    test('text entered without a key event (insertText) is read', () =>
      withPage(async (page) => {
        const insert = async (text) => {
          if (browser.name === 'chromium') {
            const cdp = await page.createCDPSession();
            await cdp.send('Input.insertText', { text });
            await cdp.detach();
          } else {
            await page.$eval(
              '#line',
              (field, inserted) => {
                field.value += inserted;
                field.dispatchEvent(new InputEvent('input', { inputType: 'insertText', data: inserted, bubbles: true }));
              },
              text,
            );
          }
        };
        await insert('2');
        await expectScreen(page, kUnitMenu, '2');
        await type(page, '\n');
        await insert('1,');
        assert.notEqual(await page.$eval('#hint', (hint) => hint.textContent), '');
        await page.keyboard.press('Backspace');
        await type(page, '\n');
        await expectScreen(page, `${kValuePrompt}1\n${kMetreReport}`);
      }));

    test('an interrupt inside a paste: nothing after it reaches the program', () =>
      withPage(async (page) => {
        await paste(page, '2\n\x03\n1\n1\n1\n');
        await page.waitForFunction(() => document.body.dataset.program === 'ended');
        await expectScreen(page, `${kUnitMenu}2\n^C\n\n${kInterrupted}\n${kRestart}\n`);
        const run = await page.evaluate(() => window.lengthConverterTest.runs[0]);
        assert.equal(String.fromCharCode(...run.input), '');
        assert.equal(withoutClears(Buffer.from(run.output)).toString('latin1'), kUnitMenu);
      }));

    test('what a screen reader is told: the field named with the prompt, only the new text', () =>
      withPage(async (page) => {
        await expectScreen(page, kUnitMenu);
        const name = async () => {
          if (browser.name === 'chromium') {
            const tree = await page.accessibility.snapshot({ root: await page.$('#line') });
            return tree.name;
          }
          return page.$eval('#line', (field) =>
            field
              .getAttribute('aria-labelledby')
              .split(' ')
              .map((id) => document.getElementById(id).textContent)
              .join(' '),
          );
        };
        const menuPrompt = [texts.TEXT_MENU_TITLE, ...kChoices].map(spoken).join('; ');
        assert.equal(await name(), `Odpowiedź: ${menuPrompt}`);
        const screen = await page.$eval('#screen', (element) => [element.getAttribute('role'), element.getAttribute('aria-live')]);
        assert.deepEqual(screen, ['log', 'polite']);
        await page.evaluate(() => window.lengthConverterTest.screenChanges.splice(0));
        await type(page, '2\n');
        await expectScreen(page, kValuePrompt);
        assert.equal(await name(), `Odpowiedź: ${spoken(texts.TEXT_VALUE_TITLE)}`);
        await type(page, '1\n');
        await expectScreen(page, `${kValuePrompt}1\n${kMetreReport}`);
        // Each change adds nodes with the new text, after the clear that
        // removed the old; no node's text is changed in place.
        const changes = await page.evaluate(() => window.lengthConverterTest.screenChanges);
        assert.deepEqual(
          changes.map(({ type, added, removed }) => (type === 'childList' && removed > 0 ? 'clear' : added.join(''))),
          ['2\n', 'clear', kValuePrompt, '1\n', kMetreReport],
        );
        assert.equal(
          await name(),
          `Odpowiedź: ${[texts.TEXT_ANSWER_GO_ON, texts.TEXT_ANSWER_END].map(spoken).join('; ')}`,
        );
      }));

    test('fetches nothing and runs no script and no style but its own', () =>
      withPage(
        async (page) => {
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
            const style = document.createElement('style');
            style.textContent = 'body { display: none; }';
            document.head.append(style);
            await new Promise((resolve) => setTimeout(resolve, 100));
            return {
              fetched,
              injected: window.injected ?? 'refused',
              styled: getComputedStyle(document.body).display,
              violations: violations.sort(),
            };
          });
          assert.deepEqual(refused, {
            fetched: 'refused',
            injected: 'refused',
            styled: 'block',
            violations: ['connect-src', 'script-src-elem', 'style-src-elem'],
          });
          // No eval but WebAssembly's: the script's hash and nothing else.
          // (Code that the browsers' automation runs may call eval whatever
          // the policy says, so eval is not tried.)
          const policy = await page.$eval('meta[http-equiv="Content-Security-Policy"]', (meta) =>
            meta.content.split('; ').map((directive) => directive.split(' ')),
          );
          const sources = (directive) =>
            policy
              .find(([name]) => name === directive)
              ?.map((source) => source.replace(/^'sha256-[A-Za-z0-9+/]{43}='$/, 'hash'));
          assert.deepEqual(sources('script-src'), ['script-src', 'hash', "'wasm-unsafe-eval'"]);
          assert.deepEqual(sources('style-src'), ['style-src', 'hash']);
          assert.deepEqual(sources('default-src'), ['default-src', "'none'"]);
        },
        { refusals: true },
      ));

    test("fits a phone's width, and a tap on the screen brings up its keyboard", () =>
      withPage(
        async (page) => {
          await expectScreen(page, kUnitMenu);
          const fit = await page.evaluate(() => ({
            scrolls: document.documentElement.scrollWidth > window.innerWidth,
            right: document.getElementById('terminal').getBoundingClientRect().right,
            width: window.innerWidth,
          }));
          assert.equal(fit.scrolls, false);
          assert.ok(fit.right <= fit.width, JSON.stringify(fit));
          const field = await page.$eval('#line', (element) => ({
            inputmode: element.inputMode,
            enterkeyhint: element.enterKeyHint,
            type: element.type,
          }));
          // A full keyboard: a decimal pad may offer a comma alone.
          assert.deepEqual(field, { inputmode: 'text', enterkeyhint: 'send', type: 'text' });
          await page.evaluate(() => document.activeElement?.blur());
          const title = await page.$eval('#screen', (element) => {
            const { left, top } = element.getBoundingClientRect();
            return { x: left + 4, y: top + 6 };
          });
          await page.touchscreen.tap(title.x, title.y);
          assert.equal(await page.evaluate(() => document.activeElement?.id), 'line');
          await page.screenshot({ path: join(screenshots, `${browser.name}-phone.png`) });
          await (await choice(page, kChoices[1])).tap();
          await expectScreen(page, kValuePrompt);
          assert.equal(await programInput(page), '2\n');
        },
        { viewport: kPhone },
      ));

    for (const screen of kShortScreens) {
      test(`a short screen, ${screen.name} (${screen.width}x${screen.height}): the field and the last line in view`, () =>
        withPage(
          async (page) => {
            await type(page, '2\n1\n');
            await expectScreen(page, `${kValuePrompt}1\n${kMetreReport}`);
            const view = await page.evaluate(() => {
              const screenElement = document.getElementById('screen');
              const last = document.createRange();
              last.selectNodeContents(screenElement);
              const lines = [...last.getClientRects()].filter((box) => box.height > 0);
              const field = document.getElementById('line').getBoundingClientRect();
              const height = window.visualViewport?.height ?? window.innerHeight;
              return {
                fieldInView: field.top >= 0 && field.bottom <= height,
                lastLineInView: lines.at(-1).top >= 0 && lines.at(-1).bottom <= field.top,
                scrollsSideways: document.documentElement.scrollWidth > window.innerWidth,
              };
            });
            assert.deepEqual(view, { fieldInView: true, lastLineInView: true, scrollsSideways: false });
            await page.screenshot({ path: join(screenshots, `${browser.name}-${screen.name}.png`) });
          },
          { viewport: screen },
        ));
    }

    test('a visual viewport that shrinks (a keyboard over the page) is brought back to the field', { skip: browser.name === 'firefox' && 'Chromium alone can zoom the visual viewport (DevTools protocol)' }, () =>
      withPage(
        async (page) => {
          await expectScreen(page, kUnitMenu);
          // Zoomed in three times, the visual viewport is a third of the
          // page's height, as with some phones' on-screen keyboards.
          const cdp = await page.createCDPSession();
          await cdp.send('Emulation.setPageScaleFactor', { pageScaleFactor: 3 });
          await page.waitForFunction(() => window.visualViewport.scale === 3);
          const view = await page.waitForFunction(() => {
            const field = document.getElementById('line').getBoundingClientRect();
            const { offsetTop, height } = window.visualViewport;
            return field.top >= offsetTop - 1 && field.bottom <= offsetTop + height + 1;
          }, { timeout: 2000 }).then(() => 'in view', () => 'out of view');
          assert.equal(view, 'in view');
        },
        { viewport: kPhone },
      ));

    test('axe-core finds nothing in each state, at a desktop and a phone size', async () => {
      for (const viewport of [{ width: 800, height: 700 }, kPhone]) {
        await withPage(
          async (page) => {
            const size = `${viewport.width}x${viewport.height}`;
            await expectScreen(page, kUnitMenu);
            await expectAccessible(page, `the menu, ${size}`);
            await type(page, '2\n');
            await expectScreen(page, kValuePrompt);
            await expectAccessible(page, `the value prompt, ${size}`);
            await type(page, '1\n');
            await expectScreen(page, `${kValuePrompt}1\n${kMetreReport}`);
            await expectAccessible(page, `the report, ${size}`);
            await type(page, '2\n');
            await page.waitForFunction(() => document.body.dataset.program === 'ended');
            await expectAccessible(page, `the end, ${size}`);
          },
          { viewport },
        );
      }
    });

    test('dark mode: light text on a dark screen, and axe-core finds nothing', { skip: browser.name === 'firefox' && 'Chromium emulates the colour scheme; Firefox over WebDriver BiDi cannot' }, () =>
      withPage(
        async (page) => {
          await expectScreen(page, kUnitMenu);
          // The relative luminance of a computed colour, 0 to 1.
          const luminance = (colour) => {
            const [r, g, b] = colour.match(/[\d.]+/g).slice(0, 3).map((c) => {
              const v = Number(c) / 255;
              return v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4;
            });
            return 0.2126 * r + 0.7152 * g + 0.0722 * b;
          };
          const colours = await page.evaluate(() => {
            const style = getComputedStyle(document.getElementById('terminal'));
            return { text: style.color, screen: style.backgroundColor, page: getComputedStyle(document.body).backgroundColor };
          });
          assert.ok(luminance(colours.screen) < 0.05 && luminance(colours.page) < 0.05, JSON.stringify(colours));
          assert.ok(luminance(colours.text) > 0.7, JSON.stringify(colours));
          await expectAccessible(page, 'the menu in dark mode');
          await page.screenshot({ path: join(screenshots, `${browser.name}-dark.png`) });
        },
        { media: [{ name: 'prefers-color-scheme', value: 'dark' }] },
      ));

    describe('forced colours and less motion', () => {
      let accessible;
      before(async () => {
        accessible = browser.name === 'firefox' ? await launch(browser, { preferences: kFirefoxAccessibility }) : session;
      });
      after(async () => {
        if (accessible !== session) await accessible?.close();
      });

      test('a visible focus and caret, no animation', () =>
        withPage(
          async (page) => {
            await expectScreen(page, kUnitMenu);
            const look = await page.evaluate(() => {
              const field = document.getElementById('line');
              field.focus();
              const style = getComputedStyle(field);
              return {
                forced: matchMedia('(forced-colors: active)').matches,
                reduced: matchMedia('(prefers-reduced-motion: reduce)').matches,
                outline: style.outlineStyle !== 'none' && parseFloat(style.outlineWidth) >= 2,
                caret: style.caretColor !== 'transparent',
                animations: document.getAnimations().length,
              };
            });
            assert.deepEqual(look, { forced: true, reduced: true, outline: true, caret: true, animations: 0 });
            await type(page, '2\n1\n');
            await expectScreen(page, `${kValuePrompt}1\n${kMetreReport}`);
            assert.equal(await page.evaluate(() => document.getAnimations().length), 0);
            await page.screenshot({ path: join(screenshots, `${browser.name}-forced-colours.png`) });
          },
          {
            on: accessible,
            media: [
              { name: 'forced-colors', value: 'active' },
              { name: 'prefers-reduced-motion', value: 'reduce' },
            ],
          },
        ));
    });

    for (const dialogue of dialogues()) {
      const settings = Object.keys(dialogue.environment);
      const skip =
        dialogue.pageSkip ?? (settings.length > 0 && `the page sets TERM alone, not ${settings.join(', ')}`);
      test(`dialogue ${dialogue.name}, byte for byte`, { skip }, () =>
        withPage(async (page) => {
          await paste(page, `${dialogue.input.toString('latin1')}\x04`);
          await page.waitForFunction(() => window.lengthConverterTest.ended > 0);
          const output = Buffer.from(await page.evaluate(() => window.lengthConverterTest.runs[0].output));
          assert.equal(withoutClears(output).toString('latin1'), dialogue.expected.toString('latin1'));
          if (dialogue.name === 'every_unit') {
            const withClears = dialogues().find(({ name }) => name === 'clear_command_on_path');
            assert.equal(withClearsMarked(output).toString('latin1'), withClears.expected.toString('latin1'));
          }
        }));
    }

    test('the site folder from 127.0.0.1: its manifest and icons, offline after one visit', async () => {
      const server = await serveSite(join(buildDirectory(), 'site'));
      const page = await session.browser.newPage();
      const failures = [];
      page.on('pageerror', (error) => failures.push(error.message));
      try {
        await page.goto(server.url);
        await page.waitForSelector('body[data-program="running"]');
        const link = await page.$eval('link[rel="manifest"]', (element) => element.href);
        const response = await fetch(link);
        assert.equal(response.headers.get('content-type'), 'application/manifest+json');
        const icons = server.checkManifest(await response.json());
        assert.deepEqual(icons, ['any', '192x192', '512x512']);
        await page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 10000 });
        await server.close();
        await page.reload();
        await page.waitForSelector('body[data-program="running"]');
        await expectScreen(page, kUnitMenu);
        await type(page, '2\n');
        await expectScreen(page, kValuePrompt);
      } finally {
        await page.close();
        await server.close();
      }
      assert.deepEqual(failures, []);
    });
  });
}
