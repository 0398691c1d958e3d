// The work of one benchmark case. Every suite (the runner's, the floor program and
// the peers) runs these same bodies, chosen by the environment:
//   BENCH_CASES  how many cases the suite holds (default 1)
//   BENCH_BODY   trivial (default), sleep (10 ms), busy (5 ms of the thread's CPU
//                time), print (1 KiB as 16 lines of 64 bytes) or flood:N (N bytes
//                of the same lines in 64 KiB writes)
#pragma once

#include <time.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>

namespace bench {

enum class BodyKind : std::uint8_t { trivial, sleep, busy, print, flood };

struct Work {
    BodyKind kind = BodyKind::trivial;
    std::size_t flood_bytes = 0;
};

// Ends the program on a value it cannot use: a benchmark must not measure a
// different workload than the one asked for.
[[noreturn]] inline void refuse(std::string_view what, std::string_view value) {
    std::fprintf(stderr, "bench: invalid %.*s '%.*s'\n", static_cast<int>(what.size()), what.data(),
                 static_cast<int>(value.size()), value.data());
    std::exit(2);
}

inline std::size_t parse_size(std::string_view what, std::string_view text) {
    std::size_t value = 0;
    if (text.empty())
        refuse(what, text);
    for (const char c : text) {
        if (c < '0' || c > '9')
            refuse(what, text);
        value = value * 10 + static_cast<std::size_t>(c - '0');
    }
    return value;
}

inline std::size_t case_count_from_environment() {
    const char* text = std::getenv("BENCH_CASES");
    return text == nullptr ? 1 : parse_size("BENCH_CASES", text);
}

inline Work work_from_environment() {
    const char* value = std::getenv("BENCH_BODY");
    const std::string_view text = value == nullptr ? "trivial" : value;
    if (text == "trivial")
        return {BodyKind::trivial, 0};
    if (text == "sleep")
        return {BodyKind::sleep, 0};
    if (text == "busy")
        return {BodyKind::busy, 0};
    if (text == "print")
        return {BodyKind::print, 0};
    if (text.starts_with("flood:"))
        return {BodyKind::flood, parse_size("BENCH_BODY", text.substr(6))};
    refuse("BENCH_BODY", text);
}

// The work of the suite's process, read once.
inline const Work& process_work() {
    static const Work work = work_from_environment();
    return work;
}

// "case_00000", "case_00001", ... Without printf: the counted benchmarks take the
// cost of building a suite's table as part of each case.
inline std::string case_name(std::size_t index) {
    std::string digits = std::to_string(index);
    if (digits.size() < 5)
        digits.insert(0, 5 - digits.size(), '0');
    return "case_" + digits;
}

inline std::chrono::nanoseconds thread_cpu_time() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

// Spins until the calling thread has used the amount of CPU time, so that the work
// is the same however the threads are scheduled.
inline void burn_cpu(std::chrono::nanoseconds amount) {
    const std::chrono::nanoseconds until = thread_cpu_time() + amount;
    volatile std::uint64_t sink = 0;
    while (thread_cpu_time() < until)
        for (std::uint64_t i = 0; i < 2000; ++i)
            sink = sink + i;
}

// Sixteen lines of a typical service log, 64 bytes each.
inline std::string_view log_lines() {
    static const std::string text = [] {
        std::string lines;
        for (int i = 0; i < 16; ++i) {
            char line[64];
            std::snprintf(line, sizeof line,
                          "2026-03-14T09:26:%02dZ INFO [dashboard] card %02d refreshed: ok", i * 3,
                          i);
            std::string padded(line);
            padded.resize(63, ' ');
            lines.append(padded).push_back('\n');
        }
        return lines;
    }();
    return text;
}

// Runs the body; print(std::string_view) is how the suite prints a piece of text.
template <typename Print>
void run_body(const Work& work, Print&& print) {
    switch (work.kind) {
        case BodyKind::trivial:
            return;
        case BodyKind::sleep:
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            return;
        case BodyKind::busy:
            burn_cpu(std::chrono::milliseconds(5));
            return;
        case BodyKind::print:
            for (std::size_t at = 0; at < log_lines().size(); at += 64)
                print(log_lines().substr(at, 64));
            return;
        case BodyKind::flood: {
            // 64 KiB of the same log lines.
            static const std::string chunk = [] {
                std::string lines;
                while (lines.size() < 64 * 1024)
                    lines.append(log_lines());
                return lines;
            }();
            for (std::size_t left = work.flood_bytes; left > 0;) {
                const std::size_t n = left < chunk.size() ? left : chunk.size();
                print(std::string_view(chunk).substr(0, n));
                left -= n;
            }
            return;
        }
    }
}

// Printing through the C library's standard output, as a test body does.
inline void print_stdout(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
}

}  // namespace bench
