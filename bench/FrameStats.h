#pragma once
// Frame-time statistics of the frame benchmarks: the 50th and 99th percentiles of one run's
// samples, reported as counters, and each measured run's ratios to the median of the baseline
// runs made before it in the same process (the baseline is registered first).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace frame_stats {

struct Percentiles {
  double p50 = 0.0;
  double p99 = 0.0;
};

// Nearest-rank percentiles of a non-empty run.
inline Percentiles Of(std::vector<double> samples) {
  std::sort(samples.begin(), samples.end());
  const size_t n = samples.size();
  const auto rank = [n](double q) {
    size_t r = static_cast<size_t>(std::ceil(q * static_cast<double>(n)));
    return std::clamp<size_t>(r, 1, n) - 1;
  };
  return {samples[rank(0.50)], samples[rank(0.99)]};
}

inline double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}

class BaselineRatios {
 public:
  // Reports the run's p50 and p99 in microseconds; a baseline run is kept, a measured run gets
  // "p50_ratio" and "p99_ratio" against the baselines so far.
  void Report(benchmark::State& state, const std::vector<double>& samples, bool baseline) {
    const Percentiles p = Of(samples);
    state.counters["p50_us"] = p.p50 * 1e6;
    state.counters["p99_us"] = p.p99 * 1e6;
    if (baseline) {
      m_baselines.push_back(p);
      return;
    }
    if (m_baselines.empty()) return;
    std::vector<double> p50s, p99s;
    for (const Percentiles& b : m_baselines) {
      p50s.push_back(b.p50);
      p99s.push_back(b.p99);
    }
    state.counters["p50_ratio"] = p.p50 / Median(p50s);
    state.counters["p99_ratio"] = p.p99 / Median(p99s);
  }

 private:
  std::vector<Percentiles> m_baselines;
};

}  // namespace frame_stats
