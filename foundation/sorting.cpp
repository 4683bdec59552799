#include "foundation/sorting.h"

#include <algorithm>
#include <cstring>

void QuickSort(std::int32_t first, std::int32_t end, const QuickSortCompare& compare, const QuickSortSwap& swap) {
  while (end - first > 1) {
    std::int32_t i = first;
    std::int32_t j = end;
    for (;;) {
      do {
        ++i;
      } while (i < end && compare(i, first) < 0);
      do {
        --j;
      } while (j > first && compare(j, first) > 0);
      if (i >= j) break;
      swap(i, j);
    }
    if (j == first) {
      ++first;  // the pivot is the smallest item
      continue;
    }
    swap(first, j);
    if (j - first < end - j - 1) {
      QuickSort(first, j, compare, swap);
      first = j + 1;
    } else {
      QuickSort(j + 1, end, compare, swap);
      end = j;
    }
  }
}

namespace {

constexpr std::size_t kElement = 4;

// The record-number sort: elements are 4 bytes at any alignment, so they move by memcpy.
class RecordNumberSorter {
 public:
  explicit RecordNumberSorter(const SortKeyContext* context) : mContext(context) {}

  void Sort(unsigned char* a, std::size_t n) {
    for (;;) {
      if (n < 7) {
        InsertionSort(a, n);
        return;
      }
      unsigned char* pm = At(a, n / 2);
      if (n > 7) {
        unsigned char* pl = a;
        unsigned char* pn = At(a, n - 1);
        if (n > 40) {
          std::size_t d = n / 8;
          pl = Median(pl, At(pl, d), At(pl, 2 * d));
          pm = Median(pm - d * kElement, pm, At(pm, d));
          pn = Median(pn - 2 * d * kElement, pn - d * kElement, pn);
        }
        pm = Median(pl, pm, pn);
      }
      Swap(a, pm);
      unsigned char* pa = At(a, 1);
      unsigned char* pb = pa;
      unsigned char* pc = At(a, n - 1);
      unsigned char* pd = pc;
      bool swapped = false;
      for (;;) {
        int c;
        while (pb <= pc && (c = Compare(pb, a)) <= 0) {
          if (c == 0) {
            swapped = true;
            Swap(pa, pb);
            pa += kElement;
          }
          pb += kElement;
        }
        while (pb <= pc && (c = Compare(pc, a)) >= 0) {
          if (c == 0) {
            swapped = true;
            Swap(pc, pd);
            pd -= kElement;
          }
          pc -= kElement;
        }
        if (pb > pc) break;
        Swap(pb, pc);
        swapped = true;
        pb += kElement;
        pc -= kElement;
      }
      if (!swapped) {
        InsertionSort(a, n);
        return;
      }
      unsigned char* pn = At(a, n);
      std::size_t r = std::min<std::size_t>(pa - a, pb - pa);
      SwapRange(a, pb - r, r);
      r = std::min<std::size_t>(pd - pc, pn - pd - kElement);
      SwapRange(pb, pn - r, r);
      if ((r = pb - pa) > kElement) Sort(a, r / kElement);
      if ((r = pd - pc) <= kElement) return;
      a = pn - r;  // the right part by iteration, keeping the stack small
      n = r / kElement;
    }
  }

 private:
  static unsigned char* At(unsigned char* a, std::size_t i) { return a + i * kElement; }

  int Compare(const unsigned char* x, const unsigned char* y) const { return CompareSortKeys(mContext, x, y); }

  static void Swap(unsigned char* x, unsigned char* y) {
    unsigned char t[kElement];
    std::memcpy(t, x, kElement);
    std::memcpy(x, y, kElement);
    std::memcpy(y, t, kElement);
  }

  // Exchanges the byte ranges [x, x + bytes) and [y, y + bytes).
  static void SwapRange(unsigned char* x, unsigned char* y, std::size_t bytes) {
    for (std::size_t i = 0; i < bytes; i += kElement) Swap(x + i, y + i);
  }

  unsigned char* Median(unsigned char* x, unsigned char* y, unsigned char* z) const {
    if (Compare(x, y) < 0) return Compare(y, z) < 0 ? y : (Compare(x, z) < 0 ? z : x);
    return Compare(y, z) > 0 ? y : (Compare(x, z) < 0 ? x : z);
  }

  void InsertionSort(unsigned char* a, std::size_t n) const {
    for (unsigned char* pm = At(a, 1); pm < At(a, n); pm += kElement) {
      for (unsigned char* pl = pm; pl > a && Compare(pl - kElement, pl) > 0; pl -= kElement) Swap(pl, pl - kElement);
    }
  }

  const SortKeyContext* mContext;
};

}  // namespace

void SortRecordNumbers(void* base, std::size_t n, const SortKeyContext* context) {
  if (n < 2) return;
  RecordNumberSorter(context).Sort(static_cast<unsigned char*>(base), n);
}
