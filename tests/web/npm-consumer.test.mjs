// The npm package as a user gets it: `npm pack` of the built package folder,
// installed from that tarball into a fresh project (no registry is asked: the
// package has no dependencies), then imported by its name under Node and, in
// headless Chromium, by a page without a bundler through an import map.
//
//   LANTHOR_WEB_ROOT=build/emscripten/site [CHROMIUM=...] node --test tests/web/npm-consumer.test.mjs
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { mkdtemp, readFile, readdir, rm, writeFile } from 'node:fs/promises';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import { findChromium } from './chromium.mjs';

const run = promisify(execFile);
const here = path.dirname(fileURLToPath(import.meta.url));
const webRoot = path.resolve(process.env.LANTHOR_WEB_ROOT ?? path.join(here, '../../build/emscripten/site'));
const packageDir = path.join(webRoot, 'lanthor');
// Offline: a dependency-free tarball needs no registry, and none is asked.
const npmFlags = ['--offline', '--no-audit', '--no-fund', '--loglevel=error'];

// The 9x9 position of the engine's own tests; the first player's best cell is (5, 6).
const EXAMPLE = [[4, 4, 1], [3, 3, 1], [4, 5, 1], [5, 4, 2], [5, 5, 2], [3, 5, 2]];
const CONSUMER = `import { loadEngine, FIRST_PLAYER } from 'lanthor-f32';
const engine = await loadEngine();
const board = new Int32Array(81);
for (const [x, y, v] of ${JSON.stringify(EXAMPLE)}) board[x + y * 9] = v;
const move = engine.bestMove(board, 9, { x: 4, y: 4, player: FIRST_PLAYER });
const verdict = engine.gameEnd(board, 9, { x: move.x, y: move.y });
`;

let work;
let project;
let tarball;

before(async () => {
    work = await mkdtemp(path.join(os.tmpdir(), 'lanthor-npm-'));
    await run('npm', ['pack', '--pack-destination', work, ...npmFlags], { cwd: packageDir });
    const packed = (await readdir(work)).filter((name) => name.endsWith('.tgz'));
    assert.equal(packed.length, 1, `npm pack made ${packed.join(', ') || 'nothing'}`);
    tarball = path.join(work, packed[0]);
    project = path.join(work, 'consumer');
    await run('mkdir', [project]);
    await writeFile(path.join(project, 'package.json'),
        JSON.stringify({ name: 'consumer', version: '0.0.0', private: true, type: 'module' }));
    await run('npm', ['install', tarball, ...npmFlags], { cwd: project });
});

after(async () => {
    if (work) {
        await rm(work, { recursive: true, force: true });
    }
});

test('the tarball holds the module, its types and the licence, with the package metadata', async () => {
    const { stdout } = await run('tar', ['tzf', tarball]);
    const files = stdout.trim().split('\n').sort();
    assert.deepEqual(files, ['LICENSE', 'constants.mjs', 'lanthor.d.ts', 'lanthor.mjs', 'lanthor_f32.mjs',
        'lanthor_f32.wasm', 'package.json'].map((name) => `package/${name}`));
    const installed = JSON.parse(await readFile(
        path.join(project, 'node_modules', 'lanthor-f32', 'package.json'), 'utf8'));
    assert.equal(installed.license, 'MIT');
    assert.ok(installed.repository?.url, 'no repository');
    assert.ok(installed.keywords?.includes('gomoku'), 'no keywords');
    assert.ok(installed.engines?.node, 'no engines.node');
    assert.deepEqual(installed.dependencies ?? {}, {});
});

test('Node imports the installed package by its name', async () => {
    const script = path.join(project, 'consumer.mjs');
    await writeFile(script, `${CONSUMER}console.log(JSON.stringify({ move, verdict }));\n`);
    const { stdout } = await run(process.execPath, [script], { cwd: project });
    assert.deepEqual(JSON.parse(stdout), { move: { x: 5, y: 6 }, verdict: 'gameOn' });
});

const chromiumPath = findChromium();
let playwright = null;
try {
    playwright = await import('playwright-core');
} catch {
    // reported by the skip below
}
const browserSkip = !chromiumPath ? 'SKIPPED: no chromium on PATH and no CHROMIUM setting'
    : !playwright ? 'SKIPPED: playwright-core is not installed (cd tests/web && npm ci)' : false;

test('a page without a bundler imports it by name through an import map', { skip: browserSkip }, async () => {
    await writeFile(path.join(project, 'index.html'), `<!doctype html>
<html lang="en"><head><meta charset="utf-8"><title>consumer</title>
<script type="importmap">{ "imports": { "lanthor-f32": "./node_modules/lanthor-f32/lanthor.mjs" } }</script>
<script type="module">
${CONSUMER}
document.body.dataset.answer = JSON.stringify({ move, verdict });
</script></head><body></body></html>
`);
    const types = { '.html': 'text/html', '.mjs': 'text/javascript', '.wasm': 'application/wasm' };
    const server = http.createServer(async (request, response) => {
        const file = path.join(project, decodeURIComponent(new URL(request.url, 'http://x').pathname));
        try {
            const body = await readFile(file.endsWith(path.sep) ? path.join(file, 'index.html') : file);
            response.writeHead(200, { 'content-type': types[path.extname(file)] ?? 'application/octet-stream' });
            response.end(body);
        } catch {
            response.writeHead(404).end();
        }
    });
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
    const browser = await playwright.chromium.launch({ executablePath: chromiumPath, args: ['--no-sandbox'] });
    try {
        const page = await browser.newPage();
        const errors = [];
        page.on('pageerror', (error) => errors.push(error.message));
        await page.goto(`http://127.0.0.1:${server.address().port}/index.html`);
        const answer = await page.waitForFunction(() => document.body.dataset.answer, null, { timeout: 20000 });
        assert.deepEqual(JSON.parse(await answer.jsonValue()), { move: { x: 5, y: 6 }, verdict: 'gameOn' });
        assert.deepEqual(errors, []);
    } finally {
        await browser.close();
        server.close();
    }
});
