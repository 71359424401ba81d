// SPDX-License-Identifier: Zlib
// The benchmark program: runs every scenario with its peer in one process and
// prints one summary table as Markdown, ratios first (ratio, target, met?,
// then our time and the peer's), so it can go into the documentation as it
// stands. Google Benchmark's own per-run lines go to stderr with --verbose;
// --benchmark_out still writes JSON.
#include "bench/compare.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

std::vector<TComparison> Rows;

// Keeps each benchmark's time per iteration in nanoseconds: the median of its
// repetitions when there are several, else its single run.
class TTimeCollector : public benchmark::BenchmarkReporter {
public:
  explicit TTimeCollector(bool Verbose) : Verbose(Verbose) {}

  bool ReportContext(const Context& C) override {
    if (Verbose)
      Console.ReportContext(C);
    return true;
  }

  void ReportRuns(const std::vector<Run>& Runs) override {
    if (Verbose)
      Console.ReportRuns(Runs);
    for (const Run& R : Runs) {
      if (R.error_occurred) {
        std::fprintf(stderr, "%s: %s\n", R.benchmark_name().c_str(), R.error_message.c_str());
        Failed = true;
        continue;
      }
      double Ns = R.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(R.time_unit) * 1e9;
      std::string Name = R.run_name.str();
      if (R.run_type == Run::RT_Aggregate) {
        if (R.aggregate_name == "median")
          Median[Name] = Ns;
      } else if (!Single.count(Name)) {
        Single[Name] = Ns;
      }
      if (!Verbose && R.run_type == Run::RT_Iteration)
        std::fprintf(stderr, ".");
    }
  }

  void Finalize() override {
    if (!Verbose)
      std::fprintf(stderr, "\n");
  }

  // The time of Name in nanoseconds, or a negative value when it did not run.
  double Time(const std::string& Name) const {
    if (auto M = Median.find(Name); M != Median.end())
      return M->second;
    if (auto S = Single.find(Name); S != Single.end())
      return S->second;
    return -1;
  }

  bool Failed = false;

private:
  bool Verbose;
  benchmark::ConsoleReporter Console{benchmark::ConsoleReporter::OO_None};
  std::map<std::string, double> Median;
  std::map<std::string, double> Single;
};

std::string FormatTime(double Ns) {
  char Text[32];
  if (Ns < 0)
    return "-";
  if (Ns < 1e3)
    std::snprintf(Text, sizeof Text, "%.0f ns", Ns);
  else if (Ns < 1e6)
    std::snprintf(Text, sizeof Text, "%.1f us", Ns / 1e3);
  else
    std::snprintf(Text, sizeof Text, "%.2f ms", Ns / 1e6);
  return Text;
}

// Prints the summary; false when a row with a target missed it.
bool PrintTable(const TTimeCollector& Times) {
  bool AllMet = true;
  std::printf("| benchmark | ratio | target | met? | ours | peer |\n");
  std::printf("|---|---:|---:|:---:|---:|---:|\n");
  for (const TComparison& C : Rows) {
    double Ours = Times.Time(C.Ours), Peer = Times.Time(C.Peer);
    if (Ours < 0 || Peer < 0)
      continue; // filtered out
    double Ratio = Ours / Peer;
    char RatioText[32], TargetText[32];
    std::snprintf(RatioText, sizeof RatioText, "%.2f x", Ratio);
    std::string Met = "-";
    if (C.Target > 0) {
      std::snprintf(TargetText, sizeof TargetText, "<= %.1f x", C.Target);
      bool Ok = Ratio <= C.Target;
      Met = Ok ? "yes" : "NO";
      AllMet = AllMet && Ok;
    } else {
      std::snprintf(TargetText, sizeof TargetText, "-");
    }
    std::printf("| %s | %s | %s | %s | %s | %s |\n", C.Label.c_str(), RatioText, TargetText,
                Met.c_str(), FormatTime(Ours).c_str(), FormatTime(Peer).c_str());
  }
  return AllMet;
}

} // namespace

void AddComparison(const std::string& Label, const std::string& Ours, const std::string& Peer,
                   double Target) {
  Rows.push_back({Label, Ours, Peer, Target});
}

void Fail(const std::string& Message) {
  std::fprintf(stderr, "tilewalk_bench: %s\n", Message.c_str());
  CloseFrameWindows();
  std::exit(2);
}

int main(int argc, char** argv) {
  bool Verbose = false;
  std::vector<char*> Args;
  for (int I = 0; I < argc; ++I) {
    if (std::strcmp(argv[I], "--verbose") == 0)
      Verbose = true;
    else
      Args.push_back(argv[I]);
  }
  int Count = int(Args.size());
  benchmark::Initialize(&Count, Args.data());
  if (benchmark::ReportUnrecognizedArguments(Count, Args.data()))
    return 2;

  // The scenarios, in the order of the table.
  RegisterFrameBenchmarks();
  RegisterBackgroundBenchmarks();
  RegisterPictureBenchmarks();
  RegisterLevelBenchmarks();

  TTimeCollector Times(Verbose);
  benchmark::RunSpecifiedBenchmarks(&Times);
  CloseFrameWindows();
  benchmark::Shutdown();
  bool AllMet = PrintTable(Times);
  if (Times.Failed)
    return 2;
  return AllMet ? 0 : 1;
}
