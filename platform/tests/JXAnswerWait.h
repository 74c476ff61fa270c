// How long a test waits for an answer that the code under test promises
// (a key's answer, a call's reply, a line a program prints when ready, a
// notice, a file): one bound for every wait of the test support that
// asserts such an answer comes. It is no measure of speed: the benchmarks
// measure that, and a test that holds a latency to a bound on purpose
// names that bound itself. Each wait ends as soon as its answer is there,
// so the bound costs a passing run nothing; it only says how long a test
// that went wrong waits before it says so. It allows for the slowest runs
// the tests meet: the sanitizer build, several times slower than the
// normal one, on a machine loaded far past its processors. Plain C++ with
// no Qt and no test framework, so that the in-process test client, which
// the benchmarks share, and the raw socket peers include it too.
#pragma once

namespace jxqt {

// Whether the program was built with the sanitizers (GCC defines
// __SANITIZE_ADDRESS__; clang answers __has_feature).
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kUnderSanitizers = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kUnderSanitizers = true;
#else
inline constexpr bool kUnderSanitizers = false;
#endif
#else
inline constexpr bool kUnderSanitizers = false;
#endif

// The bound, in milliseconds.
inline constexpr int kAnswerWaitMs = kUnderSanitizers ? 120000 : 30000;

}  // namespace jxqt
