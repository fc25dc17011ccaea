"""Python access to the lanthor_f32 five-in-a-row engine, through ctypes.

The library is found, in this order: the path given to ``load()``, the
environment variable ``LANTHOR_F32_LIBRARY``, a copy inside this package (as
a wheel carries it), the library that ``cmake --install`` put beside this
package, and finally a build of this source tree (``build/release/src/``,
then the other ``build/*/src/`` directories, leaving out sanitizer builds,
which a plain interpreter cannot load). ``library_path`` tells the file in
use, loading it first if nothing has yet.

Example (also run as a test)::

    >>> import lanthor_f32 as lt
    >>> board = lt.Board.from_rows([
    ...     ".........",
    ...     ".........",
    ...     ".........",
    ...     "...X.....",
    ...     "....XO...",
    ...     "...OXO...",
    ...     ".........",
    ...     ".........",
    ...     ".........",
    ... ])
    >>> lt.best_move(board, player=1, last=(4, 4))
    (5, 6)
    >>> scores = lt.root_scores(board, player=1, last=(4, 4))
    >>> len(scores), max(scores, key=scores.get)
    (41, (5, 6))
    >>> board[5, 6] = 1
    >>> lt.game_end(board, 5, 6, player=1).name
    'GAME_ON'
    >>> lt.line_info(board, 4, 4, 0, 1, player=1)
    LineInfo(count=2, open_ends=2, threes=0, fours=0)
    >>> lt.evaluate_board(board, player=1, centre=(4, 4))
    514

Cells hold 0 (empty), 1 (first player) or 2 (second player); cell (x, y) is
element x + y * size. A board is a ``Board``, or any object with the buffer
protocol holding size * size native int32 cells in that order, such as an
``array.array("i")`` or a C-contiguous NumPy ``int32`` array (a 2-D one is
indexed ``[y, x]``); its cells are checked like a ``Board``'s. A ``Board``
pickles (so it can go to ``multiprocessing`` workers), copies and compares
by its cells. The functions here check their arguments and raise
``TypeError`` or ``ValueError`` before anything reaches the library, whose
analysis operations check nothing. Each call is independent; calls may run
on several threads as long as each works on its own board.
"""

import ctypes
import enum
import glob
import os
import sys
import threading
import types
from typing import Any, Dict, Iterable, List, NamedTuple, Optional, Sequence, Tuple, Union

__all__ = [
    "__version__",
    "Board",
    "GameStatus",
    "LineInfo",
    "SearchResult",
    "best_move",
    "check_line",
    "evaluate_board",
    "evaluate_point",
    "find_library",
    "game_end",
    "is_candidate",
    "line_five",
    "line_info",
    "load",
    "root_scores",
    "search",
]

ENVIRONMENT_VARIABLE = "LANTHOR_F32_LIBRARY"


def _header_constants():
    # Written into _constants.py from include/lanthor_f32.h when the package
    # is built (setup.py, cmake --install); a source tree reads the header.
    try:
        from . import _constants
    except ImportError:
        pass
    else:
        return vars(_constants)
    from . import _header

    path = _header.source_tree_header(os.path.dirname(__file__))
    try:
        return _header.read(path)
    except OSError:
        raise ImportError(
            "lanthor_f32 has no _constants.py (the package was not built) and no source "
            "tree header at %s" % path
        ) from None


_HEADER = _header_constants()
# The library's version, from its header's version macros.
__version__ = "%d.%d.%d" % (
    _HEADER["VERSION_MAJOR"], _HEADER["VERSION_MINOR"], _HEADER["VERSION_PATCH"]
)
EMPTY_CELL = _HEADER["EMPTY_CELL"]
FIRST_PLAYER = _HEADER["FIRST_PLAYER"]  # the restricted side, who moves first
SECOND_PLAYER = _HEADER["SECOND_PLAYER"]
MAX_SIZE = _HEADER["MAX_SIZE"]  # the largest edge whose square fits in 32 bits
NARROW_SCOPE = _HEADER["NARROW_SCOPE"]  # this or less: only the 3 x 3 block around the centre
WHOLE_SCOPE = _HEADER["WHOLE_SCOPE"]  # evaluates the whole board
SCORE_BOUND = _HEADER["SCORE_BOUND"]  # the search's initial bounds and its sentinels
CANDIDATE_REACH = _HEADER["CANDIDATE_REACH"]  # a root candidate lies this close to a stone
SCORE_MIN = _HEADER["SCORE_MIN"]  # what lanthor_root_scores writes for a cell it does not try
DEFAULT_SCOPE = WHOLE_SCOPE
_PLAYERS = (FIRST_PLAYER, SECOND_PLAYER)

_INT32_MIN = -(2**31)
_INT32_MAX = 2**31 - 1


class GameStatus(enum.IntEnum):
    """The verdict of game_end(), with the codes of enum game_status."""

    GAME_ON = 0
    FIRST_PLAYER_WINS = 1
    SECOND_PLAYER_WINS = 2
    FOUL_OVERLINE = 3
    FOUL_DOUBLE_THREE = 4
    FOUL_DOUBLE_FOUR = 5
    BOARD_FULL = -1


class LineInfo(NamedTuple):
    """What line_info() finds along one line."""

    count: int
    open_ends: int
    threes: int
    fours: int


class SearchResult(NamedTuple):
    """What search() returns: the score and the bounds as the node left them."""

    score: int
    alpha: int
    beta: int


Cell = Tuple[int, int]
# A Board, or a buffer of size * size native int32 cells (see the module's doc).
BoardLike = Any


# --- loading -----------------------------------------------------------------

if sys.platform == "win32":
    _FILE_NAMES = ("lanthor_f32.dll",)
elif sys.platform == "darwin":
    _FILE_NAMES = ("liblanthor_f32.dylib",)
else:
    _FILE_NAMES = ("liblanthor_f32.so", "liblanthor_f32.so.1")

_library = None
_library_file = None
_load_lock = threading.Lock()


def _instrumented_build(build_dir):
    """True if the CMake build in build_dir compiles with a sanitizer."""
    try:
        with open(os.path.join(build_dir, "CMakeCache.txt"), encoding="utf-8") as cache:
            return any("-fsanitize" in line for line in cache if "FLAGS" in line)
    except OSError:
        return False


def _installed_library(here):
    """The library that `cmake --install` put beside this package: the
    install writes its path, relative to the package folder, into
    _installed.py, so the installed tree still works once moved."""
    try:
        from . import _installed
    except ImportError:
        return None
    return os.path.normpath(os.path.join(here, _installed.LIBRARY))


def _candidates():
    here = os.path.dirname(os.path.abspath(__file__))
    for name in _FILE_NAMES:
        yield os.path.join(here, name)
    installed = _installed_library(here)
    if installed:
        yield installed
    # In a source tree this package is <root>/bindings/python/lanthor_f32.
    build_root = os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(here))), "build")
    preferred = os.path.join(build_root, "release")
    others = sorted(d for d in glob.glob(os.path.join(build_root, "*")) if d != preferred)
    for build_dir in [preferred] + others:
        if os.path.isdir(build_dir) and not _instrumented_build(build_dir):
            for name in _FILE_NAMES:
                yield os.path.join(build_dir, "src", name)


def find_library(path: Optional[Union[str, "os.PathLike[str]"]] = None) -> str:
    """The path of the library file that load(path) would open.

    An explicit path or the environment variable is used as given (an error
    if it names no file); otherwise the first library file found inside this
    package, where cmake --install put it, or in the source tree's builds.
    """
    named = path or os.environ.get(ENVIRONMENT_VARIABLE)
    if named:
        named = os.fspath(named)
        if not os.path.isfile(named):
            raise OSError("lanthor_f32 library not found: %s is not a file" % named)
        return os.path.abspath(named)
    tried = []
    for candidate in _candidates():
        if os.path.isfile(candidate):
            return candidate
        tried.append(candidate)
    raise OSError(
        "lanthor_f32 library not found; set %s or call lanthor_f32.load(path). Tried:\n  %s"
        % (ENVIRONMENT_VARIABLE, "\n  ".join(tried))
    )


def _declare(lib):
    i32 = ctypes.c_int32
    p32 = ctypes.POINTER(ctypes.c_int32)
    prototypes = {
        "get_best_move": (i32, [p32, i32, i32, i32, i32, i32]),
        "check_game_end": (i32, [p32, i32, i32, i32, i32, i32]),
        # board, size, x, y, scope, depth, alpha, beta, maximizing, player
        "__lanthor_ai_MOD_search": (i32, [p32] * 10),
        # board, size, x, y, scope, player
        "__lanthor_ai_MOD_evaluate_board": (i32, [p32] * 6),
        # board, size, x, y, player
        "__lanthor_ai_MOD_evaluate_point": (i32, [p32] * 5),
        # board, size, x, y, dx, dy, player
        "__lanthor_ai_MOD_get_line_five": (i32, [p32] * 7),
        # board, size, dx, dy, player, sx, sy, step
        "__lanthor_ai_MOD_check_line": (i32, [p32] * 8),
        # board, size, x, y, dx, dy, player, count, open_ends, threes, fours
        "__lanthor_ai_MOD_get_line_info": (None, [p32] * 11),
        # board, size, i
        "__lanthor_ai_MOD_is_candidate": (i32, [p32] * 3),
        # board, size, x, y, scope, player, scores (the extension)
        "lanthor_root_scores": (i32, [p32, i32, i32, i32, i32, i32, p32]),
    }
    for name, (restype, argtypes) in prototypes.items():
        function = lib[name]  # item access: attribute access would mangle the __ names
        function.restype = restype
        function.argtypes = argtypes
        if not name.startswith("lanthor_"):
            setattr(lib, "lanthor_" + name.replace("__lanthor_ai_MOD_", ""), function)
    return lib


def load(path: Optional[Union[str, "os.PathLike[str]"]] = None) -> ctypes.CDLL:
    """Open the library (see find_library), declare its exports (the nine
    and lanthor_root_scores) and make it the one every function here uses.
    Returns the ctypes library object, whose functions are also reachable as
    lanthor_<short name>, for example lib.lanthor_get_line_info."""
    global _library, _library_file
    with _load_lock:
        found = find_library(path)
        _library = _declare(ctypes.CDLL(found))
        _library_file = found
        return _library


def _lib():
    return _library if _library is not None else load()


class _Module(types.ModuleType):
    """This module, with library_path read-only: it reports the file that
    was loaded, and a value written to it would choose nothing."""

    @property
    def library_path(self):
        """The path of the library file in use, loading it if no call has yet."""
        _lib()
        return _library_file

    @library_path.setter
    def library_path(self, value):
        raise AttributeError(
            "lanthor_f32.library_path tells the library in use; choose one with "
            "lanthor_f32.load(path) or the %s environment variable" % ENVIRONMENT_VARIABLE
        )


sys.modules[__name__].__class__ = _Module


# --- argument checks -----------------------------------------------------------


def _int(name, value, low=_INT32_MIN, high=_INT32_MAX):
    if isinstance(value, bool) or not isinstance(value, int):
        raise TypeError("%s must be an int, not %s" % (name, type(value).__name__))
    if not low <= value <= high:
        raise ValueError("%s must lie in [%d, %d], got %d" % (name, low, high, value))
    return value


def _player(player):
    if isinstance(player, bool) or not isinstance(player, int):
        raise TypeError("player must be an int (%d or %d), not %s"
                        % (_PLAYERS + (type(player).__name__,)))
    if player not in _PLAYERS:
        raise ValueError("player must be %d or %d, got %d" % (_PLAYERS + (player,)))
    return player


_NATIVE_ORDER = "<" if sys.byteorder == "little" else ">"


def _int32_buffer(board):
    """The memoryview of a buffer of native int32 cells, or None when board
    has no buffer protocol."""
    try:
        view = memoryview(board)
    except TypeError:
        return None
    fmt = view.format
    if fmt[:1] in ("@", "=", _NATIVE_ORDER):
        fmt = fmt[1:]
    if fmt not in ("i", "l") or view.itemsize != 4:
        raise TypeError(
            "a board buffer must hold native int32 cells, not format %r of %d-byte items"
            % (view.format, view.itemsize)
        )
    if not view.c_contiguous:
        raise ValueError("a board buffer must be C-contiguous (numpy.ascontiguousarray)")
    return view


def _board(board):
    """board as a Board: itself, or a Board over a buffer's cells (shared
    when the buffer is writable, a copy otherwise), checked like a Board's."""
    if isinstance(board, Board):
        return board
    view = _int32_buffer(board)
    if view is None:
        raise TypeError(
            "board must be a lanthor_f32.Board or a buffer of int32 cells, not %s"
            % type(board).__name__
        )
    count = view.nbytes // 4
    size = _isqrt(count)
    if size * size != count or size == 0 or (view.ndim == 2 and view.shape[0] != view.shape[1]):
        raise ValueError("a board buffer holds size * size cells; got shape %s"
                         % (tuple(view.shape),))
    _int("size", size, 1, MAX_SIZE)
    array_type = ctypes.c_int32 * count
    flat = view.cast("B").cast("i")
    cells = array_type.from_buffer_copy(flat) if view.readonly else array_type.from_buffer(flat)
    for i, value in enumerate(cells):
        if value not in Board._DRAWN:
            raise ValueError("cell %d of the board buffer must be %d, %d or %d, got %d"
                             % ((i,) + tuple(Board._DRAWN) + (value,)))
    wrapped = Board.__new__(Board)
    wrapped.size = size
    wrapped.cells = cells
    return wrapped


def _isqrt(n):
    root = int(n ** 0.5)
    while root * root > n:
        root -= 1
    while (root + 1) * (root + 1) <= n:
        root += 1
    return root


def _cell(board, x, y, name="(x, y)"):
    _int("x", x)
    _int("y", y)
    if not (0 <= x < board.size and 0 <= y < board.size):
        raise ValueError(
            "%s = (%d, %d) is off the %dx%d board" % (name, x, y, board.size, board.size)
        )
    return x, y


def _direction(dx, dy):
    # A zero step would make a scan stand still on the same cell for ever.
    _int("dx", dx)
    _int("dy", dy)
    if dx not in (-1, 0, 1) or dy not in (-1, 0, 1) or (dx, dy) == (0, 0):
        raise ValueError(
            "(dx, dy) must be a unit step such as (1, 0) or (1, -1), got (%d, %d)" % (dx, dy)
        )
    return dx, dy


def _centre(board, centre):
    if centre is None:
        return board.size // 2, board.size // 2
    try:
        x, y = centre
    except (TypeError, ValueError):
        raise TypeError("the centre of the evaluation window must be an (x, y) pair") from None
    return _cell(board, x, y, "the centre")


def _ref(value):
    return ctypes.byref(ctypes.c_int32(value))


# --- the board ---------------------------------------------------------------


class Board:
    """A size x size board in the layout the library reads: a ctypes array of
    int32 cells, cell (x, y) at x + y * size, 0 empty, 1 and 2 the players.

    Board(15) is empty; Board(3, [0, 1, 0, 2, 0, 0, 0, 0, 0]) takes the cells
    in index order; Board.from_rows(...) reads a drawing.
    """

    # Characters of from_rows() drawings and of str(board).
    SYMBOLS = {".": EMPTY_CELL, "X": FIRST_PLAYER, "O": SECOND_PLAYER}
    _DRAWN = {value: symbol for symbol, value in SYMBOLS.items()}

    def __init__(self, size: int, cells: Optional[Iterable[int]] = None) -> None:
        self.size = _int("size", size, 1, MAX_SIZE)
        count = size * size
        self.cells = (ctypes.c_int32 * count)()
        if cells is not None:
            values = list(cells)
            if len(values) != count:
                raise ValueError(
                    "a %dx%d board has %d cells, got %d" % (size, size, count, len(values))
                )
            for i, value in enumerate(values):
                self.cells[i] = self._value(value, "cell %d" % i)

    @classmethod
    def from_rows(cls, rows: Union[str, Sequence[str]]) -> "Board":
        """A board from text rows, top row (y = 0) first: '.' empty, 'X' the
        first player, 'O' the second (either case); spaces are ignored. rows
        is a sequence of strings or one string with a row per line."""
        if isinstance(rows, str):
            rows = rows.splitlines()
        lines = [row.replace(" ", "") for row in rows]
        lines = [line for line in lines if line]
        size = len(lines)
        if size == 0:
            raise ValueError("a board needs at least one row")
        cells = []
        for y, line in enumerate(lines):
            if len(line) != size:
                raise ValueError(
                    "row %d has %d cells; a board of %d rows needs %d in each"
                    % (y, len(line), size, size)
                )
            for x, symbol in enumerate(line):
                value = cls.SYMBOLS.get(symbol.upper())
                if value is None:
                    raise ValueError("unknown symbol %r at (%d, %d); use . X O" % (symbol, x, y))
                cells.append(value)
        return cls(size, cells)

    @staticmethod
    def _value(value, where):
        _int(where, value)
        if value not in Board._DRAWN:
            raise ValueError("%s must be %d, %d or %d, got %d"
                             % ((where,) + tuple(Board._DRAWN) + (value,)))
        return value

    def index(self, x: int, y: int) -> int:
        """The cell index x + y * size of an on-board cell."""
        _cell(self, x, y)
        return x + y * self.size

    def coords(self, index: int) -> Cell:
        """The (x, y) of a cell index."""
        _int("index", index, 0, len(self) - 1)
        return index % self.size, index // self.size

    def _key(self, key):
        try:
            x, y = key
        except (TypeError, ValueError):
            raise TypeError("a board is indexed by an (x, y) pair") from None
        return self.index(x, y)

    def __getitem__(self, key):
        return self.cells[self._key(key)]

    def __setitem__(self, key, value):
        self.cells[self._key(key)] = self._value(value, "a cell")

    def __len__(self):
        return len(self.cells)

    def __iter__(self):
        return iter(self.cells)

    def __eq__(self, other):
        if not isinstance(other, Board):
            return NotImplemented
        return self.size == other.size and list(self.cells) == list(other.cells)

    __hash__ = None  # type: ignore[assignment]  # mutable: compared by its cells

    def copy(self) -> "Board":
        """An independent board with the same cells."""
        twin = type(self).__new__(type(self))
        twin.size = self.size
        twin.cells = (ctypes.c_int32 * len(self.cells))()
        ctypes.memmove(twin.cells, self.cells, ctypes.sizeof(self.cells))
        return twin

    __copy__ = copy

    def __deepcopy__(self, memo: Dict[int, Any]) -> "Board":
        return self.copy()

    def __reduce__(self):
        # The ctypes array does not pickle; its cells as a list do.
        return (type(self), (self.size, list(self.cells)))

    def rows(self) -> List[str]:
        """The board drawn as text rows, the form from_rows() reads."""
        n = self.size
        return [
            "".join(self._DRAWN.get(self.cells[x + y * n], "?") for x in range(n))
            for y in range(n)
        ]

    def __str__(self) -> str:
        return "\n".join(self.rows())

    def __repr__(self) -> str:
        return "Board.from_rows(%r)" % (self.rows(),)


# --- the two entry points ------------------------------------------------------


def best_move(board: BoardLike, player: int, last: Optional[Cell] = None,
              scope: int = DEFAULT_SCOPE) -> Optional[Cell]:
    """The cell the engine plays for player (1 or 2), as (x, y), or None when
    there is no move (a full board).

    last is the centre of the evaluation window, usually the last move played
    (the board's centre when omitted); a scope of 5 or less evaluates only the
    3 x 3 block around it. The board is used as scratch space during the call
    and holds its old cells again when the call returns.
    """
    board = _board(board)
    _player(player)
    x, y = _centre(board, last)
    _int("scope", scope)
    move = _lib().get_best_move(board.cells, board.size, x, y, scope, player)
    return None if move < 0 else board.coords(move)


def root_scores(board: BoardLike, player: int, last: Optional[Cell] = None,
                scope: int = DEFAULT_SCOPE) -> Dict[Cell, int]:
    """How the engine rates every cell best_move weighs with the same
    arguments: a dict {(x, y): score} over the root candidates (the empty
    cells within CANDIDATE_REACH columns and rows of a stone), in index
    order.

    A score is what the root loop's search of the plies below the cell
    gives, with the alpha and beta that all of the call's searches share: it
    says how the engine ranked the cell, not what the cell is worth alone.
    The best-scored cells are exactly those best_move picks among at random;
    this call draws nothing, and only reads the board. An empty or full
    board gives {} (best_move plays the centre of an empty board without
    weighing anything). MemoryError if the library found no working memory.
    """
    board = _board(board)
    _player(player)
    x, y = _centre(board, last)
    _int("scope", scope)
    scores = (ctypes.c_int32 * len(board))()
    count = _lib().lanthor_root_scores(board.cells, board.size, x, y, scope, player, scores)
    if count < 0:
        raise MemoryError("no working memory for the scores of a %dx%d board"
                          % (board.size, board.size))
    n = board.size
    return {(i % n, i // n): v for i, v in enumerate(scores) if v != SCORE_MIN}


def game_end(board: BoardLike, x: int, y: int, player: int) -> GameStatus:
    """The verdict after player put a stone at (x, y), as a GameStatus.

    The cell (x, y) itself is not read: the lines through it are judged as if
    it held player's stone, so the board may show the move or not yet.
    """
    board = _board(board)
    _player(player)
    _cell(board, x, y)
    return GameStatus(_lib().check_game_end(board.cells, board.size, x, y, 0, player))


# --- the analysis operations ---------------------------------------------------


def line_info(board: BoardLike, x: int, y: int, dx: int, dy: int, player: int) -> LineInfo:
    """The run of player's stones through (x, y) along (dx, dy), taking (x, y)
    to hold player's stone: LineInfo(count, open_ends, threes, fours)."""
    board = _board(board)
    _player(player)
    _cell(board, x, y)
    _direction(dx, dy)
    out = [ctypes.c_int32() for _ in LineInfo._fields]
    _lib().lanthor_get_line_info(
        board.cells, _ref(board.size), _ref(x), _ref(y), _ref(dx), _ref(dy), _ref(player),
        *(ctypes.byref(value) for value in out)
    )
    return LineInfo(*(value.value for value in out))


def line_five(board: BoardLike, x: int, y: int, dx: int, dy: int, player: int) -> bool:
    """True if the line through (x, y) along (dx, dy) still has room for five
    of player's stones (four cells beside it free of the opponent)."""
    board = _board(board)
    _player(player)
    _cell(board, x, y)
    _direction(dx, dy)
    return bool(
        _lib().lanthor_get_line_five(
            board.cells, _ref(board.size), _ref(x), _ref(y), _ref(dx), _ref(dy), _ref(player)
        )
    )


def check_line(board: BoardLike, sx: int, sy: int, dx: int, dy: int, player: int,
               step: int = 1) -> int:
    """The run of player's stones starting one step of (dx * step, dy * step)
    beyond (sx, sy): positive if it ends at an empty cell, negative if at the
    edge or another stone, 0 for no run."""
    board = _board(board)
    _player(player)
    _cell(board, sx, sy, "(sx, sy)")
    _direction(dx, dy)
    if isinstance(step, bool) or step not in (1, -1):
        raise ValueError("step must be 1 or -1, got %r" % (step,))
    return _lib().lanthor_check_line(
        board.cells, _ref(board.size), _ref(dx), _ref(dy), _ref(player), _ref(sx), _ref(sy),
        _ref(step)
    )


def evaluate_point(board: BoardLike, x: int, y: int, player: int) -> int:
    """The score of (x, y) for player, as if player had a stone there."""
    board = _board(board)
    _player(player)
    _cell(board, x, y)
    return _lib().lanthor_evaluate_point(
        board.cells, _ref(board.size), _ref(x), _ref(y), _ref(player)
    )


def evaluate_board(board: BoardLike, player: int, centre: Optional[Cell] = None,
                   scope: int = DEFAULT_SCOPE) -> int:
    """The whole position scored for player; with scope 5 or less only the
    3 x 3 block around centre (the board's centre when omitted)."""
    board = _board(board)
    _player(player)
    x, y = _centre(board, centre)
    _int("scope", scope)
    return _lib().lanthor_evaluate_board(
        board.cells, _ref(board.size), _ref(x), _ref(y), _ref(scope), _ref(player)
    )


def is_candidate(board: BoardLike, x: int, y: int) -> bool:
    """True if a stone lies within two columns and two rows of (x, y), the
    cell itself left out."""
    board = _board(board)
    index = board.index(x, y)
    return bool(_lib().lanthor_is_candidate(board.cells, _ref(board.size), _ref(index)))


def search(board: BoardLike, player: int, depth: int = 1, alpha: int = -SCORE_BOUND,
           beta: int = SCORE_BOUND, maximizing: bool = False, centre: Optional[Cell] = None,
           scope: int = DEFAULT_SCOPE) -> SearchResult:
    """One node of the engine's search below a move already on the board,
    scored for player: the opponent moves when maximizing is false. Depth 4
    or more is a leaf. Returns SearchResult(score, alpha, beta) with the
    bounds as the search left them; the board is restored."""
    board = _board(board)
    _player(player)
    _int("depth", depth, 1)  # below 1 the tree grows beyond the engine's four plies
    _int("alpha", alpha)
    _int("beta", beta)
    x, y = _centre(board, centre)
    _int("scope", scope)
    bounds = ctypes.c_int32(alpha), ctypes.c_int32(beta)
    score = _lib().lanthor_search(
        board.cells, _ref(board.size), _ref(x), _ref(y), _ref(scope), _ref(depth),
        ctypes.byref(bounds[0]), ctypes.byref(bounds[1]), _ref(1 if maximizing else 0),
        _ref(player)
    )
    return SearchResult(score, bounds[0].value, bounds[1].value)
