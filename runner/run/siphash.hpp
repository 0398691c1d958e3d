// SipHash-1-3 with a 128-bit key: one compression round per 8-byte block and three
// finalization rounds. Fed incrementally, like a stream.
#pragma once

#include <cstdint>
#include <string_view>

namespace runner {

class SipHasher13 {
public:
    explicit SipHasher13(std::uint64_t key0 = 0, std::uint64_t key1 = 0);

    void write(std::string_view bytes);
    void write_u8(std::uint8_t value);
    // Eight bytes, least significant first.
    void write_u64(std::uint64_t value);
    std::uint64_t finish() const;

private:
    void compress(std::uint64_t block);

    std::uint64_t v0_, v1_, v2_, v3_;
    std::uint64_t tail_ = 0;      // pending bytes, little-endian
    unsigned tail_length_ = 0;    // 0..7
    std::uint64_t length_ = 0;    // total bytes written
};

}  // namespace runner
