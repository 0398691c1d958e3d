// SipHash with a 128-bit key, fed incrementally like a stream. The shuffle uses
// SipHash-1-3: one compression round per 8-byte block, three finalization rounds.
#pragma once

#include <bit>
#include <cstdint>
#include <string_view>

namespace runner {

template <int CompressionRounds, int FinalizationRounds>
class SipHasher {
  public:
    explicit SipHasher(std::uint64_t key0 = 0, std::uint64_t key1 = 0)
        : v0_(key0 ^ 0x736f6d6570736575ULL),
          v1_(key1 ^ 0x646f72616e646f6dULL),
          v2_(key0 ^ 0x6c7967656e657261ULL),
          v3_(key1 ^ 0x7465646279746573ULL) {}

    void write(std::string_view bytes) {
        for (const char c : bytes)
            write_u8(static_cast<std::uint8_t>(c));
    }

    void write_u8(std::uint8_t value) {
        // Bytes fill the tail from its low end: a byte written when tail_length_ is 2 lands at
        // bits 16..23. So eight single bytes form the same block that write_u64 would take whole.
        tail_ |= static_cast<std::uint64_t>(value) << (8 * tail_length_);
        ++length_;
        if (++tail_length_ == 8) {
            compress(tail_);
            tail_ = 0;
            tail_length_ = 0;
        }
    }

    // Eight bytes, least significant first.
    void write_u64(std::uint64_t value) {
        // On a block boundary the value is compressed directly as one block. Otherwise it is split
        // into bytes that continue the partial tail, so the digest matches eight write_u8 calls.
        if (tail_length_ == 0) {
            compress(value);
            length_ += 8;
            return;
        }
        for (int i = 0; i < 8; ++i)
            write_u8(static_cast<std::uint8_t>(value >> (8 * i)));
    }

    std::uint64_t finish() const {
        State s{v0_, v1_, v2_, v3_};
        // Works on a copy of the state, so finish may be called again and writing may go on. The
        // last block puts the length's low byte above the tail's up to seven bytes: after 10
        // bytes, tail_length_ is 2 and last is 10 << 56 plus those two bytes.
        const std::uint64_t last = (length_ << 56) | tail_;
        s.v3 ^= last;
        for (int i = 0; i < CompressionRounds; ++i)
            s.round();
        s.v0 ^= last;
        s.v2 ^= 0xff;
        for (int i = 0; i < FinalizationRounds; ++i)
            s.round();
        return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
    }

  private:
    struct State {
        std::uint64_t v0, v1, v2, v3;
        void round() {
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
    };

    // Mixes one block into the state: it is XORed into v3 before the compression rounds and into
    // v0 after them.
    void compress(std::uint64_t block) {
        State s{v0_, v1_, v2_, v3_};
        s.v3 ^= block;
        for (int i = 0; i < CompressionRounds; ++i)
            s.round();
        s.v0 ^= block;
        v0_ = s.v0;
        v1_ = s.v1;
        v2_ = s.v2;
        v3_ = s.v3;
    }

    std::uint64_t v0_, v1_, v2_, v3_;
    std::uint64_t tail_ = 0;    // pending bytes, little-endian
    unsigned tail_length_ = 0;  // 0..7
    std::uint64_t length_ = 0;  // total bytes written; only its low byte is hashed
};

using SipHasher13 = SipHasher<1, 3>;
using SipHasher24 = SipHasher<2, 4>;

}  // namespace runner
