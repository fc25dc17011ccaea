// The engine's thread: the page posts { id, op, ... } and gets back
// { id, result, ms } (or { id, error }), so that a slow move never freezes
// the page. The first message out says whether the engine loaded:
// { type: 'ready' } or { type: 'failed', message }.
import { loadEngine } from './lanthor/lanthor.mjs';

const FIRST = 1;
const FOULS = new Set(['overline', 'doubleThree', 'doubleFour']);

// The engine's score of every root candidate: scores[i] for each cell that
// the move choice tries, INT32_MIN elsewhere; the top-scored cells are the
// ones get_best_move picks among.
// SHIM until the package has rootScores: the raw export.
function rootScores(engine, cells, size, { x, y, scope, player }) {
    const m = engine.module;
    const n = size * size;
    const board = m._malloc(n * 4);
    const scores = m._malloc(n * 4);
    try {
        m.HEAP32.set(cells, board / 4);
        if (m._lanthor_root_scores(board, size, x, y, scope, player, scores) < 0) {
            throw new Error('lanthor_root_scores failed');
        }
        return m.HEAP32.slice(scores / 4, scores / 4 + n);
    } finally {
        m._free(board);
        m._free(scores);
    }
}

const isFoul = (engine, cells, size, cell) =>
    FOULS.has(engine.gameEnd(cells, size, cell % size, Math.floor(cell / size), FIRST));

// A uniform pick among n tied cells.
function pickIndex(n) {
    const word = new Uint32Array(1);
    crypto.getRandomValues(word);
    return Math.floor((word[0] / 2 ** 32) * n);
}

// The first player's move as the brain plays it: the engine's own answer
// unless that is a foul; then, from one root-scores call with the same
// arguments, the best-scored candidate that is not a foul (ties at random);
// when every candidate is a foul, the empty cell without one that the point
// evaluation likes best. The fouls are dropped from the choice, not from
// the scoring: the root searches share their bounds, so leaving a cell out
// would change the scores of the cells after it.
function guardedMove(engine, { cells, size, x, y, scope, player }) {
    const move = engine.bestMove(cells, size, { x, y, scope, player });
    if (!move || player !== FIRST || !isFoul(engine, cells, size, move.x + move.y * size)) {
        return move && { ...move, replaced: null };
    }
    const replaced = engine.gameEnd(cells, size, move.x, move.y, FIRST);
    const scores = rootScores(engine, cells, size, { x, y, scope, player });
    let cell = bestWhere(scores, (i) => scores[i] !== INT32_MIN && !isFoul(engine, cells, size, i));
    if (cell < 0) {
        const points = Array.from(cells, (value, i) => {
            if (value !== 0 || isFoul(engine, cells, size, i)) return INT32_MIN;
            return engine.evaluatePoint(cells, size, i % size, Math.floor(i / size), FIRST);
        });
        cell = bestWhere(points, (i) => points[i] !== INT32_MIN);
    }
    if (cell < 0) {
        return { ...move, replaced: null }; // every empty cell is a foul
    }
    return { x: cell % size, y: Math.floor(cell / size), replaced };
}

const INT32_MIN = -(2 ** 31);

// The index of the highest value among those `keep` accepts, ties at
// random; -1 when it accepts none.
function bestWhere(values, keep) {
    let best = -Infinity;
    let tied = [];
    for (let i = 0; i < values.length; ++i) {
        if (!keep(i)) continue;
        if (values[i] > best) {
            best = values[i];
            tied = [];
        }
        if (values[i] === best) tied.push(i);
    }
    return tied.length === 0 ? -1 : tied[pickIndex(tied.length)];
}

// Every empty cell where a first-player stone would be a foul, as
// [cell, foul name] pairs.
function fouls(engine, { cells, size }) {
    const found = [];
    for (let i = 0; i < cells.length; ++i) {
        if (cells[i] !== 0) continue;
        const verdict = engine.gameEnd(cells, size, i % size, Math.floor(i / size), FIRST);
        if (FOULS.has(verdict)) found.push([i, verdict]);
    }
    return found;
}

// The root scores and the best of them for one position.
function analyse(engine, args) {
    const scores = rootScores(engine, args.cells, args.size, args);
    let best = null;
    for (const score of scores) {
        if (score !== INT32_MIN && (best === null || score > best)) best = score;
    }
    return { scores, best };
}

// The best root score for the side to move after each of the given numbers
// of moves of one game: { [count]: score or null }.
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
    move: guardedMove,
    gameEnd: (engine, { cells, size, x, y, player }) => engine.gameEnd(cells, size, x, y, player),
    fouls,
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
