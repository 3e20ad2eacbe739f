#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cwchar>
#include <cwctype>
#include <filesystem>
#include <thread>

#include "core/cmd/quillctl/e2e.h"
#include "core/text/wide.h"

namespace e2e {

namespace {

using Clock = std::chrono::steady_clock;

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

std::wstring commandLine(const std::vector<std::string>& argv) {
  std::wstring line;
  for (const auto& a : argv) line += (line.empty() ? L"" : L" ") + quoted(text::widen(a));
  return line;
}

// The name part of "NAME=value", "NAME=" included; Windows compares it
// without regard to letter case.
std::wstring nameOf(std::wstring_view kv) {
  std::wstring name(kv.substr(0, kv.find(L'=', 1) + 1));
  for (wchar_t& c : name) c = std::towupper(c);
  return name;
}

// This process's environment with `env` laid over it, as the block that
// CreateProcessW takes: each "NAME=value" ended by a zero, and one more zero.
std::wstring environmentBlock(const std::vector<std::string>& env) {
  std::vector<std::wstring> mine;
  for (const auto& kv : env) mine.push_back(text::widen(kv));
  std::wstring block;
  for (const auto& kv : mine) block += kv + L'\0';
  wchar_t* all = GetEnvironmentStringsW();
  for (const wchar_t* e = all; *e; e += wcslen(e) + 1) {
    bool replaced = false;
    for (const auto& kv : mine) replaced |= nameOf(e) == nameOf(kv);
    if (!replaced) block += std::wstring(e) + L'\0';
  }
  FreeEnvironmentStringsW(all);
  return block + L'\0';
}

// A pipe whose end `child` (0: read end, 1: write end) is inherited by the
// processes started next, and whose other end stays here.
bool childPipe(HANDLE ends[2], int child) {
  if (!CreatePipe(&ends[0], &ends[1], nullptr, 0)) return false;
  SetHandleInformation(ends[child], HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
  return true;
}

// Starts `argv` with the handles given as its standard streams; null when it
// cannot start. The handles must be inheritable.
HANDLE launch(const std::vector<std::string>& argv, const std::vector<std::string>& env, HANDLE in,
              HANDLE out, HANDLE err) {
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = in;
  si.hStdOutput = out;
  si.hStdError = err;
  std::wstring exe = text::widen(argv.at(0)), line = commandLine(argv),
               block = environmentBlock(env);
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(exe.c_str(), line.data(), nullptr, nullptr, TRUE, CREATE_UNICODE_ENVIRONMENT,
                      block.data(), nullptr, &si, &pi))
    return nullptr;
  CloseHandle(pi.hThread);
  return pi.hProcess;
}

HANDLE nullDevice() {
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  return CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa,
                     OPEN_EXISTING, 0, nullptr);
}

// Reads what a pipe delivers until it ends.
std::string drain(HANDLE h) {
  std::string out;
  char buf[65536];
  DWORD got;
  while (ReadFile(h, buf, sizeof buf, &got, nullptr) && got > 0) out.append(buf, got);
  return out;
}

void closeHandle(HANDLE& h) {
  if (h) CloseHandle(h);
  h = nullptr;
}

}  // namespace

std::string program(const char* name) {
  const char* dir = std::getenv("QUILL_BIN");
  return std::string(dir ? dir : "build/bin") + "/" + name + ".exe";
}

struct process::state {
  HANDLE proc = nullptr;
  HANDLE in = nullptr, out = nullptr, err = nullptr;  // this side's ends
  std::string input;
  Clock::time_point began;
};

process::process(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                 std::string input)
    : s_(std::make_unique<state>()) {
  s_->input = std::move(input);
  HANDLE in[2] = {}, out[2] = {}, err[2] = {};
  if (childPipe(in, 0) && childPipe(out, 1) && childPipe(err, 1)) {
    s_->began = Clock::now();
    s_->proc = launch(argv, env, in[0], out[1], err[1]);
  }
  // Only the child holds its ends now, so each stream ends when it exits.
  closeHandle(in[0]);
  closeHandle(out[1]);
  closeHandle(err[1]);
  s_->in = in[1];
  s_->out = out[0];
  s_->err = err[0];
}

process::~process() {
  for (HANDLE* h : {&s_->in, &s_->out, &s_->err}) closeHandle(*h);
  if (s_->proc) WaitForSingleObject(s_->proc, INFINITE);
  closeHandle(s_->proc);
}

ran process::finish() {
  ran r;
  if (!s_->proc) return r;
  // Input and standard error each have a thread of their own, so that no
  // side waits on a full pipe while this one reads standard output.
  std::thread feed([this] {
    DWORD put;
    for (std::size_t at = 0; at < s_->input.size(); at += put) {
      DWORD n = static_cast<DWORD>(std::min<std::size_t>(s_->input.size() - at, 1 << 20));
      if (!WriteFile(s_->in, s_->input.data() + at, n, &put, nullptr)) break;
    }
    closeHandle(s_->in);
  });
  std::thread errors([this, &r] { r.err = drain(s_->err); });
  r.out = drain(s_->out);
  feed.join();
  errors.join();
  closeHandle(s_->out);
  closeHandle(s_->err);
  WaitForSingleObject(s_->proc, INFINITE);
  r.seconds = std::chrono::duration<double>(Clock::now() - s_->began).count();
  DWORD status;
  if (GetExitCodeProcess(s_->proc, &status)) r.status = static_cast<int>(status);
  closeHandle(s_->proc);
  return r;
}

ran run(const std::vector<std::string>& argv, const std::vector<std::string>& env,
        const std::string& input) {
  return process(argv, env, input).finish();
}

scratch::scratch() {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path tmp = fs::temp_directory_path(ec);
  if (ec) return;
  // The process id and a count keep the names of concurrent tests apart.
  static int made = 0;
  for (int tries = 0; tries < 100; tries++) {
    fs::path p = tmp / ("quillctl-e2e-" + std::to_string(GetCurrentProcessId()) + "-" +
                        std::to_string(++made));
    if (fs::create_directory(p, ec)) {
      std::u8string s = p.generic_u8string();
      path_.assign(s.begin(), s.end());
      return;
    }
  }
}

scratch::~scratch() {
  std::error_code ec;
  if (!path_.empty()) std::filesystem::remove_all(std::filesystem::path(text::widen(path_)), ec);
}

std::string scratch::pipe() const { return "\\\\.\\pipe\\" + path_.substr(path_.rfind('/') + 1); }

struct sim::state {
  HANDLE proc = nullptr;
};

sim::sim() : s_(std::make_unique<state>()) {}

sim::~sim() { stop(); }

std::string sim::start(const std::vector<std::string>& args, const std::vector<std::string>& env) {
  stop();
  std::vector<std::string> argv{program("quillmere-sim")};
  argv.insert(argv.end(), args.begin(), args.end());
  HANDLE out[2];
  if (!childPipe(out, 1)) return "no pipe for quillmere-sim's output";
  HANDLE nul = nullDevice();
  s_->proc = launch(argv, env, nul, out[1], nul);
  CloseHandle(out[1]);
  CloseHandle(nul);
  if (!s_->proc) {
    CloseHandle(out[0]);
    return "cannot start " + argv[0] + ": error " + std::to_string(GetLastError());
  }
  // Ready once it says so, never after a guessed pause.
  std::string line;
  char c;
  DWORD got;
  while (ReadFile(out[0], &c, 1, &got, nullptr) && got == 1 && c != '\n') line += c;
  CloseHandle(out[0]);
  if (line.starts_with("listening on ")) return "";
  stop();
  return "quillmere-sim did not start: \"" + line + "\"";
}

int sim::stop() {
  if (!s_->proc) return -1;
  DWORD status = STILL_ACTIVE;
  bool ended = WaitForSingleObject(s_->proc, 0) == WAIT_OBJECT_0;
  if (!ended) TerminateProcess(s_->proc, 1);
  WaitForSingleObject(s_->proc, INFINITE);
  if (ended) GetExitCodeProcess(s_->proc, &status);
  closeHandle(s_->proc);
  return ended ? static_cast<int>(status) : -1;
}

}  // namespace e2e
