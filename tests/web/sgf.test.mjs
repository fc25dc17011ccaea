// The page's SGF reader and writer (web/sgf.js) under Node: the shared
// table of records in tests/sgf (manifest.txt says what each file loads as,
// or why it is refused), replayed by the engine's own referee from the
// built package, and games written by the page read back the same.
//
//   LANTHOR_WEB_ROOT=build/emscripten/site node --test tests/web/sgf.test.mjs
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import path from 'node:path';
import { before, test } from 'node:test';
import { fileURLToPath, pathToFileURL } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const webRoot = process.env.LANTHOR_WEB_ROOT ?? path.join(here, '../../build/emscripten/site');
const tableDir = path.join(here, '../sgf');
const { loadEngine } = await import(pathToFileURL(path.join(webRoot, 'lanthor', 'lanthor.mjs')));
const { loadSgf, readSgf, toSgf, SgfError } = await import(pathToFileURL(path.join(webRoot, 'sgf.js')));

const SIZES = { minSize: 5, maxSize: 26 };
let engine;
let load;

before(async () => {
    engine = await loadEngine();
    const judge = (cells, size, x, y, player) => engine.gameEnd(cells, size, { x, y, player });
    load = (text) => loadSgf(text, { ...SIZES, judge });
});

// manifest.txt: "FILE loads SIZE x,y ..." or "FILE refused KIND".
async function table() {
    const text = await readFile(path.join(tableDir, 'manifest.txt'), 'utf8');
    return text.split('\n').filter((line) => line.trim() && !line.startsWith('#')).map((line) => {
        const [file, outcome, ...rest] = line.trim().split(/\s+/);
        if (outcome === 'loads') {
            const [size, ...moves] = rest;
            return { file, size: Number(size), moves: moves.map((m) => {
                const [x, y] = m.split(',').map(Number);
                return { x, y };
            }) };
        }
        assert.equal(outcome, 'refused', line);
        return { file, kind: rest[0] };
    });
}

const readRecord = (file) => readFile(path.join(tableDir, file), 'utf8');

test('every record of the shared table loads as the table says, or is refused for its reason', async () => {
    const cases = await table();
    assert.ok(cases.length > 0);
    for (const expected of cases) {
        const text = await readRecord(expected.file);
        if (expected.kind) {
            await assert.rejects(load(text), (error) => {
                assert.ok(error instanceof SgfError, `${expected.file}: ${error}`);
                assert.equal(error.kind, expected.kind, `${expected.file}: ${error.message}`);
                assert.match(error.message, /^[\x20-\x7e]+$/, `${expected.file}: a message fit to show`);
                return true;
            }, expected.file);
        } else {
            const game = await load(text);
            assert.deepEqual({ size: game.size, moves: game.moves }, { size: expected.size, moves: expected.moves },
                expected.file);
        }
    }
});

test('what loads is written in the terminal game\'s form and reads back the same', async () => {
    for (const expected of (await table()).filter((c) => !c.kind)) {
        const game = await load(await readRecord(expected.file));
        const text = toSgf({ ...game, black: 'you', white: 'lanthor' });
        assert.match(text, /^\(;FF\[4\]GM\[4\]CA\[UTF-8\]AP\[lanthor-web:[\d.]+\]SZ\[\d+\]\n/, expected.file);
        assert.deepEqual(await load(text), game, expected.file);
    }
});

test('a written game: its moves as B and W points, its result, and names escaped', () => {
    const moves = [{ x: 7, y: 7 }, { x: 8, y: 6 }, { x: 7, y: 8 }, { x: 7, y: 6 }];
    const text = toSgf({ size: 15, moves, verdict: 'doubleThree', black: 'you', white: 'a]b\\c' });
    assert.match(text, /PB\[you\]PW\[a\\\]b\\\\c\]RE\[W\+F\]/);
    assert.match(text, /\n;B\[hh\];W\[ig\];B\[hi\];W\[hg\]\)\n$/);
    assert.match(text, /a double three, a foul: the second player \(O\) wins\.\]/);
    assert.equal(readSgf(text, SIZES).moves.length, 4);
    // An unfinished game has no result; the terminal game's file reads the same.
    assert.doesNotMatch(toSgf({ size: 9, moves: [] }), /RE\[/);
});

test('outside input: what a reader must never take', async () => {
    const refused = [
        ['', 'syntax'],
        ['(;GM[4]SZ[9];B[ee]', 'syntax'],
        ['(;GM[4]SZ[9];B[ee', 'syntax'],
        ['(;GM[1]SZ[19];B[dd])', 'game-type'],
        ['(;GM[4]SZ[27];B[aa])', 'size'],
        ['(;GM[4]SZ[-9])', 'size'],
        ['(;GM[4]SZ[99999999999999999999])', 'size'],
        ['(;GM[4]SZ[9];B[\u0007\u001b])', 'point'],
        [`${'('.repeat(2000)};B[aa]${')'.repeat(2000)}`, 'syntax'],
        ['x'.repeat((1 << 20) + 1), 'syntax'],
    ];
    for (const [text, kind] of refused) {
        await assert.rejects(load(text), (error) => error.kind === kind && /^[\x20-\x7e]+$/.test(error.message),
            JSON.stringify(text.slice(0, 40)));
    }
});
