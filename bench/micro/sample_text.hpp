// Typical captured output for the conversion benchmarks: a service log with
// timestamps, levels, quoted requests, a stack line and some non-ASCII text.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace bench {

inline std::string sample_log(std::size_t size) {
    static const char* const forms[] = {
        "2026-03-14T09:26:%02u.%03uZ INFO  [dashboard::refresh] fetched %u cards in %u ms\n",
        "2026-03-14T09:26:%02u.%03uZ DEBUG [layout] grid columns=3 rows=%u width=%upx\n",
        "2026-03-14T09:26:%02u.%03uZ WARN  [net] retrying \"GET /api/cards?page=%u\" (%u)\n",
        "    at dashboard::card::render (src/card.rs:%u:%u) <? ok ]]>\n",
        "2026-03-14T09:26:%02u.%03uZ INFO  [ui] carte «Température» prête ✓ %u\n",
    };
    std::string text;
    text.reserve(size + 128);
    char line[160];
    for (unsigned i = 0; text.size() < size; ++i) {
        const int n = std::snprintf(line, sizeof line, forms[i % 5], i % 60, (i * 37) % 1000,
                                    i % 97, i % 1280);
        text.append(line, static_cast<std::size_t>(n));
    }
    text.resize(size);
    return text;
}

// The same text with an invalid byte sequence about every 4 KiB.
inline std::string sample_log_with_invalid_bytes(std::size_t size) {
    std::string text = sample_log(size);
    static const char* const invalid[] = {"\xFF", "\xC3", "\xE2\x9C", "\xED\xA0\x80"};
    unsigned k = 0;
    for (std::size_t at = 4000; at + 4 < text.size(); at += 4096, ++k) {
        const std::string bad = invalid[k % 4];
        text.replace(at, bad.size(), bad);
    }
    return text;
}

}  // namespace bench
