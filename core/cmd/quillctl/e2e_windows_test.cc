// quillctl.exe against quillmere-sim.exe over real named pipes: both
// programs run as processes of their own, as a user would run them.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/text/wide.h"

using namespace std::literals;
using Clock = std::chrono::steady_clock;

namespace {

const std::string noServer = "quillctl: Quillmere is not running (or the control channel is unavailable)\n";

std::wstring program(const char* name) {
  const char* bin = std::getenv("QUILL_BIN");
  return text::widen(std::string(bin ? bin : ".") + "/" + name);
}

// `word` quoted for a command line, as CommandLineToArgvW and the C runtime
// split it again: backslashes count only before a double quote.
std::wstring quoted(const std::wstring& word) {
  std::wstring out = L"\"";
  std::size_t slashes = 0;
  for (wchar_t c : word) {
    if (c == L'\\') {
      slashes++;
      continue;
    }
    out.append(c == L'"' ? 2 * slashes + 1 : slashes, L'\\');
    slashes = 0;
    out += c;
  }
  out.append(2 * slashes, L'\\');
  return out + L"\"";
}

std::wstring commandLine(const std::wstring& exe, const std::vector<std::string>& args) {
  std::wstring line = quoted(exe);
  for (const auto& a : args) line += L" " + quoted(text::widen(a));
  return line;
}

HANDLE inheritable(HANDLE h) {
  SetHandleInformation(h, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
  return h;
}

HANDLE nullDevice() {
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  return CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa,
                     OPEN_EXISTING, 0, nullptr);
}

PROCESS_INFORMATION start(const std::wstring& exe, const std::vector<std::string>& args,
                          HANDLE in, HANDLE out, HANDLE err) {
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = in;
  si.hStdOutput = out;
  si.hStdError = err;
  std::wstring line = commandLine(exe, args);
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(exe.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si,
                      &pi))
    ADD_FAILURE() << "cannot start " << text::narrow(exe) << ": error " << GetLastError();
  CloseHandle(pi.hThread);
  return pi;
}

// Reads what a pipe delivers until it ends.
std::string drain(HANDLE h) {
  std::string out;
  char buf[4096];
  DWORD got;
  while (ReadFile(h, buf, sizeof buf, &got, nullptr) && got > 0) out.append(buf, got);
  return out;
}

// A quillmere-sim process serving a pipe of its own.
class sim {
 public:
  // The pipe's name begins with `prefix`.
  explicit sim(std::vector<std::string> options, const std::string& prefix = "quill-e2e") {
    static int n = 0;
    pipe = "\\\\.\\pipe\\" + prefix + "-" + std::to_string(GetCurrentProcessId()) + "-" +
           std::to_string(++n);
    options.insert(options.begin(), {"--pipe", pipe});
    HANDLE readEnd, writeEnd;
    CreatePipe(&readEnd, &writeEnd, nullptr, 0);
    HANDLE nul = nullDevice();
    proc_ = start(program("quillmere-sim.exe"), options, nul, inheritable(writeEnd), nul);
    CloseHandle(writeEnd);
    CloseHandle(nul);
    // Ready once it says so, never after a guessed pause.
    std::string line;
    char c;
    DWORD got;
    while (ReadFile(readEnd, &c, 1, &got, nullptr) && got == 1 && c != '\n') line += c;
    CloseHandle(readEnd);
    EXPECT_EQ(line, "listening on " + pipe);
  }
  ~sim() {
    TerminateProcess(proc_.hProcess, 0);
    WaitForSingleObject(proc_.hProcess, INFINITE);
    CloseHandle(proc_.hProcess);
  }

  std::string pipe;

 private:
  PROCESS_INFORMATION proc_{};
};

struct result {
  DWORD status = 0;
  std::string out, err;
  double seconds = 0;
};

// A quillctl.exe process under way.
class quillctl {
 public:
  // Starts quillctl.exe with QUILLCTL_PIPE set to `pipe` and `input` on its
  // standard input.
  quillctl(const std::string& pipe, const std::vector<std::string>& args,
           const std::string& input = "") {
    SetEnvironmentVariableW(L"QUILLCTL_PIPE", text::widen(pipe).c_str());
    HANDLE inRead, inWrite, outWrite, errWrite;
    CreatePipe(&inRead, &inWrite, nullptr, 0);
    CreatePipe(&out_, &outWrite, nullptr, 0);
    CreatePipe(&err_, &errWrite, nullptr, 0);
    begin_ = Clock::now();
    proc_ = start(program("quillctl.exe"), args, inheritable(inRead), inheritable(outWrite),
                  inheritable(errWrite));
    CloseHandle(inRead);
    CloseHandle(outWrite);
    CloseHandle(errWrite);
    DWORD put;
    WriteFile(inWrite, input.data(), static_cast<DWORD>(input.size()), &put, nullptr);
    CloseHandle(inWrite);
  }

  // Waits for it to end.
  result finish() {
    result r;
    // Standard error stays small; read it after standard output has ended.
    r.out = drain(out_);
    r.err = drain(err_);
    WaitForSingleObject(proc_.hProcess, INFINITE);
    r.seconds = std::chrono::duration<double>(Clock::now() - begin_).count();
    GetExitCodeProcess(proc_.hProcess, &r.status);
    CloseHandle(proc_.hProcess);
    CloseHandle(out_);
    CloseHandle(err_);
    return r;
  }

 private:
  PROCESS_INFORMATION proc_{};
  HANDLE out_, err_;
  Clock::time_point begin_;
};

result run(const std::string& pipe, const std::vector<std::string>& args,
           const std::string& input = "") {
  return quillctl(pipe, args, input).finish();
}

// Takes the service's only pipe instance, as another client would, so that
// the pipe is busy until release().
class occupant {
 public:
  explicit occupant(const std::string& pipe)
      : h_(CreateFileW(text::widen(pipe).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                       OPEN_EXISTING, 0, nullptr)) {
    EXPECT_NE(h_, INVALID_HANDLE_VALUE) << GetLastError();
  }
  ~occupant() { release(); }
  void release() {
    if (h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
    h_ = INVALID_HANDLE_VALUE;
  }

 private:
  HANDLE h_;
};

TEST(QuillctlWindows, RoundTrip) {
  sim s({});
  // Lines end in a bare line feed: nothing translates them on the way out.
  struct {
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      {{"call", "settings.get", "{\"key\":\"capture\"}"}, "{\"key\":\"capture\",\"value\":\"on\"}\n"},
      {{"--json", "peers"}, "{\"peers\":["},
      {{"clip", "send", "--text", "hello"}, "sent to "},
  };
  for (const auto& c : cases) {
    result r = run(s.pipe, c.args);
    EXPECT_EQ(r.status, 0u) << r.err;
    EXPECT_TRUE(r.out.starts_with(c.out)) << r.out;
    EXPECT_TRUE(r.out.ends_with("\n")) << r.out;
    EXPECT_EQ(r.out.find('\r'), std::string::npos) << r.out;
  }
}

TEST(QuillctlWindows, PipedTextIsSentAsItIs) {
  sim s({});
  // The simulated service refuses text that is only white space; text with
  // CR LF line ends passes, and stdin was read to its end.
  result r = run(s.pipe, {"clip", "send"}, "first\r\nsecond\r\n");
  EXPECT_EQ(r.status, 0u) << r.err;
  EXPECT_TRUE(r.out.starts_with("sent to ")) << r.out;
}

TEST(QuillctlWindows, WordsAndPipeNameAreUnicode) {
  // QUILLCTL_PIPE and the service's --pipe are read as UTF-16.
  sim s({}, "quill-\u00fcn\u00efc\u00f6de-\u30d1\u30a4\u30d7");
  // The method name travels from the UTF-16 command line to the service and
  // comes back in its message, UTF-8 on a redirected stream.
  result r = run(s.pipe, {"call", "m\u00e9thode.\u65e5\u672c"});
  EXPECT_EQ(r.status, 2u);
  EXPECT_EQ(r.err, "quillctl: unknown method m\u00e9thode.\u65e5\u672c\n");
}

// How long a run takes that never dials: the start and exit of a process,
// which the timings below are measured against.
double startAndExit() { return run("", {"version"}).seconds; }

TEST(QuillctlWindows, PipeMissingFailsAtOnce) {
  double base = startAndExit();
  for (bool json : {false, true}) {
    std::vector<std::string> args = {"status"};
    if (json) args.insert(args.begin(), "--json");
    result r = run("\\\\.\\pipe\\quill-e2e-nobody-here", args);
    EXPECT_EQ(r.status, 3u);
    if (json) {
      EXPECT_EQ(r.out,
                "{\"error\":{\"code\":\"NO_SERVER\",\"message\":\"Quillmere is not running (or "
                "the control channel is unavailable)\"},\"ok\":false}\n");
      EXPECT_EQ(r.err, "");
    } else {
      EXPECT_EQ(r.err, noServer);
    }
    // No wait: well short of the 2 seconds a busy pipe is waited for.
    EXPECT_LT(r.seconds, base + 1.0);
  }
}

TEST(QuillctlWindows, BusyForThreeSecondsFailsAfterTheDeadline) {
  sim s({});
  double base = startAndExit();
  occupant other(s.pipe);
  quillctl ctl(s.pipe, {"status"});
  // The instance stays taken for 3 seconds, and until quillctl has given up.
  Sleep(3000);
  result r = ctl.finish();
  other.release();
  EXPECT_EQ(r.status, 3u);
  EXPECT_EQ(r.err, noServer);
  // The dial gives up 2 to 2.5 seconds after it starts (measured closely in
  // the pipe's own tests); here the process's start and exit come on top.
  EXPECT_GE(r.seconds, 2.0);
  EXPECT_LT(r.seconds, base + 3.0);
}

TEST(QuillctlWindows, BusyForAMomentSucceeds) {
  sim s({});
  occupant other(s.pipe);
  quillctl ctl(s.pipe, {"call", "peers.list"});
  Sleep(800);
  other.release();
  result r = ctl.finish();
  EXPECT_EQ(r.status, 0u) << r.err;
  EXPECT_TRUE(r.out.starts_with("{\"peers\":[")) << r.out;
}

}  // namespace
