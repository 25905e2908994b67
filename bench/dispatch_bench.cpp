// Name matching of the dispatcher against a hash map of the same names, per lookup.
#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "app/command_table.h"

namespace {

// The table's own names in table order, plus one that is meant to match nothing, so the cost of a
// miss is part of the average.
std::vector<std::string> sample_names() {
  std::vector<std::string> names;
  for (const auto& spec : velmora::command_table()) names.emplace_back(spec.name);
  names.emplace_back("not_a_command_at_all");
  return names;
}

void BM_FindCommand(benchmark::State& state) {
  const auto names = sample_names();
  std::size_t i = 0;
  // The index wraps around the list, so successive iterations look up different names and both
  // benchmarks follow the same sequence.
  for (auto _ : state) {
    benchmark::DoNotOptimize(velmora::find_command(names[i++ % names.size()]));
  }
}
BENCHMARK(BM_FindCommand);

void BM_HashMapPeer(benchmark::State& state) {
  const auto names = sample_names();
  // The values point at the table's entries, which therefore have to outlive the map.
  std::unordered_map<std::string_view, const velmora::CommandSpec*> map;
  for (const auto& spec : velmora::command_table()) map.emplace(spec.name, &spec);
  std::size_t i = 0;
  for (auto _ : state) {
    auto it = map.find(names[i++ % names.size()]);
    benchmark::DoNotOptimize(it);
  }
}
BENCHMARK(BM_HashMapPeer);

}  // namespace
