// The page's foul guard (web/foul-guard.js) under Node, on the brain's own
// fixtures (tests/apps/foul_guard_test.cpp): X to move while O's four can
// only be stopped on a cell F that is a foul for X.
//
//   LANTHOR_WEB_ROOT=build/emscripten/site node --test tests/web/foul-guard.test.mjs
import assert from 'node:assert/strict';
import path from 'node:path';
import { before, test } from 'node:test';
import { fileURLToPath, pathToFileURL } from 'node:url';

import { boardFromRows } from './boards.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const webRoot = process.env.LANTHOR_WEB_ROOT ?? path.join(here, '../../build/emscripten/site');
const { loadEngine, SCORE_MIN } = await import(pathToFileURL(path.join(webRoot, 'lanthor', 'lanthor.mjs')));
const { guardedMove } = await import(pathToFileURL(path.join(webRoot, 'foul-guard.js')));

const FOULS = ['overline', 'doubleThree', 'doubleFour'];
const first = () => 0;
const last = (n) => n - 1;

let engine;
before(async () => {
    engine = await loadEngine();
});

const FIXTURES = [
    { name: 'double three', foul: 'doubleThree', engineFouls: true,
        rows: ['..............O', '', '', '', '', '.......X', '.......X', '..XOOOO[.]', '........X', '.........X'] },
    { name: 'double four', foul: 'doubleFour', engineFouls: true,
        rows: ['O.............O', '', '', '', '....X..X', '.....X.X', '......XX', '..XOOOO[.]',
            '', '', '', '', '', '', 'O'] },
    // The engine's evaluation keeps away from this one by itself.
    { name: 'overline', foul: 'overline', engineFouls: false,
        rows: ['', '', '.......O', '.......X', '.......X', '.......X', '..XOOOO[.]', '.......X', '.......X', '.......O'] },
];

// The best root score among the cells that are not fouls, computed plainly.
function bestLegal(cells, size, args) {
    const scores = engine.rootScores(cells, size, args);
    let best = -Infinity;
    scores.forEach((score, i) => {
        const verdict = engine.gameEnd(cells, size, { x: i % size, y: Math.floor(i / size), player: 1 });
        if (score !== SCORE_MIN && !FOULS.includes(verdict)) best = Math.max(best, score);
    });
    return { scores, best };
}

test('X never plays the foul while other cells are free, and plays a best-scored legal cell', () => {
    for (const fixture of FIXTURES) {
        const { size, cells, mark } = boardFromRows(fixture.rows, 1, 15);
        const f = mark.x + mark.y * size;
        assert.equal(engine.gameEnd(cells, size, { x: mark.x, y: mark.y, player: 1 }), fixture.foul, fixture.name);
        const args = { cells, size, x: mark.x, y: mark.y, scope: 100, player: 1 };
        const { scores, best } = bestLegal(cells, size, args);
        for (const pick of [first, last, undefined]) {
            const before = Int32Array.from(cells);
            const move = guardedMove(engine, args, pick);
            assert.deepEqual(cells, before, 'the board is left as it was');
            const cell = move.x + move.y * size;
            assert.notEqual(cell, f, fixture.name);
            assert.equal(cells[cell], 0, fixture.name);
            assert.equal(move.replaced, fixture.engineFouls ? fixture.foul : null, fixture.name);
            if (fixture.engineFouls) {
                assert.equal(scores[cell], best, `${fixture.name}: a best-scored legal cell`);
            }
        }
        // O is not restricted: the same cell is O's own win, and O takes it.
        const o = guardedMove(engine, { ...args, player: 2 });
        assert.deepEqual({ x: o.x, y: o.y, replaced: o.replaced }, { ...mark, replaced: null }, fixture.name);
    }
});

test('when every empty cell is a foul, X plays what the engine plays', () => {
    const { size, cells } = boardFromRows(['XXX.XX', 'OOXOOX', 'XOOXOO', 'OXOOXO', 'OOXOOO', 'XXX.XX'], 1);
    const move = guardedMove(engine, { cells, size, x: 3, y: 5, scope: 100, player: 1 });
    assert.ok([3, 3 + 5 * 6].includes(move.x + move.y * size), JSON.stringify(move));
    assert.equal(move.replaced, null);
});
