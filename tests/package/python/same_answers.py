"""Usage: same_answers.py LIBRARY OTHER_LIBRARY

Both builds of the library must answer bit for bit alike: the root scores
of the move choice and the board evaluation, for both players and two
scopes, on random positions of several sizes and densities (a fixed seed).
A distribution builds the library with flags of its own; this is where a
flag that changed a rounding or a wrap would show."""

import ctypes
import random
import sys

I32 = ctypes.c_int32
P32 = ctypes.POINTER(I32)


def declare(path):
    lib = ctypes.CDLL(path)
    lib.lanthor_root_scores.restype = I32
    lib.lanthor_root_scores.argtypes = [P32, I32, I32, I32, I32, I32, P32]
    evaluate = lib["__lanthor_ai_MOD_evaluate_board"]
    evaluate.restype = I32
    evaluate.argtypes = [P32] * 6
    return lib.lanthor_root_scores, evaluate


def answers(functions, size, cells, last, scope, player):
    root_scores, evaluate = functions
    board = (I32 * (size * size))(*cells)
    scores = (I32 * (size * size))()
    count = root_scores(board, size, last[0], last[1], scope, player, scores)
    args = [I32(v) for v in (size, last[0], last[1], scope, player)]
    value = evaluate(board, *[ctypes.byref(a) for a in args])
    return count, list(scores), value


def main():
    first, second = declare(sys.argv[1]), declare(sys.argv[2])
    rng = random.Random(20261225)
    compared = 0
    for size in (7, 10, 15, 19):
        for _ in range(12):
            density = rng.choice((0.05, 0.15, 0.3))
            cells = [rng.choice((1, 2)) if rng.random() < density else 0 for _ in range(size * size)]
            last = (rng.randrange(size), rng.randrange(size))
            for scope in (100, 3):
                for player in (1, 2):
                    a = answers(first, size, cells, last, scope, player)
                    b = answers(second, size, cells, last, scope, player)
                    if a != b:
                        sys.exit("the two libraries differ on size %d, last %r, scope %d, "
                                 "player %d: %r against %r" % (size, last, scope, player, a[0], b[0]))
                    compared += 1
    print("%d positions, the same root scores and evaluation from both libraries" % compared)


if __name__ == "__main__":
    main()
