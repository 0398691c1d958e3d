#include <runner/base/child_process.hpp>

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cwchar>

#include <runner/base/child_platform.hpp>
#include <runner/base/fatal_events.hpp>

#include "abort_ending.hpp"
#include "wide_text.hpp"

namespace runner {
namespace {

// The exit code of a child ended by kill().
constexpr DWORD killed_exit_code = 1;
// Bigger than the default, so that a chatty child waits less for its reader.
constexpr DWORD pipe_size = 1 << 16;

void close_if_open(HANDLE& handle) {
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE)
        (void)CloseHandle(handle);
    handle = nullptr;
}

// A handle this file owns, closed however a start ends.
struct OwnedHandle {
    HANDLE handle = nullptr;
    OwnedHandle() = default;
    OwnedHandle(const OwnedHandle&) = delete;
    OwnedHandle& operator=(const OwnedHandle&) = delete;
    ~OwnedHandle() { close_if_open(handle); }
};

// A pipe whose ends nobody inherits: the child's end is handed to that child alone,
// through the attribute list.
IoStatus open_pipe(HANDLE& read_end, HANDLE& write_end) {
    if (CreatePipe(&read_end, &write_end, nullptr, pipe_size) == 0)
        return IoError::last_os_error();
    return {};
}

// A copy of `handle` that a child can inherit; null stays null, as a missing standard
// handle does.
IoStatus inheritable_copy(HANDLE handle, HANDLE& copy) {
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE)
        return {};
    const HANDLE self = GetCurrentProcess();
    if (DuplicateHandle(self, handle, self, &copy, 0, TRUE, DUPLICATE_SAME_ACCESS) == 0)
        return IoError::last_os_error();
    return {};
}

IoResult<std::wstring> program_path() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD size =
            GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (size == 0)
            return IoError::last_os_error();
        if (size < path.size()) {
            path.resize(size);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

// A variable's name in an environment block's entry; the entries for the drives'
// directories ("=C:=C:\dir") begin with their '='.
std::wstring_view entry_name(std::wstring_view entry) {
    return entry.substr(0, entry.find(L'=', 1));
}

bool same_name(std::wstring_view a, std::wstring_view b) {
    return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                                static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

// This process's environment with the given variables set, as a block for
// CreateProcessW: sorted by name without regard to case, each entry ended by a null,
// the block by one more.
IoResult<std::wstring> child_environment(
    const std::vector<std::pair<std::string, std::string>>& overrides) {
    std::vector<std::wstring> set;
    set.reserve(overrides.size());
    for (const auto& [name, value] : overrides)
        set.push_back(windows::to_utf16(name) + L"=" + windows::to_utf16(value));
    std::vector<std::wstring> entries;
    wchar_t* block = GetEnvironmentStringsW();
    if (block == nullptr)
        return IoError::last_os_error();
    for (const wchar_t* entry = block; *entry != L'\0'; entry += std::wcslen(entry) + 1) {
        const std::wstring_view name = entry_name(entry);
        const bool overridden = std::any_of(set.begin(), set.end(), [&](const std::wstring& s) {
            return same_name(entry_name(s), name);
        });
        if (!overridden)
            entries.emplace_back(entry);
    }
    (void)FreeEnvironmentStringsW(block);
    entries.insert(entries.end(), set.begin(), set.end());
    std::stable_sort(
        entries.begin(), entries.end(), [](const std::wstring& a, const std::wstring& b) {
            const std::wstring_view x = entry_name(a);
            const std::wstring_view y = entry_name(b);
            return CompareStringOrdinal(x.data(), static_cast<int>(x.size()), y.data(),
                                        static_cast<int>(y.size()), TRUE) == CSTR_LESS_THAN;
        });
    std::wstring joined;
    for (const std::wstring& entry : entries) {
        joined += entry;
        joined.push_back(L'\0');
    }
    if (entries.empty())
        joined.push_back(L'\0');
    joined.push_back(L'\0');
    return joined;
}

// A job whose processes all end when it is terminated or its last handle closes, and
// whose crashes never wait for a click.
IoStatus open_job(HANDLE& job) {
    job = CreateJobObjectW(nullptr, nullptr);
    if (job == nullptr)
        return IoError::last_os_error();
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags =
        JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE | JOB_OBJECT_LIMIT_DIE_ON_UNHANDLED_EXCEPTION;
    if (SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits) ==
        0)
        return IoError::last_os_error();
    return {};
}

// The attribute list that hands the child exactly `handles` and nothing else this
// process holds, even when other threads start children at the same time.
class HandleList {
  public:
    HandleList() = default;
    HandleList(const HandleList&) = delete;
    HandleList& operator=(const HandleList&) = delete;
    ~HandleList() {
        if (ready_)
            DeleteProcThreadAttributeList(list());
    }

    IoStatus init(std::vector<HANDLE> handles) {
        handles_ = std::move(handles);
        SIZE_T size = 0;
        (void)InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
        storage_.resize(size);
        if (InitializeProcThreadAttributeList(list(), 1, 0, &size) == 0)
            return IoError::last_os_error();
        ready_ = true;
        if (UpdateProcThreadAttribute(list(), 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles_.data(),
                                      handles_.size() * sizeof(HANDLE), nullptr, nullptr) == 0)
            return IoError::last_os_error();
        return {};
    }

    LPPROC_THREAD_ATTRIBUTE_LIST list() {
        return reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.data());
    }

  private:
    std::vector<HANDLE> handles_;
    std::vector<unsigned char> storage_;
    bool ready_ = false;
};

// An error status of the system: what an exception that no frame handled leaves.
bool is_error_status(DWORD code) {
    return (code & 0xC0000000UL) == 0xC0000000UL;
}

// A child's last resort for a fault no frame handled: the process ends with the
// exception's code at once, where the system might otherwise start a debugger first.
LONG WINAPI end_by_exception(EXCEPTION_POINTERS* info) {
    const DWORD code = info->ExceptionRecord->ExceptionCode;
    if (is_error_status(code))
        TerminateProcess(GetCurrentProcess(), code);
    return EXCEPTION_CONTINUE_SEARCH;
}

// A stack overflow leaves too little stack to search for a filter: the child ends
// with its code as soon as it is raised, before any frame is searched.
LONG WINAPI end_on_stack_overflow(EXCEPTION_POINTERS* info) {
    constexpr DWORD code = EXCEPTION_STACK_OVERFLOW;
    if (info->ExceptionRecord->ExceptionCode == code)
        TerminateProcess(GetCurrentProcess(), code);
    return EXCEPTION_CONTINUE_SEARCH;
}

std::string handle_text(HANDLE handle) {
    return std::to_string(reinterpret_cast<std::uintptr_t>(handle));
}

}  // namespace

struct ChildHandles {
    HANDLE process = nullptr;
    HANDLE job = nullptr;
    HANDLE output = nullptr;
    HANDLE channel = nullptr;

    ChildHandles() = default;
    ChildHandles(const ChildHandles&) = delete;
    ChildHandles& operator=(const ChildHandles&) = delete;
    // Closing the job ends whatever of the child's is left in it.
    ~ChildHandles() {
        close_if_open(output);
        close_if_open(channel);
        close_if_open(process);
        close_if_open(job);
    }
};

void ChildProcess::HandlesDeleter::operator()(ChildHandles* handles) const noexcept {
    delete handles;
}

IoResult<ChildProcess> ChildProcess::start(const ChildStart& start) {
    Handles handles(new ChildHandles);
    // The child's ends: its standard input, output and error, and the channel. Its
    // output and error are two handles of one pipe, so that closing one of its
    // descriptors never closes the other.
    OwnedHandle input;
    OwnedHandle output;
    OwnedHandle error;
    OwnedHandle channel;
    OwnedHandle output_write;
    OwnedHandle channel_write;

    // A child that cannot share this process's input reads none: no case needs it.
    if (!inheritable_copy(GetStdHandle(STD_INPUT_HANDLE), input.handle))
        input.handle = nullptr;
    if (start.capture_output) {
        RUNNER_TRY(open_pipe(handles->output, output_write.handle));
        RUNNER_TRY(inheritable_copy(output_write.handle, output.handle));
        RUNNER_TRY(inheritable_copy(output_write.handle, error.handle));
    } else {
        RUNNER_TRY(inheritable_copy(GetStdHandle(STD_OUTPUT_HANDLE), output.handle));
        RUNNER_TRY(inheritable_copy(GetStdHandle(STD_ERROR_HANDLE), error.handle));
    }
    RUNNER_TRY(open_pipe(handles->channel, channel_write.handle));
    RUNNER_TRY(inheritable_copy(channel_write.handle, channel.handle));

    std::vector<HANDLE> inherited;
    for (const HANDLE handle : {input.handle, output.handle, error.handle, channel.handle})
        if (handle != nullptr)
            inherited.push_back(handle);
    HandleList attributes;
    RUNNER_TRY(attributes.init(inherited));

    auto overrides = start.environment;
    if (!start.channel_variable.empty())
        overrides.emplace_back(start.channel_variable, handle_text(channel.handle));
    IoResult<std::wstring> environment = child_environment(overrides);
    if (!environment)
        return environment.error();
    IoResult<std::wstring> program = program_path();
    if (!program)
        return program.error();
    // The program name alone; a path holds no quote, so quoting it whole is exact.
    std::wstring command_line = L"\"" + program.value() + L"\"";

    RUNNER_TRY(open_job(handles->job));

    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof startup;
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = input.handle;
    startup.StartupInfo.hStdOutput = output.handle;
    startup.StartupInfo.hStdError = error.handle;
    startup.lpAttributeList = attributes.list();
    PROCESS_INFORMATION info{};
    // Suspended until it is in its job, so that nothing it starts escapes the job; a
    // process group of its own, so that a Ctrl+C meant for this process is this
    // process's to pass on.
    const DWORD flags = CREATE_SUSPENDED | CREATE_UNICODE_ENVIRONMENT |
                        EXTENDED_STARTUPINFO_PRESENT | CREATE_NEW_PROCESS_GROUP;
    if (CreateProcessW(program.value().c_str(), command_line.data(), nullptr, nullptr, TRUE, flags,
                       environment.value().data(), nullptr, &startup.StartupInfo, &info) == 0)
        return IoError::last_os_error();
    handles->process = info.hProcess;
    OwnedHandle thread;
    thread.handle = info.hThread;
    if (AssignProcessToJobObject(handles->job, info.hProcess) == 0) {
        const IoError error_here = IoError::last_os_error();
        (void)TerminateProcess(info.hProcess, killed_exit_code);
        return error_here;
    }
    if (ResumeThread(info.hThread) == static_cast<DWORD>(-1)) {
        const IoError error_here = IoError::last_os_error();
        (void)TerminateJobObject(handles->job, killed_exit_code);
        return error_here;
    }
    return ChildProcess(std::move(handles));
}

namespace child_platform {

IoResult<std::size_t> read(ChildHandles& child, Pipe pipe, std::span<char> into) {
    const HANDLE handle = pipe == Pipe::output ? child.output : child.channel;
    if (handle == nullptr || into.empty())
        return std::size_t{0};
    const auto wanted = static_cast<DWORD>(std::min<std::size_t>(into.size(), 1u << 30));
    DWORD got = 0;
    if (ReadFile(handle, into.data(), wanted, &got, nullptr) == 0) {
        // Every writer has closed its end.
        if (GetLastError() == ERROR_BROKEN_PIPE)
            return std::size_t{0};
        return IoError::last_os_error();
    }
    return static_cast<std::size_t>(got);
}

IoResult<ChildEnding> wait(ChildHandles& child) {
    if (WaitForSingleObject(child.process, INFINITE) == WAIT_FAILED)
        return IoError::last_os_error();
    DWORD code = 0;
    if (GetExitCodeProcess(child.process, &code) == 0)
        return IoError::last_os_error();
    // An exception's code and an abort's own status say a crash; any other an exit.
    const bool crashed = code == windows::abort_exit_code || is_error_status(code);
    return ChildEnding{crashed ? ChildEnding::Kind::exception : ChildEnding::Kind::exited, code};
}

}  // namespace child_platform

void ChildProcess::kill() noexcept {
    // The job stays this object's until it is destroyed: it never names another's.
    if (handles_)
        (void)TerminateJobObject(handles_->job, killed_exit_code);
}

std::string describe_child_ending(const ChildEnding& ending) {
    switch (ending.kind) {
        case ChildEnding::Kind::exception:
            if (ending.code == windows::abort_exit_code)
                return "crashed with " + signal_description(SIGABRT);
            return "crashed with " + signal_description(static_cast<int>(ending.code));
        case ChildEnding::Kind::signaled:
            return "crashed with signal " + std::to_string(ending.code);
        case ChildEnding::Kind::exited:
            break;
    }
    return "exited with status " + std::to_string(ending.code);
}

void prepare_child_process() {
    // A crash ends the child with its exception's code at once, never waiting for a
    // click in a dialog.
    (void)SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    (void)SetUnhandledExceptionFilter(&end_by_exception);
    // Null only when out of memory; the filter above is then the one resort.
    (void)AddVectoredExceptionHandler(1, &end_on_stack_overflow);
    // The C runtime's abort() ends a program with status 3, as exit(3) does: an abort
    // ends the child with a status of its own instead.
    windows::end_aborts_distinctly();
}

IoResult<int> open_parent_channel(std::string_view variable) {
    const IoResult<std::uint64_t> number = child_platform::channel_number(variable);
    if (!number)
        return number.error();
    const auto handle = reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(number.value()));
    // Programs the case starts must not hold the channel open after the child ends,
    // nor take themselves for a child of this parent, should they be this program.
    if (SetHandleInformation(handle, HANDLE_FLAG_INHERIT, 0) == 0)
        return IoError::last_os_error();
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
    if (fd < 0)
        return IoError::with_message(ErrorKind::InvalidInput,
                                     std::string(variable) + " names no channel to write to");
    if (SetEnvironmentVariableW(windows::to_utf16(variable).c_str(), nullptr) == 0)
        return IoError::last_os_error();
    return fd;
}

IoStatus release_standard_output() {
    const int null_fd = _open("NUL", _O_WRONLY | _O_BINARY | _O_NOINHERIT);
    if (null_fd < 0)
        return IoError::from_os(ERROR_FILE_NOT_FOUND);
    // Replacing descriptors 1 and 2 closes the child's handles of the parent's pipe.
    IoStatus status;
    for (const int fd : {1, 2}) {
        if (_dup2(null_fd, fd) != 0 && status.ok())
            status = IoError::from_os(ERROR_INVALID_HANDLE);
    }
    _close(null_fd);
    const auto null_of = [](int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); };
    if ((SetStdHandle(STD_OUTPUT_HANDLE, null_of(1)) == 0 ||
         SetStdHandle(STD_ERROR_HANDLE, null_of(2)) == 0) &&
        status.ok())
        status = IoError::last_os_error();
    return status;
}

}  // namespace runner
