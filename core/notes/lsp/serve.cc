// The threads of a run: the caller's, which reads the client's frames and
// takes each message itself; the walk's, which post indexed notes; and one
// that takes what they post. The two that take events take them one at a
// time, under one lock. A request is answered on the thread that read it:
// handing it to another would cost a wake-up per message.
#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include "core/notes/lsp/internal/framing.h"
#include "core/notes/lsp/internal/server.h"
#include "core/notes/lsp/lsp.h"

namespace quill::lsp {

namespace {

// Marks the requests with that id among events as cancelled.
void cancel(std::vector<event>& events, const json::Value& id) {
  for (event& e : events)
    if (auto* m = std::get_if<incoming>(&e);
        m && Member(m->message, "method") && Member(m->message, "id") && IdOf(m->message) == id)
      m->cancelled = true;
}

// The events the walk's threads post, in the order they came.
class mailbox {
 public:
  void Post(event e) {
    {
      std::lock_guard l(m_);
      q_.push_back(std::move(e));
    }
    cv_.notify_one();
  }

  // The next event, waiting for one; nothing once closed. drained says none
  // is left behind it.
  std::optional<event> Next(bool& drained) {
    std::unique_lock l(m_);
    cv_.wait(l, [&] { return closed_ || !q_.empty(); });
    if (closed_) return std::nullopt;
    event e = std::move(q_.front());
    q_.pop_front();
    drained = q_.empty();
    return e;
  }

  void Close() {
    {
      std::lock_guard l(m_);
      closed_ = true;
    }
    cv_.notify_one();
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  std::deque<event> q_;
  bool closed_ = false;
};

size_t readFd(int fd, char* p, size_t n) {
#ifdef _WIN32
  int got = _read(fd, p, static_cast<unsigned>(std::min<size_t>(n, 1 << 30)));
#else
  ssize_t got;
  do got = ::read(fd, p, n);
  while (got < 0 && errno == EINTR);
#endif
  return got > 0 ? static_cast<size_t>(got) : 0;
}

// The reader's loop: frames to events, handed to take in batches: the
// frames read in one go, just before the reader would wait for more, so
// that a burst of changes the client wrote at once is taken as one and
// checked once, and a cancellation read with the request it names stops it.
// take empties the batch and says whether the server is done; the loop ends
// then, or with the stream.
void readLoop(std::FILE* in, const std::function<bool(std::vector<event>&)>& take) {
  std::vector<event> batch;
#ifdef _WIN32
  int fd = _fileno(in);
#else
  int fd = fileno(in);
#endif
  bool done = false;
  frameReader frames([&](char* p, size_t n) -> size_t {
    if (!batch.empty() && take(batch)) {
      done = true;
      return 0;
    }
    return readFd(fd, p, n);
  });
  while (!done) {
    event e = EventOf(frames.Next());
    if (done) return;
    if (std::holds_alternative<ended>(e)) {
      batch.push_back(std::move(e));
      take(batch);
      return;
    }
    const auto* m = std::get_if<incoming>(&e);
    if (m && String(Member(m->message, "method")) == "$/cancelRequest") {
      if (const json::Value* params = Member(m->message, "params"); params && Member(*params, "id"))
        cancel(batch, IdOf(*params));
      continue;
    }
    batch.push_back(std::move(e));
  }
}

}  // namespace

event EventOf(std::expected<std::string, frameError> frame) {
  if (!frame) {
    const frameError& err = frame.error();
    if (err.fault == frameFault::ended || err.fault == frameFault::truncated)
      return ended{err.fault == frameFault::ended, err.message};
    return unreadable{errParse, err.message};
  }
  auto msg = json::parse(*frame);
  if (!msg) return unreadable{errParse, "not JSON: " + msg.error().text};
  // (Moved in place: GCC 12 sees uninitialised bytes in a temporary's move.)
  event e(std::in_place_type<incoming>);
  std::get<incoming>(e).message = std::move(*msg);
  return e;
}

int Serve(std::FILE* in, std::FILE* out, std::FILE* log) {
  // A frame goes out in one write, not cut at the buffer's size: the client
  // wakes once for it.
  std::setvbuf(out, nullptr, _IONBF, 0);
  std::mutex writing;
  auto send = [&](const json::Value& v) {
    std::string frame = Frame(json::write(v));
    std::lock_guard l(writing);
    std::fwrite(frame.data(), 1, frame.size(), out);
  };
  // Declared before the server, whose walks post into it until they stop.
  mailbox posted;
  std::mutex serving;
  server srv(send, [&posted](event e) { posted.Post(std::move(e)); }, log, {});
  std::thread takePosted([&] {
    bool drained = false;
    while (std::optional<event> e = posted.Next(drained)) {
      std::lock_guard l(serving);
      srv.Take(std::move(*e), drained);
    }
  });
  readLoop(in, [&](std::vector<event>& batch) {
    std::lock_guard l(serving);
    for (size_t i = 0; i < batch.size(); i++) srv.Take(std::move(batch[i]), i + 1 == batch.size());
    batch.clear();
    return srv.Done();
  });
  posted.Close();
  takePosted.join();
  return srv.Status();
}

}  // namespace quill::lsp
