// The threads of a run: a reader that turns frames into events, the walk's
// threads that post indexed notes, and the server's, the caller's, which
// takes the events one at a time. The reader waits on nothing but in: a
// client that writes a long message while it does not read is read to the
// end even while the server waits to write to it, so the two never wait on
// each other. Answering on the reading thread would spare a wake-up per
// message (about 45 us here) but lose that.
#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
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
template <class Events>
void cancel(Events& events, const json::Value& id) {
  for (event& e : events)
    if (auto* m = std::get_if<incoming>(&e);
        m && Member(m->message, "method") && Member(m->message, "id") && IdOf(m->message) == id)
      m->cancelled = true;
}

// The events waiting for the server, in the order they came.
class inbox {
 public:
  void Push(std::vector<event>& more) {
    if (more.empty()) return;
    {
      std::lock_guard l(m_);
      for (event& e : more) q_.push_back(std::move(e));
    }
    more.clear();
    cv_.notify_one();
  }

  // The next event, waiting for one; drained says none is left behind it.
  event Pop(bool& drained) {
    std::unique_lock l(m_);
    cv_.wait(l, [&] { return !q_.empty(); });
    event e = std::move(q_.front());
    q_.pop_front();
    drained = q_.empty();
    return e;
  }

  // Marks the request with that id, if it is still waiting.
  void Cancel(const json::Value& id) {
    std::lock_guard l(m_);
    cancel(q_, id);
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  std::deque<event> q_;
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

// The reader's loop: frames to events. The events of the frames read in one
// go are handed over together, just before the reader would wait for more,
// so that a burst of changes the client wrote at once is taken as one and
// checked once.
void readLoop(std::FILE* in, const std::shared_ptr<inbox>& box) {
  std::vector<event> pending;
#ifdef _WIN32
  int fd = _fileno(in);
#else
  int fd = fileno(in);
#endif
  frameReader frames([&](char* p, size_t n) {
    box->Push(pending);
    return readFd(fd, p, n);
  });
  for (;;) {
    event e = EventOf(frames.Next());
    if (std::holds_alternative<ended>(e)) {
      pending.push_back(std::move(e));
      box->Push(pending);
      return;
    }
    const auto* m = std::get_if<incoming>(&e);
    if (m && String(Member(m->message, "method")) == "$/cancelRequest") {
      // The request may wait among those read in this go, or in the inbox.
      if (const json::Value* params = Member(m->message, "params"); params && Member(*params, "id")) {
        json::Value id = IdOf(*params);
        cancel(pending, id);
        box->Cancel(id);
      }
      continue;
    }
    pending.push_back(std::move(e));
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
  auto box = std::make_shared<inbox>();
  std::mutex writing;
  auto send = [&](const json::Value& v) {
    std::string frame = Frame(json::write(v));
    std::lock_guard l(writing);
    std::fwrite(frame.data(), 1, frame.size(), out);
  };
  auto post = [box](event e) {
    std::vector<event> one;
    one.push_back(std::move(e));
    box->Push(one);
  };
  // The reader may stay blocked in a read after exit; it owns what it uses.
  std::thread(readLoop, in, box).detach();
  server srv(send, post, log, {});
  while (!srv.Done()) {
    bool drained;
    event e = box->Pop(drained);
    srv.Take(std::move(e), drained);
  }
  return srv.Status();
}

}  // namespace quill::lsp
