// Checked, zero-filled working storage for BENDGRID's modules.
//
// vyn_Scratch<N> is an array of doubles: the lines and meshes the program
// works on are small, so up to N values live inside the object (no allocation
// on the warp's per-line path); longer ones come from the heap.  A failed
// allocation is reported as a null data(), and vyn_MakeZeroed as a null
// pointer, never as an exception.
#ifndef VYN_SCRATCH_H
#define VYN_SCRATCH_H

#include <algorithm>
#include <cstddef>
#include <memory>
#include <new>
#include <vector>

/// A value-initialised (zero-filled) T on the heap, or null when memory is short.
template <class T>
std::unique_ptr<T> vyn_MakeZeroed() {
  try {
    return std::make_unique<T>();
  } catch (const std::bad_alloc &) {
    return nullptr;
  }
}

template <std::size_t N>
class vyn_Scratch {
 public:
  explicit vyn_Scratch(std::size_t n) {
    if (n <= N) {
      std::fill_n(small_, n, 0.0);
      data_ = small_;
      return;
    }
    try {
      big_.assign(n, 0.0);
      data_ = big_.data();
    } catch (const std::bad_alloc &) {
      data_ = nullptr;
    }
  }
  vyn_Scratch(const vyn_Scratch &) = delete;
  vyn_Scratch &operator=(const vyn_Scratch &) = delete;

  /// The n values, or null when they could not be allocated.
  double *data() { return data_; }

 private:
  double small_[N];
  std::vector<double> big_;
  double *data_ = nullptr;
};

#endif
