// The choice among a module's kernel sets: the plain code (0) and sets in
// wider registers numbered up to the best the processor has.  The best is
// used from the start; tests choose lower sets to compare them, since all
// give the same bytes.
#ifndef VYN_LANES_H
#define VYN_LANES_H

/// One module's kernel-set choice.
class vyn_LaneChoice {
 public:
  /// best: the widest set the processor has.
  explicit vyn_LaneChoice(int best) : best_(best), use_(best) {}

  /// The widest set the processor has.
  int best() const { return best_; }
  /// The set in use.
  int use() const { return use_; }
  /// Uses lanes when it is 0 to best() (otherwise nothing changes); returns
  /// the set used before.
  int set(int lanes) {
    const int before = use_;
    if (lanes >= 0 && lanes <= best_) use_ = lanes;
    return before;
  }

 private:
  int best_;
  int use_;
};

#endif
