#include "registry/TagsRegistry.h"

#include <benchmark/benchmark.h>

// Every command builds the whole registry once, so its cost is part of every start-up.
static void BuildCompleteRegistry(benchmark::State& state)
{
    for (auto _ : state) {
        TAVLib::CTagsRegistryServer registry;
        TAVLib::BuildTagRegistry(registry);
        benchmark::DoNotOptimize(registry.GetRoot());
    }
}
BENCHMARK(BuildCompleteRegistry)->Unit(benchmark::kMicrosecond);

static void LookUpTagPath(benchmark::State& state)
{
    TAVLib::CTagsRegistryServer registry;
    TAVLib::BuildTagRegistry(registry);
    for (auto _ : state)
        benchmark::DoNotOptimize(registry.GetTagId("/Exif/Photo/ExposureTime"));
}
BENCHMARK(LookUpTagPath);
