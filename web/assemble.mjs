// SPDX-License-Identifier: MIT
// Assembles the release page, one self-contained HTML file: the template
// (page.html) with the terminal widget's script and styles, the page's own
// modules and the program's WebAssembly module inlined, and a
// Content-Security-Policy that lets run only those two scripts, compile
// WebAssembly, and fetch nothing.
//
//   node web/assemble.mjs --module length-converter.wasm --version <version> \
//     --output length-converter-<version>.html
//
// The same inputs give the same bytes: no date, no path, and the module
// packed by GNU gzip with -n (no name, no time).
import { createHash } from 'node:crypto';
import { spawnSync } from 'node:child_process';
import { readFileSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { parseArgs } from 'node:util';

import { importNames } from './wasi-host.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const widget = join(here, 'node_modules', '@xterm', 'xterm');
// The page's own modules, each after those it imports.
const kPageModules = ['line-discipline.mjs', 'wasi-host.mjs', 'page.mjs'];

function main() {
  const { values } = parseArgs({
    options: {
      module: { type: 'string' },
      version: { type: 'string' },
      output: { type: 'string' },
    },
  });
  for (const name of ['module', 'version', 'output']) {
    if (!values[name]) fail(`--${name} is missing`);
  }
  const program = readFileSync(values.module);
  checkImports(program);
  checkWidgetVersion();

  const widgetScript = withoutSourceMap(read(join(widget, 'lib', 'xterm.js')));
  const pageScript = joinModules(kPageModules.map((name) => [name, read(join(here, name))]));
  const page = fillIn(read(join(here, 'page.html')), {
    CONTENT_SECURITY_POLICY: [
      "default-src 'none'",
      `script-src ${scriptHash(widgetScript)} ${scriptHash(pageScript)} 'wasm-unsafe-eval'`,
      // The widget writes the sizes of its cells into style elements as it
      // measures them, which no hash can name beforehand.
      "style-src 'unsafe-inline'",
      "base-uri 'none'",
      "form-action 'none'",
    ].join('; '),
    VERSION: values.version,
    LICENCES: licences(),
    WIDGET_STYLE: inlined(read(join(widget, 'css', 'xterm.css')), 'style'),
    MODULE: packed(program),
    WIDGET_SCRIPT: inlined(widgetScript, 'script'),
    PAGE_SCRIPT: inlined(pageScript, 'script'),
  });
  writeFileSync(values.output, page);
}

function fail(message) {
  console.error(`assemble.mjs: ${message}`);
  process.exit(1);
}

function read(path) {
  return readFileSync(path, 'utf8');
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

// The widget installed must be the one package-lock.json pins.
function checkWidgetVersion() {
  const lock = JSON.parse(read(join(here, 'package-lock.json')));
  const pinned = lock.packages['node_modules/@xterm/xterm'].version;
  const installed = JSON.parse(read(join(widget, 'package.json'))).version;
  if (installed !== pinned) fail(`@xterm/xterm ${installed} is installed, not ${pinned}: run npm ci in web/`);
}

// The map is not shipped, and a browser's developer tools would ask for it.
function withoutSourceMap(script) {
  return script.replace(/\n\/\/# sourceMappingURL=\S+\s*$/, '\n');
}

// One script of the page's modules: each module's imports of the others
// dropped and its exports made plain declarations, in one scope. A bundler
// would do this too; three small modules of our own, in a form this checks,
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

// The text inside a <script> or <style> element must not end it early.
function inlined(text, element) {
  if (new RegExp(`</${element}|<!--`, 'i').test(text)) {
    fail(`a text inlined in <${element}> holds </${element} or <!--`);
  }
  return text;
}

function scriptHash(script) {
  return `'sha256-${createHash('sha256').update(script, 'utf8').digest('base64')}'`;
}

// gzip -9 -n, in base64 lines of 76 characters.
function packed(program) {
  const gzip = spawnSync('gzip', ['-9', '-n', '-c'], { input: program, maxBuffer: 1 << 26 });
  if (gzip.status !== 0) fail(`gzip failed: ${gzip.stderr}`);
  return gzip.stdout.toString('base64').replace(/.{76}/g, '$&\n').trimEnd();
}

function licences() {
  const text = [
    'length-converter, and this page:',
    read(join(here, '..', 'LICENSE')).trim(),
    'xterm.js, the terminal widget, whose script and styles this page holds:',
    read(join(widget, 'LICENSE')).trim(),
  ].join('\n\n');
  if (text.includes('--')) fail('a licence holds "--", which would end the comment around it');
  return text;
}

function fillIn(template, values) {
  return template.replace(/@([A-Z_]+)@/g, (placeholder, name) => {
    if (!(name in values)) fail(`page.html: no value for ${placeholder}`);
    return values[name];
  });
}

// Run as a script; imported (by bench/browser.mjs), only its functions.
if (process.argv[1] === fileURLToPath(import.meta.url)) main();
