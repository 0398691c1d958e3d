/*
 * Supplies the pieces behind shuffle_by: a seed taken from the system clock, a SipHash-1-3 digest
 * of the cases' count, names and paddings, and a generator step that hashes the previous state
 * together with that digest. shuffle_by computes the digest once, then calls next_draw once per
 * position.
 */
#include <runner/execution/shuffle.hpp>

#include <chrono>

#include <runner/execution/panic.hpp>
#include <runner/execution/siphash.hpp>

namespace runner {

std::uint64_t time_shuffle_seed() {
    const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
    // A clock set before the epoch gives a negative count, which the cast below would make a huge
    // unsigned seed; the thread panics instead.
    if (since_epoch.count() < 0)
        panic("Failed to get system time: the system clock is set before 1970-01-01 00:00:00 UTC");
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch).count());
}

}  // namespace runner

namespace runner::detail {

std::uint64_t names_hash(std::span<const TestDescriptor* const> descs) {
    SipHasher13 hasher;
    hasher.write_u64(descs.size());
    for (const TestDescriptor* desc : descs) {
        hasher.write_u64(2);
        hasher.write(desc->name);
        hasher.write_u8(0xFF);
        hasher.write_u64(desc->padding == NamePadding::pad_on_right ? 1 : 0);
    }
    return hasher.finish();
}

std::uint64_t next_draw(std::uint64_t state, std::uint64_t names) {
    SipHasher13 hasher;
    hasher.write_u64(state);
    hasher.write_u64(names);
    return hasher.finish();
}

}  // namespace runner::detail
