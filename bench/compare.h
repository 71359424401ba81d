// SPDX-License-Identifier: Zlib
// The benchmarks' shared table: every scenario registers its benchmarks with
// Google Benchmark and names the pairs (ours, peer) that the summary compares.
#pragma once

#include <string>
#include <vector>

// One row of the summary: the time of benchmark Ours over that of Peer, and
// the largest ratio we accept (0: shown for information, no target).
struct TComparison {
  std::string Label;
  std::string Ours;
  std::string Peer;
  double Target = 0;
};

// Adds a row to the summary table, in the order the rows are printed.
void AddComparison(const std::string& Label, const std::string& Ours, const std::string& Peer,
                   double Target);

// Stops the run with Message on stderr: a benchmark whose input or result is
// wrong must not print a ratio.
[[noreturn]] void Fail(const std::string& Message);

// Closes the frame benchmarks' windows and their SDL2 backend, before the
// program ends (the backend's signal watcher must end before the program's
// statics go).
void CloseFrameWindows();

// Registration of each scenario's benchmarks and rows (one file each).
void RegisterFrameBenchmarks();
void RegisterBackgroundBenchmarks();
void RegisterPictureBenchmarks();
void RegisterLevelBenchmarks();

// A folder of this run's own, removed when the program ends, for the input
// files the benchmarks write.
std::string ScratchDir();
