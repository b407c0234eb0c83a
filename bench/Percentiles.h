#pragma once

#include <algorithm>
#include <vector>

namespace tr::bench {

// The median and the 99th percentile of a run's step times.
struct Percentiles {
  double p50;
  double p99;
};

inline Percentiles percentiles(std::vector<double> micros) {
  std::sort(micros.begin(), micros.end());
  return {micros[micros.size() / 2], micros[std::min(micros.size() - 1, micros.size() * 99 / 100)]};
}

}  // namespace tr::bench
