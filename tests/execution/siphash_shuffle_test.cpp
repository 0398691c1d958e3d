/*
 * Tests the SipHash hashers and the seeded shuffle of test cases. SipHasher24 is checked against a
 * known output. SipHasher13 is checked to give the same digest however its input is split across
 * write calls, and to match write_u64 against the word's bytes written lowest first. shuffle_cases
 * is seen only through the case names: the same seed must repeat the order, seed 8 and the padding
 * field must change it, and no name may be lost or doubled.
 */
#include <gtest/gtest.h>

#include <string>

#include <runner/execution/shuffle.hpp>
#include <runner/execution/siphash.hpp>

namespace runner {
namespace {

// Builds n bytes valued 0, 1, ..., n-1; for example n = 15 gives bytes 00 through 0e, the message
// of the reference vector.
std::string bytes_up_to(int n) {
    std::string s;
    for (int i = 0; i < n; ++i)
        s.push_back(static_cast<char>(i));
    return s;
}

// The reference vector of the algorithm's paper: key 00..0f, message 00..0e.
TEST(SipHash, MatchesThePublishedVector) {
    // The sixteen key bytes go in as two 64-bit words read lowest byte first, so
    // 0x0706050403020100 carries bytes 00..07 and the second word carries 08..0f.
    SipHasher24 hasher(0x0706050403020100ULL, 0x0f0e0d0c0b0a0908ULL);
    hasher.write(bytes_up_to(15));
    EXPECT_EQ(hasher.finish(), 0xa129ca6149be45e5ULL);
}

TEST(SipHash, IncrementalWritesEqualOneWrite) {
    const std::string message = bytes_up_to(63);
    // split runs from 0 to 63 inclusive, so it covers an empty first part, an empty second part
    // and every cut inside or across the 8-byte blocks.
    for (std::size_t split = 0; split <= message.size(); ++split) {
        SipHasher13 whole, parts;
        whole.write(message);
        parts.write(message.substr(0, split));
        parts.write(message.substr(split));
        EXPECT_EQ(whole.finish(), parts.finish()) << "split at " << split;
    }
    SipHasher13 as_bytes, as_word;
    as_bytes.write(std::string("\x01\x02\x03\x04\x05\x06\x07\x08", 8));
    // Bytes 01..08 and the word 0x0807060504030201 give one digest only if write_u64 feeds the
    // word's bytes lowest first.
    as_word.write_u64(0x0807060504030201ULL);
    EXPECT_EQ(as_bytes.finish(), as_word.finish());
}

// The descriptor is default apart from its name and the body is an empty static test, because the
// shuffle tests look only at names.
TestCase named(std::string name) {
    TestCase test{TestDescriptor{}, TestBody::static_test({})};
    test.desc.name = std::move(name);
    return test;
}

std::vector<std::string> names_after_shuffle(std::uint64_t seed, std::vector<std::string> names) {
    std::vector<TestCase> cases;
    for (auto& name : names)
        cases.push_back(named(name));
    shuffle_cases(seed, cases);
    std::vector<std::string> out;
    for (const auto& test : cases)
        out.push_back(test.desc.name);
    return out;
}

TEST(Shuffle, IsAPermutationReproducedBySeed) {
    std::vector<std::string> names;
    for (int i = 0; i < 50; ++i)
        names.push_back("case_" + std::to_string(i));
    const auto first = names_after_shuffle(7, names);
    EXPECT_EQ(first, names_after_shuffle(7, names));
    // With 50 cases, seed 7 must move at least one of them and seed 8 must give another order;
    // sorting both lists then shows the shuffle kept exactly the original names.
    EXPECT_NE(first, names);
    EXPECT_NE(first, names_after_shuffle(8, names));
    auto sorted = first;
    std::sort(sorted.begin(), sorted.end());
    auto expected = names;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(sorted, expected);
}

TEST(Shuffle, PaddingChangesTheOrder) {
    std::vector<TestCase> plain, padded;
    for (int i = 0; i < 20; ++i) {
        plain.push_back(named("b" + std::to_string(i)));
        padded.push_back(named("b" + std::to_string(i)));
        // The two lists differ only in this field, so any difference in the shuffled order can
        // come only from the padding.
        padded.back().desc.padding = NamePadding::pad_on_right;
    }
    shuffle_cases(3, plain);
    shuffle_cases(3, padded);
    bool differs = false;
    for (std::size_t i = 0; i < plain.size(); ++i)
        differs |= plain[i].desc.name != padded[i].desc.name;
    EXPECT_TRUE(differs);
}

}  // namespace
}  // namespace runner
