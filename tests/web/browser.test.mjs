// The page in a real browser: Debian's Chromium, headless, driven by
// playwright-core (tests/web/package-lock.json), on a local python3 -m
// http.server. A whole game is played with the keyboard alone; the five's
// line, the foul's name and the first player's forbidden points (against
// the referee, run here under Node) are drawn; the heat map shows the
// engine's root scores; size and side changes start new games; SGF files go
// out and come back; the page reloads with its server gone; axe-core finds
// no serious fault; nothing is logged as an error; and a site that cannot
// load the engine says so. Positions come from the address wherever the
// engine's random tie-breaks would make a scripted game differ.
//
//   CHROMIUM=/usr/bin/chromium LANTHOR_WEB_ROOT=build/emscripten/site \
//   LANTHOR_TEST_OUTPUT=build/emscripten/tests/web node --test tests/web/browser.test.mjs
//
// Screenshots go to $LANTHOR_TEST_OUTPUT: phone-375x740.png,
// desktop-1400x900.png and finished-game.png.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { copyFile, mkdir, mkdtemp, readFile, rm, symlink, writeFile } from 'node:fs/promises';
import { createRequire } from 'node:module';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { findChromium } from './chromium.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const webRoot = path.resolve(process.env.LANTHOR_WEB_ROOT ?? path.join(here, '../../build/emscripten/site'));
const outputDir = path.resolve(process.env.LANTHOR_TEST_OUTPUT ?? path.join(here, '../../build/emscripten/tests/web'));
const PAGE_FILES = ['index.html', 'app.js', 'board-view.js', 'score-chart.js', 'sgf.js', 'engine-client.js',
    'engine-worker.js', 'foul-guard.js', 'style.css'];
const ANSWER_MS = 10000; // the longest wait for any answer of the engine
const FOULS = ['overline', 'doubleThree', 'doubleFour'];

const chromiumPath = findChromium();
let playwright = null;
let axePath = null;
try {
    playwright = await import('playwright-core');
    axePath = createRequire(import.meta.url).resolve('axe-core/axe.min.js');
} catch {
    // reported by the skip below
}
const skip = !chromiumPath ? 'SKIPPED: no chromium on PATH and no CHROMIUM setting'
    : !playwright || !axePath ? 'SKIPPED: playwright-core or axe-core is not installed (cd tests/web && npm ci)'
        : false;

// The engine under Node, to check what the page shows.
const { loadEngine, SCORE_MIN } = await import(pathToFileURL(path.join(webRoot, 'lanthor', 'lanthor.mjs')));
const engine = await loadEngine();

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
        for (const file of ['lanthor.mjs', 'constants.mjs', 'lanthor_f32.mjs', 'lanthor_f32.wasm']) {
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
    await mkdir(outputDir, { recursive: true });
});

after(async () => {
    await browser?.close();
    site?.server.kill();
    if (sitesRoot) {
        await rm(sitesRoot, { recursive: true, force: true });
    }
});

const game = () => `${site.base}/game/index.html`;
const point = (x, y) => `#board .point[data-x="${x}"][data-y="${y}"]`;
const count = (page, player) => page.locator(`#board .stone.p${player}`).count();
const cellName = (x, y) => `${String.fromCharCode(97 + x)}${y + 1}`;

// A page in a context of its own (its own storage and service worker) that
// records every error it logs; page.errors is checked at the end.
async function openPage(options = {}) {
    const context = await browser.newContext({ viewport: { width: 900, height: 900 }, ...options });
    const page = await context.newPage();
    page.errors = [];
    page.on('console', (message) => {
        if (message.type() === 'error') page.errors.push(message.text());
    });
    page.on('pageerror', (error) => page.errors.push(error.message));
    return page;
}

async function closePage(page) {
    assert.deepEqual(page.errors, []);
    await page.context().close();
}

function waitForStones(page, player, n) {
    return page.waitForFunction(([p, wanted]) => document.querySelectorAll(`#board .stone.p${p}`).length === wanted,
        [player, n], { timeout: ANSWER_MS });
}

function waitForStatus(page, text) {
    return page.waitForFunction((wanted) => document.getElementById('status').textContent.includes(wanted),
        text, { timeout: ANSWER_MS });
}

const statusText = (page) => page.locator('#status').textContent();

// Every question about the position answered: the forbidden points, the
// scores and the chart are drawn.
const settled = (page) => page.locator('#board[aria-busy="false"]').waitFor({ timeout: ANSWER_MS });

// The position of an address as the engine sees it.
function boardOf(size, names) {
    const cells = new Int32Array(size * size);
    names.forEach((name, k) => {
        const x = name.charCodeAt(0) - 97;
        const y = Number(name.slice(1)) - 1;
        cells[x + y * size] = k % 2 === 0 ? 1 : 2;
    });
    return cells;
}

async function cellsWith(page, selector) {
    return page.locator(selector).evaluateAll((points) =>
        points.map((p) => [Number(p.dataset.x), Number(p.dataset.y), p.dataset.foul ?? p.dataset.score]));
}

test('a whole game with the keyboard alone', { skip }, async () => {
    const page = await openPage();
    await page.goto(`${game()}#size=7&you=x`);
    await waitForStatus(page, 'Your move (X).');
    await settled(page);
    // The board is the first stop of Tab: its cursor cell takes the focus.
    await page.keyboard.press('Tab');
    const focused = () => page.evaluate(() => {
        const p = document.activeElement;
        return p?.classList.contains('point') ? [Number(p.dataset.x), Number(p.dataset.y)] : null;
    });
    assert.deepEqual(await focused(), [3, 3]);
    assert.equal(await page.locator('#board .cursor').isVisible(), true);
    for (const [keys, expected] of [[['ArrowRight', 'ArrowDown'], [4, 4]], [['Home'], [0, 4]], [['End'], [6, 4]],
        [['PageUp'], [6, 0]], [['PageDown'], [6, 6]], [['Control+Home'], [0, 0]], [['Control+End'], [6, 6]],
        [['ArrowRight'], [6, 6]]]) {
        for (const key of keys) await page.keyboard.press(key);
        assert.deepEqual(await focused(), expected, keys.join(' '));
    }
    // Each turn: the cursor walks to the free cell nearest the centre that
    // is no foul, and Enter or Space plays it.
    for (let turn = 0; turn < 25; ++turn) {
        if (/wins|Draw/.test(await statusText(page))) break;
        const free = await page.locator('#board .point.empty:not([data-foul])').evaluateAll((points) =>
            points.map((p) => [Number(p.dataset.x), Number(p.dataset.y)]));
        const [tx, ty] = free.sort((p, q) => Math.hypot(p[0] - 3, p[1] - 3) - Math.hypot(q[0] - 3, q[1] - 3))[0];
        let [cx, cy] = await focused();
        for (; cx < tx; ++cx) await page.keyboard.press('ArrowRight');
        for (; cx > tx; --cx) await page.keyboard.press('ArrowLeft');
        for (; cy < ty; ++cy) await page.keyboard.press('ArrowDown');
        for (; cy > ty; --cy) await page.keyboard.press('ArrowUp');
        const before = await count(page, 1);
        await page.keyboard.press(turn % 2 === 0 ? 'Enter' : 'Space');
        await waitForStones(page, 1, before + 1);
        await page.waitForFunction(() => /Your move|wins|Draw/.test(document.getElementById('status').textContent),
            null, { timeout: ANSWER_MS });
        await settled(page);
    }
    assert.match(await statusText(page), /^(You win|lanthor wins|Draw)/);
    await closePage(page);
});

test('the end of a game: the five\'s line, the foul\'s name, the verdict in the player\'s words', { skip }, async () => {
    const page = await openPage();
    // X to play: five wins.
    await page.goto(`${game()}#size=15&you=x&moves=d8,a1,e8,o1,f8,a15,g8,o15`);
    await waitForStatus(page, 'Your move (X).');
    await page.click(point(7, 7));
    await waitForStatus(page, 'You win: five in a row.');
    const five = page.locator('#board .five');
    assert.deepEqual([await five.getAttribute('data-from'), await five.getAttribute('data-to')], ['d8', 'h8']);
    await page.click(point(10, 10));
    assert.equal(await count(page, 1), 5, 'a finished game takes no more moves');

    // O holding an open four: whatever X plays elsewhere, the engine wins.
    await page.goto(`${game()}#size=15&you=x&moves=h8,b3,m12,c3,m2,d3,b12,e3`);
    await waitForStatus(page, 'Your move (X).');
    await page.click(point(13, 13));
    await waitForStatus(page, 'lanthor wins: five in a row.');
    assert.equal(await count(page, 2), 5);
    const run = `${await five.getAttribute('data-from')}-${await five.getAttribute('data-to')}`;
    assert.match(run, /^(a3-e3|b3-f3)$/);
    await page.screenshot({ path: path.join(outputDir, 'finished-game.png') });

    // The engine as X does not play the foul that would stop O's four (the
    // brain's own fixture), though O then wins there.
    await page.goto(`${game()}#size=15&you=o&moves=h6,o1,h7,d8,c8,e8,i9,f8,j10,g8`);
    await waitForStones(page, 1, 6);
    assert.equal(await page.locator(`${point(7, 7)}.empty`).count(), 1, 'h8 is a double three for X');
    await page.click(point(7, 7));
    await waitForStatus(page, 'You win: five in a row.');
    await closePage(page);
});

test('forbidden points: marked as the referee says, hidden on request, played only when confirmed', { skip }, async () => {
    const page = await openPage();
    const names = ['f8', 'a1', 'g8', 'o1', 'h6', 'a15', 'h7', 'o15', 'j6', 'n14', 'j7', 'm14'];
    await page.goto(`${game()}#size=15&you=x&moves=${names.join(',')}`);
    await waitForStatus(page, 'Your move (X).');
    await page.locator('#board .point[data-foul]').first().waitFor({ timeout: ANSWER_MS });
    const cells = boardOf(15, names);
    const expected = [];
    for (let i = 0; i < cells.length; ++i) {
        const verdict = cells[i] === 0 ? engine.gameEnd(cells, 15, { x: i % 15, y: Math.floor(i / 15), player: 1 }) : 'taken';
        if (FOULS.includes(verdict)) expected.push([i % 15, Math.floor(i / 15), verdict]);
    }
    assert.ok(expected.length >= 2, 'the fixture has fouls to show');
    assert.deepEqual(await cellsWith(page, '#board .point[data-foul]'), expected);
    assert.equal(await page.locator('#board .forbidden').count(), expected.length);

    // Hidden: no marks, but a click on a foul still asks.
    await page.uncheck('#show-fouls');
    assert.equal(await page.locator('#board .forbidden').count(), 0);
    await page.click(point(7, 7));
    const dialog = page.locator('#ask');
    await dialog.waitFor({ state: 'visible' });
    assert.match(await page.locator('#ask-text').textContent(), /^h8 is a double three for X/);
    await page.click('#ask-no');
    assert.equal(await count(page, 1), 6, 'declined: nothing played');
    await page.click(point(7, 7));
    await page.click('#ask-yes');
    await waitForStatus(page, 'lanthor wins: your X at h8 is a double three, a foul.');
    assert.equal(await page.locator('#board .foul-name').textContent(), 'double three');
    assert.equal(await page.locator('#status').getAttribute('data-verdict'), 'doubleThree');
    await closePage(page);
});

test('analysis: the heat map is the engine\'s root scores, the chart follows the game and undo', { skip }, async () => {
    const page = await openPage();
    const names = ['h8', 'i9', 'h9', 'i10', 'h10', 'i11'];
    await page.goto(`${game()}#size=15&you=x&moves=${names.join(',')}`);
    await waitForStatus(page, 'Your move (X).');
    await page.check('#analysis');
    await page.locator('#board .point[data-score]').first().waitFor({ timeout: ANSWER_MS });
    const cells = boardOf(15, names);
    const scores = engine.rootScores(cells, 15, { x: 8, y: 10, scope: 100, player: 1 });
    const expected = [];
    scores.forEach((s, i) => {
        if (s !== SCORE_MIN) expected.push([i % 15, Math.floor(i / 15), String(s)]);
    });
    assert.ok(expected.length > 20);
    assert.deepEqual(await cellsWith(page, '#board .point[data-score]'), expected);
    const top = Math.max(...expected.map((e) => Number(e[2])));
    const best = expected.filter((e) => Number(e[2]) === top).map(([x, y]) => [x, y]);
    assert.deepEqual(await page.locator('#board .best').evaluateAll((marks) =>
        marks.map((m) => [Number(m.dataset.x), Number(m.dataset.y)])), best);
    // The score of a cell on hover and on focus.
    const [hx, hy, hs] = expected[0];
    await page.hover(point(hx, hy));
    assert.equal(await page.locator('#cell-info').textContent(), `${cellName(hx, hy)}: score ${hs}`);
    await page.focus(point(best[0][0], best[0][1]));
    assert.equal(await page.locator('#cell-info').textContent(),
        `${cellName(best[0][0], best[0][1])}: score ${top} (best)`);

    // One chart point per move; a move and its reply add two, undo takes them away.
    const dots = (n) => page.waitForFunction((wanted) => document.querySelectorAll('#chart .dot').length === wanted,
        n, { timeout: ANSWER_MS });
    await dots(6);
    await page.click(point(7, 10));
    await waitForStones(page, 2, 4);
    await dots(8);
    await page.click('#undo');
    await dots(6);
    await settled(page);
    assert.deepEqual(await cellsWith(page, '#board .point[data-score]'), expected);

    // The easy strength: the narrow scope's scores.
    await page.selectOption('#strength', { label: 'Easy: sees only around the last move' });
    await settled(page);
    const narrow = [];
    engine.rootScores(cells, 15, { x: 8, y: 10, scope: 5, player: 1 }).forEach((s, i) => {
        if (s !== SCORE_MIN) narrow.push([i % 15, Math.floor(i / 15), String(s)]);
    });
    assert.notDeepEqual(narrow, expected);
    assert.deepEqual(await cellsWith(page, '#board .point[data-score]'), narrow);
    await closePage(page);
});

test('settings act: size and side start new games, asking during one; strength and move numbers', { skip }, async () => {
    const page = await openPage();
    await page.goto(game());
    await waitForStatus(page, 'Your move (X).');
    // No game under way: a new size starts at once.
    await page.selectOption('#size', '9');
    await page.waitForFunction(() => document.querySelectorAll('#board .point').length === 81);
    await page.click(point(4, 4));
    await waitForStones(page, 2, 1);
    // Under way: asked first; "keep playing" keeps the game and the select.
    await page.selectOption('#side', '2');
    await page.locator('#ask').waitFor({ state: 'visible' });
    await page.click('#ask-no');
    await page.waitForFunction(() => document.getElementById('side').value === '1');
    assert.equal(await count(page, 1), 1);
    await page.selectOption('#side', '2');
    await page.click('#ask-yes');
    // As O: the engine opens in the centre.
    await waitForStatus(page, 'Your move (O).');
    assert.equal(await count(page, 1), 1);
    assert.equal(await count(page, 2), 0);
    assert.match(page.url(), /#size=9&you=o&moves=e5$/);

    await page.selectOption('#strength', '5');
    await page.click(point(3, 3));
    await waitForStones(page, 1, 2);
    assert.equal(await page.evaluate(() => JSON.parse(localStorage.getItem('lanthor-settings')).scope), 5);
    await page.check('#numbers');
    assert.deepEqual(await page.locator('#board .number').allTextContents(), ['1', '2', '3']);
    await closePage(page);
});

test('SGF: download, open by the picker and by a drop, a broken file refused; copy link', { skip }, async () => {
    const page = await openPage();
    await page.context().grantPermissions(['clipboard-read', 'clipboard-write']);
    const names = 'h8,i9,h9,i10,h10,i11';
    await page.goto(`${game()}#size=15&you=x&moves=${names}`);
    await waitForStatus(page, 'Your move (X).');
    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#download')]);
    const file = path.join(outputDir, 'downloaded.sgf');
    await download.saveAs(file);
    const text = await readFile(file, 'utf8');
    assert.match(text, /^\(;FF\[4\]GM\[4\]CA\[UTF-8\]AP\[lanthor-web:[\d.]+\]SZ\[15\]\nPB\[you\]PW\[lanthor\]/);
    assert.match(text, /\n;B\[hh\];W\[ii\];B\[hi\];W\[ij\];B\[hj\];W\[ik\]\)\n$/);

    await page.click('#new-game');
    await page.waitForFunction(() => location.hash === '#size=15&you=x');
    await page.setInputFiles('#open', file);
    await page.waitForFunction((wanted) => location.hash.endsWith(wanted), `moves=${names}`, { timeout: ANSWER_MS });
    assert.equal(await count(page, 1), 3);

    // A broken file: the reason, and the game stays.
    const broken = path.join(outputDir, 'broken.sgf');
    await writeFile(broken, '(;GM[4]SZ[9];B[ee];B[ff])');
    await page.setInputFiles('#open', broken);
    await page.locator('#error').waitFor({ state: 'visible' });
    assert.match(await page.locator('#error').textContent(),
        /^broken\.sgf cannot be opened: move 2 is black out of turn/);
    assert.equal(await count(page, 1), 3);

    // Dropped on the page: a 9 x 9 record.
    await page.evaluate((sgf) => {
        const transfer = new DataTransfer();
        transfer.items.add(new File([sgf], 'dropped.sgf'));
        for (const type of ['dragover', 'drop']) {
            document.getElementById('board').dispatchEvent(new DragEvent(type, { dataTransfer: transfer, bubbles: true }));
        }
    }, '(;FF[4]GM[4]SZ[9];B[ee];W[dd])');
    await page.waitForFunction(() => location.hash === '#size=9&you=x&moves=e5,d4', null, { timeout: ANSWER_MS });
    assert.equal(await page.locator('#error').isHidden(), true);

    await page.click('#copy-link');
    assert.equal(await page.evaluate(() => navigator.clipboard.readText()), page.url());
    await closePage(page);
});

test('offline: the page installs, and after one visit reloads and plays with its server gone', { skip }, async () => {
    const own = await startServer(webRoot);
    const page = await openPage();
    try {
        await page.goto(`${own.base}/`);
        await waitForStatus(page, 'Your move (X).');
        await page.evaluate(async () => {
            await navigator.serviceWorker.ready;
            const manifest = await (await fetch(document.querySelector('link[rel=manifest]').href)).json();
            if (!manifest.icons?.length || manifest.display !== 'standalone') throw new Error('manifest');
        });
        await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
        // Installable, as Chromium judges it; a test browser's profile is
        // always off the record, which alone keeps it from installing.
        const cdp = await page.context().newCDPSession(page);
        const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
        assert.deepEqual(installabilityErrors.map((e) => e.errorId).filter((id) => id !== 'in-incognito'), []);
    } finally {
        own.server.kill();
    }
    await new Promise((resolve) => own.server.once('exit', resolve));
    await page.reload();
    await waitForStatus(page, 'Your move (X).');
    await page.click(point(7, 7));
    await waitForStones(page, 2, 1);
    await closePage(page);
});

test('accessibility: axe-core finds no serious or critical violation', { skip }, async () => {
    const page = await openPage();
    await page.goto(`${game()}#size=15&you=x&moves=f8,a1,g8,o1,h6,a15,h7,o15`);
    await waitForStatus(page, 'Your move (X).');
    await page.check('#analysis');
    await page.check('#numbers');
    await page.locator('#board .point[data-score]').first().waitFor({ timeout: ANSWER_MS });
    await page.addScriptTag({ path: axePath });
    const violations = await page.evaluate(async () => (await window.axe.run(document)).violations
        .filter((v) => v.impact === 'serious' || v.impact === 'critical')
        .map((v) => `${v.id}: ${v.help} (${v.nodes.length}) ${v.nodes[0]?.target}`));
    assert.deepEqual(violations, []);
    await closePage(page);
});

test('phone and desktop: the board fills the screen; on small cells a tap shows a ghost first', { skip }, async (t) => {
    const position = '#size=15&you=x&moves=h8,i9,h9,i10,h10,i11,g9,j10';
    const shots = [];
    for (const [width, height, mobile] of [[375, 740, true], [1400, 900, false]]) {
        const page = await openPage({ viewport: { width, height }, hasTouch: mobile, isMobile: mobile });
        await page.goto(`${game()}${position}`);
        await waitForStatus(page, 'Your move (X).');
        await page.check('#analysis');
        await page.locator('#board .point[data-score]').first().waitFor({ timeout: ANSWER_MS });
        const box = await page.locator('#board').boundingBox();
        const edge = Math.min(width, height);
        assert.ok(box.width >= edge - 40 && box.width <= edge && box.height === box.width,
            `${width} x ${height}: a board of ${box.width} px`);
        assert.ok(box.x >= 0 && box.x + box.width <= width, 'the board is on the screen');
        const file = path.join(outputDir, `${mobile ? 'phone' : 'desktop'}-${width}x${height}.png`);
        await page.screenshot({ path: file });
        shots.push(file);
        if (mobile) {
            // 26 x 26 on a phone: cells of about 13 px.
            await page.goto(`${game()}#size=26&you=x`);
            await page.waitForFunction(() => document.querySelectorAll('#board .point').length === 676);
            await waitForStatus(page, 'Your move (X).');
            await page.tap(point(13, 13));
            assert.equal(await page.locator('#board .ghost').count(), 1);
            assert.equal(await count(page, 1), 0);
            await page.tap(point(13, 13));
            await waitForStones(page, 2, 1);
            assert.equal(await page.locator('#board .ghost').count(), 0);
            // Turned off, one tap plays.
            await page.uncheck('#two-tap');
            const free = await page.locator('#board .point.empty').first();
            await free.tap();
            await waitForStones(page, 2, 2);
        }
        await closePage(page);
    }
    t.diagnostic(`screenshots: ${shots.join(' ')}`);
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
