// SPDX-License-Identifier: MIT
// Assembles the release page, one self-contained HTML file: the template
// (page.html) with the page's own modules and the program's WebAssembly
// module inlined, and a Content-Security-Policy that lets run only that
// script and that style sheet, compile WebAssembly, and fetch nothing.
// With --site, also the folder for a web host: the same page as
// index.html, which names its manifest and icon and registers its service
// worker (the policy then allows those three, from the page's own
// origin), the manifest and the service worker; tools/icons.sh adds the
// icons.
//
//   node web/assemble.mjs --module length-converter.wasm --version <version> \
//     --output length-converter-<version>.html [--site site/]
//
// The same inputs give the same bytes: no date, no path, and the module
// packed by zopfli (no name, no time).
import { createHash } from 'node:crypto';
import { spawnSync } from 'node:child_process';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { parseArgs } from 'node:util';

import { importNames } from './wasi-host.mjs';

const here = dirname(fileURLToPath(import.meta.url));
// The page's own modules, each after those it imports.
const kPageModules = ['line-discipline.mjs', 'screen-text.mjs', 'wasi-host.mjs', 'page.mjs'];
// The site's files beside index.html, as the manifest and the service
// worker name them; tools/icons.sh makes the icons.
export const kSiteIcons = [
  { src: 'length-converter.svg', sizes: 'any', type: 'image/svg+xml' },
  { src: 'length-converter-192.png', sizes: '192x192', type: 'image/png' },
  { src: 'length-converter-512.png', sizes: '512x512', type: 'image/png' },
];
const kSiteHead = [
  '<link rel="manifest" href="manifest.webmanifest">',
  `<link rel="icon" href="${kSiteIcons[0].src}" type="${kSiteIcons[0].type}">`,
  '',
].join('\n');

function main() {
  const { values } = parseArgs({
    options: {
      module: { type: 'string' },
      version: { type: 'string' },
      output: { type: 'string' },
      site: { type: 'string' },
    },
  });
  for (const name of ['module', 'version', 'output']) {
    if (!values[name]) fail(`--${name} is missing`);
  }
  const program = readFileSync(values.module);
  checkImports(program);
  const parts = {
    version: values.version,
    module: packed(values.module),
    script: compact(joinModules(kPageModules.map((name) => [name, read(join(here, name))]))),
  };
  writeFileSync(values.output, page(parts, false));
  if (values.site) {
    mkdirSync(values.site, { recursive: true });
    writeFileSync(join(values.site, 'index.html'), page(parts, true));
    writeFileSync(join(values.site, 'manifest.webmanifest'), manifest(values.version));
    writeFileSync(
      join(values.site, 'service-worker.js'),
      fillIn(read(join(here, 'service-worker.js')), {
        VERSION: values.version,
        FILES: JSON.stringify(['index.html', 'manifest.webmanifest', ...kSiteIcons.map(({ src }) => src)]),
      }),
    );
  }
}

function fail(message) {
  console.error(`assemble.mjs: ${message}`);
  process.exit(1);
}

function read(path) {
  return readFileSync(path, 'utf8');
}

// The page: the template filled in; for the site, with its manifest, icon
// and service worker allowed.
function page({ version, module, script }, site) {
  const template = read(join(here, 'page.html'));
  const style = inlined(/<style>([\s\S]*?)<\/style>/.exec(template)[1], 'style');
  return fillIn(template, {
    CONTENT_SECURITY_POLICY: [
      "default-src 'none'",
      `script-src ${hash(script)} 'wasm-unsafe-eval'`,
      `style-src ${hash(style)}`,
      ...(site ? ["manifest-src 'self'", "img-src 'self'", "worker-src 'self'"] : []),
      "base-uri 'none'",
      "form-action 'none'",
    ].join('; '),
    VERSION: version,
    SITE_HEAD: site ? kSiteHead : '',
    LICENCES: licences(),
    MODULE: module,
    PAGE_SCRIPT: inlined(script, 'script'),
  });
}

function manifest(version) {
  const text = {
    name: 'Przelicznik długości',
    short_name: 'Przelicznik',
    description: 'Przelicznik długości: kilometry, metry, centymetry i milimetry, także bez internetu.',
    lang: 'pl',
    dir: 'ltr',
    id: './',
    start_url: './index.html',
    scope: './',
    display: 'standalone',
    background_color: '#f4f4f4',
    theme_color: '#0b57d0',
    version,
    icons: kSiteIcons.map((icon) => ({ ...icon, purpose: 'any' })),
  };
  return `${JSON.stringify(text, null, 2)}\n`;
}

// Every import of the module must be one the page's host provides.
function checkImports(program) {
  const provided = new Set(importNames());
  for (const { module, name } of WebAssembly.Module.imports(new WebAssembly.Module(program))) {
    if (module !== 'wasi_snapshot_preview1' || !provided.has(name)) {
      fail(`the module imports ${module}.${name}, which web/wasi-host.mjs does not provide`);
    }
  }
}

// One script of the page's modules: each module's imports of the others
// dropped and its exports made plain declarations, in one scope. A bundler
// would do this too; four small modules of our own, in a form this checks,
// need none.
export function joinModules(modules) {
  const declared = new Map();
  return modules
    .map(([name, source]) => {
      for (const [, kind, identifier] of source.matchAll(
        /^(?:export )?(?:async )?(function|class|const|let) (\w+)/gm,
      )) {
        if (declared.has(identifier)) {
          fail(`${name}: ${kind} ${identifier} is declared in ${declared.get(identifier)} too`);
        }
        declared.set(identifier, name);
      }
      const joined = source
        .replace(/^import \{[^}]*\} from '\.\/[a-z-]+\.mjs';\n/gm, '')
        .replace(/^export (?=(async )?(function|class|const) )/gm, '');
      if (/^\s*(import|export)\b/m.test(joined)) {
        fail(`${name}: an import or export that the page's script cannot hold`);
      }
      return joined;
    })
    .join('\n');
}

// The script without its comment lines, indentation and empty lines,
// which the browser would only read past: the page's modules have no
// text that spans lines, where this would change a string. What is left
// must still parse.
export function compact(script) {
  const compacted = script
    .split('\n')
    .map((line) => line.trim())
    .filter((line) => line !== '' && !line.startsWith('//'))
    .join('\n');
  try {
    new Function(compacted);
  } catch (error) {
    fail(`the compacted script does not parse: ${error.message}`);
  }
  return `${compacted}\n`;
}

// The text inside a <script> or <style> element must not end it early.
function inlined(text, element) {
  if (new RegExp(`</${element}|<!--`, 'i').test(text)) {
    fail(`a text inlined in <${element}> holds </${element} or <!--`);
  }
  return text;
}

function hash(text) {
  return `'sha256-${createHash('sha256').update(text, 'utf8').digest('base64')}'`;
}

// The module in gzip's format, made by zopfli, 4% smaller than gzip -9
// and as reproducible (no name, no time), in base64 on one line: line ends
// would add one byte in 77 to a page whose size is budgeted.
function packed(path) {
  const zopfli = spawnSync('zopfli', ['-c', path], { maxBuffer: 1 << 26 });
  if (zopfli.error || zopfli.status !== 0) fail(`zopfli failed: ${zopfli.error?.message ?? zopfli.stderr}`);
  return zopfli.stdout.toString('base64');
}

function licences() {
  const text = ['length-converter, and this page:', read(join(here, '..', 'LICENSE')).trim()].join('\n\n');
  if (text.includes('--')) fail('a licence holds "--", which would end the comment around it');
  return text;
}

function fillIn(template, values) {
  return template.replace(/@([A-Z_]+)@/g, (placeholder, name) => {
    if (!(name in values)) fail(`${placeholder}: no value for it`);
    return values[name];
  });
}

// Run as a script; imported (by bench/browser.mjs and the tests), only its
// functions.
if (process.argv[1] === fileURLToPath(import.meta.url)) main();
