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
#include <sys/random.h>
#include <unistd.h>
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

uint64_t splitmix64(uint64_t& state) {
    uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

// The process seed, read once at the first draw of any thread.
uint64_t process_seed() {
    static std::once_flag once;
    static uint64_t seed = 0;
    std::call_once(once, [] {
        unsigned char bytes[sizeof(seed)] = {};
        os_random_bytes(bytes, sizeof bytes);
        std::memcpy(&seed, bytes, sizeof seed);
    });
    return seed;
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

pcg32 new_thread_stream() {
    static std::atomic<uint64_t> next_stream{0};
    const uint64_t stream = next_stream.fetch_add(1, std::memory_order_relaxed);
    uint64_t mix = process_seed() ^ (stream * 0xd1342543de82ef95ULL);
    pcg32 gen{0, (stream << 1U) | 1U};
    gen.state = splitmix64(mix);
    gen.next();
    return gen;
}

} // namespace

float draw_unit() {
    thread_local pcg32 gen = new_thread_stream();
    constexpr float two_to_minus_24 = 1.0f / 16777216.0f;
    const uint32_t m = gen.next() >> 8U; // 24 random bits
    return static_cast<float>(m) * two_to_minus_24;
}

} // namespace lanthor
