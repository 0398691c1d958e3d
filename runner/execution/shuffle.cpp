#include <runner/execution/shuffle.hpp>

#include <runner/execution/siphash.hpp>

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
