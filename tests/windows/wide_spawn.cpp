// Starts a Windows program with arguments and settings written as UTF-16 escapes, so
// that tests can hand it text that no Linux parent can: lone surrogates, which are not
// valid UTF-16.
//   wide_spawn [NAME=VALUE]... -- PROGRAM [ARGUMENT]...
// "\uXXXX" anywhere stands for that UTF-16 unit. The program inherits the standard
// handles, and its exit code is this program's.
#include <windows.h>

// After windows.h, whose types it uses.
#include <shellapi.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace {

std::wstring unescape(std::wstring_view text) {
    std::wstring out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text.substr(i, 2) == L"\\u" && i + 6 <= text.size()) {
            out.push_back(
                static_cast<wchar_t>(std::stoul(std::wstring(text.substr(i + 2, 4)), nullptr, 16)));
            i += 5;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

// One argument as CommandLineToArgvW reads it back.
void append_quoted(std::wstring& line, const std::wstring& arg) {
    if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos) {
        line.append(arg);
        return;
    }
    line.push_back(L'"');
    std::size_t backslashes = 0;
    for (const wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        line.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        line.push_back(c);
    }
    line.append(backslashes * 2, L'\\');
    line.push_back(L'"');
}

}  // namespace

int main() {
    int count = 0;
    LPWSTR* args = CommandLineToArgvW(GetCommandLineW(), &count);
    int i = 1;
    for (; i < count && std::wstring_view(args[i]) != L"--"; ++i) {
        const std::wstring setting = unescape(args[i]);
        const std::size_t eq = setting.find(L'=');
        if (eq == std::wstring::npos ||
            SetEnvironmentVariableW(setting.substr(0, eq).c_str(),
                                    setting.substr(eq + 1).c_str()) == 0) {
            std::fputs("wide_spawn: bad setting\n", stderr);
            return 2;
        }
    }
    if (i + 1 >= count) {
        std::fputs("usage: wide_spawn [NAME=VALUE]... -- PROGRAM [ARGUMENT]...\n", stderr);
        return 2;
    }
    std::wstring line;
    for (int a = i + 1; a < count; ++a) {
        if (a > i + 1)
            line.push_back(L' ');
        append_quoted(line, unescape(args[a]));
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    const DWORD which[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
    HANDLE* slots[] = {&startup.hStdInput, &startup.hStdOutput, &startup.hStdError};
    for (int s = 0; s < 3; ++s) {
        *slots[s] = GetStdHandle(which[s]);
        SetHandleInformation(*slots[s], HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    }
    PROCESS_INFORMATION process{};
    if (CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                       &process) == 0) {
        std::fprintf(stderr, "wide_spawn: cannot start the program (error %lu)\n", GetLastError());
        return 2;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    return static_cast<int>(code);
}
