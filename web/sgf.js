// Games as SGF files (FF[4], game type 4: gomoku and renju), in the dialect
// of the terminal game (apps/play/sgf.cpp), so that a file saved by one
// opens in the other.
//
// A record holds the board size (SZ) and the moves in order, black first:
// the first player (X) is black, B[..], the second (O) white, W[..]. A point
// is two letters, column then row, "a" for 0, counted from the upper left
// corner as on the page's board: h8 (7, 7) is [hh].
//
// A file is outside input: readSgf checks everything it takes and answers
// why when it refuses, never a half-read game.

// The default of a record without SZ: the usual board of the game.
const DEFAULT_SGF_SIZE = 15;
// Nested variations beyond this are refused rather than followed down.
const MAX_VARIATION_DEPTH = 1000;
// The longest text the page reads: far beyond any record of a 26 x 26 game.
export const MAX_SGF_LENGTH = 1 << 20;
const MOVES_PER_LINE = 10;

const RESULTS = {
    firstPlayerWins: 'B+',
    secondPlayerWins: 'W+',
    overline: 'W+F', // a foul forfeits the game
    doubleThree: 'W+F',
    doubleFour: 'W+F',
    boardFull: '0',
};

const OUTCOMES = {
    firstPlayerWins: 'five in a row: the first player (X) wins',
    secondPlayerWins: 'five in a row: the second player (O) wins',
    overline: 'the first player (X) made an overline (six or more), a foul: the second player (O) wins',
    doubleThree: 'the first player (X) made a double three, a foul: the second player (O) wins',
    doubleFour: 'the first player (X) made a double four, a foul: the second player (O) wins',
    boardFull: 'the board is full: a draw',
};

const RULES_COMMENT = 'Black (X) moves first and wins with exactly five; an overline, a double three '
    + 'or a double four loses. White (O) wins with five or more.';

const letter = (v) => String.fromCharCode(v < 26 ? 97 + v : 65 + v - 26);

function letterValue(c) {
    if (c >= 'a' && c <= 'z') return c.charCodeAt(0) - 97;
    if (c >= 'A' && c <= 'Z') return 26 + c.charCodeAt(0) - 65;
    return null;
}

const escaped = (text) => text.replace(/[\]\\]/g, '\\$&');
const isBlank = (c) => c === ' ' || c === '\t' || c === '\r' || c === '\n';
const trim = (text) => text.replace(/^[ \t\r\n]+|[ \t\r\n]+$/g, '');
// Control and non-ASCII characters shown as '?', so that a message never
// carries what the file smuggled in.
const printable = (text) => text.replace(/[^\x20-\x7e]/g, '?');

/**
 * The game as SGF text. game: { size, moves: [{ x, y }], verdict, black,
 * white }; verdict is the referee's word on the last move ('gameOn' for an
 * unfinished game, which gets no RE); black and white name the players.
 */
export function toSgf({ size, moves, verdict = 'gameOn', black = '', white = '', application = 'lanthor-web:1.0.0' }) {
    let text = `(;FF[4]GM[4]CA[UTF-8]AP[${escaped(application)}]SZ[${size}]\n`;
    text += `PB[${escaped(black)}]PW[${escaped(white)}]`;
    if (RESULTS[verdict]) {
        text += `RE[${RESULTS[verdict]}]`;
    }
    const comment = OUTCOMES[verdict] ? `${RULES_COMMENT} ${OUTCOMES[verdict]}.` : RULES_COMMENT;
    text += `\nC[${escaped(comment)}]\n`;
    moves.forEach(({ x, y }, k) => {
        text += `;${k % 2 === 0 ? 'B' : 'W'}[${letter(x)}${letter(y)}]`;
        if ((k + 1) % MOVES_PER_LINE === 0) {
            text += '\n';
        }
    });
    return `${text})\n`;
}

// Why a text is not a record the page can replay: kind is one of the
// names of tests/sgf/manifest.txt (syntax, game-type, size, setup, turn,
// pass, point, taken, past-end), message says it to a person.
export class SgfError extends Error {
    constructor(kind, message) {
        super(message);
        this.name = 'SgfError';
        this.kind = kind;
    }
}

// The SGF grammar: GameTree = "(" Node+ GameTree* ")", Node = ";" Property*,
// Property = Ident Value+, Value = "[" text "]" with \ escaping the next
// character. Only the first game tree and, at each fork, the first
// variation are kept; anything after the first tree is another game.
class Reader {
    constructor(text) {
        this.text = text;
        this.at = 0;
    }

    fail(why) {
        throw new SgfError('syntax', `not an SGF record: ${why} at character ${this.at}`);
    }

    skipBlanks() {
        while (this.at < this.text.length && isBlank(this.text[this.at])) {
            ++this.at;
        }
    }

    nextIs(c) {
        this.skipBlanks();
        return this.text[this.at] === c;
    }

    // The nodes of the main line go to `keep` (null in a side variation).
    gameTree(keep, depth) {
        if (depth > MAX_VARIATION_DEPTH) this.fail('variations nested too deep');
        if (!this.nextIs('(')) this.fail("no game tree: '(' expected");
        ++this.at;
        if (!this.nextIs(';')) this.fail('a game tree without a node');
        while (this.nextIs(';')) {
            ++this.at;
            const node = this.properties();
            keep?.push(node);
        }
        let first = true;
        while (this.nextIs('(')) {
            this.gameTree(first ? keep : null, depth + 1);
            first = false;
        }
        if (!this.nextIs(')')) this.fail("')' expected");
        ++this.at;
    }

    // A node: identifier -> first value. Lower-case letters in an identifier
    // are ignored (FF[3] names such as AddBlack).
    properties() {
        const node = new Map();
        for (;;) {
            this.skipBlanks();
            let ident = '';
            let anyLetter = false;
            while (this.at < this.text.length && /[A-Za-z]/.test(this.text[this.at])) {
                const c = this.text[this.at++];
                if (c >= 'A' && c <= 'Z') ident += c;
                anyLetter = true;
            }
            if (!anyLetter) return node;
            if (ident === '' || !this.nextIs('[')) this.fail('a property without a value');
            const values = [];
            while (this.nextIs('[')) {
                ++this.at;
                let value = '';
                while (this.at < this.text.length && this.text[this.at] !== ']') {
                    if (this.text[this.at] === '\\' && this.at + 1 < this.text.length) ++this.at;
                    value += this.text[this.at++];
                }
                if (this.at === this.text.length) this.fail("a value without its ']'");
                ++this.at;
                values.push(value);
            }
            if (!node.has(ident)) node.set(ident, values[0]);
        }
    }
}

function sizeValue(text) {
    const digits = trim(text);
    return /^\d{1,3}$/.test(digits) ? Number(digits) : null;
}

function boardSize(root) {
    if (!root.has('SZ')) return DEFAULT_SGF_SIZE;
    const value = root.get('SZ');
    const colon = value.indexOf(':');
    const width = sizeValue(colon < 0 ? value : value.slice(0, colon));
    const height = colon < 0 ? width : sizeValue(value.slice(colon + 1));
    if (width === null || width !== height) {
        throw new SgfError('size', `SZ[${printable(value)}] is not a square board size`);
    }
    return width;
}

/**
 * Reads the main line of the first game tree: { size, moves: [{ x, y }] },
 * not yet replayed by the referee. Accepts any other property and skips
 * variations; throws an SgfError, with the reason, for a text that is not
 * SGF, another game type (GM other than 4), setup stones (AB, AW, AE),
 * passes, moves out of turn, on a taken cell or off a board of minSize to
 * maxSize.
 */
export function readSgf(text, { minSize, maxSize }) {
    if (typeof text !== 'string') {
        throw new SgfError('syntax', 'not an SGF record: the file is not text');
    }
    if (text.length > MAX_SGF_LENGTH) {
        throw new SgfError('syntax', `the file is larger than ${MAX_SGF_LENGTH} characters: not a game record`);
    }
    const nodes = [];
    new Reader(text).gameTree(nodes, 0);
    const root = nodes[0];
    if (root.has('GM') && trim(root.get('GM')) !== '4') {
        throw new SgfError('game-type', `not a gomoku record: GM[${printable(root.get('GM'))}] (this game reads GM[4])`);
    }
    const size = boardSize(root);
    if (size < minSize || size > maxSize) {
        throw new SgfError('size', `board size ${size} not supported (sizes ${minSize} to ${maxSize})`);
    }
    const moves = [];
    const taken = new Set();
    for (const node of nodes) {
        for (const setup of ['AB', 'AW', 'AE']) {
            if (node.has(setup)) throw new SgfError('setup', `setup stones (${setup}) are not supported, only moves`);
        }
        const black = node.has('B');
        if (!black && !node.has('W')) continue;
        const number = moves.length + 1;
        if (black && node.has('W')) throw new SgfError('turn', `move ${number} has both B and W`);
        if (black !== (moves.length % 2 === 0)) {
            throw new SgfError('turn', `move ${number} is ${black ? 'black' : 'white'} out of turn: `
                + 'black moves first, then they alternate');
        }
        const value = node.get(black ? 'B' : 'W');
        if (value === '') throw new SgfError('pass', `move ${number} is a pass, which this game has not`);
        const x = value.length === 2 ? letterValue(value[0]) : null;
        const y = value.length === 2 ? letterValue(value[1]) : null;
        if (x === null || y === null || x >= size || y >= size) {
            throw new SgfError('point', `move ${number} [${printable(value)}] is not a point of the board`);
        }
        if (taken.has(x + y * size)) throw new SgfError('taken', `move ${number} [${value}] is on a taken cell`);
        taken.add(x + y * size);
        moves.push({ x, y });
    }
    return { size, moves };
}

/**
 * readSgf, then the moves replayed by the referee: a record that goes on
 * after a verdict is refused (kind past-end), so that no file can make a
 * game go on past its end; a record may end with its verdict. judge(cells,
 * size, x, y, player) is the referee (check_game_end by name, as the
 * package's gameEnd answers), synchronous or not. Resolves to { size,
 * moves, verdict }.
 */
export async function loadSgf(text, { minSize, maxSize, judge }) {
    const { size, moves } = readSgf(text, { minSize, maxSize });
    const cells = new Int32Array(size * size);
    let verdict = 'gameOn';
    for (const [k, { x, y }] of moves.entries()) {
        if (verdict !== 'gameOn') {
            throw new SgfError('past-end', `the game ended after move ${k}, but the record goes on`);
        }
        const player = k % 2 === 0 ? 1 : 2;
        verdict = await judge(cells, size, x, y, player);
        cells[x + y * size] = player;
    }
    return { size, moves, verdict };
}
