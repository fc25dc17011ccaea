/*
 * A Windows host of lanthor_f32.dll, as a program that ships the DLL beside
 * itself would be: no import library, LoadLibraryA and GetProcAddress, calls
 * through __cdecl function pointers, to the nine exports and the extension.
 *
 * Each check calls the export twice: once through its typed pointer (the
 * compiler's own call) and once through call_cdecl below, written in
 * assembly for the convention of the DLL's form:
 *   32-bit x86  cdecl: pushes the arguments right to left, calls, and
 *               measures ESP before removing the arguments itself. A callee
 *               that pops its own arguments (stdcall) fails the check, and
 *               so does one that needs ESP 16-byte aligned at the call.
 *   x86-64      the Windows x64 convention: the first four arguments in RCX,
 *               RDX, R8 and R9, the rest on the stack above 32 bytes of home
 *               space, RSP 16-byte aligned at the call. Every int32_t
 *               argument comes with junk in its upper 32 bits, which the
 *               convention leaves undefined, so a callee that reads them
 *               gets a wrong answer; RSP must come back where it was.
 * Either way a callee that loses a callee-saved register fails the check
 * even when its result is right.
 *
 * Prints one PASS/FAIL line per check and "N passed, N failed" at the end;
 * the exit status is non-zero when anything failed.
 */
#include <windows.h>

#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "lanthor_f32.h" /* for its macros only: nothing is imported */

#if !defined(_WIN32) || !(defined(__i386__) || defined(__x86_64__))
#error "host_test checks the x86 or x86-64 Windows calling convention"
#endif

typedef int32_t(__cdecl* entry_fn)(int32_t* board, int32_t size, int32_t x, int32_t y,
                                   int32_t scope, int32_t player);
typedef int32_t(__cdecl* search_fn)(int32_t* board, const int32_t* size, const int32_t* x,
                                    const int32_t* y, const int32_t* scope, const int32_t* depth,
                                    int32_t* alpha, int32_t* beta, const int32_t* maximizing,
                                    const int32_t* player);
typedef int32_t(__cdecl* evaluate_board_fn)(const int32_t* board, const int32_t* size,
                                            const int32_t* x, const int32_t* y,
                                            const int32_t* scope, const int32_t* player);
typedef int32_t(__cdecl* evaluate_point_fn)(const int32_t* board, const int32_t* size,
                                            const int32_t* x, const int32_t* y,
                                            const int32_t* player);
typedef int32_t(__cdecl* get_line_five_fn)(const int32_t* board, const int32_t* size,
                                           const int32_t* x, const int32_t* y, const int32_t* dx,
                                           const int32_t* dy, const int32_t* player);
typedef int32_t(__cdecl* check_line_fn)(const int32_t* board, const int32_t* size,
                                        const int32_t* dx, const int32_t* dy, const int32_t* player,
                                        const int32_t* sx, const int32_t* sy, const int32_t* step);
typedef void(__cdecl* get_line_info_fn)(const int32_t* board, const int32_t* size, const int32_t* x,
                                        const int32_t* y, const int32_t* dx, const int32_t* dy,
                                        const int32_t* player, int32_t* count, int32_t* open_ends,
                                        int32_t* threes, int32_t* fours);
typedef int32_t(__cdecl* is_candidate_fn)(const int32_t* board, const int32_t* size,
                                          const int32_t* i);
typedef int32_t(__cdecl* root_scores_fn)(const int32_t* board, int32_t size, int32_t x, int32_t y,
                                         int32_t scope, int32_t player, int32_t* scores);

/* The one pointer type call_cdecl takes; casts to it are always allowed. */
typedef void (*any_fn)(void);

/*
 * call_cdecl(fn, args, n, misalign, report): calls fn with args[0] ..
 * args[n-1] by the platform's convention and known values in the
 * callee-saved registers. On return it writes to report[0] how many bytes
 * the callee moved the stack pointer by (0 for a well-behaved callee) and to
 * report[1] a bit for each callee-saved register that came back changed,
 * then returns what fn left in EAX.
 */
int32_t call_cdecl(any_fn fn, const uintptr_t* args, int32_t n, int32_t misalign, int32_t* report);

#if defined(__i386__)
/* 32-bit: aligns ESP down to 16, lowers it by `misalign` bytes, pushes the
 * arguments; report[1] bits: 1 EBX, 2 ESI, 4 EDI. */
__asm__(".text\n"
        ".globl _call_cdecl\n"
        ".def _call_cdecl; .scl 2; .type 32; .endef\n"
        "_call_cdecl:\n"
        "    pushl %ebp\n"
        "    movl  %esp, %ebp\n"
        "    pushl %ebx\n"
        "    pushl %esi\n"
        "    pushl %edi\n"
        "    subl  $4, %esp\n" /* -16(%ebp): ESP before the arguments */
        "    andl  $-16, %esp\n"
        "    subl  20(%ebp), %esp\n"
        "    movl  %esp, -16(%ebp)\n"
        "    movl  12(%ebp), %edx\n"
        "    movl  16(%ebp), %ecx\n"
        "1:  testl %ecx, %ecx\n"
        "    jz    2f\n"
        "    pushl -4(%edx,%ecx,4)\n" /* the last argument first */
        "    decl  %ecx\n"
        "    jmp   1b\n"
        "2:  movl  $0x0B0B0B0B, %ebx\n"
        "    movl  $0x05050505, %esi\n"
        "    movl  $0x0D0D0D0D, %edi\n"
        "    call  *8(%ebp)\n"
        "    movl  16(%ebp), %ecx\n"
        "    shll  $2, %ecx\n"
        "    movl  -16(%ebp), %edx\n"
        "    subl  %ecx, %edx\n" /* where ESP is after a cdecl callee */
        "    movl  %esp, %ecx\n"
        "    subl  %edx, %ecx\n"
        "    movl  24(%ebp), %edx\n"
        "    movl  %ecx, (%edx)\n"
        "    xorl  %ecx, %ecx\n"
        "    cmpl  $0x0B0B0B0B, %ebx\n"
        "    je    3f\n"
        "    orl   $1, %ecx\n"
        "3:  cmpl  $0x05050505, %esi\n"
        "    je    4f\n"
        "    orl   $2, %ecx\n"
        "4:  cmpl  $0x0D0D0D0D, %edi\n"
        "    je    5f\n"
        "    orl   $4, %ecx\n"
        "5:  movl  %ecx, 4(%edx)\n"
        "    leal  -12(%ebp), %esp\n" /* the caller removes the arguments */
        "    popl  %edi\n"
        "    popl  %esi\n"
        "    popl  %ebx\n"
        "    popl  %ebp\n"
        "    ret\n");
#else
/* x64: `args` holds at least four entries (call_raw pads it); misalign is
 * unused, since the convention requires RSP aligned at every call.
 * report[1] bits: 1 RBX, 2 RSI, 4 RDI, 8 R12, 16 R13, 32 R14, 64 R15. */
__asm__(".text\n"
        ".globl call_cdecl\n"
        ".def call_cdecl; .scl 2; .type 32; .endef\n"
        "call_cdecl:\n"
        "    pushq %rbp\n"
        "    movq  %rsp, %rbp\n"
        "    pushq %rbx\n"
        "    pushq %rsi\n"
        "    pushq %rdi\n"
        "    pushq %r12\n"
        "    pushq %r13\n"
        "    pushq %r14\n"
        "    pushq %r15\n"
        "    subq  $40, %rsp\n"
        "    movq  %rcx, -64(%rbp)\n" /* fn */
        "    movq  48(%rbp), %rax\n"  /* report, the fifth argument */
        "    movq  %rax, -72(%rbp)\n"
        "    movslq %r8d, %r8\n" /* n */
        "    movq  %r8, %rax\n"  /* stack: 32 home bytes, then args[4..] */
        "    subq  $4, %rax\n"
        "    jge   1f\n"
        "    xorl  %eax, %eax\n"
        "1:  leaq  47(,%rax,8), %rax\n"
        "    andq  $-16, %rax\n"
        "    andq  $-16, %rsp\n"
        "    subq  %rax, %rsp\n"
        "    movq  $4, %rcx\n"
        "2:  cmpq  %r8, %rcx\n"
        "    jge   3f\n"
        "    movq  (%rdx,%rcx,8), %rax\n"
        "    movq  %rax, (%rsp,%rcx,8)\n" /* args[i] at RSP + 32 + 8 (i - 4) */
        "    incq  %rcx\n"
        "    jmp   2b\n"
        "3:  movq  %rsp, -88(%rbp)\n"
        "    movq  %rdx, %rax\n"
        "    movq  (%rax), %rcx\n"
        "    movq  8(%rax), %rdx\n"
        "    movq  16(%rax), %r8\n"
        "    movq  24(%rax), %r9\n"
        "    movabsq $0x0B0B0B0B0B0B0B0B, %rbx\n"
        "    movabsq $0x0505050505050505, %rsi\n"
        "    movabsq $0x0D0D0D0D0D0D0D0D, %rdi\n"
        "    movabsq $0x1212121212121212, %r12\n"
        "    movabsq $0x1313131313131313, %r13\n"
        "    movabsq $0x1414141414141414, %r14\n"
        "    movabsq $0x1515151515151515, %r15\n"
        "    callq *-64(%rbp)\n"
        "    movq  %rsp, %rcx\n"
        "    subq  -88(%rbp), %rcx\n"
        "    movq  -72(%rbp), %rdx\n"
        "    movl  %ecx, (%rdx)\n"
        "    xorl  %ecx, %ecx\n"
        "    movabsq $0x0B0B0B0B0B0B0B0B, %r10\n"
        "    cmpq  %r10, %rbx\n"
        "    je    4f\n"
        "    orl   $1, %ecx\n"
        "4:  movabsq $0x0505050505050505, %r10\n"
        "    cmpq  %r10, %rsi\n"
        "    je    5f\n"
        "    orl   $2, %ecx\n"
        "5:  movabsq $0x0D0D0D0D0D0D0D0D, %r10\n"
        "    cmpq  %r10, %rdi\n"
        "    je    6f\n"
        "    orl   $4, %ecx\n"
        "6:  movabsq $0x1212121212121212, %r10\n"
        "    cmpq  %r10, %r12\n"
        "    je    7f\n"
        "    orl   $8, %ecx\n"
        "7:  movabsq $0x1313131313131313, %r10\n"
        "    cmpq  %r10, %r13\n"
        "    je    8f\n"
        "    orl   $16, %ecx\n"
        "8:  movabsq $0x1414141414141414, %r10\n"
        "    cmpq  %r10, %r14\n"
        "    je    9f\n"
        "    orl   $32, %ecx\n"
        "9:  movabsq $0x1515151515151515, %r10\n"
        "    cmpq  %r10, %r15\n"
        "    je    10f\n"
        "    orl   $64, %ecx\n"
        "10: movl  %ecx, 4(%rdx)\n"
        "    leaq  -56(%rbp), %rsp\n"
        "    popq  %r15\n"
        "    popq  %r14\n"
        "    popq  %r13\n"
        "    popq  %r12\n"
        "    popq  %rdi\n"
        "    popq  %rsi\n"
        "    popq  %rbx\n"
        "    popq  %rbp\n"
        "    ret\n");
#endif

static struct {
    entry_fn get_best_move;
    entry_fn check_game_end;
    search_fn search;
    evaluate_board_fn evaluate_board;
    evaluate_point_fn evaluate_point;
    get_line_five_fn get_line_five;
    check_line_fn check_line;
    get_line_info_fn get_line_info;
    is_candidate_fn is_candidate;
    root_scores_fn root_scores;
} api;

static int passed;
static int failed;

static void report(int ok, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    fputs(ok ? "PASS: " : "FAIL: ", stdout);
    vprintf(fmt, ap);
    fputc('\n', stdout);
    va_end(ap);
    if (ok) {
        ++passed;
    } else {
        ++failed;
    }
}

/* A call made through call_cdecl, and how the stack and registers came back. */
typedef struct {
    int32_t result;
    int32_t stack_error; /* bytes the callee removed; 0 for cdecl */
    int32_t clobbered;   /* a bit for each callee-saved register changed */
} raw_call;

enum { max_args = 12 }; /* get_line_info takes the most: 11 */

static raw_call call_raw(any_fn fn, const uintptr_t* args, int32_t n, int32_t misalign) {
    int32_t out[2] = {0, 0};
    uintptr_t padded[max_args] = {0}; /* the x64 thunk loads four registers */
    raw_call r;
    memcpy(padded, args, (size_t)(n < max_args ? n : max_args) * sizeof *args);
    r.result = call_cdecl(fn, padded, n, misalign, out);
    r.stack_error = out[0];
    r.clobbered = out[1];
    return r;
}

#define ARGS(...) ((const uintptr_t[]){__VA_ARGS__})
#define NARGS(...) ((int32_t)(sizeof ARGS(__VA_ARGS__) / sizeof(uintptr_t)))
#define RAW(fn, ...) call_raw((any_fn)(fn), ARGS(__VA_ARGS__), NARGS(__VA_ARGS__), 0)
#define P(ptr) ((uintptr_t)(ptr))
#if defined(__x86_64__)
/* The upper half of a 32-bit argument is undefined: make it junk. */
#define V(value) ((uintptr_t)0xA5A5A5A500000000ull | (uint32_t)(int32_t)(value))
/* The x64 convention requires RSP aligned at a call: no misaligned calls. */
enum { misalign_limit = 0 };
#define SP "RSP"
#else
#define V(value) ((uintptr_t)(uint32_t)(int32_t)(value))
/* A host built by another compiler may keep ESP only 4-byte aligned. */
enum { misalign_limit = 16 };
#define SP "ESP"
#endif

/* One check: the typed call's result, the raw call, and the expected value. */
static void expect(const char* what, int32_t typed, raw_call raw, int32_t want) {
    report(typed == want && raw.result == want && raw.stack_error == 0 && raw.clobbered == 0,
           "%s = %ld (want %ld; raw call %ld, " SP " moved by %ld, clobbered mask %ld)", what,
           (long)typed, (long)want, (long)raw.result, (long)raw.stack_error, (long)raw.clobbered);
}

/*
 * The raw call goes first: after a callee that pops its own arguments, the
 * compiler's call would return with the stack pointer off and the rest of this program
 * would run on a broken stack, so the typed call is made only when the raw
 * one came back balanced.
 */
#define EXPECT(what, raw_expr, typed_expr, want)                                                   \
    do {                                                                                           \
        const raw_call raw_ = (raw_expr);                                                          \
        const int32_t typed_ = raw_.stack_error == 0 ? (typed_expr) : raw_.result;                 \
        expect((what), typed_, raw_, (want));                                                      \
    } while (0)

/* ---- boards ---------------------------------------------------------- */

enum { max_cells = 25 * 25 };

typedef struct {
    int32_t size;
    int32_t cells[max_cells];
} board;

/* Rows of '.' (empty), 'X' (first player) and 'O' (second player). */
static board board_from_rows(int32_t size, const char* const* rows) {
    board b;
    memset(&b, 0, sizeof b);
    b.size = size;
    for (int32_t y = 0; y < size && rows != NULL && rows[y] != NULL; ++y) {
        for (int32_t x = 0; x < size && rows[y][x] != '\0'; ++x) {
            const char c = rows[y][x];
            b.cells[x + y * size] = c == 'X' ? 1 : c == 'O' ? 2 : 0;
        }
    }
    return b;
}

static board empty_board(int32_t size) {
    return board_from_rows(size, NULL);
}

static int same_board(const board* a, const board* b) {
    return memcmp(a->cells, b->cells, sizeof a->cells) == 0;
}

/*
 * 25 x 25: rows 0 to 21 full of second-player stones, the rest 0, 1 or 2 from
 * a fixed LCG. Scored for the second player the total passes 2^23, where the
 * single-precision sum can no longer hold the halves of 1.5 * v.
 */
static board large_total_board(void) {
    board b = empty_board(25);
    uint32_t state = 1;
    for (int32_t i = 0; i < 25 * 25; ++i) {
        if (i < 22 * 25) {
            b.cells[i] = 2;
        } else {
            state = state * 1664525u + 1013904223u;
            b.cells[i] = (int32_t)((state >> 16) % 3u);
        }
    }
    return b;
}

/* First player at (4,4), (3,3), (4,5); second player at (5,4), (5,5), (3,5). */
static const char* const example_rows[] = {".........", ".........", ".........", "...X.....",
                                           "....XO...", "...OXO...", ".........", ".........",
                                           ".........", NULL};

/* ---- checks ---------------------------------------------------------- */

static int load(void) {
    HMODULE dll = LoadLibraryA("lanthor_f32.dll");
    report(dll != NULL, "LoadLibraryA(\"lanthor_f32.dll\") (error %lu)",
           dll != NULL ? 0UL : (unsigned long)GetLastError());
    if (dll == NULL) {
        return 0;
    }
    struct {
        const char* name;
        any_fn* slot;
    } exports[] = {
        {"get_best_move", (any_fn*)&api.get_best_move},
        {"check_game_end", (any_fn*)&api.check_game_end},
        {"__lanthor_ai_MOD_search", (any_fn*)&api.search},
        {"__lanthor_ai_MOD_evaluate_board", (any_fn*)&api.evaluate_board},
        {"__lanthor_ai_MOD_evaluate_point", (any_fn*)&api.evaluate_point},
        {"__lanthor_ai_MOD_get_line_five", (any_fn*)&api.get_line_five},
        {"__lanthor_ai_MOD_check_line", (any_fn*)&api.check_line},
        {"__lanthor_ai_MOD_get_line_info", (any_fn*)&api.get_line_info},
        {"__lanthor_ai_MOD_is_candidate", (any_fn*)&api.is_candidate},
        {"lanthor_root_scores", (any_fn*)&api.root_scores},
    };
    int all = 1;
    for (size_t k = 0; k < sizeof exports / sizeof exports[0]; ++k) {
        FARPROC proc = GetProcAddress(dll, exports[k].name);
        report(proc != NULL, "GetProcAddress(\"%s\")", exports[k].name);
        *exports[k].slot = (any_fn)proc;
        all = all && proc != NULL;
    }
    return all;
}

static void check_version_resource(void) {
    char path[MAX_PATH];
    HMODULE dll = GetModuleHandleA("lanthor_f32.dll");
    DWORD len = dll != NULL ? GetModuleFileNameA(dll, path, sizeof path) : 0;
    DWORD ignored = 0;
    DWORD bytes = len > 0 && len < sizeof path ? GetFileVersionInfoSizeA(path, &ignored) : 0;
    static char info[8192];
    VS_FIXEDFILEINFO* fixed = NULL;
    char* product = NULL;
    UINT fixed_len = 0;
    UINT product_len = 0;
    int ok = bytes > 0 && bytes <= sizeof info && GetFileVersionInfoA(path, 0, bytes, info) &&
             VerQueryValueA(info, "\\", (void**)&fixed, &fixed_len) && fixed != NULL &&
             VerQueryValueA(info, "\\StringFileInfo\\040904B0\\ProductName", (void**)&product,
                            &product_len) &&
             product != NULL;
    const DWORD want_ms = ((DWORD)LANTHOR_VERSION_MAJOR << 16) | LANTHOR_VERSION_MINOR;
    const DWORD want_ls = (DWORD)LANTHOR_VERSION_PATCH << 16;
    report(ok && fixed->dwFileVersionMS == want_ms && fixed->dwFileVersionLS == want_ls &&
               fixed->dwProductVersionMS == want_ms && fixed->dwProductVersionLS == want_ls &&
               strcmp(product, "lanthor_f32") == 0,
           "version resource: file and product version %d.%d.%d.0, ProductName \"%s\"",
           LANTHOR_VERSION_MAJOR, LANTHOR_VERSION_MINOR, LANTHOR_VERSION_PATCH,
           ok ? product : "(missing)");
}

static void check_best_moves(void) {
    static const struct {
        const char* what;
        int32_t size;
        int example; /* 0: empty board */
        int32_t x, y, scope, player;
        int32_t want;
    } cases[] = {
        {"get_best_move(empty 15x15)", 15, 0, 7, 7, 9, 1, 112},
        {"get_best_move(empty 2x2)", 2, 0, 1, 1, 9, 1, 3},
        {"get_best_move(9x9 example, scope 9, player 1)", 9, 1, 4, 4, 9, 1, 59},
        {"get_best_move(9x9 example, scope 3, player 1)", 9, 1, 4, 4, 3, 1, 31},
        {"get_best_move(9x9 example, scope 3, player 2)", 9, 1, 4, 4, 3, 2, 32},
    };
    for (size_t k = 0; k < sizeof cases / sizeof cases[0]; ++k) {
        board b = cases[k].example ? board_from_rows(9, example_rows) : empty_board(cases[k].size);
        const board before = b;
        EXPECT(cases[k].what,
               RAW(api.get_best_move, P(b.cells), V(cases[k].size), V(cases[k].x), V(cases[k].y),
                   V(cases[k].scope), V(cases[k].player)),
               api.get_best_move(b.cells, cases[k].size, cases[k].x, cases[k].y, cases[k].scope,
                                 cases[k].player),
               cases[k].want);
        report(same_board(&b, &before), "%s leaves the board as it was", cases[k].what);
    }

    for (int32_t misalign = 4; misalign < misalign_limit; misalign += 4) {
        board b = board_from_rows(9, example_rows);
        const raw_call raw = call_raw((any_fn)api.get_best_move,
                                      ARGS(P(b.cells), V(9), V(4), V(4), V(9), V(1)), 6, misalign);
        report(raw.result == 59 && raw.stack_error == 0 && raw.clobbered == 0,
               "get_best_move(9x9 example) with " SP " 16n-%ld at the call = %ld (want 59; " SP " "
               "moved by %ld)",
               (long)misalign, (long)raw.result, (long)raw.stack_error);
    }
}

static void check_verdicts(void) {
    static const char* const five_rows[] = {".........", ".........", ".........",
                                            ".........", ".XXXXX...", NULL};
    static const char* const six_rows[] = {".........", ".........", ".........",
                                           ".........", "XXXXXX...", NULL};
    static const char* const second_six_rows[] = {".........", ".........", ".........",
                                                  ".........", "OOOOOO...", NULL};
    /* ..XX[X]... across and down through (4, 4), outer cells free */
    static const char* const double_three_rows[] = {".........", ".........", "....X....",
                                                    "....X....", "..XXX....", NULL};
    /* OXX[X]X. across and down through (4, 4) */
    static const char* const double_four_rows[] = {
        ".........", "....O....", "....X....", "....X....", ".OXXXX...", "....X....", NULL};
    static const char* const lone_rows[] = {".........", ".........", ".........",
                                            ".........", "....X....", NULL};
    static const char* const full_rows[] = {"XOX", "OXO", "OXO", NULL};
    static const struct {
        const char* what;
        int32_t size;
        const char* const* rows;
        int32_t x, y, player;
        int32_t want;
    } cases[] = {
        {"check_game_end(player 1 five)", 9, five_rows, 5, 4, 1, 1},
        {"check_game_end(player 1 six, overline)", 9, six_rows, 5, 4, 1, 3},
        {"check_game_end(player 2 six)", 9, second_six_rows, 5, 4, 2, 2},
        {"check_game_end(player 1 double three)", 9, double_three_rows, 4, 4, 1, 4},
        {"check_game_end(player 1 double four)", 9, double_four_rows, 4, 4, 1, 5},
        {"check_game_end(lone stone, game on)", 9, lone_rows, 4, 4, 1, 0},
        {"check_game_end(full 3x3 board, no five)", 3, full_rows, 1, 1, 1, -1},
    };
    for (size_t k = 0; k < sizeof cases / sizeof cases[0]; ++k) {
        board b = board_from_rows(cases[k].size, cases[k].rows);
        EXPECT(
            cases[k].what,
            RAW(api.check_game_end, P(b.cells), V(cases[k].size), V(cases[k].x), V(cases[k].y),
                V(0), V(cases[k].player)),
            api.check_game_end(b.cells, cases[k].size, cases[k].x, cases[k].y, 0, cases[k].player),
            cases[k].want);
    }
}

static void check_line_scans(void) {
    static const char* const three_rows[] = {"..XXX....", NULL}; /* ..X[X]X.. */
    board b = board_from_rows(9, three_rows);
    const int32_t size = 9, x = 3, y = 0, dx = 1, dy = 0, player = 1;
    int32_t typed[4] = {-9, -9, -9, -9};
    int32_t raw_out[4] = {-9, -9, -9, -9};
    const raw_call raw =
        RAW(api.get_line_info, P(b.cells), P(&size), P(&x), P(&y), P(&dx), P(&dy), P(&player),
            P(&raw_out[0]), P(&raw_out[1]), P(&raw_out[2]), P(&raw_out[3]));
    if (raw.stack_error == 0) {
        api.get_line_info(b.cells, &size, &x, &y, &dx, &dy, &player, &typed[0], &typed[1],
                          &typed[2], &typed[3]);
    }
    const int32_t want[4] = {3, 2, 1, 0};
    report(memcmp(typed, want, sizeof want) == 0 && memcmp(raw_out, want, sizeof want) == 0 &&
               raw.stack_error == 0 && raw.clobbered == 0,
           "get_line_info(..X[X]X..) writes count %ld, open_ends %ld, threes %ld, fours %ld "
           "(want 3, 2, 1, 0; raw call %ld %ld %ld %ld, " SP " moved by %ld)",
           (long)typed[0], (long)typed[1], (long)typed[2], (long)typed[3], (long)raw_out[0],
           (long)raw_out[1], (long)raw_out[2], (long)raw_out[3], (long)raw.stack_error);

    static const struct {
        const char* what;
        const char* row;
        int32_t x;
        int32_t want;
    } fives[] = {
        {"get_line_five(O..[.].O)", "O....O...", 3, 0},
        {"get_line_five(O..[.]..O)", "O.....O..", 3, 1},
    };
    for (size_t k = 0; k < sizeof fives / sizeof fives[0]; ++k) {
        const char* rows[] = {fives[k].row, NULL};
        board f = board_from_rows(9, rows);
        const int32_t fx = fives[k].x;
        EXPECT(
            fives[k].what,
            RAW(api.get_line_five, P(f.cells), P(&size), P(&fx), P(&y), P(&dx), P(&dy), P(&player)),
            api.get_line_five(f.cells, &size, &fx, &y, &dx, &dy, &player), fives[k].want);
    }

    static const struct {
        const char* what;
        const char* row;
        int32_t want;
    } runs[] = {
        {"check_line([.]XX. forward)", ".XX......", 2},
        {"check_line([.]XXO forward)", ".XXO.....", -2},
    };
    for (size_t k = 0; k < sizeof runs / sizeof runs[0]; ++k) {
        const char* rows[] = {runs[k].row, NULL};
        board r = board_from_rows(9, rows);
        const int32_t sx = 0, step = 1;
        EXPECT(runs[k].what,
               RAW(api.check_line, P(r.cells), P(&size), P(&dx), P(&dy), P(&player), P(&sx), P(&y),
                   P(&step)),
               api.check_line(r.cells, &size, &dx, &dy, &player, &sx, &y, &step), runs[k].want);
    }
}

static void check_candidates_and_scores(void) {
    board lone = empty_board(15);
    lone.cells[112] = 1; /* (7, 7) */
    const int32_t size = 15;
    static const struct {
        const char* what;
        int32_t cell;
        int32_t want;
    } candidates[] = {
        {"is_candidate(two steps diagonally from a stone)", 5 + 5 * 15, 1},
        {"is_candidate(three steps from a stone)", 4 + 7 * 15, 0},
    };
    for (size_t k = 0; k < sizeof candidates / sizeof candidates[0]; ++k) {
        const int32_t i = candidates[k].cell;
        EXPECT(candidates[k].what, RAW(api.is_candidate, P(lone.cells), P(&size), P(&i)),
               api.is_candidate(lone.cells, &size, &i), candidates[k].want);
    }
    {
        const int32_t zero = 0, i = 0;
        EXPECT("is_candidate(size 0)", RAW(api.is_candidate, P(lone.cells), P(&zero), P(&i)),
               api.is_candidate(lone.cells, &zero, &i), 0);
    }

    const board empty = empty_board(15);
    static const struct {
        const char* what;
        int32_t x, y;
        int32_t want;
    } points[] = {
        {"evaluate_point(centre of empty 15x15)", 7, 7, 245},
        {"evaluate_point(corner of empty 15x15)", 0, 0, -245},
    };
    for (size_t k = 0; k < sizeof points / sizeof points[0]; ++k) {
        const int32_t px = points[k].x, py = points[k].y, player = 1;
        EXPECT(points[k].what,
               RAW(api.evaluate_point, P(empty.cells), P(&size), P(&px), P(&py), P(&player)),
               api.evaluate_point(empty.cells, &size, &px, &py, &player), points[k].want);
    }

    /* trunc(1.5 * 245) in single precision: 367 */
    static const struct {
        const char* what;
        int32_t x, y, scope;
        int32_t want;
    } boards[] = {
        {"evaluate_board(lone own stone at the centre, scope 9)", 7, 7, 9, 367},
        {"evaluate_board(lone own stone, scope 5, window at (0, 0))", 0, 0, 5, 0},
    };
    for (size_t k = 0; k < sizeof boards / sizeof boards[0]; ++k) {
        const int32_t bx = boards[k].x, by = boards[k].y, scope = boards[k].scope, player = 1;
        EXPECT(
            boards[k].what,
            RAW(api.evaluate_board, P(lone.cells), P(&size), P(&bx), P(&by), P(&scope), P(&player)),
            api.evaluate_board(lone.cells, &size, &bx, &by, &scope, &player), boards[k].want);
    }

    {
        /* Exact arithmetic would give 8496622: the own-stone sums above 2^23
         * round to single precision, ties to even. */
        const board big = large_total_board();
        const int32_t big_size = 25, centre = 12, scope = 9, player = 2;
        EXPECT("evaluate_board(25x25 board with a total above 2^23, player 2)",
               RAW(api.evaluate_board, P(big.cells), P(&big_size), P(&centre), P(&centre),
                   P(&scope), P(&player)),
               api.evaluate_board(big.cells, &big_size, &centre, &centre, &scope, &player),
               8496626);
    }
}

/* The bounds live in the caller's cells: a node writes them and leaves them so. */
static void check_search(void) {
    static const struct {
        const char* what;
        int32_t depth, maximizing;
        int32_t want, want_alpha, want_beta;
    } cases[] = {
        {"search(depth 3, minimising)", 3, 0, -23622, -LANTHOR_SCORE_BOUND, -23622},
        {"search(depth 2, maximising)", 2, 1, -20772, -20772, -20772},
    };
    for (size_t k = 0; k < sizeof cases / sizeof cases[0]; ++k) {
        /* the 9x9 example after player 1 took its first root candidate, cell 10 */
        board b = board_from_rows(9, example_rows);
        b.cells[10] = 1;
        const board before = b;
        const int32_t size = 9, x = 4, y = 4, scope = 9, player = 1;
        const int32_t depth = cases[k].depth, maximizing = cases[k].maximizing;
        int32_t raw_alpha = -LANTHOR_SCORE_BOUND, raw_beta = LANTHOR_SCORE_BOUND;
        const raw_call raw =
            RAW(api.search, P(b.cells), P(&size), P(&x), P(&y), P(&scope), P(&depth), P(&raw_alpha),
                P(&raw_beta), P(&maximizing), P(&player));
        report(raw.result == cases[k].want && raw_alpha == cases[k].want_alpha &&
                   raw_beta == cases[k].want_beta && raw.stack_error == 0 && raw.clobbered == 0,
               "%s through call_cdecl = %ld, alpha %ld, beta %ld (" SP " moved by %ld, clobbered "
               "mask %ld)",
               cases[k].what, (long)raw.result, (long)raw_alpha, (long)raw_beta,
               (long)raw.stack_error, (long)raw.clobbered);
        if (raw.stack_error != 0) {
            continue;
        }

        int32_t alpha = -LANTHOR_SCORE_BOUND, beta = LANTHOR_SCORE_BOUND;
        const int32_t typed =
            api.search(b.cells, &size, &x, &y, &scope, &depth, &alpha, &beta, &maximizing, &player);
        report(typed == cases[k].want && alpha == cases[k].want_alpha &&
                   beta == cases[k].want_beta && same_board(&b, &before),
               "%s = %ld, alpha cell %ld, beta cell %ld (want %ld, %ld, %ld), board restored",
               cases[k].what, (long)typed, (long)alpha, (long)beta, (long)cases[k].want,
               (long)cases[k].want_alpha, (long)cases[k].want_beta);
    }
}

/* What a score array says: the cells weighed, the best one, and a sum that a
 * misplaced or wrong score changes. */
typedef struct {
    int32_t weighed;
    int32_t best_cell; /* -1 when the best score is shared */
    int32_t best;
    long long sum;
} score_summary;

static score_summary summarize(const int32_t* scores, int32_t cells) {
    score_summary s = {0, -1, LANTHOR_SCORE_MIN, 0};
    for (int32_t i = 0; i < cells; ++i) {
        if (scores[i] == LANTHOR_SCORE_MIN) {
            continue;
        }
        ++s.weighed;
        s.sum += scores[i];
        if (scores[i] > s.best) {
            s.best = scores[i];
            s.best_cell = i;
        } else if (scores[i] == s.best) {
            s.best_cell = -1;
        }
    }
    return s;
}

/* lanthor_root_scores on the example position, whose best cells are the
 * single moves get_best_move gives above. */
static void check_root_scores(void) {
    static const struct {
        const char* what;
        int32_t scope, player;
        int32_t best_cell, best;
        long long sum;
    } cases[] = {
        {"lanthor_root_scores(9x9 example, scope 9, player 1)", 9, 1, 59, 399, -94208},
        {"lanthor_root_scores(9x9 example, scope 3, player 1)", 3, 1, 31, 1394, -41217},
        {"lanthor_root_scores(9x9 example, scope 3, player 2)", 3, 2, 32, 1182, -46725},
    };
    for (size_t k = 0; k < sizeof cases / sizeof cases[0]; ++k) {
        const board b = board_from_rows(9, example_rows);
        const board before = b;
        int32_t raw_scores[81] = {0};
        int32_t typed_scores[81] = {0};
        const int32_t scope = cases[k].scope, player = cases[k].player;
        EXPECT(
            cases[k].what,
            RAW(api.root_scores, P(b.cells), V(9), V(4), V(4), V(scope), V(player), P(raw_scores)),
            api.root_scores(b.cells, 9, 4, 4, scope, player, typed_scores), 41);
        const score_summary s = summarize(raw_scores, 81);
        report(s.weighed == 41 && s.best_cell == cases[k].best_cell && s.best == cases[k].best &&
                   s.sum == cases[k].sum &&
                   memcmp(raw_scores, typed_scores, sizeof raw_scores) == 0 &&
                   same_board(&b, &before),
               "%s writes 41 scores, best %ld at cell %ld, sum %lld (want %ld at %ld, sum %lld), "
               "the same through both calls, board unchanged",
               cases[k].what, (long)s.best, (long)s.best_cell, s.sum, (long)cases[k].best,
               (long)cases[k].best_cell, cases[k].sum);
    }

    /* Refused sizes answer -1 and write nothing. */
    static const int32_t refused[] = {0, -3, LANTHOR_MAX_SIZE + 1};
    for (size_t k = 0; k < sizeof refused / sizeof refused[0]; ++k) {
        int32_t cell = 0;
        int32_t score = 12345;
        char what[64];
        snprintf(what, sizeof what, "lanthor_root_scores(size %ld)", (long)refused[k]);
        EXPECT(what,
               RAW(api.root_scores, P(&cell), V(refused[k]), V(0), V(0), V(9), V(1), P(&score)),
               api.root_scores(&cell, refused[k], 0, 0, 9, 1, &score), -1);
        report(score == 12345, "%s leaves the scores as they were", what);
    }

#if !defined(_WIN64)
    /* A 23500 x 23500 board: its tie list (2.2 GB) fits a 32-bit size, the
     * tie list with the plain form's copy of the board does not. The sum must
     * not wrap into a small block the copy would overrun: the answer is -1,
     * before any cell past the first stone is read. */
    {
        int32_t stone = 1;
        int32_t score = 12345;
        EXPECT("lanthor_root_scores(23500 x 23500, 32-bit)",
               RAW(api.root_scores, P(&stone), V(23500), V(0), V(0), V(9), V(1), P(&score)),
               api.root_scores(&stone, 23500, 0, 0, 9, 1, &score), -1);
        report(score == 12345, "lanthor_root_scores(23500 x 23500) leaves the scores as they were");
    }
#endif

    for (int32_t misalign = 4; misalign < misalign_limit; misalign += 4) {
        const board b = board_from_rows(9, example_rows);
        int32_t scores[81] = {0};
        const raw_call raw =
            call_raw((any_fn)api.root_scores,
                     ARGS(P(b.cells), V(9), V(4), V(4), V(9), V(1), P(scores)), 7, misalign);
        report(raw.result == 41 && raw.stack_error == 0 && raw.clobbered == 0 &&
                   summarize(scores, 81).best_cell == 59,
               "lanthor_root_scores(9x9 example) with " SP
               " 16n-%ld at the call = %ld (want 41; " SP " moved by %ld)",
               (long)misalign, (long)raw.result, (long)raw.stack_error);
    }
}

int main(int argc, char** argv) {
    if (argc > 1) {
        const int help = strcmp(argv[1], "--help") == 0;
        fprintf(help ? stdout : stderr,
                "usage: lanthor_host_test\n"
                "Loads lanthor_f32.dll from the program's folder, calls all nine exports\n"
                "and lanthor_root_scores through __cdecl pointers and checks results, the stack\n"
                "and the callee-saved registers. Exit status 0 when every check passed.\n");
        return help ? 0 : 2;
    }
    setvbuf(stdout, NULL, _IONBF, 0);
    if (load()) {
        check_version_resource();
        check_best_moves();
        check_verdicts();
        check_line_scans();
        check_candidates_and_scores();
        check_search();
        check_root_scores();
    }
    printf("%d passed, %d failed\n", passed, failed);
    return failed == 0 && passed > 0 ? 0 : 1;
}
