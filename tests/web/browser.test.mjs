// The page in a real browser: Debian's Chromium, headless, driven by
// playwright-core (tests/web/package-lock.json), on a local python3 -m
// http.server. A game is played by clicks against the engine in its worker;
// a win, the engine's win and a foul are announced; undo, hint and a new
// game at another size work; the page logs no error; and a site that
// cannot load the engine says so.
//
//   CHROMIUM=/usr/bin/chromium LANTHOR_WEB_ROOT=build/emscripten/web \
//   LANTHOR_TEST_OUTPUT=build/emscripten/tests/web node --test tests/web/browser.test.mjs
//
// The screenshot of a finished game goes to $LANTHOR_TEST_OUTPUT/finished-game.png.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { accessSync, constants } from 'node:fs';
import { copyFile, mkdir, mkdtemp, rm, symlink } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const webRoot = path.resolve(process.env.LANTHOR_WEB_ROOT ?? path.join(here, '../../build/emscripten/web'));
const outputDir = path.resolve(process.env.LANTHOR_TEST_OUTPUT ?? path.join(here, '../../build/emscripten/tests/web'));
const PAGE_FILES = ['index.html', 'app.js', 'engine-worker.js', 'style.css'];
const ANSWER_MS = 10000; // the longest wait for any answer of the engine

function findChromium() {
    if (process.env.CHROMIUM) {
        return process.env.CHROMIUM;
    }
    for (const dir of (process.env.PATH ?? '').split(path.delimiter)) {
        for (const name of ['chromium', 'chromium-browser']) {
            try {
                accessSync(path.join(dir, name), constants.X_OK);
                return path.join(dir, name);
            } catch {
                // not in this directory
            }
        }
    }
    return null;
}

const chromiumPath = findChromium();
let playwright = null;
try {
    playwright = await import('playwright-core');
} catch {
    // reported by the skip below
}
const skip = !chromiumPath ? 'SKIPPED: no chromium on PATH and no CHROMIUM setting'
    : !playwright ? 'SKIPPED: playwright-core is not installed (cd tests/web && npm ci)' : false;

// A python3 http.server on a free loopback port, serving `root`.
async function startServer(root) {
    const server = spawn('python3', ['-u', '-m', 'http.server', '0', '--bind', '127.0.0.1', '--directory', root],
        { stdio: ['ignore', 'pipe', 'ignore'] });
    const port = await new Promise((resolve, reject) => {
        const timer = setTimeout(() => reject(new Error('http.server did not start')), 10000);
        let text = '';
        server.stdout.on('data', (chunk) => {
            text += chunk;
            const match = /port (\d+)/.exec(text);
            if (match) {
                clearTimeout(timer);
                resolve(Number(match[1]));
            }
        });
        server.on('exit', (code) => reject(new Error(`http.server exited with ${code}`)));
    });
    return { server, base: `http://127.0.0.1:${port}` };
}

// The site as built, and two broken copies: one without the .wasm file and
// one without the worker script.
async function makeSites() {
    const root = await mkdtemp(path.join(os.tmpdir(), 'lanthor-web-'));
    await symlink(webRoot, path.join(root, 'game'));
    for (const [name, missing] of [['no-wasm', 'lanthor_f32.wasm'], ['no-worker', 'engine-worker.js']]) {
        await mkdir(path.join(root, name, 'lanthor'), { recursive: true });
        for (const file of PAGE_FILES) {
            if (file !== missing) {
                await copyFile(path.join(webRoot, file), path.join(root, name, file));
            }
        }
        for (const file of ['lanthor.mjs', 'lanthor_f32.mjs', 'lanthor_f32.wasm']) {
            if (file !== missing) {
                await copyFile(path.join(webRoot, 'lanthor', file), path.join(root, name, 'lanthor', file));
            }
        }
    }
    return root;
}

let browser;
let site;
let sitesRoot;

before(async () => {
    if (skip) {
        return;
    }
    sitesRoot = await makeSites();
    site = await startServer(sitesRoot);
    browser = await playwright.chromium.launch({
        executablePath: chromiumPath,
        headless: true,
        // Playwright gives the browser a fresh profile; these keep it off the
        // network, which the page does not need.
        args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
            '--disable-component-update', '--disable-sync'],
    });
});

after(async () => {
    await browser?.close();
    site?.server.kill();
    if (sitesRoot) {
        await rm(sitesRoot, { recursive: true, force: true });
    }
});

const point = (x, y) => `#board .point[data-x="${x}"][data-y="${y}"]`;
const count = (page, player) => page.locator(`#board .stone.p${player}`).count();

async function stoneAt(page, player, index) {
    const stone = page.locator(`#board .stone.p${player}`).nth(index);
    return { x: Number(await stone.getAttribute('data-x')), y: Number(await stone.getAttribute('data-y')) };
}

function waitForStones(page, player, n) {
    return page.waitForFunction(([p, wanted]) => document.querySelectorAll(`#board .stone.p${p}`).length === wanted,
        [player, n], { timeout: ANSWER_MS });
}

function waitForStatus(page, text) {
    return page.waitForFunction((wanted) => document.getElementById('status').textContent.includes(wanted),
        text, { timeout: ANSWER_MS });
}

async function emptyCellNear(page, cells) {
    for (const [x, y] of cells) {
        if (await page.locator(`${point(x, y)}.empty`).count() === 1) {
            return [x, y];
        }
    }
    throw new Error('no empty cell left among the candidates');
}

test('a game in the browser', { skip }, async () => {
    const page = await browser.newPage({ viewport: { width: 800, height: 900 } });
    const errors = [];
    page.on('console', (message) => {
        if (message.type() === 'error') errors.push(message.text());
    });
    page.on('pageerror', (error) => errors.push(error.message));
    const game = `${site.base}/game/index.html`;

    // A new game on the default 15 x 15 board, the person playing X.
    await page.goto(game);
    await waitForStatus(page, 'Your move (X).');
    assert.equal(await page.locator('#board .point').count(), 225);

    // Three moves by clicks; the engine answers each on an empty cell, marks
    // it as the last move and says how long it thought.
    const near = [[7, 7], [8, 8], [6, 6], [8, 6], [6, 8], [9, 9], [5, 5], [9, 5], [5, 9]];
    for (let moves = 1; moves <= 3; ++moves) {
        const [x, y] = await emptyCellNear(page, near);
        await page.click(point(x, y));
        await waitForStones(page, 2, moves);
        const reply = await stoneAt(page, 2, moves - 1);
        assert.notDeepEqual(reply, { x, y });
        assert.equal(await count(page, 1), moves);
        const last = page.locator('#board .last');
        assert.deepEqual({ x: Number(await last.getAttribute('data-x')), y: Number(await last.getAttribute('data-y')) },
            reply);
        assert.match(await page.locator('#engine-info').textContent(), /^lanthor played [a-o]\d+ in [\d.]+ ms\.$/);
    }
    await waitForStatus(page, 'Your move (X).');
    assert.match(page.url(), /#size=15&you=x&moves=h8,[a-o]\d+(,[a-o]\d+){4}$/);

    // Undo takes back the person's move and the engine's reply.
    await page.click('#undo');
    await waitForStones(page, 1, 2);
    assert.equal(await count(page, 2), 2);

    // A hint marks an empty cell.
    await page.click('#hint');
    const hint = page.locator('#board .hint');
    await hint.waitFor({ timeout: ANSWER_MS });
    const hinted = point(await hint.getAttribute('data-x'), await hint.getAttribute('data-y'));
    assert.equal(await page.locator(`${hinted}.empty`).count(), 1);

    // A new game on 9 x 9 as O: the engine opens in the centre.
    await page.selectOption('#size', '9');
    await page.selectOption('#side', '2');
    await page.click('#new-game');
    await waitForStones(page, 1, 1);
    assert.equal(await page.locator('#board .point').count(), 81);
    assert.equal(await count(page, 2), 0);
    assert.deepEqual(await stoneAt(page, 1, 0), { x: 4, y: 4 });
    await waitForStatus(page, 'Your move (O).');
    await page.click(point(3, 3));
    await waitForStones(page, 1, 2);

    // Games from the address. X to play: five wins.
    await page.goto(`${game}#size=15&you=x&moves=d8,a1,e8,o1,f8,a15,g8,o15`);
    await waitForStones(page, 1, 4);
    await waitForStatus(page, 'Your move (X).');
    await page.click(point(7, 7));
    await waitForStatus(page, 'X wins with five in a row. You win.');
    await page.click(point(10, 10));
    assert.equal(await count(page, 1), 5, 'a finished game takes no more moves');

    // X making two open threes with one stone: the foul is named.
    await page.goto(`${game}#size=15&you=x&moves=f8,a1,g8,o1,h6,a15,h7,o15`);
    await waitForStones(page, 1, 4);
    await waitForStatus(page, 'Your move (X).');
    await page.click(point(7, 7));
    await waitForStatus(page, 'Foul by X: double three. O wins.');
    assert.equal(await page.locator('#status').getAttribute('data-verdict'), 'doubleThree');

    // O holding an open four: whatever X plays elsewhere, the engine wins.
    await page.goto(`${game}#size=15&you=x&moves=h8,b3,m12,c3,m2,d3,b12,e3`);
    await waitForStones(page, 2, 4);
    await waitForStatus(page, 'Your move (X).');
    await page.click(point(13, 13));
    await waitForStatus(page, 'O wins with five in a row. lanthor wins.');
    assert.equal(await count(page, 2), 5);

    await mkdir(outputDir, { recursive: true });
    await page.screenshot({ path: path.join(outputDir, 'finished-game.png') });
    assert.deepEqual(errors, []);
    await page.close();
});

test('a page whose engine cannot load says so', { skip }, async () => {
    for (const broken of ['no-wasm', 'no-worker']) {
        const page = await browser.newPage();
        await page.goto(`${site.base}/${broken}/index.html`);
        const error = page.locator('#error');
        await error.waitFor({ state: 'visible', timeout: ANSWER_MS });
        assert.match(await error.textContent(), /The engine could not be loaded/, broken);
        assert.equal(await page.locator('#status').textContent(), 'No engine.', broken);
        await page.click(point(7, 7));
        assert.equal(await count(page, 1), 0, broken);
        await page.close();
    }
});
