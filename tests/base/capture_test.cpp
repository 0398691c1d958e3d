// The capture of a thread's writes into its buffer, and the routing of the process's
// streams that carries them.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

#include <runner/base/capture.hpp>
#include <runner/base/stream_routing.hpp>
#include "support/fd_redirect.hpp"

namespace runner {
namespace {

using testing::FdRedirect;

TEST(Capture, WritesAfterTheCaseEndedGoToTheProcessStreams) {
    ASSERT_TRUE(install_capture_routing());
    auto buffer = std::make_shared<CaptureBuffer>();
    FdRedirect out(STDOUT_FILENO);
    {
        CaptureScope scope(buffer);
        std::printf("during\n");
        EXPECT_EQ(buffer->close(), "during\n");
        std::printf("after\n");
    }
    std::printf("outside\n");
    EXPECT_EQ(out.text(), "after\noutside\n");
}

TEST(Capture, RoutingIsInstalledOncePerProcess) {
    ASSERT_TRUE(install_capture_routing());
    FILE* routed = stdout;
    std::streambuf* routed_buf = std::cout.rdbuf();
    ASSERT_TRUE(install_capture_routing());
    EXPECT_EQ(stdout, routed);
    EXPECT_EQ(std::cout.rdbuf(), routed_buf);
    EXPECT_EQ(std::clog.rdbuf(), std::cerr.rdbuf());
}

}  // namespace
}  // namespace runner
