// SPDX-License-Identifier: MIT
// For the browser tests and the benchmark: Debian's Chromium (over the
// DevTools protocol) and Firefox ESR (over WebDriver BiDi), headless, each
// with a fresh profile, driven by puppeteer-core; and what the page's
// screen shows.
import { accessSync, constants, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { delimiter, join } from 'node:path';

import puppeteer from 'puppeteer-core';

// Each browser: the setting that names its program, else the names looked
// for on PATH.
export const kBrowsers = [
  { name: 'chromium', setting: 'LENGTH_CONVERTER_CHROMIUM', programs: ['chromium', 'chromium-browser'] },
  { name: 'firefox', setting: 'LENGTH_CONVERTER_FIREFOX', programs: ['firefox-esr', 'firefox'] },
];

// The browser's program, or undefined when there is none.
export function browserProgram({ setting, programs }) {
  if (process.env[setting]) return process.env[setting];
  for (const program of programs) {
    for (const folder of (process.env.PATH ?? '').split(delimiter)) {
      const path = join(folder || '.', program);
      try {
        accessSync(path, constants.X_OK);
        return path;
      } catch {
        // not in this folder
      }
    }
  }
  return undefined;
}

// Starts the browser with a profile folder of its own, which close()
// removes: { browser, version, close() }. Firefox takes `preferences`
// (its settings of what the system asks for: forced colours, less motion).
export async function launch(browser, { preferences = {} } = {}) {
  const profile = mkdtempSync(join(tmpdir(), `length-converter-${browser.name}-`));
  const executablePath = browserProgram(browser);
  const options =
    browser.name === 'firefox'
      ? {
          browser: 'firefox',
          protocol: 'webDriverBiDi',
          executablePath,
          headless: true,
          userDataDir: profile,
          extraPrefsFirefox: preferences,
        }
      : {
          executablePath,
          headless: true,
          userDataDir: profile,
          args: [
            '--disable-gpu',
            '--no-first-run',
            '--disable-background-networking',
            '--disable-component-update',
            '--disable-sync',
            '--disable-quic',
            // Chromium's sandbox refuses to start as root.
            ...(process.getuid?.() === 0 ? ['--no-sandbox'] : []),
          ],
        };
  let instance;
  try {
    instance = await puppeteer.launch(options);
  } catch (error) {
    rmSync(profile, { recursive: true, force: true });
    throw error;
  }
  return {
    browser: instance,
    version: await instance.version(),
    close: async () => {
      await instance.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

// What the page shows: the screen's text as a person sees it (innerText),
// row by row, and the line being typed in the field.
export function readScreen(page) {
  return page.evaluate(() => ({
    rows: document.getElementById('screen').innerText.split('\n'),
    line: document.getElementById('line').value,
  }));
}
