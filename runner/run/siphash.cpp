/*
 * Computes SipHash-1-3 incrementally. Bytes build up little-endian in tail_, and every eighth byte
 * compresses the block into the four state words with one round. finish works on copies of the
 * state, so it can be called more than once and writing can go on after it. Writing "abc" with
 * write or as three write_u8 calls gives the same hash.
 */
#include "run/siphash.hpp"

#include <bit>

namespace runner {
namespace {

// One SipRound of add, rotate and xor steps on the four state words. The order of the steps is
// fixed by the algorithm.
inline void sip_round(std::uint64_t& v0, std::uint64_t& v1, std::uint64_t& v2, std::uint64_t& v3) {
    v0 += v1;
    v1 = std::rotl(v1, 13);
    v1 ^= v0;
    v0 = std::rotl(v0, 32);
    v2 += v3;
    v3 = std::rotl(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = std::rotl(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = std::rotl(v1, 17);
    v1 ^= v2;
    v2 = std::rotl(v2, 32);
}

}  // namespace

// The key halves are mixed with the standard SipHash initialization constants.
SipHasher13::SipHasher13(std::uint64_t key0, std::uint64_t key1)
    : v0_(key0 ^ 0x736f6d6570736575ULL),
      v1_(key1 ^ 0x646f72616e646f6dULL),
      v2_(key0 ^ 0x6c7967656e657261ULL),
      v3_(key1 ^ 0x7465646279746573ULL) {}

// The block is xored into v3 before the round and into v0 after it.
void SipHasher13::compress(std::uint64_t block) {
    v3_ ^= block;
    sip_round(v0_, v1_, v2_, v3_);
    v0_ ^= block;
}

void SipHasher13::write_u8(std::uint8_t value) {
    // After bytes a, b and c, tail_ is a | b<<8 | c<<16 and tail_length_ is 3.
    tail_ |= static_cast<std::uint64_t>(value) << (8 * tail_length_);
    ++length_;
    if (++tail_length_ == 8) {
        compress(tail_);
        tail_ = 0;
        tail_length_ = 0;
    }
}

void SipHasher13::write(std::string_view bytes) {
    for (const char c : bytes)
        write_u8(static_cast<std::uint8_t>(c));
}

void SipHasher13::write_u64(std::uint64_t value) {
    // Least significant byte first, the same bytes a little-endian eight-byte write() would give.
    for (int i = 0; i < 8; ++i)
        write_u8(static_cast<std::uint8_t>(value >> (8 * i)));
}

std::uint64_t SipHasher13::finish() const {
    std::uint64_t v0 = v0_, v1 = v1_, v2 = v2_, v3 = v3_;
    // Only the low 8 bits of the total length go in, in the top byte, above the up to seven
    // pending bytes.
    const std::uint64_t last = ((length_ & 0xff) << 56) | tail_;
    v3 ^= last;
    sip_round(v0, v1, v2, v3);
    v0 ^= last;
    // The 0xff marks the finalization, which then runs three rounds.
    v2 ^= 0xff;
    for (int i = 0; i < 3; ++i)
        sip_round(v0, v1, v2, v3);
    return v0 ^ v1 ^ v2 ^ v3;
}

}  // namespace runner
