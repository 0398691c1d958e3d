// Child processes of this same program: started with a few more environment
// variables, their standard output and error read through one pipe, a second pipe
// (the channel) for what the child reports, waited for, and killed with whatever
// they started.
//
// Per platform (linux/child_process.cpp, windows/child_process.cpp): starting, reading,
// waiting, killing and the functions below. child_process.cpp: the object's life, and
// the channel variable's reading (child_platform.hpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <runner/base/io_error.hpp>

namespace runner {

struct ChildStart {
    // Set in the child's environment beside what this process has; a name this
    // process also has takes the value given here.
    std::vector<std::pair<std::string, std::string>> environment;
    // The child's standard output and error both go into the output pipe, in the order
    // written; false: the child writes to this process's own standard output and error.
    bool capture_output = true;
    // The variable under which the child finds its end of the channel: a descriptor's
    // number, or on Windows a handle's value, in decimal.
    std::string channel_variable;
};

// How a child ended.
struct ChildEnding {
    enum class Kind : std::uint8_t {
        exited,     // its exit status
        signaled,   // the number of the signal that ended it (not on Windows)
        exception,  // the code of the fatal exception that ended it (Windows only)
    };
    Kind kind = Kind::exited;
    std::uint32_t code = 0;
    bool operator==(const ChildEnding&) const = default;
};

struct ChildHandles;  // the platform's own

// One child, from its start until it is waited for. Reads and the wait are for one
// thread; kill() may come from any thread at any time, also after the wait, and
// never reaches another process.
class ChildProcess {
  public:
    // Starts this program's own executable, with its program name as the only
    // argument, no shell in between, in a process group (on Windows a job) of its own.
    static IoResult<ChildProcess> start(const ChildStart& start);

    ChildProcess(ChildProcess&&) noexcept;
    ChildProcess& operator=(ChildProcess&&) noexcept;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    // Kills a child that was never waited for, then waits for it.
    ~ChildProcess();

    // What the child wrote to its standard output and error: some bytes, or 0 once
    // every writer has closed the pipe. 0 at once when output is not captured.
    IoResult<std::size_t> read_output(std::span<char> into);
    // What the child wrote to the channel: some bytes, or 0 once it is closed.
    IoResult<std::size_t> read_channel(std::span<char> into);
    // Waits for the child to end; once.
    IoResult<ChildEnding> wait();
    // Ends the child and every process it started that is still in its group.
    void kill() noexcept;

    // The platform's handles, released by its own half.
    struct HandlesDeleter {
        void operator()(ChildHandles* handles) const noexcept;
    };
    using Handles = std::unique_ptr<ChildHandles, HandlesDeleter>;

  private:
    explicit ChildProcess(Handles handles);
    Handles handles_;
    bool waited_ = false;
};

// How a child ended, in words that follow "the test's process ": "crashed with SIGSEGV
// (segmentation fault)", "exited with status 3"; on Windows a fault's exception code
// and an abort are told as crashes too.
std::string describe_child_ending(const ChildEnding& ending);

// In a child, before its case runs: makes each way the case can crash end the child
// so that its parent can tell which.
void prepare_child_process();

// In a child: the channel its parent gave under `variable`, opened for writing once;
// an error when the variable is missing or names no usable descriptor. The variable is
// removed, so that programs the case starts do not take themselves for children.
IoResult<int> open_parent_channel(std::string_view variable);

// In a child: points standard output and error at nothing, so that what still writes
// to them (threads a case left behind) can no longer hold the parent's pipe open.
IoStatus release_standard_output();

}  // namespace runner
