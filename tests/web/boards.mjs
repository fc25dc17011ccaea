// Boards drawn as text, the same drawings as the native tests
// (tests/support/lanthor_test/board_rows.h):
//
//   boardFromRows(['..X..', '.O[X]..', '.....'], 1)
//
// X is the given player, O the other one, '.' or ' ' empty; brackets mark one
// cell (the move) and take no room. placeLine() lays a one-line pattern such
// as '.X.[X]XX.X.' or '|.X[X]X.|' along one of the four directions of an
// otherwise empty board; '|' is the board's edge, and every side without one
// gets two empty cells.

export const DIRECTIONS = [[1, 0], [0, 1], [1, 1], [1, -1]];

function cellValue(c, player, drawing) {
    if (c === '.' || c === ' ') return 0;
    if (c === 'X') return player;
    if (c === 'O') return 3 - player;
    throw new Error(`unknown cell character ${c} in ${drawing}`);
}

// The rows drawn into the top-left corner of an empty size x size board; a
// square drawing when size is left out. Returns { size, cells, mark }.
export function boardFromRows(rows, player = 1, size = rows.length) {
    const cells = new Int32Array(size * size);
    let mark = null;
    rows.forEach((row, y) => {
        let x = 0;
        let inMark = false;
        for (const c of row) {
            if (c === '[' || c === ']') {
                inMark = c === '[';
                continue;
            }
            if (inMark) mark = { x, y };
            cells[x + y * size] = cellValue(c, player, row);
            ++x;
        }
    });
    return { size, cells, mark };
}

// Returns { size, cells, mark, dx, dy }.
export function placeLine(pattern, direction, player) {
    const values = [];
    let markAt = -1;
    let inMark = false;
    const leadEdge = pattern.startsWith('|');
    const trailEdge = pattern.length > 1 && pattern.endsWith('|');
    for (const c of pattern.replaceAll('|', '')) {
        if (c === '[' || c === ']') {
            inMark = c === '[';
            continue;
        }
        if (inMark) markAt = values.length;
        values.push(cellValue(c, player, pattern));
    }
    const margin = 2;
    const start = leadEdge ? 0 : margin;
    const size = start + values.length + (trailEdge ? 0 : margin);
    const at = (k) => {
        const along = start + k;
        return [
            { x: along, y: Math.floor(size / 2) },
            { x: Math.floor(size / 2), y: along },
            { x: along, y: along },
            { x: along, y: size - 1 - along },
        ][direction];
    };
    const cells = new Int32Array(size * size);
    values.forEach((value, k) => {
        const { x, y } = at(k);
        cells[x + y * size] = value;
    });
    const [dx, dy] = DIRECTIONS[direction];
    return { size, cells, mark: at(markAt), dx, dy };
}
