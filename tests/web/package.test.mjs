// The JavaScript package over the WebAssembly module, under Node.js:
//   node --test tests/web/package.test.mjs
// with LANTHOR_WEB_ROOT naming the built site (CTest sets it; by default
// build/emscripten/site). The exports are checked against the library's one
// list, src/boundary/exports.txt.
import assert from 'node:assert/strict';
import { readdir, readFile } from 'node:fs/promises';
import path from 'node:path';
import { describe, test, before } from 'node:test';
import { fileURLToPath, pathToFileURL } from 'node:url';

import { boardFromRows, placeLine } from './boards.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const webRoot = process.env.LANTHOR_WEB_ROOT ?? path.join(here, '../../build/emscripten/site');
const packageDir = path.join(webRoot, 'lanthor');
const exportsFile = path.join(here, '../../src/boundary/exports.txt');
const lanthor = await import(pathToFileURL(path.join(packageDir, 'lanthor.mjs')));
const { loadEngine, GAME_STATUS, MAX_SIZE, SCORE_BOUND, SCORE_MIN } = lanthor;

const INT32_MIN = -(2 ** 31);
const INT32_MAX = 2 ** 31 - 1;

// The 9x9 position of the engine's own tests: first-player stones at (4,4),
// (3,3), (4,5), second-player stones at (5,4), (5,5), (3,5).
const EXAMPLE_ROWS = ['.........', '.........', '.........', '...X.....', '....XO...',
    '...OXO...', '.........', '.........', '.........'];

let engine;
before(async () => {
    engine = await loadEngine();
});

const xy = (size, index) => ({ x: index % size, y: Math.floor(index / size) });

describe('the entry points on the worked examples', () => {
    test('bestMove: the centre of an empty board, null on a full one', () => {
        for (const [size, index] of [[15, 112], [2, 3], [1, 0]]) {
            assert.deepEqual(engine.bestMove(new Int32Array(size * size), size, { player: 1 }),
                xy(size, index), `size ${size}`);
        }
        const full = boardFromRows(['XOX', 'OXO', 'OXO']);
        assert.equal(engine.bestMove(full.cells, 3, { x: 1, y: 1, player: 2 }), null);
    });

    test('bestMove: the example position, from an Int32Array and from a plain array', () => {
        for (const [scope, player, index] of [[9, 1, 59], [3, 1, 31], [3, 2, 32]]) {
            const { cells } = boardFromRows(EXAMPLE_ROWS);
            const before = Array.from(cells);
            const options = { x: 4, y: 4, scope, player };
            assert.deepEqual(engine.bestMove(cells, 9, options), xy(9, index));
            assert.deepEqual(engine.bestMove(before, 9, options), xy(9, index));
            assert.deepEqual(Array.from(cells), before);
        }
    });

    test('gameEnd: wins, the three fouls named, play on, a full board', () => {
        const cases = [
            [['', '', '', '', '.OXX[X]XXO'], 1, 'firstPlayerWins'],
            [['', '', '', '', '.XX[X]XXX'], 2, 'secondPlayerWins'],
            [['', '', '', '', '.XX[X]XXX'], 1, 'overline'],
            [['', '', '....X', '....X', '..XX[X]...'], 1, 'doubleThree'],
            [['', '....O', '....X', '....X', '.OXX[X]X.', '....X'], 1, 'doubleFour'],
            [['', '', '', '', '....[X]'], 1, 'gameOn'],
        ];
        for (const [rows, player, expected] of cases) {
            const { cells, mark } = boardFromRows(rows, player, 9);
            assert.equal(engine.gameEnd(cells, 9, mark.x, mark.y, player), expected, rows.join('/'));
        }
        const full = boardFromRows(['XOX', 'O[X]O', 'OXO']);
        assert.equal(engine.gameEnd(full.cells, 3, 1, 1, 1), 'boardFull');
        assert.deepEqual(Object.keys(GAME_STATUS).sort(), ['boardFull', 'doubleFour', 'doubleThree',
            'firstPlayerWins', 'gameOn', 'overline', 'secondPlayerWins']);
    });

    test('the Python binding\'s example gives the same answers', () => {
        const { cells } = boardFromRows(EXAMPLE_ROWS);
        assert.deepEqual(engine.bestMove(cells, 9, { x: 4, y: 4, player: 1 }), { x: 5, y: 6 });
        cells[5 + 6 * 9] = 1;
        assert.equal(engine.gameEnd(cells, 9, 5, 6, 1), 'gameOn');
        assert.deepEqual(engine.lineInfo(cells, 9, 4, 4, 0, 1, 1),
            { count: 2, openEnds: 2, threes: 0, fours: 0 });
        assert.equal(engine.evaluateBoard(cells, 9, { x: 4, y: 4, player: 1 }), 514);
    });
});

describe('the analysis operations on the worked examples', () => {
    test('lineInfo, checkLine and lineFive', () => {
        const four = placeLine('.X.[X]XX.X.', 0, 1);
        assert.deepEqual(engine.lineInfo(four.cells, four.size, four.mark.x, four.mark.y, four.dx, four.dy, 1),
            { count: 3, openEnds: 2, threes: 0, fours: 2 });
        const three = placeLine('..X[X]X..', 1, 2);
        assert.deepEqual(engine.lineInfo(three.cells, three.size, three.mark.x, three.mark.y, three.dx, three.dy, 2),
            { count: 3, openEnds: 2, threes: 1, fours: 0 });
        const gap = placeLine('[.]XXO', 0, 1);
        assert.equal(engine.checkLine(gap.cells, gap.size, gap.mark.x, gap.mark.y, gap.dx, gap.dy, 1), -2);
        const room = placeLine('O..[.].O', 2, 1);
        assert.equal(engine.lineFive(room.cells, room.size, room.mark.x, room.mark.y, room.dx, room.dy, 1), false);
        assert.equal(engine.lineFive(new Int32Array(19 * 19), 19, 1, 16, 1, 1, 1), false);
        assert.equal(engine.lineFive(new Int32Array(19 * 19), 19, 9, 9, 1, 1, 1), true);
    });

    test('evaluatePoint, evaluateBoard and isCandidate around a lone stone', () => {
        const lone = new Int32Array(225);
        lone[7 + 7 * 15] = 1;
        assert.equal(engine.evaluatePoint(lone, 15, 7, 7, 1), 245);
        assert.equal(engine.evaluatePoint(lone, 15, 0, 0, 1), -245);
        assert.equal(engine.evaluateBoard(lone, 15, { x: 0, y: 0, scope: 9, player: 1 }), 367);
        assert.equal(engine.evaluateBoard(lone, 15, { x: 0, y: 0, scope: 5, player: 1 }), 0);
        let count = 0;
        for (let i = 0; i < 225; ++i) {
            count += engine.isCandidate(lone, 15, i % 15, Math.floor(i / 15)) ? 1 : 0;
        }
        assert.equal(count, 24);
    });

    test('search moves the caller\'s bounds, and maximizing changes the score', () => {
        const { cells } = boardFromRows(EXAMPLE_ROWS);
        cells[1 + 1 * 9] = 1; // the first root candidate, already placed
        const before = Array.from(cells);
        const result = engine.search(cells, 9, { x: 4, y: 4, scope: 9, depth: 1, player: 1 });
        assert.deepEqual(Array.from(cells), before);
        assert.equal(result.beta, result.score);
        assert.ok(result.alpha >= result.beta && result.alpha > -SCORE_BOUND, JSON.stringify(result));
        const example = boardFromRows(EXAMPLE_ROWS).cells;
        const options = { x: 4, y: 4, scope: 9, depth: 2, player: 2 };
        assert.notEqual(engine.search(example, 9, { ...options, maximizing: true }).score,
            engine.search(example, 9, options).score);
    });
});

// get_best_move's root loop written out with the exported operations: every
// empty candidate in index order, searched at depth 1 for the opponent's
// reply, one pair of bounds shared by all the searches.
function plainRootScores(board, size, { x, y, scope, player }) {
    const cells = Int32Array.from(board);
    const scores = new Int32Array(cells.length).fill(SCORE_MIN);
    let alpha = -SCORE_BOUND;
    let beta = SCORE_BOUND;
    for (let i = 0; i < cells.length; ++i) {
        if (cells[i] !== 0 || !engine.isCandidate(cells, size, i % size, Math.floor(i / size))) {
            continue;
        }
        cells[i] = player;
        const result = engine.search(cells, size, { x, y, scope, player, depth: 1, alpha, beta });
        cells[i] = 0;
        ({ alpha, beta } = result);
        scores[i] = result.score;
    }
    return scores;
}

function topCells(scores) {
    const best = Math.max(...scores);
    return new Set([...scores.keys()].filter((i) => scores[i] === best));
}

describe('rootScores', () => {
    test('the worked example: the 24 cells around a lone stone, one of them best', () => {
        const { cells } = boardFromRows(['.....', '.....', '..X..', '.....', '.....']);
        const scores = engine.rootScores(cells, 5, { player: 2 });
        assert.ok(scores instanceof Int32Array && scores.length === 25);
        assert.equal(scores[12], SCORE_MIN);
        assert.deepEqual([scores[0], scores[1], scores[6], scores[24]], [-1190, -3, 37, -38]);
        assert.equal(scores.filter((v) => v !== SCORE_MIN).length, 24);
        assert.deepEqual(topCells(scores), new Set([6]));
        assert.deepEqual(engine.bestMove(cells, 5, { player: 2 }), { x: 1, y: 1 });
    });

    test('are those of the root loop written out with search and isCandidate', () => {
        const rng = randomSource(20261225);
        for (let round = 0; round < 40; ++round) {
            const size = 5 + rng.below(6);
            const board = new Int32Array(size * size);
            for (let k = 1 + rng.below(2 * size); k > 0; --k) {
                board[rng.below(board.length)] = 1 + (k % 2);
            }
            const options = { x: rng.below(size), y: rng.below(size), scope: rng.pick([3, 5, 6, 100]),
                player: 1 + rng.below(2) };
            const before = Array.from(board);
            const what = `round ${round}: ${JSON.stringify(options)}`;
            const scores = engine.rootScores(board, size, options);
            assert.deepEqual(Array.from(board), before, what);
            assert.deepEqual(scores, plainRootScores(board, size, options), what);
            assert.deepEqual(engine.rootScores(before, size, options), scores, `${what}, plain array`);
            assert.ok(scores.every((v) => v === SCORE_MIN || Math.abs(v) <= SCORE_BOUND), what);
        }
    });

    test('the best-scored cells hold every move bestMove draws', () => {
        const rng = randomSource(31);
        for (let round = 0; round < 25; ++round) {
            const size = 5 + rng.below(7);
            const board = new Int32Array(size * size);
            for (let k = 1 + rng.below(2 * size); k > 0; --k) {
                board[rng.below(board.length)] = 1 + (k % 2);
            }
            const options = { x: rng.below(size), y: rng.below(size), scope: rng.pick([3, 100]),
                player: 1 + rng.below(2) };
            const top = topCells(engine.rootScores(board, size, options));
            const picks = new Set();
            for (let draw = 0; draw < 60; ++draw) {
                const { x, y } = engine.bestMove(board, size, options);
                picks.add(x + y * size);
            }
            const what = `round ${round}: ${JSON.stringify(options)}`;
            assert.ok([...picks].every((i) => top.has(i)), what);
            if (top.size <= 3) { // each cell missed by 60 draws: below (2/3)^60
                assert.deepEqual(picks, top, what);
            }
        }
        // The seeding test's position: the 24 cells around the stone tie.
        const lone = new Int32Array(225);
        lone[7 + 7 * 15] = 1;
        const tied = topCells(engine.rootScores(lone, 15, { x: 14, y: 14, scope: 3, player: 2 }));
        assert.equal(tied.size, 24);
        assert.ok([...tied].every((i) => Math.abs((i % 15) - 7) <= 2 && Math.abs(Math.floor(i / 15) - 7) <= 2));
    });

    test('a lone stone anywhere on a large board is found, whichever block and lane it lies in', () => {
        // The module scans a large host board in blocks of 256 cells, 16 at a
        // time: every offset of one block, and the board's last cells, which
        // fill no whole block (70 x 70 is 19 blocks and 36 cells).
        const size = 70;
        const stones = [];
        for (let i = 0; i < 256; ++i) {
            stones.push(10 * 256 + i);
        }
        for (let i = size * size - 40; i < size * size; ++i) {
            stones.push(i);
        }
        for (const stone of stones) {
            const board = new Int32Array(size * size);
            board[stone] = 1;
            const sx = stone % size;
            const sy = Math.floor(stone / size);
            const expected = [];
            for (let i = 0; i < board.length; ++i) {
                const near = Math.abs((i % size) - sx) <= 2 && Math.abs(Math.floor(i / size) - sy) <= 2;
                if (near && i !== stone) {
                    expected.push(i);
                }
            }
            const scores = engine.rootScores(board, size, { scope: 3, player: 2 });
            const scored = [...scores.keys()].filter((i) => scores[i] !== SCORE_MIN);
            assert.deepEqual(scored, expected, `stone at ${sx}, ${sy}`);
        }
    });

    test('an empty or a full board has nothing to weigh', () => {
        const empty = engine.rootScores(new Int32Array(81), 9, { player: 1 });
        assert.ok(empty.every((v) => v === SCORE_MIN));
        const full = boardFromRows(['XOX', 'OXO', 'OXO']);
        assert.ok(engine.rootScores(full.cells, 3, { player: 2 }).every((v) => v === SCORE_MIN));
    });
});

describe('the library\'s numbers', () => {
    test('are those of the public header', async () => {
        const header = await readFile(path.join(here, '../../include/lanthor_f32.h'), 'utf8');
        const values = new Map();
        for (const [, name, value] of header.matchAll(/^#define LANTHOR_([A-Z0-9_]+)[ \t]+(-?\d+|INT32_MIN)\b/gm)) {
            values.set(name, value === 'INT32_MIN' ? INT32_MIN : Number(value));
        }
        for (const name of ['EMPTY_CELL', 'FIRST_PLAYER', 'SECOND_PLAYER', 'MAX_SIZE', 'NARROW_SCOPE',
            'WHOLE_SCOPE', 'SCORE_BOUND', 'CANDIDATE_REACH', 'SCORE_MIN']) {
            assert.equal(lanthor[name], values.get(name), name);
        }
        assert.equal(lanthor.DEFAULT_SCOPE, values.get('WHOLE_SCOPE'));
    });
});

describe('bad arguments', () => {
    // Every export of the module, counted while the checks run: a bad
    // argument must be refused before anything reaches the engine.
    function spyOnModule() {
        const raw = engine.module;
        const names = Object.keys(raw).filter((k) => /^_(_|get_best_move|check_game_end|lanthor_|malloc)/.test(k));
        const saved = names.map((name) => [name, raw[name]]);
        const calls = [];
        for (const [name, original] of saved) {
            raw[name] = (...args) => {
                calls.push(name);
                return original(...args);
            };
        }
        return { calls, restore: () => saved.forEach(([name, original]) => { raw[name] = original; }) };
    }

    test('throw TypeError or RangeError before the engine is called', () => {
        const b15 = new Int32Array(225);
        const twoFirst = b15.slice();
        twoFirst[0] = 1;
        twoFirst[1] = 1;
        const seven = b15.slice();
        seven[100] = 7;
        const lastNegative = b15.slice();
        lastNegative[224] = -1;
        const cases = [
            ['board of the wrong length', () => engine.bestMove(new Int32Array(224), 15, { player: 1 }), RangeError],
            ['size 0', () => engine.bestMove(new Int32Array(0), 0, { player: 1 }), RangeError],
            ['size above MAX_SIZE', () => engine.gameEnd([], MAX_SIZE + 1, 0, 0, 1), RangeError],
            ['negative size', () => engine.gameEnd([], -3, 0, 0, 1), RangeError],
            ['size not an integer', () => engine.bestMove(b15, 15.5, { player: 1 }), TypeError],
            ['size a string', () => engine.bestMove(b15, '15', { player: 1 }), TypeError],
            ['player 0', () => engine.bestMove(b15, 15, { player: 0 }), RangeError],
            ['player 3', () => engine.gameEnd(b15, 15, 7, 7, 3), RangeError],
            ['player missing, the counts open', () => engine.bestMove(twoFirst, 15, {}), TypeError],
            ['player missing on an empty cell', () => engine.evaluatePoint(b15, 15, { x: 7, y: 7 }), TypeError],
            ['evaluateBoard: player missing', () => engine.evaluateBoard(b15, 15), TypeError],
            ['gameEnd: x missing', () => engine.gameEnd(b15, 15, { y: 7, player: 1 }), TypeError],
            ['lineInfo: dx missing', () => engine.lineInfo(b15, 15, { x: 7, y: 7, dy: 1, player: 1 }), TypeError],
            ['Int32Array cell 7', () => engine.lineInfo(seven, 15, { x: 7, y: 7, dx: 1, dy: 0, player: 1 }), RangeError],
            ['Int32Array last cell -1', () => engine.bestMove(lastNegative, 15, { player: 1 }), RangeError],
            ['player a string', () => engine.gameEnd(b15, 15, 7, 7, '1'), TypeError],
            ['options an array', () => engine.bestMove(b15, 15, [1]), TypeError],
            ['cell left of the board', () => engine.gameEnd(b15, 15, -1, 7, 1), RangeError],
            ['cell below the board', () => engine.gameEnd(b15, 15, 7, 15, 1), RangeError],
            ['window centre off the board', () => engine.bestMove(b15, 15, { x: 15, y: 0, player: 1 }), RangeError],
            ['coordinate not an integer', () => engine.gameEnd(b15, 15, 1.5, 7, 1), TypeError],
            ['scope beyond 32 bits', () => engine.bestMove(b15, 15, { scope: 2 ** 31, player: 1 }), RangeError],
            ['board a string', () => engine.bestMove('.'.repeat(225), 15, { player: 1 }), TypeError],
            ['board another typed array', () => engine.bestMove(new Float64Array(225), 15, { player: 1 }), TypeError],
            ['array cell 3', () => engine.bestMove([...b15.slice(1), 3], 15, { player: 1 }), RangeError],
            ['array cell a string', () => engine.gameEnd(['1', 0, 0, 0], 2, 0, 0, 1), TypeError],
            ['direction (0, 0)', () => engine.lineInfo(b15, 15, 7, 7, 0, 0, 1), RangeError],
            ['direction (2, 0)', () => engine.checkLine(b15, 15, 7, 7, 2, 0, 1), RangeError],
            ['step 2', () => engine.checkLine(b15, 15, 7, 7, 1, 0, 1, 2), RangeError],
            ['depth 0', () => engine.search(b15, 15, { depth: 0, player: 1 }), RangeError],
            ['rootScores: board of the wrong length', () => engine.rootScores(b15, 14, { player: 1 }), RangeError],
            ['rootScores: size a string', () => engine.rootScores(b15, '15', { player: 1 }), TypeError],
            ['rootScores: player 3', () => engine.rootScores(b15, 15, { player: 3 }), RangeError],
            ['rootScores: player missing, the counts open', () => engine.rootScores(twoFirst, 15, {}), TypeError],
            ['rootScores: options a number', () => engine.rootScores(b15, 15, 2), TypeError],
            ['rootScores: window centre off the board', () => engine.rootScores(b15, 15, { x: 0, y: -1, player: 2 }), RangeError],
            ['rootScores: scope not an integer', () => engine.rootScores(b15, 15, { scope: 9.5, player: 2 }), TypeError],
            ['rootScores: array cell 3', () => engine.rootScores([3, 0, 0, 0], 2, { player: 1 }), RangeError],
        ];
        const spy = spyOnModule();
        try {
            for (const [what, call, error] of cases) {
                assert.throws(call, error, what);
            }
        } finally {
            spy.restore();
        }
        assert.deepEqual(spy.calls, []);
        // The message names the first stray cell, for a typed array as for an array.
        const twoStray = seven.slice();
        twoStray[200] = -1;
        for (const board of [twoStray, [...twoStray]]) {
            assert.throws(() => engine.bestMove(board, 15, { player: 1 }),
                { name: 'RangeError', message: 'board[100] must be 0, 1 or 2, got 7' });
        }
    });
});

// A generator with a fixed seed, so that a failing case can be replayed.
function randomSource(seed) {
    let state = seed >>> 0;
    const next = () => {
        state = (state + 0x6d2b79f5) >>> 0;
        let t = state;
        t = Math.imul(t ^ (t >>> 15), t | 1);
        t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
        return ((t ^ (t >>> 14)) >>> 0) / 2 ** 32;
    };
    const below = (n) => Math.floor(next() * n);
    const pick = (list) => list[below(list.length)];
    const anyInt32 = () => (below(2 ** 32) | 0);
    return { below, pick, anyInt32 };
}

describe('the site', () => {
    test('holds the page and the package alone, none of the build\'s own files', async () => {
        const entries = await readdir(webRoot);
        for (const name of entries) {
            assert.ok(!/^(CMakeFiles|Makefile|cmake_install\.cmake|CTestTestfile\.cmake)$/.test(name), name);
        }
        assert.ok(entries.includes('index.html') && entries.includes('lanthor'));
    });
});

describe('the raw exports', () => {
    test('are the listed functions under their own names, beside emscripten\'s runtime', async () => {
        const compiled = await WebAssembly.compile(await readFile(path.join(packageDir, 'lanthor_f32.wasm')));
        const exports = new Map(WebAssembly.Module.exports(compiled).map((e) => [e.name, e.kind]));
        const listed = (await readFile(exportsFile, 'utf8')).split('\n').map((line) => line.trim())
            .filter((line) => line !== '' && !line.startsWith('#'));
        assert.ok(listed.includes('get_best_move') && listed.includes('__lanthor_ai_MOD_is_candidate'));
        for (const name of listed) {
            assert.equal(exports.get(name), 'function', name);
        }
        const runtime = ['memory', '__indirect_function_table', '__wasm_call_ctors', 'malloc', 'free',
            '__errno_location', 'stackSave', 'stackRestore', 'stackAlloc'];
        const others = [...exports.keys()].filter((name) => !listed.includes(name) && !runtime.includes(name));
        assert.deepEqual(others, []);
    });

    test('refuse unplayable sizes with -1 without reading the board or writing a score', () => {
        const raw = engine.module;
        const scores = raw._malloc(4);
        try {
            for (const size of [0, -1, -3, MAX_SIZE + 1, INT32_MIN, INT32_MAX]) {
                assert.equal(raw._get_best_move(0, size, 0, 0, 9, 1), -1, `get_best_move, size ${size}`);
                assert.equal(raw._check_game_end(0, size, 0, 0, 9, 1), -1, `check_game_end, size ${size}`);
                raw.HEAP32[scores / 4] = 12345;
                assert.equal(raw._lanthor_root_scores(0, size, 0, 0, 9, 1, scores), -1, `root_scores, size ${size}`);
                assert.equal(raw.HEAP32[scores / 4], 12345, `root_scores, size ${size}`);
            }
        } finally {
            raw._free(scores);
        }
    });

    test('a board larger than the initial memory grows it', () => {
        // 1500 x 1500 cells and the tie list take 18 MB, beyond the 16 MB the
        // module starts with.
        const size = 1500;
        const board = new Int32Array(size * size);
        assert.deepEqual(engine.bestMove(board, size, { player: 1 }), { x: 750, y: 750 });
        board[750 + 750 * size] = 1;
        assert.equal(engine.gameEnd(board, size, 751, 750, 1), 'gameOn');
        assert.equal(engine.evaluatePoint(board, size, 751, 750, 1), engine.evaluatePoint(board, size, 749, 750, 1));
    });

    test('never trap on the arguments the native library accepts', () => {
        // Random small boards with foreign cell values, coordinates on and off
        // the board, any scope, any player: each call must return, leave the
        // board as it was and answer in range.
        const rng = randomSource(20240611);
        const raw = engine.module;
        const foreign = [3, -1, 4, INT32_MAX, INT32_MIN, 65536];
        const steps = [[1, 0], [0, 1], [1, 1], [1, -1], [-1, 0], [0, -1], [-1, -1], [-1, 1]];
        const cellsPointer = raw._malloc(19 * 19 * 4);
        const scoresPointer = raw._malloc(19 * 19 * 4);
        const argsPointer = raw._malloc(16 * 4);
        const heap = () => raw.HEAP32;
        const ref = (k, value) => {
            heap()[argsPointer / 4 + k] = value;
            return argsPointer + 4 * k;
        };
        try {
            for (let round = 0; round < 1500; ++round) {
                const size = 1 + rng.below(19);
                const cells = size * size;
                const board = new Int32Array(cells);
                for (let i = 0; i < cells; ++i) {
                    const r = rng.below(100);
                    board[i] = r < 60 ? 0 : r < 78 ? 1 : r < 96 ? 2 : rng.pick(foreign);
                }
                heap().set(board, cellsPointer / 4);
                const coordinate = () => (rng.below(10) === 0 ? rng.anyInt32() : rng.below(size + 4) - 2);
                const player = rng.below(8) === 0 ? rng.anyInt32() : 1 + rng.below(2);
                const [x, y] = [coordinate(), coordinate()];
                const scope = rng.pick([3, 5, 6, 9, 100, INT32_MIN, INT32_MAX]);
                const [dx, dy] = rng.pick(steps);
                const unchanged = () => assert.deepEqual(
                    heap().subarray(cellsPointer / 4, cellsPointer / 4 + cells), board, `round ${round}`);
                switch (round % 5) {
                case 0: {
                    const move = raw._get_best_move(cellsPointer, size, x, y, scope, player);
                    unchanged();
                    if (board.includes(0)) {
                        assert.equal(board[move], 0, `round ${round}: move ${move}`);
                    } else {
                        assert.equal(move, -1);
                    }
                    // The move is among the best-scored cells, when any was weighed.
                    const count = raw._lanthor_root_scores(cellsPointer, size, x, y, scope, player, scoresPointer);
                    unchanged();
                    const scores = heap().slice(scoresPointer / 4, scoresPointer / 4 + cells);
                    assert.equal(scores.filter((v) => v !== INT32_MIN).length, count, `round ${round}`);
                    if (count > 0) {
                        assert.equal(scores[move], Math.max(...scores), `round ${round}: move ${move}`);
                    }
                    break;
                }
                case 1: {
                    const status = raw._check_game_end(cellsPointer, size, x, y, scope, player);
                    assert.ok(status >= -1 && status <= 5, `round ${round}: status ${status}`);
                    break;
                }
                case 2: {
                    raw.___lanthor_ai_MOD_search(cellsPointer, ref(0, size), ref(1, x), ref(2, y), ref(3, scope),
                        ref(4, 1 + rng.below(4)), ref(5, -SCORE_BOUND), ref(6, SCORE_BOUND), ref(7, rng.below(2)),
                        ref(8, player));
                    unchanged();
                    break;
                }
                case 3:
                    raw.___lanthor_ai_MOD_evaluate_board(cellsPointer, ref(0, size), ref(1, x), ref(2, y),
                        ref(3, scope), ref(4, player));
                    raw.___lanthor_ai_MOD_evaluate_point(cellsPointer, ref(0, size), ref(1, x), ref(2, y),
                        ref(4, player));
                    raw.___lanthor_ai_MOD_is_candidate(cellsPointer, ref(0, size), ref(1, rng.anyInt32()));
                    break;
                default: {
                    const five = raw.___lanthor_ai_MOD_get_line_five(cellsPointer, ref(0, size), ref(1, x),
                        ref(2, y), ref(3, dx), ref(4, dy), ref(5, player));
                    assert.ok(five === 0 || five === 1);
                    raw.___lanthor_ai_MOD_check_line(cellsPointer, ref(0, size), ref(3, dx), ref(4, dy),
                        ref(5, player), ref(1, x), ref(2, y), ref(6, rng.pick([1, -1])));
                    raw.___lanthor_ai_MOD_get_line_info(cellsPointer, ref(0, size), ref(1, x), ref(2, y),
                        ref(3, dx), ref(4, dy), ref(5, player), ref(8, 0), ref(9, 0), ref(10, 0), ref(11, 0));
                    break;
                }
                }
            }
            // A board without cells: nothing is read.
            assert.equal(raw.___lanthor_ai_MOD_is_candidate(0, ref(0, 0), ref(1, 0)), 0);
        } finally {
            raw._free(argsPointer);
            raw._free(scoresPointer);
            raw._free(cellsPointer);
        }
    });
});

describe('loading and seeding', () => {
    // One first-player stone at the centre of 15x15 and the evaluation window
    // in the far corner, which no searched line reaches: every leaf scores 0
    // and all 24 cells around the stone tie.
    function tiePicks(instance) {
        const board = new Int32Array(225);
        board[7 + 7 * 15] = 1;
        const picks = [];
        for (let k = 0; k < 16; ++k) {
            const { x, y } = instance.bestMove(board, 15, { x: 14, y: 14, scope: 3, player: 2 });
            assert.ok(Math.abs(x - 7) <= 2 && Math.abs(y - 7) <= 2 && (x !== 7 || y !== 7), `${x},${y}`);
            picks.push(`${x},${y}`);
        }
        return picks;
    }

    test('each instance draws its own seed', async () => {
        const first = tiePicks(engine);
        const second = tiePicks(await loadEngine());
        assert.notDeepEqual(first, second);
        assert.ok(new Set(first).size > 1, first.join(' '));
    });

    test('without a global crypto the seed comes from node:crypto', async (t) => {
        const saved = Object.getOwnPropertyDescriptor(globalThis, 'crypto');
        Object.defineProperty(globalThis, 'crypto', { value: undefined, configurable: true, writable: true });
        t.after(() => Object.defineProperty(globalThis, 'crypto', saved));
        const [a, b] = [await loadEngine(), await loadEngine()];
        assert.notDeepEqual(tiePicks(a), tiePicks(b));
    });

    test('a missing or broken .wasm file rejects the load', async () => {
        await assert.rejects(loadEngine({ wasm: path.join(packageDir, 'missing.wasm') }), /ENOENT/);
        await assert.rejects(loadEngine({ wasm: new Uint8Array([0, 97, 115, 109, 9]) }), WebAssembly.CompileError);
        assert.deepEqual(
            (await loadEngine({ wasm: await readFile(path.join(packageDir, 'lanthor_f32.wasm')) }))
                .bestMove(new Int32Array(9), 3, { player: 1 }),
            { x: 1, y: 1 });
    });
});

describe('one style: (board, size, options) for every operation', () => {
    const { cells } = boardFromRows(EXAMPLE_ROWS);

    test('the options forms answer as the 1.0 positional ones', () => {
        const lone = new Int32Array(225);
        lone[7 + 7 * 15] = 1;
        assert.equal(engine.gameEnd(cells, 9, { x: 5, y: 6, player: 1 }), engine.gameEnd(cells, 9, 5, 6, 1));
        assert.deepEqual(engine.lineInfo(cells, 9, { x: 4, y: 4, dx: 0, dy: 1, player: 1 }),
            engine.lineInfo(cells, 9, 4, 4, 0, 1, 1));
        assert.equal(engine.lineFive(cells, 9, { x: 4, y: 4, dx: 1, dy: 1, player: 2 }),
            engine.lineFive(cells, 9, 4, 4, 1, 1, 2));
        assert.equal(engine.checkLine(cells, 9, { x: 4, y: 3, dx: 0, dy: 1, player: 1, step: 1 }),
            engine.checkLine(cells, 9, 4, 3, 0, 1, 1, 1));
        assert.equal(engine.evaluatePoint(lone, 15, { x: 7, y: 7, player: 1 }), 245);
        assert.equal(engine.isCandidate(lone, 15, { x: 5, y: 5 }), engine.isCandidate(lone, 15, 5, 5));
    });

    test('player defaults to the side to move, or to the stone on the cell', () => {
        // Three stones each: the first player is to move.
        assert.deepEqual(engine.rootScores(cells, 9, { x: 4, y: 4 }), engine.rootScores(cells, 9, { x: 4, y: 4, player: 1 }));
        assert.deepEqual(engine.bestMove(cells, 9, { x: 4, y: 4 }), { x: 5, y: 6 });
        assert.deepEqual(engine.bestMove(new Int32Array(225), 15), { x: 7, y: 7 });
        const after = cells.slice();
        after[5 + 6 * 9] = 1;
        // The stone on (5, 6) is the first player's; on an empty cell the mover is the side to move.
        assert.equal(engine.gameEnd(after, 9, { x: 5, y: 6 }), engine.gameEnd(after, 9, { x: 5, y: 6, player: 1 }));
        assert.equal(engine.gameEnd(cells, 9, { x: 5, y: 6 }), engine.gameEnd(cells, 9, { x: 5, y: 6, player: 1 }));
        assert.deepEqual(engine.lineInfo(cells, 9, { x: 5, y: 4, dx: 0, dy: 1 }),
            engine.lineInfo(cells, 9, { x: 5, y: 4, dx: 0, dy: 1, player: 2 }));
        assert.throws(() => engine.search(cells, 9, {}), /options.player is needed \(1 or 2\)/);
    });

    test('each positional form warns once, naming the options form', () => {
        const warnings = [];
        const original = console.warn;
        console.warn = (message) => warnings.push(message);
        try {
            engine.isCandidate(cells, 9, 1, 1);
            engine.isCandidate(cells, 9, 2, 2);
            engine.isCandidate(cells, 9, { x: 3, y: 3 });
        } finally {
            console.warn = original;
        }
        // Earlier tests may have used the form already: at most one warning, never two.
        assert.ok(warnings.length <= 1, warnings.join('\n'));
        assert.ok(warnings.every((w) => w.includes('isCandidate(board, size, { x, y })')), warnings.join('\n'));
    });

    test('an error quotes a short excerpt of the caller\'s data, never all of it', () => {
        const drawn = '.'.repeat(225);
        const errors = [
            () => engine.bestMove(drawn, 15, { player: 1 }),
            () => engine.bestMove(new Int32Array(225), 15, { player: drawn }),
            () => engine.gameEnd(new Int32Array(225), 15, { x: drawn, y: 0, player: 1 }),
            () => engine.bestMove(new Int32Array(225), 15, Array.from(new Int32Array(225))),
            () => engine.evaluateBoard([...new Int32Array(224), drawn], 15, { player: 1 }),
        ];
        for (const call of errors) {
            assert.throws(call, (error) => error.message.length < 160 && !error.message.includes('.'.repeat(40)));
        }
    });
});
