// Kernel tables timed per kernel per CPU level: `kBlocks` calls per iteration over one
// Inputs, registered as PREFIX/KERNEL/LEVEL for every level the processor has.
#pragma once

#include <benchmark/benchmark.h>

#include <functional>
#include <span>
#include <string>
#include <utility>

#include "player/codec/cpu_features.h"

namespace vx::bench {

template <typename Table, typename Inputs>
using KernelRun = std::function<void(const Table&, Inputs&, int block)>;

template <typename Table, typename Inputs>
void RegisterKernels(const char* prefix, const Table& (*table_at)(CpuLevel), int blocks,
                     std::span<const std::pair<const char*, KernelRun<Table, Inputs>>> kernels) {
  for (const auto& [name, run] : kernels) {
    for (CpuLevel level : kCpuLevels) {
      if (level > DetectedCpuLevel()) continue;
      const std::string title = std::string(prefix) + "/" + name + "/" + CpuLevelName(level);
      benchmark::RegisterBenchmark(
          title.c_str(), [table_at, blocks, run = run, level](benchmark::State& state) {
            const Table& table = table_at(level);
            Inputs inputs;
            for (auto _ : state) {
              for (int i = 0; i < blocks; ++i) run(table, inputs, i);
              benchmark::ClobberMemory();
            }
            state.SetItemsProcessed(state.iterations() * blocks);  // blocks per second
          });
    }
  }
}

}  // namespace vx::bench
