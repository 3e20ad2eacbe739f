// Work in order: batches taken under one lock and announced under it when
// finished, so that a hand-over costs the threads a lock and, only when one
// of them sleeps, a wake-up. The calling thread finds the pieces of work and
// hands them over in batches; it works too, and emits what is ready, between
// batches it finds and, once everything is found, between batches it works.
// It sleeps only when the batch it must emit next is in another thread's
// hands and nothing else is left to do.
#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "core/notes/files/files.h"

namespace quill::files {

namespace {

// Both kinds of work in order: expected is the number of pieces when it is
// known beforehand (0 when not), which sizes the batches from the first.
void run(unsigned jobs, size_t expected,
         const std::function<void(const std::function<void()>& found)>& find,
         const std::function<void(size_t i)>& work, const std::function<void(size_t i)>& emit) {
  if (jobs <= 1) {
    size_t i = 0;
    find([&] {
      work(i);
      emit(i++);
    });
    return;
  }
  const size_t held = heldMost(jobs);
  std::mutex m;
  std::condition_variable toWork, toEmit;
  // Under m: batch b is pieces starts[b] to starts[b + 1] - 1; the calling
  // thread alone adds batches, so it reads starts without the lock.
  std::vector<size_t> starts{0};
  std::vector<char> finished;
  size_t next = 0;     // the next batch to take
  size_t emitted = 0;  // batches emitted
  bool finding = true;
  // The calling thread's own.
  size_t found = 0;          // pieces found
  size_t emittedPieces = 0;  // pieces emitted: starts[emitted]

  auto batches = [&] { return starts.size() - 1; };
  // With lock (the caller's, on m) held: takes the next batch, works it
  // without the lock, and marks it finished; returns its number.
  auto workNext = [&](std::unique_lock<std::mutex>& lock) {
    size_t b = next++;
    size_t from = starts[b], to = starts[b + 1];
    lock.unlock();
    for (size_t i = from; i < to; i++) work(i);
    lock.lock();
    finished[b] = 1;
    return b;
  };
  auto worker = [&] {
    std::unique_lock lock(m);
    for (;;) {
      toWork.wait(lock, [&] { return next < batches() || !finding; });
      if (next >= batches()) return;
      size_t b = workNext(lock);
      if (b == emitted) {
        lock.unlock();
        toEmit.notify_one();
        lock.lock();
      }
    }
  };
  // Declared after what the workers use, so that they are gone first.
  std::vector<std::jthread> pool;
  // One thread for each batch beyond the first, as long as there are jobs
  // for them: a single piece of work starts none.
  auto startWorkers = [&] {
    while (pool.size() + 1 < jobs && pool.size() + 1 < batches()) pool.emplace_back(worker);
  };

  std::unique_lock lock(m, std::defer_lock);
  // With the lock held: emits the finished batches at the front.
  auto emitReady = [&] {
    while (emitted < batches() && finished[emitted]) {
      size_t from = starts[emitted], to = starts[emitted + 1];
      lock.unlock();
      for (size_t i = from; i < to; i++) emit(i);
      lock.lock();
      emitted++;
      emittedPieces = to;
    }
  };
  // With the lock held and a batch not yet emitted: emits, or else works a
  // batch no thread has taken, or else sleeps until the one awaited is done.
  auto advance = [&] {
    if (finished[emitted]) {
      emitReady();
    } else if (next < batches()) {
      workNext(lock);
    } else {
      toEmit.wait(lock, [&] { return finished[emitted] != 0; });
    }
  };
  auto handOver = [&] {
    lock.lock();
    starts.push_back(found);
    finished.push_back(0);
    emitReady();
    lock.unlock();
    toWork.notify_one();
    startWorkers();
  };

  find([&] {
    found++;
    // Sixteen batches a thread at least, where the pieces allow: the last
    // batches to finish then hold the others up little.
    const size_t batch =
        std::clamp<size_t>(std::max(found, expected) / (size_t{jobs} * 16), 1, batchMost);
    if (found - starts.back() >= batch) handOver();
    // Fewer than batchMost pieces wait to be handed over, far fewer than
    // held, so a batch is there to emit, to work or to wait for.
    if (found - emittedPieces >= held) {
      lock.lock();
      while (found - emittedPieces >= held) advance();
      lock.unlock();
    }
  });
  lock.lock();
  if (found > starts.back()) {
    starts.push_back(found);
    finished.push_back(0);
  }
  finding = false;
  lock.unlock();
  toWork.notify_all();
  startWorkers();
  lock.lock();
  while (emitted < batches()) advance();
  lock.unlock();
}

}  // namespace

void runInOrder(size_t n, unsigned jobs, const std::function<void(size_t i)>& work,
                const std::function<void(size_t i)>& emit) {
  run(
      jobs, n,
      [n](const std::function<void()>& found) {
        for (size_t i = 0; i < n; i++) found();
      },
      work, emit);
}

void runInOrderAsFound(unsigned jobs,
                       const std::function<void(const std::function<void()>& found)>& find,
                       const std::function<void(size_t i)>& work,
                       const std::function<void(size_t i)>& emit) {
  run(jobs, 0, find, work, emit);
}

}  // namespace quill::files
