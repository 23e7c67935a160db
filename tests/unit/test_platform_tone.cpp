// The speaker's sample stream: clicks made at moments of the program's clock,
// rendered by a sound callback that runs at moments of its own, each come out
// once, for their length, as far apart as they were made.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "vyn_plat_internal.h"

namespace {

constexpr long long kMs = 1000000;  // clock units (ns)
constexpr int kRate = 44100, kBuffer = 512;

struct Burst {
  long long start;  ///< first sample
  long long length;
};

// The runs of non-zero samples (the square wave is never 0 while a tone is on).
std::vector<Burst> Bursts(const std::vector<std::int16_t> &s) {
  std::vector<Burst> out;
  for (std::size_t i = 0; i < s.size();) {
    if (s[i] == 0) {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < s.size() && s[j] != 0) ++j;
    out.push_back({static_cast<long long>(i), static_cast<long long>(j - i)});
    i = j;
  }
  return out;
}

struct Case {
  const char *what;
  long long period;      ///< between callbacks, on average
  long long jitter;      ///< each callback up to this much late
  long long first;       ///< first callback after the first click
  long long spacing;     ///< between the clicks' starts
  bool keeps_gaps;       ///< the stream never has to be set back on the callbacks' clock
};

// Clicks of 2 ms at 2000 Hz, started spacing apart from time 0, queued as the
// program makes them; the callback renders a buffer whenever it runs.
std::vector<std::int16_t> Play(const Case &c, int clicks) {
  vynplat::ToneTrack track;
  track.Start(kRate, kBuffer);
  std::mt19937 rng(7);
  std::vector<std::int16_t> out, buf(kBuffer);
  int made = 0;  // changes queued: click k's start is change 2k, its end 2k + 1
  auto change_time = [&](int n) { return (n / 2) * c.spacing + (n % 2) * 2 * kMs; };
  const long long end = change_time(2 * clicks) + 200 * kMs;
  for (long long tick = c.first; tick < end; tick += c.period) {
    const long long now =
        tick + (c.jitter > 0 ? static_cast<long long>(rng() % static_cast<unsigned>(c.jitter)) : 0);
    for (; made < 2 * clicks && change_time(made) <= now; ++made)
      track.Change(change_time(made), made % 2 == 0 ? 2000 : 0);
    track.Render(now, buf.data(), kBuffer);
    out.insert(out.end(), buf.begin(), buf.end());
  }
  return out;
}

TEST(SpeakerTrack, EveryClickIsHeardForItsLengthAtItsDistance) {
  const long long buffer_time = kBuffer * 1000LL * kMs / kRate;  // 11.6 ms
  const Case cases[] = {
      {"callbacks on time", buffer_time, 0, 1 * kMs, 60 * kMs, true},
      {"clicks closer than a buffer", buffer_time, 0, 1 * kMs, 5 * kMs, true},
      {"callbacks at uneven moments", buffer_time, 4 * kMs, 2 * kMs, 23 * kMs, true},
      // Here silences are shortened or lengthened to keep the latency.
      {"a sound output that starts late", buffer_time, 0, 150 * kMs, 60 * kMs, false},
      {"callbacks ahead of the stream", 11 * kMs, 0, 3 * kMs, 37 * kMs, false},
      {"callbacks behind the stream", 13 * kMs, 0, 3 * kMs, 37 * kMs, false},
  };
  constexpr int kClicks = 40;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<Burst> b = Bursts(Play(c, kClicks));
    ASSERT_EQ(b.size(), static_cast<std::size_t>(kClicks));
    const double per_ms = kRate / 1000.0;
    for (int k = 0; k < kClicks; ++k) {
      SCOPED_TRACE(k);
      // 2 ms is 88.2 samples: 88 or 89 between two rounded sample positions.
      EXPECT_GE(b[k].length, 88);
      EXPECT_LE(b[k].length, 89);
      if (c.keeps_gaps && k > 0) {
        const double gap = static_cast<double>(b[k].start - b[k - 1].start);
        EXPECT_NEAR(gap, static_cast<double>(c.spacing / kMs) * per_ms, 1.0);
      }
    }
  }
}

TEST(SpeakerTrack, AStalledStreamKeepsTheNewestChanges) {
  vynplat::ToneTrack track;
  track.Start(kRate, kBuffer);
  // Far more changes than the queue holds before anything is rendered; the
  // last one switches the tone on, and on it stays.
  for (int i = 0; i <= 10000; ++i) track.Change(i * kMs, i % 2 == 0 ? 2000 : 0);
  std::vector<std::int16_t> buf(kBuffer * 100);
  track.Render(10000 * kMs, buf.data(), static_cast<int>(buf.size()));
  const std::vector<Burst> b = Bursts(buf);
  ASSERT_FALSE(b.empty());
  EXPECT_EQ(b.back().start + b.back().length, static_cast<long long>(buf.size()));
}

}  // namespace
