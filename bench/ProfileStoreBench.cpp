// Write latency of the profile store on a real file, as the frame thread sees it.
//
// Targets: over writes paced like frames, a write under 30 us at p50 and 0.2 ms at
// p99.9, and none over 2 ms; the log under 4 MB even under back-to-back writes.
// Two patterns: back-to-back writes (the worst case for the committer keeping up and
// for the log's size), and bursts of writes with frame-like gaps (the game's pattern).
// Each run also prints the machine's load average before and after it, and a run of
// the same pattern timing nothing ("clock only") shows how much of the tail is the
// machine itself (a busy machine takes the CPU away from any thread for milliseconds).
//
// Usage: tr_bench_store [writes]   (default 10000)

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/store/ProfileStore.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr double kStallMicros = 2000.0;
constexpr int kWarmUpWrites = 200;
constexpr int kKeys = 64;
constexpr int kWritesPerFrame = 8;
constexpr auto kFrameGap = std::chrono::milliseconds(2);

// Nearest-rank percentile of an ascending, non-empty sample.
[[nodiscard]] double percentile(const std::vector<double>& sorted, double fraction) {
  const auto rank = static_cast<std::size_t>(std::ceil(fraction * static_cast<double>(sorted.size())));
  return sorted[std::clamp<std::size_t>(rank, 1, sorted.size()) - 1];
}

// The 1-minute load average, or -1 where it cannot be read.
[[nodiscard]] double load_average() {
  std::ifstream in("/proc/loadavg");
  double load = -1.0;
  in >> load;
  return load;
}

[[nodiscard]] std::uintmax_t size_of(const fs::path& file) {
  std::error_code ec;
  const std::uintmax_t size = fs::file_size(file, ec);
  return ec ? 0 : size;
}

class Bench {
 public:
  explicit Bench(const fs::path& file) : store_(file), wal_(fs::path(file) += "-wal") {
    for (int i = 0; i < kKeys; ++i) {
      keys_.push_back("stats/route-" + std::to_string(i));
    }
  }

  [[nodiscard]] bool on_disk() const { return store_.file() != ":memory:"; }

  // Times `write(store, key, i)` for i in [0, count), each call on its own; with
  // `paced`, sleeps a frame gap after every kWritesPerFrame writes.
  template <class Write>
  void run(const char* name, int count, bool paced, Write write) {
    std::vector<double> micros;
    micros.reserve(static_cast<std::size_t>(count));
    std::uintmax_t largest_log = 0;
    const double load_before = load_average();
    for (int i = 0; i < count; ++i) {
      const std::string& key = keys_[static_cast<std::size_t>(i % kKeys)];
      const auto start = Clock::now();
      write(store_, key, i);
      const auto end = Clock::now();
      micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
      if ((i + 1) % kWritesPerFrame == 0) {
        largest_log = std::max(largest_log, size_of(wal_));
        if (paced) {
          std::this_thread::sleep_for(kFrameGap);
        }
      }
    }
    largest_log = std::max(largest_log, size_of(wal_));
    std::sort(micros.begin(), micros.end());
    const auto over = [&](double limit) {
      return std::count_if(micros.begin(), micros.end(), [limit](double us) { return us > limit; });
    };
    std::printf(
        "%-24s n=%zu  p50=%6.1f us  p99=%6.1f us  p99.9=%6.1f us  max=%7.1f us  over 0.2 ms: %td  over 2 ms: %td"
        "  log up to %.2f MB  load %.1f -> %.1f\n",
        name, micros.size(), percentile(micros, 0.50), percentile(micros, 0.99), percentile(micros, 0.999),
        micros.back(), over(200.0), over(kStallMicros), static_cast<double>(largest_log) / 1e6, load_before,
        load_average());
  }

  void timed_checkpoint() {
    const auto start = Clock::now();
    store_.checkpoint();
    std::printf("%-24s %.1f ms\n", "checkpoint()",
                std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }

 private:
  tr::ProfileStore store_;
  fs::path wal_;
  std::vector<std::string> keys_;
};

}  // namespace

int main(int argc, char** argv) {
  const int writes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10000;

  std::error_code ec;
  const fs::path base = fs::temp_directory_path(ec);
  if (ec) {
    std::fprintf(stderr, "no temp folder: %s\n", ec.message().c_str());
    return 1;
  }
  const fs::path dir = base / ("tr_bench_store_" + std::to_string(Clock::now().time_since_epoch().count()));
  int status = 0;
  {
    Bench bench(dir / "profile.db");
    if (!bench.on_disk()) {
      std::fprintf(stderr, "the store fell back to memory; nothing to measure\n");
      status = 1;
    } else {
      const auto set_int = [](tr::ProfileStore& store, const std::string& key, int i) { store.set_int(key, i); };
      const auto add_int = [](tr::ProfileStore& store, const std::string& key, int) { (void)store.add_int(key, 1); };
      const auto set_string = [](tr::ProfileStore& store, const std::string& key, int i) {
        store.set_string(key, "route " + std::to_string(i));
      };
      const auto nothing = [](tr::ProfileStore&, const std::string&, int) {};
      bench.run("warm-up", kWarmUpWrites, false, set_int);
      bench.run("clock only, in frames", writes, true, nothing);
      bench.timed_checkpoint();
      bench.run("set_int back-to-back", writes, false, set_int);
      bench.run("add_int back-to-back", writes, false, add_int);
      bench.run("set_string back-to-back", writes, false, set_string);
      bench.timed_checkpoint();
      bench.run("set_int in frames", writes, true, set_int);
      bench.timed_checkpoint();
    }
  }
  fs::remove_all(dir, ec);
  return status;
}
