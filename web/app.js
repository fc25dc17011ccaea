// The page: a game of five in a row between a person and the lanthor engine,
// which runs in a Web Worker (engine-worker.js). The board lives here; the
// engine answers moves, verdicts, the first player's fouls and its scores.
//
// The game is kept in the address, e.g. #size=15&you=x&moves=h8,i9,h9: a
// reload, the back button or a shared link shows the same position. The
// display settings and the strength are kept in localStorage.
import {
    FIRST_PLAYER as FIRST, NARROW_SCOPE, SCORE_BOUND, SECOND_PLAYER as SECOND, WHOLE_SCOPE,
} from './lanthor/lanthor.mjs';
import { cellName, cellPixels, drawBoard, FOUL_NAMES, SYMBOL } from './board-view.js';
import { EngineClient } from './engine-client.js';
import { drawChart } from './score-chart.js';
import { MAX_SGF_LENGTH, loadSgf, toSgf } from './sgf.js';

// Boards the page offers: the largest whose columns are still one letter.
const MIN_SIZE = 5;
const MAX_SIZE = 26;
const DEFAULT_SIZE = 15;
// Below this many CSS pixels a cell is smaller than a fingertip: a tap
// shows a ghost stone first, and a second tap on it plays.
const GHOST_BELOW_PX = 36;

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
    strength: $('strength'),
    newGame: $('new-game'),
    undo: $('undo'),
    hint: $('hint'),
    showFouls: $('show-fouls'),
    analysis: $('analysis'),
    numbers: $('numbers'),
    twoTap: $('two-tap'),
    download: $('download'),
    open: $('open'),
    copyLink: $('copy-link'),
    status: $('status'),
    info: $('engine-info'),
    error: $('error'),
    board: $('board'),
    chartBox: $('chart-box'),
    chart: $('chart'),
    cellInfo: $('cell-info'),
    ask: $('ask'),
    askText: $('ask-text'),
    askYes: $('ask-yes'),
    askNo: $('ask-no'),
};

// --- the engine, behind the worker --------------------------------------------

const engine = new EngineClient(new URL('engine-worker.js', import.meta.url), {
    ready: () => start(),
    failed: (message) => showError(`The engine could not be loaded (${message}). The board stays disabled; ` +
        'reload the page once lanthor/lanthor_f32.wasm and engine-worker.js are served beside it.'),
});

// --- settings ---------------------------------------------------------------------

const SETTINGS_KEY = 'lanthor-settings';
const settings = {
    showFouls: true,
    analysis: false,
    numbers: false,
    twoTap: true,
    scope: WHOLE_SCOPE,
};

function loadSettings() {
    try {
        Object.assign(settings, JSON.parse(localStorage.getItem(SETTINGS_KEY) ?? '{}'));
    } catch {
        // storage refused or garbled: the defaults
    }
    settings.scope = settings.scope === NARROW_SCOPE ? NARROW_SCOPE : WHOLE_SCOPE;
    ui.showFouls.checked = Boolean(settings.showFouls);
    ui.analysis.checked = Boolean(settings.analysis);
    ui.numbers.checked = Boolean(settings.numbers);
    ui.twoTap.checked = Boolean(settings.twoTap);
    ui.strength.value = String(settings.scope);
}

function saveSettings() {
    try {
        localStorage.setItem(SETTINGS_KEY, JSON.stringify(settings));
    } catch {
        // private mode: the settings last for this visit
    }
}

// --- the game -------------------------------------------------------------------

const game = {
    size: DEFAULT_SIZE,
    human: FIRST,
    cells: new Int32Array(DEFAULT_SIZE * DEFAULT_SIZE),
    moves: [], // { x, y, player }, in the order played
    verdict: 'gameOn',
    hint: null,
    thinking: false,
    // Bumped by every change of position, so that an engine answer to a
    // position that no longer exists is dropped.
    generation: 0,
    fouls: new Map(), // cell -> foul name, while X is to move
    scores: null, // the root scores of the side to move, when analysis is on
    history: new Map(), // best root score by moves played, keyed with the scope
    cursor: { x: 7, y: 7 },
    ghost: null, // the cell a first tap chose
    pending: 0, // questions to the engine about the position not yet answered
};

const opponent = (player) => 3 - player;
const toMove = () => (game.moves.length % 2 === 0 ? FIRST : SECOND);
const isOver = () => game.verdict !== 'gameOn';
const humansTurn = () => !isOver() && toMove() === game.human && !game.thinking;
const isFoulVerdict = (verdict) => verdict in FOUL_NAMES;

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
    game.ghost = null;
    game.history.clear();
    game.cursor = { x: Math.floor(size / 2), y: Math.floor(size / 2) };
    changed();
    ui.size.value = String(size);
    ui.side.value = String(human);
    ui.info.textContent = '\u00a0';
}

// The position moved on (or back): what was computed for the old one goes.
function changed() {
    game.generation += 1;
    game.fouls = new Map();
    game.scores = null;
}

function place(x, y, player) {
    game.cells[x + y * game.size] = player;
    game.moves.push({ x, y, player });
    game.hint = null;
    game.ghost = null;
    changed();
}

async function judge(x, y, player) {
    const { result } = await engine.call('gameEnd', { cells: game.cells, size: game.size, x, y, player });
    return result;
}

// The evaluation window the engine uses: centred on the last move.
function windowArgs(player) {
    const last = game.moves.at(-1);
    const centre = Math.floor(game.size / 2);
    return { cells: game.cells, size: game.size, x: last?.x ?? centre, y: last?.y ?? centre,
        scope: settings.scope, player };
}

// A move whose verdict is known, then what follows from the new position.
function commit(x, y, player, verdict) {
    place(x, y, player);
    game.verdict = verdict;
    saveToAddress();
    render();
    refreshAnalysis();
}

async function engineMove() {
    const player = opponent(game.human);
    const generation = game.generation;
    game.thinking = true;
    render();
    let answer;
    let verdict;
    try {
        answer = await engine.call('move', windowArgs(player));
        if (generation === game.generation && answer.result) {
            verdict = await judge(answer.result.x, answer.result.y, player);
        }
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
    const avoided = move.replaced ? ` (its first choice was ${a(FOUL_NAMES[move.replaced])}, a foul)` : '';
    ui.info.textContent = `lanthor played ${cellName(move.x, move.y)} in ${formatMs(answer.ms)}${avoided}.`;
    commit(move.x, move.y, player, verdict);
}

const a = (name) => (name.startsWith('o') ? `an ${name}` : `a ${name}`);

function formatMs(ms) {
    return ms < 10 ? `${ms.toFixed(1)} ms` : `${Math.round(ms)} ms`;
}

// The person plays (x, y); a foul is played only once confirmed.
async function humanMove(x, y) {
    if (!engine.ready || !humansTurn() || game.cells[x + y * game.size] !== 0) {
        return;
    }
    const generation = game.generation;
    const verdict = await judge(x, y, game.human);
    if (generation !== game.generation) {
        return;
    }
    if (isFoulVerdict(verdict)) {
        const yes = await ask(`${cellName(x, y)} is ${a(FOUL_NAMES[verdict])} for X, a foul: ` +
            'playing it loses the game at once. Play it anyway?', 'Play it and lose', 'Choose another point');
        if (!yes || generation !== game.generation) {
            return;
        }
    }
    commit(x, y, game.human, verdict);
    if (verdict === 'gameOn') {
        await engineMove();
    }
}

// A click or tap on a cell. On cells too small for a fingertip, a first tap
// shows a ghost stone, and a tap on the ghost plays it.
function onPointClick(x, y, pointerType) {
    if (!engine.ready || !humansTurn() || game.cells[x + y * game.size] !== 0) {
        return;
    }
    const cell = x + y * game.size;
    const touch = pointerType === 'touch' || pointerType === 'pen';
    if (touch && settings.twoTap && cellPixels(ui.board, game.size) < GHOST_BELOW_PX && game.ghost !== cell) {
        game.ghost = cell;
        game.cursor = { x, y };
        render();
        return;
    }
    game.ghost = null;
    game.cursor = { x, y };
    humanMove(x, y);
}

// A game under way: one the person has moved in and that is not over.
const underWay = () => !isOver() && game.moves.some((move) => move.player === game.human);

async function newGame(size, human) {
    if (!engine.failed) {
        ui.error.hidden = true; // a note about an unreadable address or file, now moot
    }
    reset(size, human);
    saveToAddress();
    render();
    refreshAnalysis();
    if (engine.ready && toMove() !== game.human) {
        await engineMove();
    }
}

// A change of size or side starts a new game, after asking when one is
// under way; declined, the selects go back to the game's own.
async function onSettingsOfGame() {
    const size = Number(ui.size.value);
    const human = Number(ui.side.value);
    if (size === game.size && human === game.human) {
        return;
    }
    if (underWay()) {
        const what = size !== game.size ? `a ${size} \u00d7 ${size} board` : `you playing ${SYMBOL[human]}`;
        const yes = await ask(`Start a new game with ${what}? The game under way will be lost.`,
            'New game', 'Keep playing');
        if (!yes) {
            ui.size.value = String(game.size);
            ui.side.value = String(game.human);
            return;
        }
    }
    await newGame(size, human);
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
    game.ghost = null;
    game.thinking = false;
    changed();
    ui.info.textContent = '\u00a0';
    saveToAddress();
    render();
    refreshAnalysis();
}

async function hint() {
    if (!engine.ready || !humansTurn()) {
        return;
    }
    const generation = game.generation;
    const answer = await engine.call('move', windowArgs(game.human));
    if (generation !== game.generation || !answer.result) {
        return;
    }
    game.hint = answer.result;
    ui.info.textContent = `Hint: ${cellName(game.hint.x, game.hint.y)} (found in ${formatMs(answer.ms)}).`;
    render();
}

// --- what the engine sees: fouls, scores, the score history ------------------------

// Asks the worker for what the settings show of the new position; each
// answer is dropped if the position changed meanwhile.
function refreshAnalysis() {
    if (!engine.ready) {
        return;
    }
    const generation = game.generation;
    const query = (op, args, use) => {
        game.pending += 1;
        ui.board.setAttribute('aria-busy', 'true');
        engine.call(op, args).then((answer) => {
            if (generation === game.generation) use(answer.result);
        }, ignore).finally(() => {
            game.pending -= 1;
            render();
        });
    };
    if (!isOver() && toMove() === FIRST) {
        query('fouls', { cells: game.cells, size: game.size }, (found) => {
            game.fouls = new Map(found);
        });
    }
    if (!settings.analysis) {
        return;
    }
    if (!isOver()) {
        query('analyse', windowArgs(toMove()), ({ scores }) => {
            game.scores = scores;
        });
    }
    refreshHistory();
}

const ignore = () => {};

const historyKey = (count) =>
    `${settings.scope}:${game.moves.slice(0, count).map((m) => cellName(m.x, m.y)).join(',')}`;

function refreshHistory() {
    const counts = [];
    for (let count = 1; count <= game.moves.length; ++count) {
        if (!game.history.has(historyKey(count))) {
            counts.push(count);
        }
    }
    renderChart();
    if (counts.length === 0) {
        return;
    }
    const moves = game.moves.map(({ x, y }) => ({ x, y }));
    const keys = counts.map(historyKey);
    game.pending += 1;
    ui.board.setAttribute('aria-busy', 'true');
    engine.call('bestScores', { size: game.size, moves, counts, scope: settings.scope }).then((answer) => {
        counts.forEach((count, k) => game.history.set(keys[k], answer.result[count]));
    }, ignore).finally(() => {
        game.pending -= 1;
        render();
    });
}

// The best score after `count` moves, for the side then to move; a
// decided game is worth the bound to the winner, and so minus it to the
// side that would move next.
function chartValue(count) {
    if (count === game.moves.length && isOver()) {
        const winner = WINNER[game.verdict];
        return winner === undefined ? 0 : winner === (count % 2 === 0 ? FIRST : SECOND) ? SCORE_BOUND : -SCORE_BOUND;
    }
    const best = game.history.get(historyKey(count));
    return best === null ? undefined : best;
}

// --- the address and files -----------------------------------------------------------

function saveToAddress() {
    const moves = game.moves.map((m) => cellName(m.x, m.y)).join(',');
    const you = game.human === FIRST ? 'x' : 'o';
    const hash = `#size=${game.size}&you=${you}${moves ? `&moves=${moves}` : ''}`;
    if (location.hash !== hash) {
        history.replaceState(null, '', hash);
    }
}

// Replays moves through the referee into a new game; answers null, or why
// the moves are not a game (a taken cell, a move after the end).
async function replay(size, human, cells) {
    reset(size, human);
    for (const [k, cell] of cells.entries()) {
        if (isOver()) {
            return `the game ended after move ${k}, but the record goes on`;
        }
        if (game.cells[cell.x + cell.y * size] !== 0) {
            return `move ${k + 1} (${cellName(cell.x, cell.y)}) is on a taken cell`;
        }
        const player = toMove();
        game.verdict = await judge(cell.x, cell.y, player);
        place(cell.x, cell.y, player);
    }
    return null;
}

// The game in the address, replayed; false when the address holds none.
async function loadFromAddress() {
    const params = new URLSearchParams(location.hash.slice(1));
    if (!params.has('size')) {
        return false;
    }
    const size = Number(params.get('size'));
    if (!Number.isInteger(size) || size < MIN_SIZE || size > MAX_SIZE) {
        return false;
    }
    const human = params.get('you') === 'o' ? SECOND : FIRST;
    const names = (params.get('moves') ?? '').split(',').filter(Boolean);
    const cells = [];
    for (const name of names) {
        const cell = parseCell(name, size);
        if (!cell) {
            showError(`The address holds no playable game at ${name}; a new game starts instead.`);
            reset(size, human);
            return true;
        }
        cells.push(cell);
    }
    const wrong = await replay(size, human, cells);
    if (wrong) {
        showError(`The address holds no playable game (${wrong}); a new game starts instead.`);
        reset(size, human);
    }
    return true;
}

async function start() {
    if (!(await loadFromAddress())) {
        reset(Number(ui.size.value), Number(ui.side.value));
    }
    saveToAddress();
    render();
    refreshAnalysis();
    if (!isOver() && toMove() !== game.human) {
        await engineMove();
    }
}

function downloadSgf() {
    const names = { [game.human]: 'you', [opponent(game.human)]: 'lanthor' };
    const text = toSgf({ size: game.size, moves: game.moves, verdict: game.verdict,
        black: names[FIRST], white: names[SECOND] });
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([text], { type: 'application/x-go-sgf' }));
    link.download = `lanthor-${game.size}x${game.size}-${game.moves.length}-moves.sgf`;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 0);
    ui.info.textContent = `Saved ${link.download}.`;
}

// An SGF file from the picker or a drop: the game it holds replaces this
// one, the person keeping their side; a file that is not one is refused
// with the reason and the game stays.
async function openFile(file) {
    if (!file || !engine.ready) {
        return;
    }
    const refuse = (why) => showError(`${file.name} cannot be opened: ${why}.`);
    if (file.size > MAX_SGF_LENGTH * 4) {
        refuse('it is far too large for a game record');
        return;
    }
    let record;
    try {
        const judgeCells = (cells, size, x, y, player) =>
            engine.call('gameEnd', { cells, size, x, y, player }).then((answer) => answer.result);
        record = await loadSgf(await file.text(), { minSize: MIN_SIZE, maxSize: MAX_SIZE, judge: judgeCells });
    } catch (error) {
        refuse(error.message);
        return;
    }
    await replay(record.size, game.human, record.moves);
    ui.error.hidden = true;
    ui.info.textContent = `Opened ${file.name}: ${record.moves.length} moves on ${record.size} \u00d7 ${record.size}.`;
    saveToAddress();
    render();
    refreshAnalysis();
    if (!isOver() && toMove() !== game.human) {
        await engineMove();
    }
}

async function copyLink() {
    try {
        await navigator.clipboard.writeText(location.href);
        ui.info.textContent = 'The link to this position is copied.';
    } catch {
        ui.info.textContent = `Copy this link: ${location.href}`;
    }
}

// --- questions ----------------------------------------------------------------------

// A modal question; resolves true for yes. Escape answers no.
function ask(question, yes, no) {
    ui.askText.textContent = question;
    ui.askYes.textContent = yes;
    ui.askNo.textContent = no;
    ui.ask.returnValue = '';
    const opener = document.activeElement;
    ui.ask.showModal();
    return new Promise((resolve) => {
        ui.ask.addEventListener('close', () => {
            resolve(ui.ask.returnValue === 'yes');
            (opener?.isConnected ? opener : ui.board.querySelector('.point[tabindex="0"]'))?.focus();
        }, { once: true });
    });
}

// --- drawing --------------------------------------------------------------------

function render() {
    drawBoard(ui.board, {
        size: game.size, cells: game.cells, moves: game.moves, verdict: game.verdict, cursor: game.cursor,
        ghost: game.ghost, hint: game.hint, human: game.human, numbers: settings.numbers,
        fouls: settings.showFouls && !isOver() && toMove() === FIRST ? game.fouls : new Map(),
        scores: settings.analysis && !isOver() ? game.scores : null,
    });
    ui.board.classList.toggle('waiting', game.thinking);
    ui.board.setAttribute('aria-busy', String(game.thinking || game.pending > 0));
    ui.board.classList.toggle('disabled', !engine.ready || isOver());
    ui.undo.disabled = !engine.ready || !game.moves.some((move) => move.player === game.human);
    ui.hint.disabled = !engine.ready || !humansTurn();
    ui.download.disabled = !engine.ready;
    ui.chartBox.hidden = !settings.analysis;
    renderStatus();
    if (settings.analysis) {
        renderChart();
    }
}

function verdictText() {
    const winner = WINNER[game.verdict];
    if (winner === undefined) {
        return 'Draw: the board is full.';
    }
    const last = game.moves.at(-1);
    const lead = winner === game.human ? 'You win' : 'lanthor wins';
    if (!isFoulVerdict(game.verdict)) {
        return `${lead}: five in a row.`;
    }
    const whose = last.player === game.human ? 'your' : "lanthor's";
    return `${lead}: ${whose} X at ${cellName(last.x, last.y)} is ${a(FOUL_NAMES[game.verdict])}, a foul.`;
}

function renderStatus() {
    const status = ui.status;
    status.dataset.verdict = game.verdict;
    status.classList.toggle('over', isOver());
    let text;
    if (engine.failed) {
        text = 'No engine.';
    } else if (!engine.ready) {
        text = 'Loading the engine\u2026';
    } else if (isOver()) {
        text = verdictText();
    } else if (game.thinking) {
        text = `lanthor (${SYMBOL[opponent(game.human)]}) is thinking\u2026`;
    } else {
        text = `Your move (${SYMBOL[game.human]}).`;
    }
    if (status.textContent !== text) {
        status.textContent = text;
    }
}

function renderChart() {
    const values = [];
    for (let count = 1; count <= game.moves.length; ++count) {
        values.push(chartValue(count));
    }
    drawChart(ui.chart, values);
}

function showError(message) {
    ui.error.textContent = message;
    ui.error.hidden = false;
    render();
}

// The hovered or focused cell's score, under the chart.
function showCellInfo(x, y) {
    if (!settings.analysis) return;
    const point = ui.board.querySelector(`.point[data-x="${x}"][data-y="${y}"]`);
    const score = point?.dataset.score;
    const stone = game.cells[x + y * game.size];
    let text = `${cellName(x, y)}: score ${score}${point?.getAttribute('aria-label').endsWith('best') ? ' (best)' : ''}`;
    if (score === undefined) {
        text = stone ? `${cellName(x, y)}: ${SYMBOL[stone]}` : `${cellName(x, y)}: not a cell the engine weighs`;
    }
    ui.cellInfo.textContent = text;
}

// --- the keyboard -------------------------------------------------------------------

function moveCursor(x, y) {
    const { size } = game;
    game.cursor = { x: Math.min(Math.max(x, 0), size - 1), y: Math.min(Math.max(y, 0), size - 1) };
    render();
    ui.board.querySelector(`.point[data-x="${game.cursor.x}"][data-y="${game.cursor.y}"]`)?.focus();
}

function onBoardKey(event) {
    const { x, y } = game.cursor;
    const end = game.size - 1;
    const keys = {
        ArrowLeft: () => moveCursor(x - 1, y),
        ArrowRight: () => moveCursor(x + 1, y),
        ArrowUp: () => moveCursor(x, y - 1),
        ArrowDown: () => moveCursor(x, y + 1),
        Home: () => moveCursor(0, event.ctrlKey ? 0 : y),
        End: () => moveCursor(end, event.ctrlKey ? end : y),
        PageUp: () => moveCursor(x, 0),
        PageDown: () => moveCursor(x, end),
        Enter: () => humanMove(x, y),
        ' ': () => humanMove(x, y),
    };
    const action = keys[event.key];
    if (action) {
        event.preventDefault();
        action();
    }
}

// --- wiring ---------------------------------------------------------------------

for (let size = MIN_SIZE; size <= MAX_SIZE; ++size) {
    const option = document.createElement('option');
    option.value = String(size);
    option.textContent = `${size} \u00d7 ${size}`;
    ui.size.appendChild(option);
}
ui.size.value = String(DEFAULT_SIZE);
ui.strength.options[0].value = String(WHOLE_SCOPE);
ui.strength.options[1].value = String(NARROW_SCOPE);
loadSettings();

let lastPointer = 'mouse';
ui.board.addEventListener('pointerdown', (event) => {
    lastPointer = event.pointerType;
});
ui.board.addEventListener('click', (event) => {
    const point = event.target.closest?.('.point');
    if (point) {
        onPointClick(Number(point.dataset.x), Number(point.dataset.y), lastPointer);
    }
});
ui.board.addEventListener('keydown', onBoardKey);
ui.board.addEventListener('focusin', (event) => {
    const point = event.target.closest?.('.point');
    if (!point) return;
    // The cursor is drawn for the keyboard, not after a click.
    ui.board.classList.toggle('focused', point.matches(':focus-visible'));
    const x = Number(point.dataset.x);
    const y = Number(point.dataset.y);
    if (x !== game.cursor.x || y !== game.cursor.y) {
        game.cursor = { x, y };
        render();
    }
    showCellInfo(x, y);
});
ui.board.addEventListener('focusout', () => ui.board.classList.remove('focused'));
ui.board.addEventListener('pointerover', (event) => {
    const point = event.target.closest?.('.point');
    if (point) showCellInfo(Number(point.dataset.x), Number(point.dataset.y));
});

ui.newGame.addEventListener('click', () => newGame(Number(ui.size.value), Number(ui.side.value)));
ui.size.addEventListener('change', onSettingsOfGame);
ui.side.addEventListener('change', onSettingsOfGame);
ui.undo.addEventListener('click', undo);
ui.hint.addEventListener('click', hint);
ui.strength.addEventListener('change', () => {
    settings.scope = Number(ui.strength.value);
    saveSettings();
    game.scores = null;
    refreshAnalysis();
    render();
});
for (const [box, key] of [[ui.showFouls, 'showFouls'], [ui.analysis, 'analysis'], [ui.numbers, 'numbers'],
    [ui.twoTap, 'twoTap']]) {
    box.addEventListener('change', () => {
        settings[key] = box.checked;
        saveSettings();
        if (key === 'analysis' && box.checked) refreshAnalysis();
        if (key === 'twoTap') game.ghost = null;
        render();
    });
}
ui.download.addEventListener('click', downloadSgf);
ui.open.addEventListener('change', async () => {
    await openFile(ui.open.files[0]);
    ui.open.value = '';
});
ui.copyLink.addEventListener('click', copyLink);
document.addEventListener('dragover', (event) => {
    if (event.dataTransfer?.types.includes('Files')) {
        event.preventDefault();
        document.body.classList.add('dropping');
    }
});
document.addEventListener('dragleave', () => document.body.classList.remove('dropping'));
document.addEventListener('drop', (event) => {
    document.body.classList.remove('dropping');
    if (event.dataTransfer?.files.length) {
        event.preventDefault();
        openFile(event.dataTransfer.files[0]);
    }
});
window.addEventListener('hashchange', () => {
    if (engine.ready) {
        start();
    }
});

// Offline: the service worker keeps the site in the cache after one visit.
if ('serviceWorker' in navigator) {
    navigator.serviceWorker.register('sw.js').catch(ignore);
}

render();
