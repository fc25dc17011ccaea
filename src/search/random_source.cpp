#include "search/random_source.h"

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <mutex>

#if defined(_WIN32)
// bcrypt.h needs the types of windows.h, so the two stay in this order.
#include <windows.h>

#include <bcrypt.h>
#elif defined(__EMSCRIPTEN__)
#include <unistd.h>
#else
#include <pthread.h>
#include <sys/random.h>
#include <unistd.h>
#endif

// Where a process can fork, its child starts with a copy of the random state
// and must be given a seed of its own (see reseed_forked_child). Windows and
// WebAssembly have no fork.
#if !defined(_WIN32) && !defined(__EMSCRIPTEN__)
#define LANTHOR_PROCESSES_FORK 1
#else
#define LANTHOR_PROCESSES_FORK 0
#endif

namespace lanthor {
namespace {

// Fills buf from the operating system's cryptographic source. There is no
// deterministic fallback: if the source fails the seed would repeat across
// runs, so the process keeps whatever the source did deliver.
void os_random_bytes(unsigned char* buf, std::size_t len) {
#if defined(_WIN32)
    BCryptGenRandom(nullptr, buf, static_cast<ULONG>(len), BCRYPT_USE_SYSTEM_PREFERRED_RNG);
#elif defined(__EMSCRIPTEN__)
    // WebAssembly has no getrandom system call; emscripten's getentropy reads
    // crypto.getRandomValues (the browser's, or Node's). It takes up to 256
    // bytes at a time, far more than a seed needs.
    getentropy(buf, len);
#else
    std::size_t filled = 0;
    while (filled < len) {
        const ssize_t got = getrandom(buf + filled, len - filled, 0);
        if (got > 0) {
            filled += static_cast<std::size_t>(got);
        } else if (got < 0 && errno != EINTR) {
            break;
        }
    }
#endif
}

uint64_t os_random_u64() {
    unsigned char bytes[sizeof(uint64_t)] = {};
    os_random_bytes(bytes, sizeof bytes);
    uint64_t value = 0;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

uint64_t splitmix64(uint64_t& state) {
    uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

// The process seed. A process that forks is copied with all of this, so the
// child must not go on from the parent's state: it would draw its parent's
// continuation, and every sibling forked at the same point would draw the
// same one. The child handler below gives a forked child a seed of its own
// and bumps the generation, which tells each stream to start again.
//
// The handler runs in the child while it has a single thread, the one that
// called fork. It therefore takes no lock and reads the seed straight from
// the kernel (getrandom is a plain system call). The parent may have been
// inside the call_once below when it forked; the ready flag keeps the child
// away from that once_flag, whose state was copied mid-call.
std::atomic<uint64_t> seed_value{0};
std::atomic<bool> seed_ready{false};
std::atomic<uint64_t> seed_generation{0};
std::atomic<uint64_t> next_stream{0};

#if LANTHOR_PROCESSES_FORK
void reseed_forked_child() {
    seed_value.store(os_random_u64(), std::memory_order_relaxed);
    seed_ready.store(true, std::memory_order_release);
    next_stream.store(0, std::memory_order_relaxed);
    seed_generation.fetch_add(1, std::memory_order_release);
}

// Registered when the library is loaded, before any thread of the host can
// call it, so no fork escapes the handler. glibc drops the registration when
// a dlopen'ed library is unloaded.
[[maybe_unused]] const int fork_handler_registered =
    pthread_atfork(nullptr, nullptr, reseed_forked_child);
#endif

uint64_t process_seed() {
    if (!seed_ready.load(std::memory_order_acquire)) {
        static std::once_flag once;
        std::call_once(once, [] {
            seed_value.store(os_random_u64(), std::memory_order_relaxed);
            seed_ready.store(true, std::memory_order_release);
        });
    }
    return seed_value.load(std::memory_order_relaxed);
}

// PCG32 (XSH RR). Each thread takes its own stream selector, so no two
// threads of a process ever draw the same sequence.
struct pcg32 {
    uint64_t state;
    uint64_t increment;

    uint32_t next() {
        const uint64_t old = state;
        state = old * 6364136223846793005ULL + increment;
        const auto xorshifted = static_cast<uint32_t>(((old >> 18U) ^ old) >> 27U);
        const auto rot = static_cast<uint32_t>(old >> 59U);
        return (xorshifted >> rot) | (xorshifted << ((32U - rot) & 31U));
    }
};

struct thread_stream {
    pcg32 gen;
    uint64_t generation; // the seed generation gen was drawn from
};

thread_stream new_thread_stream() {
    // The generation is read first: a fork between the two reads leaves the
    // child with a stale generation, so it draws a new stream at once.
    const uint64_t generation = seed_generation.load(std::memory_order_acquire);
    const uint64_t stream = next_stream.fetch_add(1, std::memory_order_relaxed);
    uint64_t mix = process_seed() ^ (stream * 0xd1342543de82ef95ULL);
    pcg32 gen{0, (stream << 1U) | 1U};
    gen.state = splitmix64(mix);
    gen.next();
    return {gen, generation};
}

} // namespace

float draw_unit() {
    thread_local thread_stream local = new_thread_stream();
#if LANTHOR_PROCESSES_FORK
    if (local.generation != seed_generation.load(std::memory_order_acquire)) {
        local = new_thread_stream();
    }
#endif
    constexpr float two_to_minus_24 = 1.0f / 16777216.0f;
    const uint32_t m = local.gen.next() >> 8U; // 24 random bits
    return static_cast<float>(m) * two_to_minus_24;
}

} // namespace lanthor
