// The engine's thread: the page posts { id, op, ... } and gets back
// { id, result, ms } (or { id, error }), so that a slow move never freezes
// the page. The first message out says whether the engine loaded:
// { type: 'ready' } or { type: 'failed', message }.
import { loadEngine } from './lanthor/lanthor.mjs';
import { analyse, forbiddenCells, guardedMove } from './foul-guard.js';

// The best root score for the side to move after each of the given numbers
// of moves of one game: { [count]: score, or null without a candidate }.
function bestScores(engine, { size, moves, counts, scope }) {
    const centre = Math.floor(size / 2);
    const out = {};
    for (const count of counts) {
        const cells = new Int32Array(size * size);
        moves.slice(0, count).forEach(({ x, y }, k) => {
            cells[x + y * size] = k % 2 === 0 ? 1 : 2;
        });
        const last = moves[count - 1];
        out[count] = analyse(engine, {
            cells, size, x: last?.x ?? centre, y: last?.y ?? centre, scope, player: count % 2 === 0 ? 1 : 2,
        }).best;
    }
    return out;
}

const operations = {
    move: (engine, args) => guardedMove(engine, args),
    gameEnd: (engine, { cells, size, x, y, player }) => engine.gameEnd(cells, size, { x, y, player }),
    fouls: forbiddenCells,
    analyse,
    bestScores,
};

const loading = loadEngine();

self.onmessage = async ({ data }) => {
    const { id, op } = data;
    try {
        const engine = await loading;
        const started = performance.now();
        const result = operations[op](engine, data);
        self.postMessage({ id, result, ms: performance.now() - started });
    } catch (error) {
        self.postMessage({ id, error: String(error?.message ?? error) });
    }
};

loading.then(
    () => self.postMessage({ type: 'ready' }),
    (error) => self.postMessage({ type: 'failed', message: String(error?.message ?? error) }));
