#pragma once
// What the explorer's ratio benchmarks share: repetitions interleaved by
// default, and the median of the per-repetition ratios printed at the end.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace kov::bench {

// benchmark::Initialize with random interleaving of the repetitions unless the
// command line says otherwise; false after reporting unknown arguments.
inline bool initializeInterleaved(int argc, char** argv) {
  std::vector<char*> args(argv, argv + argc);
  std::string interleave = "--benchmark_enable_random_interleaving=true";
  if (std::none_of(args.begin(), args.end(), [](const char* a) {
        return std::string(a).rfind("--benchmark_enable_random_interleaving", 0) == 0;
      }))
    args.insert(args.begin() + 1, interleave.data());
  int count = static_cast<int>(args.size());
  args.push_back(nullptr);
  benchmark::Initialize(&count, args.data());
  return !benchmark::ReportUnrecognizedArguments(count, args.data());
}

// One line: the median of the ratios, their number and range; nothing without any.
inline void printMedianRatio(const char* what, std::vector<double> ratios) {
  if (ratios.empty()) return;
  std::sort(ratios.begin(), ratios.end());
  const size_t n = ratios.size();
  const double median = n % 2 ? ratios[n / 2] : (ratios[n / 2 - 1] + ratios[n / 2]) / 2;
  std::printf("%s: median ratio %.3f over %zu repetitions (min %.3f, max %.3f)\n", what, median, n, ratios.front(),
              ratios.back());
}

// Keeps the "ratio" counter of each repetition (benchmarks that time the floor
// and the candidate in one iteration) and prints their median and range.
class RatioCounterReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& r : runs)
      if (r.run_type == Run::RT_Iteration && !r.error_occurred)
        if (auto c = r.counters.find("ratio"); c != r.counters.end())
          ratios_[r.run_name.function_name + (r.run_name.args.empty() ? "" : "/" + r.run_name.args)].push_back(
              c->second.value);
  }
  // `name`: the function's name, with "/<args>" for a benchmark with arguments.
  void printRatio(const char* what, const std::string& name) const {
    auto found = ratios_.find(name);
    if (found == ratios_.end() || found->second.empty()) return;
    printMedianRatio(what, found->second);
  }

 private:
  std::map<std::string, std::vector<double>> ratios_;
};

}  // namespace kov::bench
