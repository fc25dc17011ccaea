// lanthor: the five-in-a-row engine and referee of lanthor_f32, compiled to
// WebAssembly, for browsers, Web Workers and Node.js.
//
//   import { loadEngine } from './lanthor.mjs';
//   const engine = await loadEngine();
//   engine.bestMove(board, 15, { x: 7, y: 7 });              // { x, y } or null
//   engine.gameEnd(board, 15, { x: 7, y: 7, player: 1 });    // 'gameOn', 'doubleThree', ...
//   engine.rootScores(board, 15, { x: 7, y: 7, player: 2 }); // Int32Array: each cell's score
//
// Every operation takes (board, size, options), the options by name. A board
// is an Int32Array or a plain array of size * size cells, cell (x, y) at
// index x + y * size, holding 0 (empty), 1 (the first player) or 2 (the
// second); both kinds are checked cell by cell. The first player wins with
// exactly five in a row and loses by an overline, a double three or a double
// four; the second player wins with five or more. Every argument is checked
// here, and a bad one throws a TypeError or a RangeError before the engine
// is called; a message quotes at most a short excerpt of the value.
//
// Version 1.0 took gameEnd, lineInfo, lineFive, checkLine, evaluatePoint and
// isCandidate positionally (board, size, x, y, ...); those forms still work
// in this version and warn once each (console.warn).
//
// Each loadEngine() call makes a module instance of its own, with its own
// memory and its own random seed (drawn once, from crypto.getRandomValues,
// at the first tie the engine breaks). Calls are synchronous; run them in a
// Web Worker to keep a page responsive.
import createLanthorModule from './lanthor_f32.mjs';
// Written from the library's public header when the package is built.
import {
    CANDIDATE_REACH, EMPTY_CELL, FIRST_PLAYER, MAX_SIZE, NARROW_SCOPE, SCORE_BOUND, SCORE_MIN,
    SECOND_PLAYER, WHOLE_SCOPE,
} from './constants.mjs';

// The library's numbers: the cell values, the largest edge (its number of
// cells fits in 32 bits), the scopes (NARROW_SCOPE or less evaluates only the
// 3 x 3 block around the window centre), the search's bounds, how close to a
// stone a candidate lies, and rootScores' mark of a cell it does not weigh.
export {
    CANDIDATE_REACH, EMPTY_CELL, FIRST_PLAYER, MAX_SIZE, NARROW_SCOPE, SCORE_BOUND, SCORE_MIN,
    SECOND_PLAYER, WHOLE_SCOPE,
};
// The scope when none is given: the whole board is evaluated.
export const DEFAULT_SCOPE = WHOLE_SCOPE;

// check_game_end's codes by name.
export const GAME_STATUS = Object.freeze({
    gameOn: 0,
    firstPlayerWins: 1,
    secondPlayerWins: 2,
    overline: 3,
    doubleThree: 4,
    doubleFour: 5,
    boardFull: -1,
});

const statusNames = new Map(Object.entries(GAME_STATUS).map(([name, code]) => [code, name]));

const INT32_MIN = -(2 ** 31);
const INT32_MAX = 2 ** 31 - 1;
const BYTES_PER_CELL = 4;

// --- argument checks ---------------------------------------------------------

function int32(name, value) {
    if (typeof value !== 'number' || !Number.isInteger(value)) {
        throw new TypeError(`${name} must be an integer, got ${describe(value)}`);
    }
    if (value < INT32_MIN || value > INT32_MAX) {
        throw new RangeError(`${name} must fit in 32 bits, got ${value}`);
    }
    return value;
}

// A value as an error message quotes it: never more than a short excerpt.
const EXCERPT = 24;
function describe(value) {
    if (typeof value === 'string') {
        const text = JSON.stringify(value.length > EXCERPT ? value.slice(0, EXCERPT) : value);
        return value.length > EXCERPT ? `${text.slice(0, -1)}..." (${value.length} characters)` : text;
    }
    if (typeof value === 'number' || typeof value === 'boolean' || value == null) {
        return String(value);
    }
    if (Array.isArray(value)) {
        return `an array of ${value.length}`;
    }
    if (ArrayBuffer.isView(value)) {
        return `a ${value.constructor.name} of ${value.length ?? value.byteLength}`;
    }
    return typeof value === 'object' ? `an object (${value.constructor?.name ?? 'no prototype'})` : typeof value;
}

function checkSize(size) {
    int32('size', size);
    if (size < 1 || size > MAX_SIZE) {
        throw new RangeError(`size must lie in [1, ${MAX_SIZE}], got ${size}`);
    }
    return size;
}

function checkBoard(board, size) {
    checkSize(size);
    if (!(board instanceof Int32Array) && !Array.isArray(board)) {
        throw new TypeError(`board must be an Int32Array or an array, got ${describe(board)}`);
    }
    if (board.length !== size * size) {
        throw new RangeError(
            `a ${size}x${size} board has ${size * size} cells, got ${board.length}`);
    }
    // An Int32Array is checked like an array: a stray value would reach the
    // engine's analysis operations, which trust the board.
    const i = firstStrayCell(board);
    if (i >= 0) {
        const cell = board[i];
        const error = typeof cell === 'number' ? RangeError : TypeError;
        throw new error(`board[${i}] must be ${EMPTY_CELL}, ${FIRST_PLAYER} or ${SECOND_PLAYER}, `
            + `got ${describe(cell)}`);
    }
}

// The first cell that is not EMPTY_CELL, FIRST_PLAYER or SECOND_PLAYER, or
// -1. The scan is kept apart from the throw, which makes a loop compile about
// twice as slow under Node.js, and an Int32Array holds only integers, so
// there one unsigned compare tells the three values (0, 1 and 2) from every
// other. On a 100 x 100 board that halves the check, which had cost half as
// much as the engine's move at scope 3 (bestMove there: 28 microseconds
// instead of 33 under Node.js 20).
function firstStrayCell(board) {
    // In locals: an imported name is looked up again at every use.
    const [empty, first, second] = [EMPTY_CELL, FIRST_PLAYER, SECOND_PLAYER];
    const cells = board.length;
    if (board instanceof Int32Array) {
        for (let i = 0; i < cells; ++i) {
            if (board[i] >>> 0 > second) {
                return i;
            }
        }
        return -1;
    }
    for (let i = 0; i < cells; ++i) {
        const cell = board[i];
        if (cell !== empty && cell !== first && cell !== second) {
            return i;
        }
    }
    return -1;
}

// The side to move: the first player when both have as many stones, the
// second when the first has one more; any other count leaves it open.
function sideToMove(board) {
    let first = 0;
    let second = 0;
    for (let i = 0; i < board.length; ++i) {
        first += board[i] === FIRST_PLAYER ? 1 : 0;
        second += board[i] === SECOND_PLAYER ? 1 : 0;
    }
    return first === second ? FIRST_PLAYER : first === second + 1 ? SECOND_PLAYER : null;
}

// options.player, or the default `fallback` gives; the error says how to
// give it when there is neither.
function playerOf(options, fallback, why) {
    if (options.player !== undefined) {
        return checkPlayer(options.player);
    }
    const player = fallback();
    if (player === null) {
        throw new TypeError(`options.player is needed (${FIRST_PLAYER} or ${SECOND_PLAYER}): ${why}`);
    }
    return player;
}

const toMove = (board) => () => sideToMove(board);
const stoneAt = (board, size, x, y) => () => {
    const cell = board[x + y * size];
    return cell === EMPTY_CELL ? null : cell;
};
const none = () => null;

// The 1.0 positional forms, kept for one version: each warns once.
const warned = new Set();
function positional(name, args, names) {
    if (!warned.has(name)) {
        warned.add(name);
        console.warn(`lanthor: ${name}(board, size, ${names.join(', ')}) is deprecated and goes in `
            + `the next version; use ${name}(board, size, { ${names.join(', ')} })`);
    }
    const options = {};
    names.forEach((key, k) => {
        if (args[k] !== undefined) {
            options[key] = args[k];
        }
    });
    return options;
}

// The options of an operation that has a 1.0 positional form: (x, y, ...)
// given as numbers is that form.
function optionsOf(name, rest, names) {
    return typeof rest[0] === 'number' ? positional(name, rest, names) : checkOptions(rest[0]);
}

function checkPlayer(player) {
    const players = `${FIRST_PLAYER} or ${SECOND_PLAYER}`;
    if (typeof player !== 'number') {
        throw new TypeError(`player must be ${players}, got ${describe(player)}`);
    }
    if (player !== FIRST_PLAYER && player !== SECOND_PLAYER) {
        throw new RangeError(`player must be ${players}, got ${player}`);
    }
    return player;
}

function checkCell(size, x, y, what = '(x, y)') {
    int32('x', x);
    int32('y', y);
    if (x < 0 || x >= size || y < 0 || y >= size) {
        throw new RangeError(`${what} = (${x}, ${y}) is off the ${size}x${size} board`);
    }
}

function checkDirection(dx, dy) {
    // A step of (0, 0) would keep a scan on the same cell for ever.
    int32('dx', dx);
    int32('dy', dy);
    if (Math.abs(dx) > 1 || Math.abs(dy) > 1 || (dx === 0 && dy === 0)) {
        throw new RangeError(`(dx, dy) must be a unit step such as (1, 0) or (1, -1), got (${dx}, ${dy})`);
    }
}

function checkOptions(options) {
    if (typeof options !== 'object' || options === null || Array.isArray(options)) {
        throw new TypeError(`options must be an object such as { player: 1 }, got ${describe(options)}`);
    }
    return options;
}

// The cell an operation is about: options.x and options.y, both needed.
function cellOf(size, options, what = '(x, y)') {
    if (options.x === undefined || options.y === undefined) {
        throw new TypeError(`options.x and options.y are needed: ${what}`);
    }
    checkCell(size, options.x, options.y, what);
    return { x: options.x, y: options.y };
}

function directionOf(options) {
    if (options.dx === undefined || options.dy === undefined) {
        throw new TypeError('options.dx and options.dy are needed: the line\'s step, such as { dx: 1, dy: 0 }');
    }
    checkDirection(options.dx, options.dy);
    return { dx: options.dx, dy: options.dy };
}

// The centre of the evaluation window and the scope from an options object;
// the centre defaults to the board's centre.
function windowOf(size, options) {
    const half = Math.floor(size / 2);
    const x = options.x ?? half;
    const y = options.y ?? half;
    checkCell(size, x, y, 'the window centre');
    const scope = int32('scope', options.scope ?? DEFAULT_SCOPE);
    return { x, y, scope };
}

// --- loading -------------------------------------------------------------------

const isNode = typeof process === 'object' && typeof process.versions?.node === 'string';

// The module's bytes: from a file under Node, over the network elsewhere.
async function wasmBytes(source) {
    if (source instanceof ArrayBuffer || ArrayBuffer.isView(source)) {
        return source;
    }
    const url = new URL(source ?? './lanthor_f32.wasm', import.meta.url);
    if (url.protocol === 'file:') {
        const { readFile } = await import('node:fs/promises');
        return readFile(url);
    }
    const response = await fetch(url);
    if (!response.ok) {
        throw new Error(`cannot load ${url}: ${response.status} ${response.statusText}`);
    }
    return response.arrayBuffer();
}

// Node.js before 19 has Web Crypto only as a module, not as the global that
// emscripten's getentropy reads; there the module's seed comes from
// node:crypto directly.
async function nodeCryptoFallback() {
    if (!isNode || typeof globalThis.crypto?.getRandomValues === 'function') {
        return null;
    }
    const { webcrypto } = await import('node:crypto');
    return webcrypto;
}

/**
 * Loads one instance of the engine. options.wasm names the .wasm file (a URL
 * or path, resolved against this module) or gives its bytes; by default the
 * lanthor_f32.wasm beside this file.
 */
export async function loadEngine(options = {}) {
    checkOptions(options);
    const [bytes, fallbackCrypto] = await Promise.all([wasmBytes(options.wasm), nodeCryptoFallback()]);
    let failInstantiation;
    const failed = new Promise((resolve, reject) => {
        failInstantiation = reject;
    });
    const module = await Promise.race([
        createLanthorModule({
            // The loader's own fetching knows neither Node's files nor
            // non-wasm content types; the bytes are already here.
            instantiateWasm(imports, receiveInstance) {
                if (fallbackCrypto) {
                    let memory = null;
                    imports.env.getentropy = (pointer, length) => {
                        fallbackCrypto.getRandomValues(new Uint8Array(memory.buffer, pointer, length));
                        return 0;
                    };
                    WebAssembly.instantiate(bytes, imports).then(({ instance, module: compiled }) => {
                        memory = instance.exports.memory;
                        receiveInstance(instance, compiled);
                    }, failInstantiation);
                } else {
                    WebAssembly.instantiate(bytes, imports).then(
                        ({ instance, module: compiled }) => receiveInstance(instance, compiled),
                        failInstantiation);
                }
                return {};
            },
        }),
        failed,
    ]);
    return new Engine(module);
}

// --- the engine ------------------------------------------------------------------

class Engine {
    #module;

    constructor(module) {
        this.#module = module;
    }

    /**
     * The emscripten module: the nine exports as _get_best_move ...,
     * _lanthor_root_scores, and HEAP32.
     */
    get module() {
        return this.#module;
    }

    /**
     * The cell the engine plays for options.player, as { x, y }; null when
     * there is no move (a full board). options.player defaults to the side
     * to move (the first player when both have as many stones, the second
     * when the first has one more). options.x and options.y: the centre of
     * the evaluation window, usually the last move (the board's centre by
     * default); options.scope: 5 or less evaluates only the 3 x 3 block
     * around it. The board is not changed.
     */
    bestMove(board, size, options = {}) {
        checkBoard(board, size);
        checkOptions(options);
        const player = playerOf(options, toMove(board), 'the stone counts do not say whose turn it is');
        const { x, y, scope } = windowOf(size, options);
        const move = this.#withBoard(board, (pointer) =>
            this.#module._get_best_move(pointer, size, x, y, scope, player));
        return move < 0 ? null : { x: move % size, y: Math.floor(move / size) };
    }

    /**
     * How the engine rates every cell bestMove weighs with the same
     * arguments: an Int32Array of size * size scores, cell (x, y) at
     * x + y * size. A root candidate (an empty cell within CANDIDATE_REACH
     * columns and rows of a stone) holds the score the root loop's search of
     * the plies below it gave, with the alpha and beta that all of the call's
     * searches share, so the scores rank the cells as the engine did; every
     * other cell holds SCORE_MIN. The best-scored cells are exactly those
     * bestMove picks among at random; nothing is drawn. An empty or full
     * board gives SCORE_MIN everywhere. options as for bestMove. The board
     * is not changed.
     */
    rootScores(board, size, options = {}) {
        checkBoard(board, size);
        checkOptions(options);
        const player = playerOf(options, toMove(board), 'the stone counts do not say whose turn it is');
        const { x, y, scope } = windowOf(size, options);
        const cells = board.length;
        return this.#withBoard(board, (pointer) => {
            const scores = this.#allocate(cells);
            try {
                if (this.#module._lanthor_root_scores(pointer, size, x, y, scope, player, scores) < 0) {
                    throw new RangeError(`the engine found no working memory for a ${size}x${size} board`);
                }
                const first = scores / BYTES_PER_CELL;
                return this.#module.HEAP32.slice(first, first + cells);
            } finally {
                this.#module._free(scores);
            }
        });
    }

    /**
     * The verdict after options.player placed a stone at (options.x,
     * options.y), by name: 'gameOn', 'firstPlayerWins', 'secondPlayerWins',
     * the first player's fouls 'overline', 'doubleThree' and 'doubleFour', or
     * 'boardFull'. The cell itself is not read: the lines through it are
     * judged as if it held the player's stone, so the board may show the move
     * or not yet. options.player defaults to the stone on the cell, or on an
     * empty cell to the side to move.
     */
    gameEnd(board, size, ...rest) {
        const options = optionsOf('gameEnd', rest, ['x', 'y', 'player']);
        checkBoard(board, size);
        const { x, y } = cellOf(size, options, 'the cell of the move');
        const player = playerOf(options, () => stoneAt(board, size, x, y)() ?? sideToMove(board),
            'the cell is empty and the stone counts do not say whose turn it is');
        const code = this.#withBoard(board, (pointer) =>
            this.#module._check_game_end(pointer, size, x, y, 0, player));
        return statusNames.get(code);
    }

    /**
     * The run of options.player's stones through (x, y) along (dx, dy),
     * taking (x, y) to hold one: { count, openEnds, threes, fours }.
     * options.player defaults to the stone on (x, y).
     */
    lineInfo(board, size, ...rest) {
        const options = optionsOf('lineInfo', rest, ['x', 'y', 'dx', 'dy', 'player']);
        checkBoard(board, size);
        const { x, y } = cellOf(size, options);
        const { dx, dy } = directionOf(options);
        const player = playerOf(options, stoneAt(board, size, x, y), '(x, y) is empty');
        const out = this.#withCells([size, x, y, dx, dy, player, 0, 0, 0, 0], (pointers) =>
            this.#withBoard(board, (pointer) => {
                this.#module.___lanthor_ai_MOD_get_line_info(pointer, ...pointers);
                return pointers.slice(6).map((p) => this.#module.HEAP32[p / BYTES_PER_CELL]);
            }));
        const [count, openEnds, threes, fours] = out;
        return { count, openEnds, threes, fours };
    }

    /**
     * True if the line through (x, y) along (dx, dy) has room for five of
     * options.player's stones; the player defaults to the stone on (x, y).
     */
    lineFive(board, size, ...rest) {
        const options = optionsOf('lineFive', rest, ['x', 'y', 'dx', 'dy', 'player']);
        checkBoard(board, size);
        const { x, y } = cellOf(size, options);
        const { dx, dy } = directionOf(options);
        const player = playerOf(options, stoneAt(board, size, x, y), '(x, y) is empty');
        return this.#operation('___lanthor_ai_MOD_get_line_five', board, [size, x, y, dx, dy, player]) === 1;
    }

    /**
     * The run of options.player's stones starting one step of (dx * step,
     * dy * step) beyond (x, y): positive when it ends at an empty cell,
     * negative at the edge or another stone, 0 for no run. options.step is 1
     * or -1 (default 1); the player defaults to the stone on (x, y).
     */
    checkLine(board, size, ...rest) {
        const options = optionsOf('checkLine', rest, ['x', 'y', 'dx', 'dy', 'player', 'step']);
        checkBoard(board, size);
        const { x: sx, y: sy } = cellOf(size, options, 'the start of the run');
        const { dx, dy } = directionOf(options);
        const player = playerOf(options, stoneAt(board, size, sx, sy), 'the start cell is empty');
        const step = options.step ?? 1;
        if (step !== 1 && step !== -1) {
            throw new RangeError(`step must be 1 or -1, got ${describe(step)}`);
        }
        return this.#operation('___lanthor_ai_MOD_check_line', board, [size, dx, dy, player, sx, sy, step]);
    }

    /**
     * The score of (x, y) for options.player, as if the player had a stone
     * there; the player defaults to the stone on (x, y).
     */
    evaluatePoint(board, size, ...rest) {
        const options = optionsOf('evaluatePoint', rest, ['x', 'y', 'player']);
        checkBoard(board, size);
        const { x, y } = cellOf(size, options);
        const player = playerOf(options, stoneAt(board, size, x, y), '(x, y) is empty');
        return this.#operation('___lanthor_ai_MOD_evaluate_point', board, [size, x, y, player]);
    }

    /**
     * The whole position scored for options.player (needed: a score is one
     * side's); the window as for bestMove.
     */
    evaluateBoard(board, size, options = {}) {
        checkBoard(board, size);
        checkOptions(options);
        const player = playerOf(options, none, 'the score is that side\'s');
        const { x, y, scope } = windowOf(size, options);
        return this.#operation('___lanthor_ai_MOD_evaluate_board', board, [size, x, y, scope, player]);
    }

    /**
     * True if a stone lies within two columns and two rows of (options.x,
     * options.y), the cell itself left out.
     */
    isCandidate(board, size, ...rest) {
        const options = optionsOf('isCandidate', rest, ['x', 'y']);
        checkBoard(board, size);
        const { x, y } = cellOf(size, options);
        return this.#operation('___lanthor_ai_MOD_is_candidate', board, [size, x + y * size]) === 1;
    }

    /**
     * One node of the engine's search below a move already on the board,
     * scored for options.player (needed); the opponent moves unless
     * options.maximizing. options.depth 1 to 4 (4 is a leaf; default 1),
     * options.alpha and options.beta the shared bounds (default
     * -SCORE_BOUND and SCORE_BOUND). Returns { score, alpha, beta } with the
     * bounds as the search left them.
     */
    search(board, size, options = {}) {
        checkBoard(board, size);
        checkOptions(options);
        const player = playerOf(options, none, 'the node is scored for that side');
        const { x, y, scope } = windowOf(size, options);
        const depth = int32('depth', options.depth ?? 1);
        if (depth < 1) {
            // Below 1 the tree grows beyond the engine's four plies.
            throw new RangeError(`depth must be at least 1, got ${depth}`);
        }
        const alpha = int32('alpha', options.alpha ?? -SCORE_BOUND);
        const beta = int32('beta', options.beta ?? SCORE_BOUND);
        const maximizing = options.maximizing ? 1 : 0;
        return this.#withCells([size, x, y, scope, depth, alpha, beta, maximizing, player], (pointers) =>
            this.#withBoard(board, (pointer) => {
                const score = this.#module.___lanthor_ai_MOD_search(pointer, ...pointers);
                const heap = this.#module.HEAP32;
                return { score, alpha: heap[pointers[5] / BYTES_PER_CELL], beta: heap[pointers[6] / BYTES_PER_CELL] };
            }));
    }

    // An analysis operation that takes every integer by address.
    #operation(name, board, values) {
        return this.#withCells(values, (pointers) =>
            this.#withBoard(board, (pointer) => this.#module[name](pointer, ...pointers)));
    }

    // Runs call(pointer) with a copy of the board in the module's memory.
    #withBoard(board, call) {
        const pointer = this.#allocate(board.length);
        try {
            // Read the heap view after allocating: growing the memory
            // replaces it.
            this.#module.HEAP32.set(board, pointer / BYTES_PER_CELL);
            return call(pointer);
        } finally {
            this.#module._free(pointer);
        }
    }

    // Runs call(pointers) with each value in a 32-bit cell of its own.
    #withCells(values, call) {
        const first = this.#allocate(values.length);
        try {
            this.#module.HEAP32.set(values, first / BYTES_PER_CELL);
            return call(values.map((_, k) => first + k * BYTES_PER_CELL));
        } finally {
            this.#module._free(first);
        }
    }

    #allocate(cells) {
        // At least one cell, so that a pointer is never the null address.
        const pointer = this.#module._malloc(Math.max(cells, 1) * BYTES_PER_CELL);
        if (pointer === 0) {
            throw new RangeError(`${cells} cells do not fit in the engine's memory`);
        }
        return pointer;
    }
}
