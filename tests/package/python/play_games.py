"""Run inside the virtual environment the wheel went into: the package must
load the library it carries and play whole games, in this process and in
four forked multiprocessing workers, whose games must differ (each forked
worker breaks ties with a random stream of its own)."""

import argparse
import multiprocessing
import os
import sys

import lanthor_f32 as lt

WORKERS = 4
SIZE = 9
SCOPE = 3  # the narrow evaluation: many ties, so games part early


def play_game():
    """One engine-against-engine game to the referee's verdict, as a list of
    moves; every move is checked against the board."""
    board = lt.Board(SIZE)
    player, last, moves = 1, None, []
    while True:
        before = board.copy()
        move = lt.best_move(board, player, last=last, scope=SCOPE)
        assert board == before, "best_move left the board changed"
        scores = lt.root_scores(board, player, last=last, scope=SCOPE)
        assert move is None or not scores or scores[move] == max(scores.values()), \
            "best_move chose %r, which its root loop did not score best" % (move,)
        if move is None:
            return moves
        assert board[move] == 0, "best_move chose the taken cell %r" % (move,)
        board[move] = player
        moves.append(move)
        if lt.game_end(board, move[0], move[1], player) != lt.GameStatus.GAME_ON:
            return moves
        player, last = 3 - player, move


def worker(queue):
    # Two games a worker: two workers would have to match in both, which
    # streams of their own do far too rarely to be seen.
    queue.put((os.getpid(), (tuple(play_game()), tuple(play_game()))))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--expect-prefix", required=True,
                        help="the venv, which must hold the loaded library")
    args = parser.parse_args()

    path = lt.library_path
    prefix = os.path.realpath(args.expect_prefix)
    if not os.path.realpath(path).startswith(prefix + os.sep):
        sys.exit("FAIL: loaded %s, which lies outside %s" % (path, prefix))
    if os.path.dirname(path) != os.path.dirname(os.path.abspath(lt.__file__)):
        sys.exit("FAIL: loaded %s, not the copy beside %s" % (path, lt.__file__))
    print("lanthor_f32 from %s, library %s" % (lt.__file__, path))
    # Away from a source tree the header's numbers come from the built module.
    from lanthor_f32 import _constants
    if (lt.MAX_SIZE, lt.SCORE_BOUND) != (_constants.MAX_SIZE, _constants.SCORE_BOUND):
        sys.exit("FAIL: the package's constants are not those of %s" % _constants.__file__)

    # The parent plays before it forks, as a tournament runner would.
    print("parent: %d moves" % len(play_game()))
    context = multiprocessing.get_context("fork")
    queue = context.Queue()
    workers = [context.Process(target=worker, args=(queue,)) for _ in range(WORKERS)]
    for process in workers:
        process.start()
    results = [queue.get(timeout=120) for _ in workers]
    for process in workers:
        process.join(timeout=120)
        if process.exitcode != 0:
            sys.exit("FAIL: a worker exited with %s" % process.exitcode)
    for pid, games in results:
        print("worker %d: games of %d and %d moves" % (pid, len(games[0]), len(games[1])))
    if len({games for _, games in results}) != WORKERS:
        sys.exit("FAIL: two forked workers played the same games")


if __name__ == "__main__":
    main()
