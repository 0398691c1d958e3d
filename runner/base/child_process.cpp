#include <runner/base/child_process.hpp>

#include <string>

#include <runner/base/child_platform.hpp>
#include <runner/base/environment.hpp>

namespace runner {

ChildProcess::ChildProcess(Handles handles) : handles_(std::move(handles)) {}

ChildProcess::ChildProcess(ChildProcess&&) noexcept = default;

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
    if (this != &other) {
        ChildProcess ended(std::move(*this));
        handles_ = std::move(other.handles_);
        waited_ = other.waited_;
    }
    return *this;
}

ChildProcess::~ChildProcess() {
    if (!handles_ || waited_)
        return;
    kill();
    // Nobody is left to hear of a failed wait; the child was killed either way.
    (void)wait();
}

IoResult<std::size_t> ChildProcess::read_output(std::span<char> into) {
    return child_platform::read(*handles_, child_platform::Pipe::output, into);
}

IoResult<std::size_t> ChildProcess::read_channel(std::span<char> into) {
    return child_platform::read(*handles_, child_platform::Pipe::channel, into);
}

IoResult<ChildEnding> ChildProcess::wait() {
    if (waited_)
        return IoError::with_message(ErrorKind::InvalidInput, "the child was waited for already");
    IoResult<ChildEnding> ending = child_platform::wait(*handles_);
    // Once only, even when it failed: a failed wait is not retried by the destructor.
    waited_ = true;
    return ending;
}

namespace child_platform {

IoResult<std::uint64_t> channel_number(std::string_view variable) {
    const std::optional<std::string> value = raw_environment(variable);
    if (!value)
        return IoError::with_message(ErrorKind::InvalidInput,
                                     std::string(variable) + " is not set");
    // At most 19 digits: every such number fits.
    if (value->empty() || value->size() > 19 ||
        value->find_first_not_of("0123456789") != std::string::npos)
        return IoError::with_message(ErrorKind::InvalidInput,
                                     std::string(variable) + " holds no channel: `" + *value + "`");
    return std::stoull(*value);
}

}  // namespace child_platform

}  // namespace runner
