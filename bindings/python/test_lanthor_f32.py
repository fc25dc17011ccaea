"""Tests of the ctypes binding against the built library.

Run from this folder with LANTHOR_F32_LIBRARY naming the library (CTest sets
it), or with a build in build/release: python3 -m unittest -v
"""

import array
import copy
import doctest
import multiprocessing
import os
import pickle
import random
import shutil
import tempfile
import unittest
from unittest import mock

import lanthor_f32 as lt
from lanthor_f32 import Board, GameStatus

# The 9x9 position used throughout the engine's own tests: first-player
# stones at (4,4), (3,3), (4,5), second-player stones at (5,4), (5,5), (3,5).
EXAMPLE_ROWS = [
    ".........",
    ".........",
    ".........",
    "...X.....",
    "....XO...",
    "...OXO...",
    ".........",
    ".........",
    ".........",
]


def random_board(rng, size, stones):
    board = Board(size)
    cells = rng.sample(range(size * size), stones)
    for n, i in enumerate(cells):
        board.cells[i] = 1 + n % 2
    return board


class BoardTest(unittest.TestCase):
    def test_layout_matches_the_library(self):
        board = Board(15)
        board[3, 2] = 1
        self.assertEqual(board.cells[33], 1)
        self.assertEqual(board.index(3, 2), 33)
        self.assertEqual(board.coords(33), (3, 2))

    def test_rows_round_trip_and_symbols(self):
        board = Board.from_rows(EXAMPLE_ROWS)
        self.assertEqual(board.size, 9)
        self.assertEqual((board[4, 4], board[3, 3], board[4, 5]), (1, 1, 1))
        self.assertEqual((board[5, 4], board[5, 5], board[3, 5]), (2, 2, 2))
        self.assertEqual(sum(1 for v in board if v), 6)
        self.assertEqual(board.rows(), EXAMPLE_ROWS)
        self.assertEqual(Board.from_rows("x o\n. .\n"), Board(2, [1, 2, 0, 0]))

    def test_copy_is_independent(self):
        board = Board.from_rows(EXAMPLE_ROWS)
        twin = board.copy()
        self.assertEqual(twin, board)
        twin[0, 0] = 2
        self.assertEqual(board[0, 0], 0)
        self.assertNotEqual(twin, board)

    def test_pickles_and_copies_by_value(self):
        board = Board.from_rows(EXAMPLE_ROWS)
        for twin in (pickle.loads(pickle.dumps(board)), copy.copy(board), copy.deepcopy(board)):
            with self.subTest(twin=type(twin).__name__):
                self.assertIsInstance(twin, Board)
                self.assertEqual(twin, board)
                twin[0, 0] = 2
                self.assertEqual(board[0, 0], 0)
        self.assertNotEqual(board, Board(9))
        self.assertNotEqual(board, Board.from_rows(EXAMPLE_ROWS[:8] + ["X........"]))

    def test_version_is_the_headers(self):
        values = ConstantsTest().header_values()
        self.assertEqual(lt.__version__, "%d.%d.%d" % (
            values["VERSION_MAJOR"], values["VERSION_MINOR"], values["VERSION_PATCH"]))
        marker = os.path.join(os.path.dirname(lt.__file__), "py.typed")
        self.assertTrue(os.path.isfile(marker), marker)


class BufferBoardTest(unittest.TestCase):
    """Boards given as buffers of int32 cells answer as the same Board."""

    def test_array_of_int32_is_a_board(self):
        board = Board.from_rows(EXAMPLE_ROWS)
        cells = array.array("i", board.cells)
        self.assertEqual(lt.root_scores(cells, 1, last=(4, 4)),
                         lt.root_scores(board, 1, last=(4, 4)))
        self.assertEqual(lt.evaluate_board(cells, 1, centre=(4, 4)),
                         lt.evaluate_board(board, 1, centre=(4, 4)))
        self.assertEqual(lt.game_end(cells, 5, 6, 1), lt.game_end(board, 5, 6, 1))
        self.assertEqual(lt.line_info(cells, 4, 4, 0, 1, 1), lt.line_info(board, 4, 4, 0, 1, 1))
        self.assertIn(lt.best_move(cells, 1, last=(4, 4)), {(5, 6)})
        self.assertEqual(list(cells), list(board.cells), "the buffer was not restored")
        # A read-only buffer works on a copy.
        self.assertEqual(lt.evaluate_board(memoryview(bytes(cells)).cast("i"), 1, centre=(4, 4)),
                         lt.evaluate_board(board, 1, centre=(4, 4)))

    def test_buffers_are_checked_like_boards(self):
        cases = [
            (array.array("i", [0] * 8), ValueError, "size \\* size cells"),
            (array.array("i", [0, 0, 3, 0]), ValueError, "cell 2 of the board buffer must be"),
            (array.array("q", [0] * 9), TypeError, "native int32"),
            (array.array("h", [0] * 9), TypeError, "native int32"),
            (b"\0" * 36, TypeError, "native int32"),
            ([0] * 9, TypeError, "Board or a buffer"),
        ]
        for cells, error, message in cases:
            with self.subTest(cells=type(cells).__name__), self.assertRaisesRegex(error, message):
                lt.evaluate_point(cells, 0, 0, 1)

    def test_numpy_arrays(self):
        try:
            import numpy
        except ImportError:
            self.skipTest("NumPy is not installed")
        board = Board.from_rows(EXAMPLE_ROWS)
        grid = numpy.array(list(board.cells), dtype=numpy.int32).reshape(9, 9)
        self.assertEqual(grid[5, 4], board[4, 5])  # [y, x]
        self.assertEqual(lt.root_scores(grid, 2, last=(4, 4)),
                         lt.root_scores(board, 2, last=(4, 4)))
        with self.assertRaisesRegex(TypeError, "native int32"):
            lt.evaluate_point(grid.astype(numpy.int64), 0, 0, 1)
        with self.assertRaisesRegex(ValueError, "C-contiguous"):
            lt.evaluate_point(grid.T, 0, 0, 1)


class EntryPointTest(unittest.TestCase):
    def test_empty_board_gives_the_centre(self):
        for size, centre in [(15, (7, 7)), (10, (5, 5)), (1, (0, 0))]:
            with self.subTest(size=size):
                self.assertEqual(lt.best_move(Board(size), 1), centre)

    def test_example_position(self):
        # The window centre is the first player's stone at (4, 4).
        for scope, player, index in [(9, 1, 59), (3, 1, 31), (3, 2, 32)]:
            with self.subTest(scope=scope, player=player):
                board = Board.from_rows(EXAMPLE_ROWS)
                move = lt.best_move(board, player, last=(4, 4), scope=scope)
                self.assertEqual(move, board.coords(index))
        self.assertEqual(lt.best_move(Board.from_rows(EXAMPLE_ROWS), 1, (4, 4)), (5, 6))

    def test_full_board_has_no_move(self):
        board = Board(3, [1, 2, 1, 2, 1, 2, 2, 1, 2])
        self.assertIsNone(lt.best_move(board, 1))
        self.assertIs(lt.game_end(board, 0, 0, 1), GameStatus.BOARD_FULL)

    def test_board_is_unchanged_after_best_move(self):
        rng = random.Random(20240611)
        for _ in range(20):
            size = rng.randint(5, 13)
            board = random_board(rng, size, rng.randint(1, size * size // 2))
            before = board.copy()
            move = lt.best_move(board, rng.choice((1, 2)), scope=rng.choice((3, 9)))
            self.assertEqual(board, before)
            self.assertIsNotNone(move)
            self.assertEqual(board[move], 0)

    def test_referee_verdicts(self):
        cases = [
            # rows, move (x, y), player, verdict
            (["OOOO.", ".....", ".....", ".....", "....."], (4, 0), 2,
             GameStatus.SECOND_PLAYER_WINS),
            # The same row read as a column: x and y must not be swapped.
            (["OOOO.", ".....", ".....", ".....", "....."], (0, 4), 2, GameStatus.GAME_ON),
            (["XXXX.X", "......", "......", "......", "......", "......"], (4, 0), 1,
             GameStatus.FOUL_OVERLINE),
            (["XXXX.X", "......", "......", "......", "......", "......"], (4, 0), 2,
             GameStatus.GAME_ON),
            (["......", "...X..", "......", ".X....", ".X....", "......"], (1, 1), 1,
             GameStatus.GAME_ON),
            (["......", "..XX..", "......", ".X....", ".X....", "......"], (1, 1), 1,
             GameStatus.FOUL_DOUBLE_THREE),
            (["XXX.X", ".....", ".....", ".....", "....."], (3, 0), 1,
             GameStatus.FIRST_PLAYER_WINS),
        ]
        for rows, (x, y), player, verdict in cases:
            with self.subTest(rows=rows, move=(x, y), player=player):
                self.assertIs(lt.game_end(Board.from_rows(rows), x, y, player), verdict)


class AnalysisTest(unittest.TestCase):
    def test_line_info(self):
        # Each pattern along row 0 of an otherwise empty board; the cell (x, 0)
        # counts as the player's stone whatever it holds.
        cases = [
            ("..XXX.....", 3, (3, 2, 1, 0)),  # ..X[X]X..
            ("O.XXX.O...", 3, (3, 2, 0, 0)),  # O.X[X]X.O: both outer cells blocked
            (".XX.X.....", 1, (2, 2, 1, 0)),  # .[X]X.X.: broken three
            ("OXXXX.....", 1, (4, 1, 0, 1)),  # O[X]XXX.
            ("XXXX.X....", 4, (6, 1, 0, 0)),  # |XXXX[.]X.: six through the cell
        ]
        for row, x, expected in cases:
            with self.subTest(row=row, x=x):
                board = Board.from_rows([row] + ["." * len(row)] * (len(row) - 1))
                self.assertEqual(lt.line_info(board, x, 0, 1, 0, 1), lt.LineInfo(*expected))
        # The same run read down a column, and for the other player.
        column = Board.from_rows(["..X..", "..X..", ".....", ".....", "....."])
        self.assertEqual(lt.line_info(column, 2, 2, 0, 1, 1), lt.LineInfo(3, 1, 0, 0))
        self.assertEqual(lt.line_info(column, 2, 2, 0, 1, 2).count, 1)

    def test_line_five(self):
        for row, room in [("O....O...", False), ("O.....O..", True)]:  # O..[.].O / O..[.]..O
            with self.subTest(row=row):
                board = Board.from_rows([row] + ["." * 9] * 8)
                self.assertIs(lt.line_five(board, 3, 0, 1, 0, 1), room)
        # On 19x19 the diagonal (1, 1) through (1, 16) holds only four cells.
        self.assertFalse(lt.line_five(Board(19), 1, 16, 1, 1, 1))
        self.assertTrue(lt.line_five(Board(19), 1, 16, 1, 0, 1))

    def test_check_line(self):
        cases = [
            # row, (sx, step), player, run
            (".XX.", (0, 1), 1, 2),  # ends at an empty cell
            ("XX.X", (2, -1), 1, -2),  # ends at the edge
            ("XX.X", (2, 1), 1, -1),
            ("OXX.", (3, -1), 1, -2),  # ends at an opponent stone
            (".XX.", (0, 1), 2, 0),
        ]
        for row, (sx, step), player, run in cases:
            with self.subTest(row=row, sx=sx, step=step, player=player):
                board = Board.from_rows([row] + ["...."] * 3)
                self.assertEqual(lt.check_line(board, sx, 0, 1, 0, player, step=step), run)

    def test_candidates_and_scores(self):
        board = Board(9)
        board[4, 4] = 1
        near = {(x, y) for x in range(9) for y in range(9) if lt.is_candidate(board, x, y)}
        expected = {(x, y) for x in range(2, 7) for y in range(2, 7)} - {(4, 4)}
        self.assertEqual(near, expected)
        # The centre bonus alone, 5 * (h*h - (x-h)^2 - (y-h)^2), with h = 7.
        empty = Board(15)
        self.assertEqual(lt.evaluate_point(empty, 7, 7, 1), 245)
        self.assertEqual(lt.evaluate_point(empty, 0, 0, 2), -245)
        self.assertEqual(lt.evaluate_board(empty, 1), 0)
        # One own stone at the centre: trunc(1.5 * 245); outside a narrow window: 0.
        empty[7, 7] = 1
        self.assertEqual(lt.evaluate_board(empty, 1), 367)
        self.assertEqual(lt.evaluate_board(empty, 1, centre=(0, 0), scope=5), 0)
        self.assertEqual(lt.evaluate_board(empty, 2), -245)

    def test_wide_search_node_against_its_leaves(self):
        # A minimising node at depth 3 looks at every candidate (alpha stays at
        # its floor) and leaves beta at its smallest leaf; the leaves are
        # evaluate_board for the root player after the opponent's stone.
        rng = random.Random(7)
        for _ in range(8):
            size = rng.randint(5, 9)
            board = random_board(rng, size, rng.randint(2, 6))
            player = rng.choice((1, 2))
            leaves = []
            for y in range(size):
                for x in range(size):
                    if board[x, y] == 0 and lt.is_candidate(board, x, y):
                        board[x, y] = 3 - player
                        leaves.append(lt.evaluate_board(board, player))
                        board[x, y] = 0
            before = board.copy()
            result = lt.search(board, player, depth=3)
            self.assertEqual(board, before)
            self.assertEqual(result.score, min(leaves))
            self.assertEqual(result.alpha, -lt.SCORE_BOUND)
            self.assertEqual(result.beta, min(lt.SCORE_BOUND, min(leaves)))

    def test_search_bounds_in_and_out(self):
        board = Board.from_rows(EXAMPLE_ROWS)
        # A leaf is the board's score and leaves the bounds alone.
        self.assertEqual(lt.search(board, 1, depth=4, alpha=-5, beta=7),
                         lt.SearchResult(lt.evaluate_board(board, 1), -5, 7))
        # Bounds already crossed: each node stops after its first candidate,
        # and a maximising node raises alpha to what it saw.
        first = lt.search(board, 1, depth=3, maximizing=True, alpha=10**6, beta=-(10**6))
        self.assertEqual(first.beta, -(10**6))
        self.assertEqual(first.alpha, max(10**6, first.score))
        # A full board: the sentinel, bounds untouched.
        full = Board(3, [1, 2, 1, 2, 1, 2, 2, 1, 2])
        self.assertEqual(lt.search(full, 1, depth=2, maximizing=True),
                         lt.SearchResult(-lt.SCORE_BOUND, -lt.SCORE_BOUND, lt.SCORE_BOUND))
        self.assertEqual(lt.search(full, 1, depth=1, alpha=3, beta=4),
                         lt.SearchResult(lt.SCORE_BOUND, 3, 4))


def plain_root_scores(board, player, last, scope):
    """get_best_move's root loop written out with the exported operations:
    every empty candidate in index order, searched at depth 1 for the
    opponent's reply, one pair of bounds shared by all the searches."""
    alpha, beta = -lt.SCORE_BOUND, lt.SCORE_BOUND
    scores = {}
    for y in range(board.size):
        for x in range(board.size):
            if board[x, y] != lt.EMPTY_CELL or not lt.is_candidate(board, x, y):
                continue
            board[x, y] = player
            score, alpha, beta = lt.search(board, player, depth=1, alpha=alpha, beta=beta,
                                           maximizing=False, centre=last, scope=scope)
            board[x, y] = lt.EMPTY_CELL
            scores[x, y] = score
    return scores


def top_cells(scores):
    best = max(scores.values())
    return {cell for cell, score in scores.items() if score == best}


class RootScoresTest(unittest.TestCase):
    def test_scores_are_those_of_the_plain_root_loop(self):
        rng = random.Random(20261225)
        for n in range(40):
            size = rng.randint(5, 10)
            board = random_board(rng, size, rng.randint(1, size * 2))
            player = rng.choice((1, 2))
            last = (rng.randrange(size), rng.randrange(size))
            scope = rng.choice((3, 5, 6, 100))
            with self.subTest(n=n, size=size, player=player, last=last, scope=scope):
                before = board.copy()
                scores = lt.root_scores(board, player, last=last, scope=scope)
                self.assertEqual(board, before)
                expected = plain_root_scores(board, player, last, scope)
                self.assertEqual(scores, expected)
                self.assertEqual(list(scores), list(expected))  # index order
                self.assertTrue(all(-lt.SCORE_BOUND <= v <= lt.SCORE_BOUND
                                    for v in scores.values()))

    def test_top_cells_are_what_best_move_picks_among(self):
        rng = random.Random(31)
        for n in range(25):
            size = rng.randint(5, 11)
            board = random_board(rng, size, rng.randint(1, size * 2))
            player = rng.choice((1, 2))
            last = (rng.randrange(size), rng.randrange(size))
            scope = rng.choice((3, 100))
            with self.subTest(n=n, size=size, player=player, last=last, scope=scope):
                top = top_cells(lt.root_scores(board, player, last=last, scope=scope))
                picks = {lt.best_move(board, player, last=last, scope=scope) for _ in range(60)}
                self.assertLessEqual(picks, top)
                if len(top) <= 3:  # each cell missed by 60 draws: below (2/3)^60
                    self.assertEqual(picks, top)
        # The fork test's position: the 24 cells around the stone tie.
        board = Board(15)
        board[7, 7] = 1
        scores = lt.root_scores(board, 2, last=(14, 14), scope=3)
        self.assertEqual(top_cells(scores), TIED_CELLS)
        self.assertEqual(set(scores), TIED_CELLS)

    def test_nothing_to_weigh(self):
        self.assertEqual(lt.root_scores(Board(15), 1), {})
        self.assertEqual(lt.root_scores(Board(3, [1, 2, 1, 2, 1, 2, 2, 1, 2]), 2), {})
        # One stone in a corner of 3x3: every other cell is a candidate.
        corner = Board(3, [1, 0, 0, 0, 0, 0, 0, 0, 0])
        self.assertEqual(len(lt.root_scores(corner, 2)), 8)


class ConstantsTest(unittest.TestCase):
    HEADER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "include",
                          "lanthor_f32.h")

    def header_values(self):
        # A reading of its own, so that the package's reader is checked too.
        values = {}
        with open(self.HEADER, encoding="utf-8") as header:
            for line in header:
                words = line.split()
                if len(words) >= 3 and words[0] == "#define" and words[1].startswith("LANTHOR_"):
                    value = words[2]
                    if value == "INT32_MIN":
                        value = str(-(2**31))
                    if value.lstrip("-").isdigit():
                        values[words[1][len("LANTHOR_"):]] = int(value)
        return values

    def test_the_package_takes_its_numbers_from_the_header(self):
        values = self.header_values()
        for name in ("EMPTY_CELL", "FIRST_PLAYER", "SECOND_PLAYER", "MAX_SIZE", "NARROW_SCOPE",
                     "WHOLE_SCOPE", "SCORE_BOUND", "CANDIDATE_REACH", "SCORE_MIN"):
            with self.subTest(name=name):
                self.assertEqual(getattr(lt, name), values[name])
        self.assertEqual(lt.DEFAULT_SCOPE, values["WHOLE_SCOPE"])

    def test_the_built_constants_module_holds_the_header_numbers(self):
        # CTest names the _constants.py its build wrote for cmake --install.
        built = os.environ.get("LANTHOR_F32_BUILT_CONSTANTS")
        if not built:
            self.skipTest("LANTHOR_F32_BUILT_CONSTANTS is not set")
        module = {}
        with open(built, encoding="utf-8") as source:
            exec(compile(source.read(), built, "exec"), module)
        module = {k: v for k, v in module.items() if not k.startswith("__")}
        self.assertEqual(module, self.header_values())
        self.assertEqual(module, lt._header.read(self.HEADER))


class _NoLibrary:
    """Stands in for the library: any call reaching it fails the test."""

    def __getattr__(self, name):
        raise AssertionError("the library was called (%s) despite a bad argument" % name)


class ArgumentCheckTest(unittest.TestCase):
    def test_bad_boards(self):
        with self.assertRaisesRegex(ValueError, "has 9 cells, got 8"):
            Board(3, [0] * 8)
        for size in (0, -1, lt.MAX_SIZE + 1):
            with self.subTest(size=size), self.assertRaisesRegex(ValueError, "size"):
                Board(size)
        with self.assertRaisesRegex(TypeError, "size must be an int"):
            Board(3.0)
        with self.assertRaisesRegex(ValueError, "row 1 has 2 cells"):
            Board.from_rows(["...", "..", "..."])
        with self.assertRaisesRegex(ValueError, "unknown symbol"):
            Board.from_rows(["..", ".#"])
        with self.assertRaisesRegex(ValueError, "must be 0, 1 or 2"):
            Board(2, [0, 0, 3, 0])
        with self.assertRaisesRegex(ValueError, "off the"):
            Board(5)[5, 0] = 1

    def test_errors_are_raised_before_the_library_is_called(self):
        board = Board(9)
        cases = [
            (TypeError, lambda: lt.best_move([0] * 81, 1)),
            (TypeError, lambda: lt.best_move(board, "1")),
            (TypeError, lambda: lt.best_move(board, True)),
            (ValueError, lambda: lt.best_move(board, 0)),
            (ValueError, lambda: lt.best_move(board, 3)),
            (ValueError, lambda: lt.best_move(board, 1, last=(9, 0))),
            (ValueError, lambda: lt.best_move(board, 1, scope=2**31)),
            (ValueError, lambda: lt.game_end(board, 4, 4, 3)),
            (ValueError, lambda: lt.game_end(board, -1, 4, 1)),
            (ValueError, lambda: lt.line_info(board, 4, 4, 0, 0, 1)),
            (ValueError, lambda: lt.line_five(board, 4, 4, 2, 0, 1)),
            (ValueError, lambda: lt.check_line(board, 4, 4, 1, 0, 1, step=0)),
            (ValueError, lambda: lt.evaluate_point(board, 4, 9, 1)),
            (ValueError, lambda: lt.evaluate_board(board, 2, centre=(0, 9))),
            (ValueError, lambda: lt.is_candidate(board, 81, 0)),
            (ValueError, lambda: lt.search(board, 1, depth=0)),
            (ValueError, lambda: lt.search(board, 1, alpha=2**31)),
            (TypeError, lambda: lt.root_scores([0] * 81, 1)),
            (TypeError, lambda: lt.root_scores(board, 1.0)),
            (ValueError, lambda: lt.root_scores(board, 3)),
            (ValueError, lambda: lt.root_scores(board, 1, last=(0, -1))),
            (TypeError, lambda: lt.root_scores(board, 1, last=4)),
            (TypeError, lambda: lt.root_scores(board, 1, scope="9")),
            (ValueError, lambda: lt.root_scores(board, 1, scope=-(2**31) - 1)),
        ]
        with mock.patch.object(lt, "_library", _NoLibrary()):
            for error, call in cases:
                with self.subTest(call=call.__code__.co_firstlineno), self.assertRaises(error):
                    call()


class LoadingTest(unittest.TestCase):
    def test_named_library_must_exist(self):
        missing = os.path.join(os.path.dirname(__file__), "no-such-library.so")
        with self.assertRaisesRegex(OSError, "no-such-library"):
            lt.find_library(missing)
        with mock.patch.dict(os.environ, {lt.ENVIRONMENT_VARIABLE: missing}):
            with self.assertRaisesRegex(OSError, "no-such-library"):
                lt.find_library()

    def test_explicit_path_comes_first(self):
        real = lt.find_library()
        with mock.patch.dict(os.environ, {lt.ENVIRONMENT_VARIABLE: "/nonexistent"}):
            self.assertEqual(lt.find_library(real), real)

    def test_library_path_tells_the_file_loaded(self):
        real = lt.find_library()
        with tempfile.TemporaryDirectory() as elsewhere:
            copy = shutil.copy(real, os.path.join(elsewhere, lt._FILE_NAMES[0]))
            try:
                lt.load(copy)
                self.assertEqual(lt.library_path, copy)
                self.assertEqual(lt.best_move(Board(9), 1), (4, 4))
            finally:
                lt.load()
        self.assertEqual(lt.library_path, real)
        # Written, it would claim a library that was never loaded.
        with self.assertRaisesRegex(AttributeError, r"load\(path\)"):
            lt.library_path = copy
        self.assertEqual(lt.library_path, real)

    def test_search_order_without_a_named_library(self):
        # A fake tree: <root>/bindings/python/lanthor_f32/ holds the package,
        # <root>/build/ a sanitizer build, a debug build and later a release
        # build.
        name = lt._FILE_NAMES[0]
        with tempfile.TemporaryDirectory() as root:

            def put(*parts, text=""):
                path = os.path.join(root, *parts)
                os.makedirs(os.path.dirname(path), exist_ok=True)
                with open(path, "w", encoding="utf-8") as f:
                    f.write(text)
                return path

            module = os.path.join(root, "bindings", "python", "lanthor_f32", "__init__.py")
            sanitized = "CMAKE_CXX_FLAGS:STRING=-fsanitize=address\n"
            put("build", "asan", "CMakeCache.txt", text=sanitized)
            put("build", "asan", "src", name)
            with mock.patch.dict(os.environ, {lt.ENVIRONMENT_VARIABLE: ""}), \
                    mock.patch.object(lt, "__file__", module):
                with self.assertRaisesRegex(OSError, "not found"):
                    lt.find_library()  # an instrumented build is never picked
                debug = put("build", "debug", "src", name)
                self.assertEqual(lt.find_library(), debug)
                release = put("build", "release", "src", name)
                self.assertEqual(lt.find_library(), release)
                inside = put("bindings", "python", "lanthor_f32", name)
                self.assertEqual(lt.find_library(), inside)


# The position of the library's own fork test: one first-player stone at the
# centre of 15x15 and the evaluation window in the far corner, so the 24
# cells around the stone tie and each move is one draw among them.
TIED_CELLS = {(x, y) for x in range(5, 10) for y in range(5, 10)} - {(7, 7)}


def tie_picks():
    board = Board(15)
    board[7, 7] = 1
    return tuple(lt.best_move(board, 2, last=(14, 14), scope=3) for _ in range(8))


def _put_tie_picks(queue):
    queue.put(tie_picks())


@unittest.skipUnless("fork" in multiprocessing.get_all_start_methods(), "no fork here")
class ForkTest(unittest.TestCase):
    def test_forked_workers_draw_their_own_tie_breaks(self):
        # As a multiprocessing pool does: the parent has used the engine
        # before it forks, so its random stream is set up and copied.
        tie_picks()
        context = multiprocessing.get_context("fork")
        queue = context.Queue()
        workers = [context.Process(target=_put_tie_picks, args=(queue,)) for _ in range(4)]
        for worker in workers:
            worker.start()
        streams = [queue.get(timeout=120) for _ in workers]
        for worker in workers:
            worker.join(timeout=120)
            self.assertEqual(worker.exitcode, 0)
        streams.append(tie_picks())  # the parent's continuation
        for picks in streams:
            self.assertLessEqual(set(picks), TIED_CELLS)
        self.assertEqual(len(set(streams)), len(streams), "two processes drew the same picks")

    def test_pool_map_takes_boards(self):
        # Boards travel to the workers by pickle, whatever the start method.
        board = Board.from_rows(EXAMPLE_ROWS)
        with multiprocessing.get_context("spawn").Pool(2) as pool:
            scores = pool.map(_example_scores, [board, board.copy()])
        self.assertEqual(scores, [_example_scores(board)] * 2)


def _example_scores(board):
    return lt.root_scores(board, 1, last=(4, 4))


def load_tests(loader, tests, ignore):
    # The module's usage example must keep working.
    tests.addTests(doctest.DocTestSuite(lt))
    return tests


if __name__ == "__main__":
    unittest.main()
