// SPDX-License-Identifier: MIT
// The functions of a module that may be on the stack when it calls an
// import that suspends: those that call it, and every function that calls
// one of them, directly or through the table. An indirect call is taken to
// reach every function of the table with the call's type, so that the list
// holds every function that can reach the import, whatever the program
// does. Asyncify (cmake/Wasm.cmake) then instruments these functions alone.
//
//   wasm-dis module.wasm | node cmake/asyncify-onlylist.mjs MODULE.NAME > list
//
// Reads the text that Binaryen's wasm-dis writes; prints the functions'
// names (as wasm-dis names them: by index where the module has no names),
// one to a line.
import { readFileSync } from 'node:fs';

const [importName] = process.argv.slice(2);
const [importModule, importField] = importName.split('.');
const text = readFileSync(0, 'utf8');

const imported = new RegExp(`^ \\(import "${importModule}" "${importField}" \\(func \\$(\\S+)`, 'm').exec(text);
if (!imported) throw new Error(`the module does not import ${importName}`);

// Each function: its name, its type as wasm-dis names types, its calls.
const functions = new Map();
for (const source of text.split(/\n(?= \(func )/).slice(1)) {
  const header = /^ \(func \$(\S+)((?: \(param [^)]*\))*)(?: \(result ([^)]*)\))?/.exec(source);
  const params = header[2].replace(/\(param (?:\$\S+ )?/g, '').replace(/[()]/g, '').trim().split(/\s+/).filter(Boolean);
  const type = `${params.length ? params.join('_') : 'none'}_=>_${header[3]?.trim().replace(/\s+/g, '_') ?? 'none'}`;
  functions.set(header[1], {
    type,
    direct: new Set([...source.matchAll(/\(call \$(\S+?)[\s)]/g)].map((match) => match[1])),
    indirect: new Set([...source.matchAll(/\(call_indirect (?:\$\S+ )?\(type \$(\S+?)\)/g)].map((match) => match[1])),
  });
}
const table = new Set(
  [...text.matchAll(/^ \(elem [^\n]*/gm)].flatMap((line) => [...line[0].matchAll(/\$(\S+?)(?=[\s)])/g)].map((m) => m[1])),
);

const reaching = new Set();
const typesReaching = new Set();
for (let grown = true; grown; ) {
  grown = false;
  for (const [name, { type, direct, indirect }] of functions) {
    if (reaching.has(name)) continue;
    const reaches =
      direct.has(imported[1]) ||
      [...direct].some((callee) => reaching.has(callee)) ||
      [...indirect].some((callType) => typesReaching.has(callType));
    if (!reaches) continue;
    reaching.add(name);
    if (table.has(name)) typesReaching.add(type);
    grown = true;
  }
}
if (reaching.size === 0) throw new Error(`no function calls ${importName}`);
process.stdout.write([...reaching].map((name) => `${name}\n`).join(''));
