// The line diff: Myers' algorithm in linear space, bounded so that texts
// with little in common still cost near-linear time.
#include "core/text/linediff.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <functional>
#include <limits>

namespace text {

std::vector<std::string_view> splitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    size_t end = text.find('\n');
    size_t len = end == std::string_view::npos ? text.size() : end + 1;
    lines.push_back(text.substr(0, len));
    text.remove_prefix(len);
  }
  return lines;
}

namespace {

// Which lines of each side the edit deletes or inserts. Both flag arrays
// have a false entry before the first line and after the last, so that
// runs of changes can be scanned without bounds checks.
struct edit {
  std::vector<char> delBuf, insBuf;
  char* del;  // del[i]: line i of before is deleted
  char* ins;  // ins[j]: line j of after is inserted

  edit(size_t n, size_t m)
      : delBuf(n + 2), insBuf(m + 2), del(delBuf.data() + 1), ins(insBuf.data() + 1) {}
  // Moving keeps the buffers and so the pointers into them; copying would not.
  edit(edit&&) = default;
  edit(const edit&) = delete;
};

// Finds a shortest edit between two sequences of line numbers with Myers'
// O(ND) algorithm in linear space: a search from both ends finds the middle
// snake of an optimal path, and the parts before and after it are solved
// the same way. Each search gives up after `limit` steps (unless the part
// is known to be cheap) and splits at the point that got furthest, which
// bounds the work on texts that have little in common.
class myers {
 public:
  myers(const std::vector<uint32_t>& x, const std::vector<uint32_t>& y, ptrdiff_t limit,
        char* xChanged, char* yChanged)
      : x_(x), y_(y), limit_(limit), xChanged_(xChanged), yChanged_(yChanged) {
    size_t diagonals = x.size() + y.size() + 3;
    fwd_.resize(diagonals);
    bwd_.resize(diagonals);
    // Diagonal k = x - y runs from -|y| to |x|; one more on each side holds
    // a sentinel.
    shift_ = static_cast<ptrdiff_t>(y.size()) + 1;
  }

  void run() { compare(0, std::ssize(x_), 0, std::ssize(y_), false); }

 private:
  struct split {
    ptrdiff_t x, y;
    bool loCheap, hiCheap;  // whether each half is known to be cheap
  };

  ptrdiff_t& fwd(ptrdiff_t k) { return fwd_[k + shift_]; }
  ptrdiff_t& bwd(ptrdiff_t k) { return bwd_[k + shift_]; }

  void compare(ptrdiff_t x0, ptrdiff_t x1, ptrdiff_t y0, ptrdiff_t y1, bool cheap) {
    // The upper half is done in this loop, the lower by recursion, which
    // keeps the depth small even when every split is lopsided.
    for (;;) {
      while (x0 < x1 && y0 < y1 && x_[x0] == y_[y0]) ++x0, ++y0;
      while (x0 < x1 && y0 < y1 && x_[x1 - 1] == y_[y1 - 1]) --x1, --y1;
      if (x0 == x1 || y0 == y1) {
        std::fill(yChanged_ + y0, yChanged_ + y1, 1);
        std::fill(xChanged_ + x0, xChanged_ + x1, 1);
        return;
      }
      split s = middle(x0, x1, y0, y1, cheap);
      compare(x0, s.x, y0, s.y, s.loCheap);
      x0 = s.x;
      y0 = s.y;
      cheap = s.hiCheap;
    }
  }

  // The middle of an optimal path from (x0, y0) to (x1, y1), or, past the
  // step limit, the point of either search that got furthest.
  split middle(ptrdiff_t x0, ptrdiff_t x1, ptrdiff_t y0, ptrdiff_t y1, bool cheap) {
    const ptrdiff_t kMin = x0 - y1, kMax = x1 - y0;
    const ptrdiff_t fMid = x0 - y0, bMid = x1 - y1;
    ptrdiff_t fLo = fMid, fHi = fMid, bLo = bMid, bHi = bMid;
    // The paths meet on a forward step when the corners' diagonals differ
    // by an odd number, else on a backward step.
    const bool odd = (fMid - bMid) & 1;
    constexpr ptrdiff_t none = std::numeric_limits<ptrdiff_t>::max();
    fwd(fMid) = x0;
    bwd(bMid) = x1;
    for (ptrdiff_t cost = 1;; ++cost) {
      // Each step widens the diagonals searched by one on each side, or,
      // at the edge of the box, narrows them to keep their parity.
      if (fLo > kMin)
        fwd(--fLo - 1) = -1;
      else
        ++fLo;
      if (fHi < kMax)
        fwd(++fHi + 1) = -1;
      else
        --fHi;
      for (ptrdiff_t k = fHi; k >= fLo; k -= 2) {
        ptrdiff_t below = fwd(k - 1), above = fwd(k + 1);
        ptrdiff_t x = below < above ? above : below + 1;
        ptrdiff_t y = x - k;
        while (x < x1 && y < y1 && x_[x] == y_[y]) ++x, ++y;
        fwd(k) = x;
        if (odd && bLo <= k && k <= bHi && bwd(k) <= x) return {x, y, true, true};
      }
      if (bLo > kMin)
        bwd(--bLo - 1) = none;
      else
        ++bLo;
      if (bHi < kMax)
        bwd(++bHi + 1) = none;
      else
        --bHi;
      for (ptrdiff_t k = bHi; k >= bLo; k -= 2) {
        ptrdiff_t below = bwd(k - 1), above = bwd(k + 1);
        ptrdiff_t x = below < above ? below : above - 1;
        ptrdiff_t y = x - k;
        while (x > x0 && y > y0 && x_[x - 1] == y_[y - 1]) --x, --y;
        bwd(k) = x;
        if (!odd && fLo <= k && k <= fHi && x <= fwd(k)) return {x, y, true, true};
      }
      if (cheap || cost < limit_) continue;

      // Too costly: take whichever search got further from its corner,
      // measured in lines of both sides together.
      ptrdiff_t fBest = -1, fX = 0;
      for (ptrdiff_t k = fHi; k >= fLo; k -= 2) {
        ptrdiff_t x = std::min(fwd(k), x1), y = x - k;
        if (y > y1) x = y1 + k, y = y1;
        if (x + y > fBest) fBest = x + y, fX = x;
      }
      ptrdiff_t bBest = none, bX = 0;
      for (ptrdiff_t k = bHi; k >= bLo; k -= 2) {
        ptrdiff_t x = std::max(x0, bwd(k)), y = x - k;
        if (y < y0) x = y0 + k, y = y0;
        if (x + y < bBest) bBest = x + y, bX = x;
      }
      // The part a search covered costs at most `cost`: cheap to redo.
      if ((x1 + y1) - bBest < fBest - (x0 + y0)) return {fX, fBest - fX, true, false};
      return {bX, bBest - bX, false, true};
    }
  }

  const std::vector<uint32_t>& x_;
  const std::vector<uint32_t>& y_;
  ptrdiff_t limit_;
  char* xChanged_;
  char* yChanged_;
  std::vector<ptrdiff_t> fwd_, bwd_;
  ptrdiff_t shift_;
};

// Slides each run of changed lines on one side to a canonical place among
// the equal placements: up to merge with the run before it, down to merge
// with the run after it, then as far down as it goes, unless it can end
// where a run of the other side ends, so that a deletion and an insertion
// show as one change. `ids` are the side's lines, `changed` its flags,
// `other` the flags of the other side.
void slideRuns(const std::vector<uint32_t>& ids, char* changed, const char* other) {
  const ptrdiff_t n = std::ssize(ids);
  // j follows i on the other side: the unchanged line of the other side
  // paired with the unchanged line i.
  ptrdiff_t i = 0, j = 0;
  for (;;) {
    for (; i < n && !changed[i]; ++i, ++j)
      while (other[j]) ++j;
    if (i == n) return;
    ptrdiff_t start = i;
    while (changed[i]) ++i;
    while (other[j]) ++j;
    ptrdiff_t aligned;  // an end of the run at which the other side's run ends, or n
    ptrdiff_t length;
    do {
      length = i - start;
      while (start > 0 && ids[start - 1] == ids[i - 1]) {
        changed[--start] = 1;
        changed[--i] = 0;
        while (changed[start - 1]) --start;
        while (other[--j]) {
        }
      }
      aligned = other[j - 1] ? i : n;
      while (i < n && ids[start] == ids[i]) {
        changed[start++] = 0;
        changed[i++] = 1;
        while (changed[i]) ++i;
        while (other[++j]) aligned = i;
      }
    } while (length != i - start);
    while (aligned < i) {
      changed[--start] = 1;
      changed[--i] = 0;
      while (other[--j]) {
      }
    }
  }
}

// Lines as numbers, equal for equal lines, so that comparing two is one
// instruction, and how many lines of each side every number has.
struct numberedLines {
  std::vector<uint32_t> a, b;
  std::vector<std::array<uint32_t, 2>> counts;
};

numberedLines numberLines(std::span<const std::string_view> a,
                          std::span<const std::string_view> b) {
  // Open addressing on one array: a note of a million distinct lines
  // should not cost a million allocations.
  numberedLines out;
  std::vector<std::string_view> firstOf;  // a line of each number
  std::vector<uint32_t> slots(std::bit_ceil(2 * (a.size() + b.size()) + 2), 0);
  const size_t mask = slots.size() - 1;
  std::hash<std::string_view> hash;
  auto number = [&](std::string_view line, int side) {
    size_t at = hash(line) & mask;
    while (slots[at] != 0 && firstOf[slots[at] - 1] != line) at = (at + 1) & mask;
    if (slots[at] == 0) {
      firstOf.push_back(line);
      out.counts.push_back({0, 0});
      slots[at] = static_cast<uint32_t>(firstOf.size());
    }
    ++out.counts[slots[at] - 1][side];
    return slots[at] - 1;
  };
  for (std::string_view line : a) out.a.push_back(number(line, 0));
  for (std::string_view line : b) out.b.push_back(number(line, 1));
  return out;
}

// The lines a short edit from a to b deletes and inserts, each run of them
// in the place diff would give it.
edit findEdit(const numberedLines& lines) {
  const std::vector<uint32_t>& a = lines.a;
  const std::vector<uint32_t>& b = lines.b;
  const ptrdiff_t n = std::ssize(a), m = std::ssize(b);
  edit e(n, m);
  ptrdiff_t lo = 0, aHi = n, bHi = m;
  while (lo < aHi && lo < bHi && a[lo] == b[lo]) ++lo;
  while (aHi > lo && bHi > lo && a[aHi - 1] == b[bHi - 1]) --aHi, --bHi;

  // A line that the other side lacks is a change whatever the rest does;
  // only the others go to the search, which is then often much smaller.
  std::vector<uint32_t> x, y;
  std::vector<ptrdiff_t> xAt, yAt;  // their places in a and b
  for (ptrdiff_t i = lo; i < aHi; ++i) {
    if (lines.counts[a[i]][1] == 0) {
      e.del[i] = 1;
    } else {
      x.push_back(a[i]);
      xAt.push_back(i);
    }
  }
  for (ptrdiff_t j = lo; j < bHi; ++j) {
    if (lines.counts[b[j]][0] == 0) {
      e.ins[j] = 1;
    } else {
      y.push_back(b[j]);
      yAt.push_back(j);
    }
  }
  // Searches give up after 4096 steps, so in notes of up to some 65,000
  // lines an edit of a few thousand lines is found shortest. A search that
  // gives up has taken about the square of the limit in steps to move about
  // the limit's length of lines on, so on long texts that differ throughout
  // the limit comes down to keep the whole work near 2^28 steps (a second
  // or so), down to 64.
  const ptrdiff_t searched = std::ssize(x) + std::ssize(y);
  const ptrdiff_t limit =
      std::clamp<ptrdiff_t>((ptrdiff_t{1} << 28) / std::max<ptrdiff_t>(searched, 1), 64, 4096);
  std::vector<char> xChanged(x.size()), yChanged(y.size());
  myers(x, y, limit, xChanged.data(), yChanged.data()).run();
  for (size_t i = 0; i < x.size(); ++i) e.del[xAt[i]] = xChanged[i];
  for (size_t j = 0; j < y.size(); ++j) e.ins[yAt[j]] = yChanged[j];

  slideRuns(a, e.del, e.ins);
  slideRuns(b, e.ins, e.del);
  return e;
}

std::vector<lineChange> changesOf(const edit& e, ptrdiff_t n, ptrdiff_t m) {
  std::vector<lineChange> changes;
  for (ptrdiff_t i = 0, j = 0; i < n || j < m;) {
    if (i < n && j < m && !e.del[i] && !e.ins[j]) {
      ++i, ++j;
      continue;
    }
    lineChange c{i, i, j, j};
    while (i < n && e.del[i]) ++i;
    while (j < m && e.ins[j]) ++j;
    c.a1 = i;
    c.b1 = j;
    changes.push_back(c);
  }
  return changes;
}

}  // namespace

std::vector<lineChange> lineChanges(std::span<const std::string_view> a,
                                    std::span<const std::string_view> b) {
  return changesOf(findEdit(numberLines(a, b)), std::ssize(a), std::ssize(b));
}

}  // namespace text
