// windows.h first: the headers after it rely on its definitions.
#include <windows.h>

#include <shellapi.h>

#include <algorithm>

#include "core/cli/process.h"
#include "core/text/wide.h"

namespace cli {

namespace {

// The system's text for an error code, without its final period and line
// end; the number when there is none.
std::string systemMessage(DWORD code) {
  wchar_t* buf = nullptr;
  DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&buf), 0, nullptr);
  std::wstring text(buf ? buf : L"", n);
  LocalFree(buf);
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L'.' ||
                           text.back() == L' '))
    text.pop_back();
  return text.empty() ? "error " + std::to_string(code) : text::narrow(text);
}

DWORD chunk(std::size_t n) { return static_cast<DWORD>(std::min<std::size_t>(n, MAXDWORD)); }

bool isConsole(HANDLE h) {
  DWORD mode;
  return GetConsoleMode(h, &mode) != 0;
}

class handleInput : public Input {
 public:
  explicit handleInput(HANDLE h) : h_(h), console_(isConsole(h)) {}

  std::expected<std::size_t, plainError> read(char* buf, std::size_t n) override {
    if (console_) return readConsole(buf, n);
    DWORD got = 0;
    if (ReadFile(h_, buf, chunk(n), &got, nullptr)) return got;
    // The writing end of a pipe has closed: the input has ended.
    if (GetLastError() == ERROR_BROKEN_PIPE) return 0;
    return std::unexpected(failure());
  }

 private:
  // Typed text arrives as UTF-16 and leaves as UTF-8. Converted bytes that
  // do not fit `buf` wait in pending_ for the next read.
  std::expected<std::size_t, plainError> readConsole(char* buf, std::size_t n) {
    while (pending_.empty()) {
      wchar_t units[4096];
      DWORD got = 0;
      if (!ReadConsoleW(h_, units, 4096, &got, nullptr)) return std::unexpected(failure());
      std::wstring_view typed(units, got);
      // Ctrl+Z at the start of a line ends console input.
      if (typed.empty() || typed.front() == L'\x1a') return 0;
      std::wstring text = high_ + std::wstring(typed);
      high_.clear();
      // A surrogate pair may be split between two reads.
      if (IS_HIGH_SURROGATE(text.back())) {
        high_ = text.back();
        text.pop_back();
      }
      pending_ = text::narrow(text);
    }
    std::size_t take = std::min(n, pending_.size());
    pending_.copy(buf, take);
    pending_.erase(0, take);
    return take;
  }

  static plainError failure() {
    return plainError{"read standard input: error " + std::to_string(GetLastError())};
  }

  HANDLE h_;
  bool console_;
  std::string pending_;
  std::wstring high_;
};

class handleOutput : public Output {
 public:
  explicit handleOutput(HANDLE h) : h_(h), console_(isConsole(h)) {}

  std::expected<void, writeError> write(std::string_view data) override {
    if (console_) {
      std::wstring wide = text::widen(data);
      std::wstring_view rest = wide;
      while (!rest.empty()) {
        DWORD put = 0;
        if (!WriteConsoleW(h_, rest.data(), chunk(rest.size()), &put, nullptr))
          return std::unexpected(failure());
        rest.remove_prefix(put);
      }
      return {};
    }
    while (!data.empty()) {
      DWORD put = 0;
      if (!WriteFile(h_, data.data(), chunk(data.size()), &put, nullptr))
        return std::unexpected(failure());
      data.remove_prefix(put);
    }
    return {};
  }

  int terminalColumns() override {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!console_ || !GetConsoleScreenBufferInfo(h_, &info)) return 0;
    return info.srWindow.Right - info.srWindow.Left + 1;
  }

 private:
  // The last error as a writeError: a pipe whose reader has gone reports
  // ERROR_BROKEN_PIPE, ERROR_NO_DATA while it is being closed, and under
  // Wine, for a POSIX pipe, ERROR_PIPE_NOT_CONNECTED.
  static writeError failure() {
    DWORD code = GetLastError();
    return {code == ERROR_BROKEN_PIPE || code == ERROR_NO_DATA || code == ERROR_PIPE_NOT_CONNECTED,
            systemMessage(code)};
  }

  HANDLE h_;
  bool console_;
};

}  // namespace

Input& standardInput() {
  static handleInput in(GetStdHandle(STD_INPUT_HANDLE));
  return in;
}

Output& standardOutput() {
  static handleOutput out(GetStdHandle(STD_OUTPUT_HANDLE));
  return out;
}

Output& standardError() {
  static handleOutput err(GetStdHandle(STD_ERROR_HANDLE));
  return err;
}

std::vector<std::string> commandLine(int, char**) {
  int n = 0;
  wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &n);
  std::vector<std::string> args;
  for (int i = 1; words && i < n; i++) args.push_back(text::narrow(words[i]));
  LocalFree(words);
  return args;
}

std::string environment(const char* name) {
  std::wstring wname = text::widen(name);
  DWORD size = GetEnvironmentVariableW(wname.c_str(), nullptr, 0);
  if (size == 0) return {};
  std::wstring value(size, L'\0');
  value.resize(GetEnvironmentVariableW(wname.c_str(), value.data(), size));
  return text::narrow(value);
}

}  // namespace cli
