// SPDX-License-Identifier: MIT
// For the browser tests: the site folder served over HTTP from 127.0.0.1
// (a port the system picks), as a static web host serves it, and the check
// of its manifest against the files it names.
import assert from 'node:assert/strict';
import { readFileSync, readdirSync } from 'node:fs';
import { createServer } from 'node:http';
import { join } from 'node:path';

const kTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.webmanifest': 'application/manifest+json',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
};

// Serves `folder`: { url, checkManifest(manifest), close() }. Only the
// folder's own files, by name; "/" is index.html.
export async function serveSite(folder) {
  const files = new Set(readdirSync(folder));
  const server = createServer((request, response) => {
    const name = new URL(request.url, 'http://127.0.0.1').pathname.slice(1) || 'index.html';
    const type = kTypes[name.slice(name.lastIndexOf('.'))];
    if (!files.has(name) || !type) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'content-type': type, 'cache-control': 'no-cache' });
    response.end(readFileSync(join(folder, name)));
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  let closed = false;
  return {
    url: `http://127.0.0.1:${server.address().port}/`,
    checkManifest: (manifest) => checkManifest(folder, files, manifest),
    close: async () => {
      if (closed) return;
      closed = true;
      server.closeAllConnections?.();
      await new Promise((resolve) => server.close(resolve));
    },
  };
}

// The manifest names the page in Polish, opens it standalone from the
// folder, and each icon is a file of the folder of the size it says.
// Returns the icons' sizes.
function checkManifest(folder, files, manifest) {
  assert.equal(manifest.lang, 'pl');
  assert.equal(manifest.display, 'standalone');
  assert.match(manifest.name, /długości/);
  assert.ok(files.has(manifest.start_url.replace(/^\.\//, '')), manifest.start_url);
  return manifest.icons.map(({ src, sizes, type }) => {
    assert.ok(files.has(src), `${src} is in the folder`);
    const bytes = readFileSync(join(folder, src));
    if (type === 'image/png') {
      assert.equal(bytes.subarray(1, 4).toString('latin1'), 'PNG', src);
      assert.equal(`${bytes.readUInt32BE(16)}x${bytes.readUInt32BE(20)}`, sizes, src);
    } else {
      assert.equal(type, 'image/svg+xml', src);
      assert.equal(sizes, 'any', src);
      assert.match(bytes.toString('utf8'), /<svg[^>]*xmlns="http:\/\/www\.w3\.org\/2000\/svg"/, src);
    }
    return sizes;
  });
}
