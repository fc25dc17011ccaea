// The board as SVG: the grid, one focusable cell per point in rows (an
// ARIA grid), and over them the heat map of the engine's scores, the
// stones and the marks (the last move, the hint, the ghost of a first
// tap, the keyboard cursor, X's forbidden points, the winning five's line
// and a foul's name). Drawn from a plain description of the position, so
// that nothing here knows the game's rules or the engine.
import { SCORE_MIN } from './lanthor/lanthor.mjs';

export const SYMBOL = { 1: 'X', 2: 'O' }; // X moves first, restricted by the fouls
export const FOUL_NAMES = { overline: 'overline', doubleThree: 'double three', doubleFour: 'double four' };

// In SVG user units.
const PITCH = 32;
const MARGIN = 34; // left and top, where the labels are
const END = 18; // right and bottom: room for the edge cells' half

/** h8 for (7, 7): columns are letters from a, rows numbers from 1 at the top. */
export function cellName(x, y) {
    return `${String.fromCharCode(97 + x)}${y + 1}`;
}

export const SVG = 'http://www.w3.org/2000/svg';

/** A new SVG element with these attributes, appended to parent. */
export function svg(name, attributes, parent) {
    const element = document.createElementNS(SVG, name);
    for (const [key, value] of Object.entries(attributes)) {
        element.setAttribute(key, String(value));
    }
    parent.appendChild(element);
    return element;
}

const at = (k) => MARGIN + k * PITCH;

function drawGrid(board, size) {
    board.replaceChildren();
    const extent = MARGIN + (size - 1) * PITCH + END;
    board.setAttribute('viewBox', `0 0 ${extent} ${extent}`);
    board.setAttribute('aria-label', `Board, ${size} by ${size}`);
    board.dataset.size = String(size);
    const grid = svg('g', { class: 'grid', 'aria-hidden': 'true' }, board);
    for (let k = 0; k < size; ++k) {
        svg('line', { x1: at(0), y1: at(k), x2: at(size - 1), y2: at(k) }, grid);
        svg('line', { x1: at(k), y1: at(0), x2: at(k), y2: at(size - 1) }, grid);
        svg('text', { class: 'label', x: at(k), y: MARGIN / 2 - 5 }, grid).textContent =
            String.fromCharCode(97 + k);
        svg('text', { class: 'label', x: MARGIN / 2 - 5, y: at(k) }, grid).textContent = String(k + 1);
    }
    for (const name of ['heat', 'stones', 'marks']) {
        svg('g', { class: name, 'aria-hidden': 'true' }, board);
    }
    const points = svg('g', { class: 'points' }, board);
    for (let y = 0; y < size; ++y) {
        const row = svg('g', { role: 'row' }, points);
        for (let x = 0; x < size; ++x) {
            svg('rect', {
                class: 'point', x: at(x) - PITCH / 2, y: at(y) - PITCH / 2, width: PITCH, height: PITCH,
                'data-x': x, 'data-y': y, role: 'gridcell', tabindex: -1, 'aria-label': cellName(x, y),
            }, row);
        }
    }
}

// The heat of each score: its rank among the distinct values, 0 for the
// worst candidate, 1 for the best.
function heatLevels(scores) {
    const distinct = [...new Set(scores.filter((s) => s !== SCORE_MIN))].sort((p, q) => p - q);
    const rank = new Map(distinct.map((s, k) => [s, distinct.length > 1 ? k / (distinct.length - 1) : 1]));
    return { rank, best: distinct.at(-1) };
}

/**
 * Draws the position `view` on the board's SVG element: { size, cells,
 * moves: [{ x, y, player }], verdict, cursor: { x, y }, ghost (a cell or
 * null), hint ({ x, y } or null), human (the person's player), fouls (a Map
 * cell -> foul name to mark), scores (root scores for the heat map, or
 * null), numbers (move numbers on the stones) }. The grid and its cells are
 * made once per size, so the focus stays on a cell while the game goes on.
 */
export function drawBoard(board, view) {
    const { size, cells, fouls, scores } = view;
    if (board.dataset.size !== String(size)) {
        drawGrid(board, size);
    }
    const heat = board.querySelector('.heat');
    const stones = board.querySelector('.stones');
    const marks = board.querySelector('.marks');
    heat.replaceChildren();
    stones.replaceChildren();
    marks.replaceChildren();
    const levels = scores ? heatLevels(scores) : null;
    const moveNumber = new Map(view.moves.map((m, k) => [m.x + m.y * size, k + 1]));

    for (const point of board.querySelectorAll('.point')) {
        const x = Number(point.dataset.x);
        const y = Number(point.dataset.y);
        const cell = x + y * size;
        const value = cells[cell];
        const cursor = x === view.cursor.x && y === view.cursor.y;
        point.classList.toggle('empty', value === 0);
        point.setAttribute('tabindex', cursor ? 0 : -1);
        const parts = [cellName(x, y)];
        if (value) {
            parts.push(`${SYMBOL[value]}, move ${moveNumber.get(cell)}`);
        } else {
            parts.push('empty');
        }
        if (fouls.has(cell)) {
            parts.push(`forbidden for X: ${FOUL_NAMES[fouls.get(cell)]}`);
            point.dataset.foul = fouls.get(cell);
        } else {
            delete point.dataset.foul;
        }
        if (scores && scores[cell] !== SCORE_MIN) {
            point.dataset.score = String(scores[cell]);
            parts.push(`score ${scores[cell]}${scores[cell] === levels.best ? ', best' : ''}`);
        } else {
            delete point.dataset.score;
        }
        point.setAttribute('aria-label', parts.join(', '));
    }

    if (scores) {
        drawHeat(heat, size, scores, levels);
    }
    for (const [k, move] of view.moves.entries()) {
        svg('circle', {
            class: `stone p${move.player}`, cx: at(move.x), cy: at(move.y), r: PITCH * 0.45,
            'data-x': move.x, 'data-y': move.y,
        }, stones);
        if (view.numbers) {
            svg('text', { class: `number p${move.player}`, x: at(move.x), y: at(move.y) }, stones).textContent =
                String(k + 1);
        }
    }
    for (const [cell, name] of fouls) {
        const x = cell % size;
        const y = Math.floor(cell / size);
        const d = PITCH * 0.2;
        svg('path', { class: 'forbidden', d: `M${at(x) - d} ${at(y) - d}L${at(x) + d} ${at(y) + d}` +
            `M${at(x) + d} ${at(y) - d}L${at(x) - d} ${at(y) + d}`, 'data-x': x, 'data-y': y, 'data-foul': name },
        marks);
    }
    drawMarks(marks, view);
}

/** The edge of one cell in CSS pixels, as the board is shown now. */
export function cellPixels(board, size) {
    const extent = MARGIN + (size - 1) * PITCH + END;
    return (board.getBoundingClientRect().width / extent) * PITCH;
}

function drawHeat(heat, size, scores, { rank, best }) {
    for (let cell = 0; cell < scores.length; ++cell) {
        if (scores[cell] === SCORE_MIN) continue;
        const x = cell % size;
        const y = Math.floor(cell / size);
        const level = rank.get(scores[cell]);
        svg('rect', {
            class: 'heat-cell', x: at(x) - PITCH / 2 + 1, y: at(y) - PITCH / 2 + 1,
            width: PITCH - 2, height: PITCH - 2, rx: 4,
            fill: `hsl(${Math.round(220 - 220 * level)} 85% 50%)`, 'fill-opacity': (0.2 + 0.45 * level).toFixed(2),
            'data-x': x, 'data-y': y,
        }, heat);
        if (scores[cell] === best) {
            svg('circle', { class: 'best', cx: at(x), cy: at(y), r: PITCH * 0.3, 'data-x': x, 'data-y': y }, heat);
        }
    }
}

// The last move, the hint, the ghost, the cursor and the end of the game.
function drawMarks(marks, view) {
    const last = view.moves.at(-1);
    if (last && !view.numbers) {
        svg('circle', { class: 'last', cx: at(last.x), cy: at(last.y), r: PITCH * 0.12,
            'data-x': last.x, 'data-y': last.y }, marks);
    }
    if (last && view.numbers) {
        svg('circle', { class: 'last-ring', cx: at(last.x), cy: at(last.y), r: PITCH * 0.45,
            'data-x': last.x, 'data-y': last.y }, marks);
    }
    if (view.hint) {
        svg('circle', { class: 'hint', cx: at(view.hint.x), cy: at(view.hint.y), r: PITCH * 0.4,
            'data-x': view.hint.x, 'data-y': view.hint.y }, marks);
    }
    if (view.ghost !== null) {
        const x = view.ghost % view.size;
        const y = Math.floor(view.ghost / view.size);
        svg('circle', { class: `ghost p${view.human}`, cx: at(x), cy: at(y), r: PITCH * 0.45,
            'data-x': x, 'data-y': y }, marks);
    }
    const { x, y } = view.cursor;
    svg('rect', { class: 'cursor', x: at(x) - PITCH / 2 + 1, y: at(y) - PITCH / 2 + 1,
        width: PITCH - 2, height: PITCH - 2, rx: 3, 'data-x': x, 'data-y': y }, marks);
    if (view.verdict === 'firstPlayerWins' || view.verdict === 'secondPlayerWins') {
        const run = winningRun(view, last);
        if (run) {
            svg('line', { class: 'five', x1: at(run.from.x), y1: at(run.from.y), x2: at(run.to.x), y2: at(run.to.y),
                'data-from': cellName(run.from.x, run.from.y), 'data-to': cellName(run.to.x, run.to.y) }, marks);
        }
    }
    if (view.verdict in FOUL_NAMES && last) {
        svg('circle', { class: 'foul', cx: at(last.x), cy: at(last.y), r: PITCH * 0.5,
            'data-x': last.x, 'data-y': last.y }, marks);
        svg('text', { class: 'foul-name', x: at(last.x), y: at(foulNameRow(view, last)) }, marks).textContent =
            FOUL_NAMES[view.verdict];
    }
}

// The row for a foul's name: the one above the stone, or below it, whose
// three cells around the stone are free, so that the name hides no stone
// of the foul's shape; above when neither is.
function foulNameRow({ size, cells }, { x, y }) {
    const free = (row) => row >= 0 && row < size &&
        [x - 1, x, x + 1].every((column) => column < 0 || column >= size || cells[column + row * size] === 0);
    if (free(y - 1)) return y - 1;
    if (free(y + 1)) return y + 1;
    return y > 0 ? y - 1 : y + 1;
}

// The longest run of the mover's stones through the winning move, its two
// ends: the five (or more) to draw the line through.
function winningRun({ size, cells }, move) {
    if (!move) return null;
    const own = (x, y) => x >= 0 && y >= 0 && x < size && y < size && cells[x + y * size] === move.player;
    let found = null;
    for (const [dx, dy] of [[1, 0], [0, 1], [1, 1], [1, -1]]) {
        let back = 0;
        while (own(move.x - (back + 1) * dx, move.y - (back + 1) * dy)) ++back;
        let ahead = 0;
        while (own(move.x + (ahead + 1) * dx, move.y + (ahead + 1) * dy)) ++ahead;
        const length = back + ahead + 1;
        if (length >= 5 && (!found || length > found.length)) {
            found = { length, from: { x: move.x - back * dx, y: move.y - back * dy },
                to: { x: move.x + ahead * dx, y: move.y + ahead * dy } };
        }
    }
    return found;
}
