// What the page asks of the engine beyond a move: the first player's
// forbidden cells, the engine's scores of a position (rootScores: every
// root candidate's score, SCORE_MIN elsewhere; the top-scored cells are the
// ones get_best_move picks among), and the first player's move with the
// same foul guard as the brain and the terminal game
// (apps/common/foul_guard.cpp). Plain functions over an engine of the
// lanthor package, so that the worker and the Node tests run the same code.
import { FIRST_PLAYER as FIRST, SCORE_MIN } from './lanthor/lanthor.mjs';

const FOULS = new Set(['overline', 'doubleThree', 'doubleFour']);

const foulAt = (engine, cells, size, cell) => {
    const verdict = engine.gameEnd(cells, size, { x: cell % size, y: Math.floor(cell / size), player: FIRST });
    return FOULS.has(verdict) ? verdict : null;
};

/** Every empty cell where a first-player stone would be a foul, as [cell, foul name] pairs. */
export function forbiddenCells(engine, { cells, size }) {
    const found = [];
    for (let i = 0; i < cells.length; ++i) {
        const foul = cells[i] === 0 ? foulAt(engine, cells, size, i) : null;
        if (foul) found.push([i, foul]);
    }
    return found;
}

/** A uniform pick among n tied cells: an index below n. */
export function randomPick(n) {
    const word = new Uint32Array(1);
    crypto.getRandomValues(word);
    return Math.floor((word[0] / 2 ** 32) * n);
}

// The index of the highest value among those `keep` accepts, ties to
// `pick`; -1 when it accepts none.
function bestWhere(values, keep, pick) {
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
    return tied.length === 0 ? -1 : tied[Math.min(pick(tied.length), tied.length - 1)];
}

/**
 * The move for args.player ({ cells, size, x, y, scope, player }) as the
 * brain plays it: the engine's own answer unless the first player's answer
 * is a foul; then, from one root-scores call with the same arguments, the
 * best-scored candidate that is not a foul (ties to `pick`); when every
 * candidate is a foul, the empty cell without one that the point
 * evaluation likes best. The fouls leave the choice, not the scoring: the
 * root searches share their bounds, so leaving a cell out would change the
 * scores of the cells after it. Answers { x, y, replaced } (replaced names
 * the foul the engine's own answer was, else null), or null on a full board.
 */
export function guardedMove(engine, { cells, size, x, y, scope, player }, pick = randomPick) {
    const move = engine.bestMove(cells, size, { x, y, scope, player });
    const foul = move && player === FIRST ? foulAt(engine, cells, size, move.x + move.y * size) : null;
    if (!foul) {
        return move && { ...move, replaced: null };
    }
    const scores = engine.rootScores(cells, size, { x, y, scope, player });
    let cell = bestWhere(scores, (i) => scores[i] !== SCORE_MIN && !foulAt(engine, cells, size, i), pick);
    if (cell < 0) {
        const points = Array.from(cells, (value, i) => (value !== 0 || foulAt(engine, cells, size, i) ? SCORE_MIN
            : engine.evaluatePoint(cells, size, { x: i % size, y: Math.floor(i / size), player: FIRST })));
        cell = bestWhere(points, (i) => points[i] !== SCORE_MIN, pick);
    }
    if (cell < 0) {
        return { ...move, replaced: null }; // every empty cell is a foul
    }
    return { x: cell % size, y: Math.floor(cell / size), replaced: foul };
}

/** The root scores of one position and the best of them (null without a candidate). */
export function analyse(engine, { cells, size, x, y, scope, player }) {
    const scores = engine.rootScores(cells, size, { x, y, scope, player });
    let best = null;
    for (const score of scores) {
        if (score !== SCORE_MIN && (best === null || score > best)) best = score;
    }
    return { scores, best };
}
