#include <gtest/gtest.h>

#include <string>

#include <runner/base/large_buffer.hpp>

namespace runner {
namespace {

// Growing past the size from which blocks are advised keeps every byte in order,
// whatever the sizes of the pieces.
TEST(LargeBuffer, GrowingKeepsEveryByteInOrder) {
    for (const std::size_t piece :
         {std::size_t{1} << 10, std::size_t{3} << 20, large_buffer_capacity + 1}) {
        SCOPED_TRACE(piece);
        std::string buffer = "start:";
        std::string expected = buffer;
        for (char c = 'a'; expected.size() < 3 * large_buffer_capacity; ++c) {
            const std::string bytes(piece, c);
            append_large(buffer, bytes);
            expected += bytes;
        }
        ASSERT_EQ(buffer.size(), expected.size());
        EXPECT_TRUE(buffer == expected);
    }
}

TEST(LargeBuffer, ReserveKeepsTheBytesAndNeverShrinks) {
    std::string buffer(100, 'x');
    reserve_large(buffer, 2 * large_buffer_capacity);
    EXPECT_EQ(buffer, std::string(100, 'x'));
    EXPECT_GE(buffer.capacity(), 2 * large_buffer_capacity);
    const std::size_t capacity = buffer.capacity();
    reserve_large(buffer, 10);
    EXPECT_EQ(buffer.capacity(), capacity);
    EXPECT_EQ(buffer, std::string(100, 'x'));
}

}  // namespace
}  // namespace runner
