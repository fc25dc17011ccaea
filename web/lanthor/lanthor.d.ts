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

// The library's numbers, written from its public header (lanthor_f32.h)
// when the package is built; their values are the header's.
/** The value of an empty cell. */
export declare const EMPTY_CELL: number;
/** The first player, restricted by the fouls. */
export declare const FIRST_PLAYER: number;
/** The second player. */
export declare const SECOND_PLAYER: number;
/** The largest edge whose number of cells fits in 32 bits. */
export declare const MAX_SIZE: number;
/** A scope of this or less evaluates only the 3 x 3 block around the window centre. */
export declare const NARROW_SCOPE: number;
/** A scope that evaluates the whole board. */
export declare const WHOLE_SCOPE: number;
/** The search's initial bounds; every root score lies within plus or minus this. */
export declare const SCORE_BOUND: number;
/** A root candidate lies within this many columns and rows of a stone. */
export declare const CANDIDATE_REACH: number;
/** What rootScores() gives a cell the engine does not weigh (the least 32-bit integer). */
export declare const SCORE_MIN: number;
/** The scope used when none is given: WHOLE_SCOPE. */
export declare const DEFAULT_SCOPE: number;

export interface WindowOptions {
    /** The player the engine plays or scores for (bestMove, rootScores: default the side to move). */
    player?: Player;
    /** Column of the evaluation window's centre, usually the last move; the board's centre by default. */
    x?: number;
    /** Row of the evaluation window's centre. */
    y?: number;
    /** NARROW_SCOPE or less evaluates only the 3 x 3 block around (x, y); more, the whole board. Default WHOLE_SCOPE. */
    scope?: number;
}

/** The cell of a move or a point, and whose stone it is. */
export interface MoveOptions extends Cell {
    player?: Player;
}

/** A cell and a unit step along a line. */
export interface LineOptions extends MoveOptions {
    dx: -1 | 0 | 1;
    dy: -1 | 0 | 1;
}

export interface SearchOptions extends WindowOptions {
    /** The player the node is scored for: needed. */
    player: Player;
    /** 1 to 4; a node at depth 4 is a leaf. Default 1. */
    depth?: number;
    /** The shared lower bound, default -SCORE_BOUND. */
    alpha?: number;
    /** The shared upper bound, default SCORE_BOUND. */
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
    /**
     * The cell the engine plays for options.player (default: the side to
     * move by the stone counts), or null when there is no move.
     */
    bestMove(board: Board, size: number, options?: WindowOptions): Cell | null;
    /**
     * bestMove's weighing: size * size scores, cell (x, y) at x + y * size. Each
     * root candidate holds the score the engine's root loop gave it (searches
     * sharing one alpha and beta), every other cell SCORE_MIN; the top-scored
     * cells are exactly those bestMove picks among. Draws nothing.
     */
    rootScores(board: Board, size: number, options?: WindowOptions): Int32Array;
    /**
     * The verdict after options.player placed a stone at (x, y); the player
     * defaults to the stone on the cell, or on an empty one the side to move.
     */
    gameEnd(board: Board, size: number, options: MoveOptions): GameStatus;
    /** The run through (x, y) along (dx, dy); the player defaults to the stone on (x, y). */
    lineInfo(board: Board, size: number, options: LineOptions): LineInfo;
    lineFive(board: Board, size: number, options: LineOptions): boolean;
    /** The run from one step beyond (x, y); options.step 1 or -1, default 1. */
    checkLine(board: Board, size: number, options: LineOptions & { step?: 1 | -1 }): number;
    evaluatePoint(board: Board, size: number, options: MoveOptions): number;
    /** The position scored for options.player (needed). */
    evaluateBoard(board: Board, size: number, options: WindowOptions & { player: Player }): number;
    isCandidate(board: Board, size: number, options: Cell): boolean;
    /** @deprecated 1.0's positional forms: they warn once and go in the next version. */
    gameEnd(board: Board, size: number, x: number, y: number, player: Player): GameStatus;
    /** @deprecated */
    lineInfo(board: Board, size: number, x: number, y: number, dx: number, dy: number, player: Player): LineInfo;
    /** @deprecated */
    lineFive(board: Board, size: number, x: number, y: number, dx: number, dy: number, player: Player): boolean;
    /** @deprecated */
    checkLine(board: Board, size: number, sx: number, sy: number, dx: number, dy: number, player: Player, step?: 1 | -1): number;
    /** @deprecated */
    evaluatePoint(board: Board, size: number, x: number, y: number, player: Player): number;
    /** @deprecated */
    isCandidate(board: Board, size: number, x: number, y: number): boolean;
    search(board: Board, size: number, options: SearchOptions): SearchResult;
    /** The emscripten module itself: _get_best_move, _lanthor_root_scores and the other exports, _malloc, _free, HEAP32. */
    readonly module: any;
}

/** Loads and instantiates the module; each call gives an independent engine. */
export declare function loadEngine(options?: LoadOptions): Promise<Engine>;
