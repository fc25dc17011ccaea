// Types of lanthor.mjs: the lanthor_f32 engine and referee as WebAssembly.

/** size * size cells, cell (x, y) at x + y * size: 0 empty, 1 first player, 2 second. */
export type Board = Int32Array | number[];

/** 1 is the first player, restricted by the fouls; 2 the second. */
export type Player = 1 | 2;

export interface Cell {
    x: number;
    y: number;
}

/** The verdict of gameEnd(). The three fouls are the first player's only. */
export type GameStatus =
    | 'gameOn'
    | 'firstPlayerWins'
    | 'secondPlayerWins'
    | 'overline'
    | 'doubleThree'
    | 'doubleFour'
    | 'boardFull';

/** check_game_end's codes by name. */
export declare const GAME_STATUS: Readonly<Record<GameStatus, number>>;
/** The largest edge whose number of cells fits in 32 bits. */
export declare const MAX_SIZE: 46340;
/** The search's initial bounds. */
export declare const SCORE_BOUND: 2000000;
/** The scope used when none is given: the whole board is evaluated. */
export declare const DEFAULT_SCOPE: 9;

export interface WindowOptions {
    /** The player the engine plays or scores for. */
    player: Player;
    /** Column of the evaluation window's centre, usually the last move; the board's centre by default. */
    x?: number;
    /** Row of the evaluation window's centre. */
    y?: number;
    /** 5 or less evaluates only the 3 x 3 block around (x, y); more, the whole board. Default 9. */
    scope?: number;
}

export interface SearchOptions extends WindowOptions {
    /** 1 to 4; a node at depth 4 is a leaf. Default 1. */
    depth?: number;
    /** The shared lower bound, default -2000000. */
    alpha?: number;
    /** The shared upper bound, default 2000000. */
    beta?: number;
    /** True when the player is to move at this node. Default false. */
    maximizing?: boolean;
}

export interface LineInfo {
    count: number;
    openEnds: number;
    threes: number;
    fours: number;
}

export interface SearchResult {
    score: number;
    alpha: number;
    beta: number;
}

export interface LoadOptions {
    /** The .wasm file (a URL or path, resolved against lanthor.mjs) or its bytes. */
    wasm?: string | URL | ArrayBuffer | ArrayBufferView;
}

/**
 * One instance of the engine, with its own memory and random seed. Every
 * method checks its arguments and throws a TypeError or RangeError before
 * the engine is called; none changes the board it is given.
 */
export interface Engine {
    /** The cell the engine plays for options.player, or null when there is no move. */
    bestMove(board: Board, size: number, options: WindowOptions): Cell | null;
    /** The verdict after player placed a stone at (x, y). */
    gameEnd(board: Board, size: number, x: number, y: number, player: Player): GameStatus;
    lineInfo(board: Board, size: number, x: number, y: number, dx: number, dy: number, player: Player): LineInfo;
    lineFive(board: Board, size: number, x: number, y: number, dx: number, dy: number, player: Player): boolean;
    checkLine(board: Board, size: number, sx: number, sy: number, dx: number, dy: number, player: Player, step?: 1 | -1): number;
    evaluatePoint(board: Board, size: number, x: number, y: number, player: Player): number;
    evaluateBoard(board: Board, size: number, options: WindowOptions): number;
    isCandidate(board: Board, size: number, x: number, y: number): boolean;
    search(board: Board, size: number, options: SearchOptions): SearchResult;
    /** The emscripten module itself: _get_best_move and the other exports, _malloc, _free, HEAP32. */
    readonly module: any;
}

/** Loads and instantiates the module; each call gives an independent engine. */
export declare function loadEngine(options?: LoadOptions): Promise<Engine>;
