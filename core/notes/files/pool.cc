// Work in order: batches taken under one lock and announced under it when
// finished, so that a hand-over costs the threads a lock and, only when one
// of them sleeps, a wake-up. The calling thread is one of the workers: it
// emits what is ready between its batches, and sleeps only when the batch
// it must emit next is still in another thread's hands.
#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "core/notes/files/files.h"

namespace quill::files {

void runInOrder(size_t n, unsigned jobs, const std::function<void(size_t i)>& work,
                const std::function<void(size_t i)>& emit) {
  if (jobs <= 1 || n <= 1) {
    for (size_t i = 0; i < n; i++) {
      work(i);
      emit(i);
    }
    return;
  }
  // Sixteen batches a thread at least, where n allows: the last batches
  // to finish then hold the others up little.
  const size_t batch = std::clamp<size_t>(n / (size_t{jobs} * 16), 1, batchMost);
  const size_t batches = (n + batch - 1) / batch;
  const size_t ahead = 2 * size_t{jobs};
  auto workBatch = [&](size_t b) {
    for (size_t i = b * batch, end = std::min(n, i + batch); i < end; i++) work(i);
  };
  std::mutex m;
  std::condition_variable toWork, toEmit;
  size_t next = 0;     // the next batch to take
  size_t emitted = 0;  // batches emitted
  std::vector<char> finished(batches, 0);
  auto mayTake = [&] { return next < batches && next < emitted + ahead; };
  auto worker = [&] {
    for (;;) {
      size_t b;
      {
        std::unique_lock lock(m);
        toWork.wait(lock, [&] { return next >= batches || mayTake(); });
        if (next >= batches) return;
        b = next++;
      }
      workBatch(b);
      bool awaited;
      {
        std::lock_guard lock(m);
        finished[b] = 1;
        awaited = b == emitted;
      }
      if (awaited) toEmit.notify_one();
    }
  };
  std::vector<std::jthread> pool;
  for (size_t j = 1; j < std::min<size_t>(jobs, batches); j++) pool.emplace_back(worker);
  std::unique_lock lock(m);
  while (emitted < batches) {
    if (finished[emitted]) {
      size_t b = emitted;
      lock.unlock();
      for (size_t i = b * batch, end = std::min(n, i + batch); i < end; i++) emit(i);
      lock.lock();
      emitted = b + 1;
      toWork.notify_all();
    } else if (mayTake()) {
      size_t b = next++;
      lock.unlock();
      workBatch(b);
      lock.lock();
      finished[b] = 1;
    } else {
      toEmit.wait(lock, [&] { return finished[emitted] != 0; });
    }
  }
}

}  // namespace quill::files
