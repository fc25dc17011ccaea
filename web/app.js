// The page: a game of five in a row between a person and the lanthor engine,
// which runs in a Web Worker (engine-worker.js). The board lives here; the
// engine only answers moves and verdicts.
//
// The game is kept in the address, e.g. #size=15&you=x&moves=h8,i9,h9: a
// reload, the back button or a shared link shows the same position.

const MIN_SIZE = 5;
const MAX_SIZE = 26;
const DEFAULT_SIZE = 15;
const FIRST = 1; // X: moves first, restricted by the fouls
const SECOND = 2; // O
const SYMBOL = { [FIRST]: 'X', [SECOND]: 'O' };

// Board drawing, in SVG user units.
const PITCH = 32;
const MARGIN = 36;

const VERDICTS = {
    firstPlayerWins: 'X wins with five in a row.',
    secondPlayerWins: 'O wins with five in a row.',
    overline: 'Foul by X: overline (six or more in a row). O wins.',
    doubleThree: 'Foul by X: double three. O wins.',
    doubleFour: 'Foul by X: double four. O wins.',
    boardFull: 'The board is full: a draw.',
};
const WINNER = {
    firstPlayerWins: FIRST,
    secondPlayerWins: SECOND,
    overline: SECOND,
    doubleThree: SECOND,
    doubleFour: SECOND,
};

const $ = (id) => document.getElementById(id);
const ui = {
    size: $('size'),
    side: $('side'),
    newGame: $('new-game'),
    undo: $('undo'),
    hint: $('hint'),
    status: $('status'),
    info: $('engine-info'),
    error: $('error'),
    board: $('board'),
};

// --- the engine, behind the worker --------------------------------------------

const engine = {
    worker: null,
    ready: false,
    failed: false,
    nextId: 1,
    pending: new Map(),

    start() {
        try {
            this.worker = new Worker(new URL('engine-worker.js', import.meta.url), { type: 'module' });
        } catch (error) {
            this.fail(String(error?.message ?? error));
            return;
        }
        this.worker.onmessage = ({ data }) => this.receive(data);
        // A worker script that cannot be fetched or does not parse: no
        // message will ever come.
        this.worker.onerror = (event) => {
            event.preventDefault();
            this.fail(event.message || 'the engine worker did not start');
        };
    },

    receive(data) {
        if (data.type === 'ready') {
            this.ready = true;
            onEngineReady();
            return;
        }
        if (data.type === 'failed') {
            this.fail(data.message);
            return;
        }
        const request = this.pending.get(data.id);
        if (!request) {
            return;
        }
        this.pending.delete(data.id);
        if (data.error) {
            request.reject(new Error(data.error));
        } else {
            request.resolve(data);
        }
    },

    fail(message) {
        if (this.failed) {
            return;
        }
        this.failed = true;
        this.ready = false;
        this.worker?.terminate();
        for (const request of this.pending.values()) {
            request.reject(new Error(message));
        }
        this.pending.clear();
        showError(`The engine could not be loaded (${message}). The board stays disabled; ` +
            'reload the page once lanthor/lanthor_f32.wasm and engine-worker.js are served beside it.');
    },

    // Resolves to { result, ms }.
    call(op, args) {
        if (this.failed) {
            return Promise.reject(new Error('no engine'));
        }
        const id = this.nextId++;
        return new Promise((resolve, reject) => {
            this.pending.set(id, { resolve, reject });
            this.worker.postMessage({ id, op, ...args });
        });
    },
};

// --- the game -------------------------------------------------------------------

const game = {
    size: DEFAULT_SIZE,
    human: FIRST,
    cells: new Int32Array(DEFAULT_SIZE * DEFAULT_SIZE),
    moves: [], // { x, y, player }, in the order played
    verdict: 'gameOn',
    hint: null,
    thinking: false,
    // Bumped by every new game and undo, so that an engine answer to a
    // position that no longer exists is dropped.
    generation: 0,
};

const opponent = (player) => 3 - player;
const toMove = () => (game.moves.length % 2 === 0 ? FIRST : SECOND);
const isOver = () => game.verdict !== 'gameOn';
const humansTurn = () => !isOver() && toMove() === game.human && !game.thinking;

function cellName(x, y) {
    return `${String.fromCharCode(97 + x)}${y + 1}`;
}

function parseCell(name, size) {
    const match = /^([a-z])(\d{1,2})$/.exec(name);
    if (!match) {
        return null;
    }
    const x = match[1].charCodeAt(0) - 97;
    const y = Number(match[2]) - 1;
    return x < size && y >= 0 && y < size ? { x, y } : null;
}

function reset(size, human) {
    game.size = size;
    game.human = human;
    game.cells = new Int32Array(size * size);
    game.moves = [];
    game.verdict = 'gameOn';
    game.hint = null;
    game.thinking = false;
    game.generation += 1;
    ui.size.value = String(size);
    ui.side.value = String(human);
    ui.info.textContent = '\u00a0';
}

function place(x, y, player) {
    game.cells[x + y * game.size] = player;
    game.moves.push({ x, y, player });
    game.hint = null;
}

async function judge(move) {
    const { result } = await engine.call('gameEnd',
        { cells: game.cells, size: game.size, x: move.x, y: move.y, player: move.player });
    return result;
}

// A move of either side, then the referee's verdict on it.
async function play(x, y, player) {
    place(x, y, player);
    const generation = game.generation;
    render();
    const verdict = await judge({ x, y, player });
    if (generation !== game.generation) {
        return false;
    }
    game.verdict = verdict;
    saveToAddress();
    render();
    return verdict === 'gameOn';
}

async function engineMove() {
    const player = opponent(game.human);
    const last = game.moves.at(-1);
    const centre = Math.floor(game.size / 2);
    const generation = game.generation;
    game.thinking = true;
    render();
    let answer;
    try {
        answer = await engine.call('bestMove', {
            cells: game.cells, size: game.size, x: last?.x ?? centre, y: last?.y ?? centre, player,
        });
    } catch (error) {
        if (!engine.failed) {
            showError(`The engine failed: ${error.message}`);
        }
        return;
    } finally {
        if (generation === game.generation) {
            game.thinking = false;
        }
    }
    if (generation !== game.generation) {
        return;
    }
    const move = answer.result;
    if (!move) {
        render();
        return;
    }
    ui.info.textContent = `lanthor played ${cellName(move.x, move.y)} in ${formatMs(answer.ms)}.`;
    await play(move.x, move.y, player);
}

function formatMs(ms) {
    return ms < 10 ? `${ms.toFixed(1)} ms` : `${Math.round(ms)} ms`;
}

async function onPointClick(x, y) {
    if (!engine.ready || !humansTurn() || game.cells[x + y * game.size] !== 0) {
        return;
    }
    if (await play(x, y, game.human)) {
        await engineMove();
    }
}

async function newGame(size, human) {
    if (!engine.failed) {
        ui.error.hidden = true; // a note about an unreadable address, now moot
    }
    reset(size, human);
    saveToAddress();
    render();
    if (engine.ready && toMove() !== game.human) {
        await engineMove();
    }
}

// Takes back the person's last move and everything after it (the engine's
// reply, or its search still running).
function undo() {
    const lastOwn = game.moves.findLastIndex((move) => move.player === game.human);
    if (lastOwn < 0) {
        return;
    }
    for (const move of game.moves.splice(lastOwn)) {
        game.cells[move.x + move.y * game.size] = 0;
    }
    game.verdict = 'gameOn';
    game.hint = null;
    game.thinking = false;
    game.generation += 1;
    ui.info.textContent = '\u00a0';
    saveToAddress();
    render();
}

async function hint() {
    if (!engine.ready || !humansTurn()) {
        return;
    }
    const last = game.moves.at(-1);
    const centre = Math.floor(game.size / 2);
    const generation = game.generation;
    const answer = await engine.call('bestMove', {
        cells: game.cells, size: game.size, x: last?.x ?? centre, y: last?.y ?? centre, player: game.human,
    });
    if (generation !== game.generation || !answer.result) {
        return;
    }
    game.hint = answer.result;
    ui.info.textContent = `Hint: ${cellName(game.hint.x, game.hint.y)} (found in ${formatMs(answer.ms)}).`;
    render();
}

// --- the address ----------------------------------------------------------------

function saveToAddress() {
    const moves = game.moves.map((m) => cellName(m.x, m.y)).join(',');
    const you = game.human === FIRST ? 'x' : 'o';
    const hash = `#size=${game.size}&you=${you}${moves ? `&moves=${moves}` : ''}`;
    if (location.hash !== hash) {
        history.replaceState(null, '', hash);
    }
}

// The game in the address, replayed through the referee; null when there is
// none or it does not describe a legal game.
async function loadFromAddress() {
    const params = new URLSearchParams(location.hash.slice(1));
    if (!params.has('size')) {
        return false;
    }
    const size = Number(params.get('size'));
    if (!Number.isInteger(size) || size < MIN_SIZE || size > MAX_SIZE) {
        return false;
    }
    reset(size, params.get('you') === 'o' ? SECOND : FIRST);
    const names = (params.get('moves') ?? '').split(',').filter(Boolean);
    for (const name of names) {
        const cell = parseCell(name, size);
        if (!cell || game.cells[cell.x + cell.y * size] !== 0 || isOver()) {
            reset(size, game.human);
            showError(`The address holds no playable game at ${name}; a new game starts instead.`);
            break;
        }
        place(cell.x, cell.y, toMove());
        game.verdict = await judge(game.moves.at(-1));
    }
    saveToAddress();
    return true;
}

async function start() {
    if (!(await loadFromAddress())) {
        reset(Number(ui.size.value), Number(ui.side.value));
        saveToAddress();
    }
    render();
    if (!isOver() && toMove() !== game.human) {
        await engineMove();
    }
}

// --- drawing --------------------------------------------------------------------

const SVG = 'http://www.w3.org/2000/svg';

function svg(name, attributes, parent) {
    const element = document.createElementNS(SVG, name);
    for (const [key, value] of Object.entries(attributes)) {
        element.setAttribute(key, String(value));
    }
    parent.appendChild(element);
    return element;
}

const at = (k) => MARGIN + k * PITCH;

function drawGrid() {
    const { size } = game;
    const board = ui.board;
    board.replaceChildren();
    const extent = 2 * MARGIN + (size - 1) * PITCH;
    board.setAttribute('viewBox', `0 0 ${extent} ${extent}`);
    board.dataset.size = String(size);
    const grid = svg('g', { class: 'grid' }, board);
    for (let k = 0; k < size; ++k) {
        svg('line', { x1: at(0), y1: at(k), x2: at(size - 1), y2: at(k) }, grid);
        svg('line', { x1: at(k), y1: at(0), x2: at(k), y2: at(size - 1) }, grid);
        svg('text', { class: 'label', x: at(k), y: MARGIN / 2 - 2 }, board).textContent =
            String.fromCharCode(97 + k);
        svg('text', { class: 'label', x: MARGIN / 2 - 3, y: at(k) }, board).textContent = String(k + 1);
    }
    const points = svg('g', { class: 'points' }, board);
    for (let y = 0; y < size; ++y) {
        for (let x = 0; x < size; ++x) {
            const point = svg('rect', {
                class: 'point empty', x: at(x) - PITCH / 2, y: at(y) - PITCH / 2, width: PITCH, height: PITCH,
                'data-x': x, 'data-y': y, role: 'gridcell', 'aria-label': cellName(x, y),
            }, points);
            point.addEventListener('click', () => onPointClick(x, y));
        }
    }
    svg('g', { class: 'stones' }, board);
}

function render() {
    const { size, cells } = game;
    if (ui.board.dataset.size !== String(size)) {
        drawGrid();
    }
    const stones = ui.board.querySelector('.stones');
    stones.replaceChildren();
    for (const point of ui.board.querySelectorAll('.point')) {
        const value = cells[Number(point.dataset.x) + Number(point.dataset.y) * size];
        point.classList.toggle('empty', value === 0);
        point.setAttribute('aria-label', `${cellName(Number(point.dataset.x), Number(point.dataset.y))}` +
            (value ? ` ${SYMBOL[value]}` : ''));
    }
    const last = game.moves.at(-1);
    for (const move of game.moves) {
        svg('circle', {
            class: `stone p${move.player}`, cx: at(move.x), cy: at(move.y), r: PITCH * 0.43,
            'data-x': move.x, 'data-y': move.y,
        }, stones);
    }
    if (last) {
        svg('circle', { class: 'last', cx: at(last.x), cy: at(last.y), r: PITCH * 0.12,
            'data-x': last.x, 'data-y': last.y }, stones);
    }
    if (game.hint) {
        svg('circle', { class: 'hint', cx: at(game.hint.x), cy: at(game.hint.y), r: PITCH * 0.4,
            'data-x': game.hint.x, 'data-y': game.hint.y }, stones);
    }

    ui.board.classList.toggle('waiting', game.thinking);
    ui.board.classList.toggle('disabled', !engine.ready || isOver());
    ui.undo.disabled = !engine.ready || !game.moves.some((move) => move.player === game.human);
    ui.hint.disabled = !engine.ready || !humansTurn();
    renderStatus();
}

function renderStatus() {
    const status = ui.status;
    status.dataset.verdict = game.verdict;
    status.classList.toggle('over', isOver());
    if (engine.failed) {
        status.textContent = 'No engine.';
    } else if (!engine.ready) {
        status.textContent = 'Loading the engine\u2026';
    } else if (isOver()) {
        const winner = WINNER[game.verdict];
        const who = winner === undefined ? '' : winner === game.human ? ' You win.' : ' lanthor wins.';
        status.textContent = VERDICTS[game.verdict] + who;
    } else if (game.thinking) {
        status.textContent = `lanthor (${SYMBOL[opponent(game.human)]}) is thinking\u2026`;
    } else {
        status.textContent = `Your move (${SYMBOL[game.human]}).`;
    }
}

function showError(message) {
    ui.error.textContent = message;
    ui.error.hidden = false;
    render();
}

// --- wiring ---------------------------------------------------------------------

for (let size = MIN_SIZE; size <= MAX_SIZE; ++size) {
    const option = document.createElement('option');
    option.value = String(size);
    option.textContent = `${size} \u00d7 ${size}`;
    ui.size.appendChild(option);
}
ui.size.value = String(DEFAULT_SIZE);

ui.newGame.addEventListener('click', () => newGame(Number(ui.size.value), Number(ui.side.value)));
ui.undo.addEventListener('click', undo);
ui.hint.addEventListener('click', hint);
window.addEventListener('hashchange', () => {
    if (engine.ready) {
        start();
    }
});

function onEngineReady() {
    start();
}

render();
engine.start();
