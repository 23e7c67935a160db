// The speaker's sound: tone changes stamped with the program's clock become
// square-wave samples at the sample where each change falls.  A sound
// callback fills its buffer ahead of time and at moments of its own; the
// track runs a fixed latency behind the program's clock, so a change made
// while the last buffer was being played is still ahead of the stream when
// the next buffer is filled, and every tone keeps its length to the sample.
#include <cstdlib>

#include "vyn_plat_internal.h"

namespace vynplat {

namespace {

constexpr long long kSecond = 1000000000LL;  // clock units (ns) in a second
constexpr std::int16_t kLevel = 2500;        // a quiet square wave

}  // namespace

void ToneTrack::Start(int rate, int buffer) {
  *this = ToneTrack();
  rate_ = rate > 0 ? rate : 44100;
  const long long period = static_cast<long long>(buffer > 0 ? buffer : 512) * kSecond / rate_;
  latency_ = 2 * period;
  drift_ = period / 2;
}

void ToneTrack::Change(long long at, unsigned hz) {
  if (count_ == kQueue) {  // the stream has stalled: the oldest change goes
    head_ = (head_ + 1) % kQueue;
    --count_;
  }
  queue_[(head_ + count_) % kQueue] = {at, hz};
  ++count_;
}

long long ToneTrack::TimeOf(long long sample) const {
  return anchor_ + static_cast<long long>(static_cast<__int128>(sample) * kSecond / rate_);
}

long long ToneTrack::SampleOf(long long at) const {
  const __int128 d = static_cast<__int128>(at - anchor_) * rate_;
  return static_cast<long long>((d + kSecond / 2) / kSecond);
}

void ToneTrack::Render(long long now, std::int16_t *out, int n) {
  // The buffer should start a latency behind now.  The stream is kept
  // continuous while it stays close to that, and set back on it only while
  // silent, so that no tone is cut or stretched by the move.
  const long long ideal = now - latency_;
  const long long start = TimeOf(pos_);
  if (!started_ || (hz_ == 0 && std::llabs(start - ideal) > drift_)) {
    anchor_ = ideal;
    pos_ = 0;
    started_ = true;
  }
  // A change older than the buffer (the first tone, made before the sound
  // output ran, or a stream that fell behind) is played from the buffer's
  // start, the changes after it keeping their distances.
  if (count_ > 0 && queue_[head_].at < TimeOf(pos_)) {
    anchor_ = queue_[head_].at;
    pos_ = 0;
  }
  for (int i = 0; i < n; ++i, ++pos_) {
    while (count_ > 0 && SampleOf(queue_[head_].at) <= pos_) {
      if (hz_ == 0) phase_ = 0;  // every tone starts its wave the same way
      hz_ = queue_[head_].hz;
      head_ = (head_ + 1) % kQueue;
      --count_;
    }
    if (hz_ == 0) {
      out[i] = 0;
      continue;
    }
    phase_ += static_cast<double>(hz_) / rate_;
    if (phase_ >= 1.0) phase_ -= static_cast<long long>(phase_);
    out[i] = phase_ < 0.5 ? kLevel : static_cast<std::int16_t>(-kLevel);
  }
}

}  // namespace vynplat
