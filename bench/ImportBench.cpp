// Importing an exchange file of many records and saving the result: time per record should stay
// flat from 10,000 to 100,000 records.
#include "exchange/ImportReport.h"
#include "image/TavImage.h"
#include "registry/TagsRegistry.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::string KeywordRecords(int64_t count)
{
    std::string records;
    for (int64_t i = 0; i < count; ++i)
        records += "\"/Iptc/Application/Keywords\", \"keyword " + std::to_string(i) + "\"\r\n";
    return records;
}

void ImportAndSaveKeywords(benchmark::State& state)
{
    TAVLib::CTagsRegistryServer registry;
    TAVLib::BuildTagRegistry(registry);
    const std::string file = (std::filesystem::temp_directory_path() / "tagrove-bench-keywords.txt").string();
    std::ofstream(file, std::ios::binary) << KeywordRecords(state.range(0));
    for (auto _ : state) {
        const TAVLib::CTavImagePtr image = TAVLib::OpenImage(TAGROVE_EXAMPLE_PHOTO);
        if (!image || TAVLib::Failed(image->Load())) {
            state.SkipWithError("the photo does not load");
            break;
        }
        TAVLib::TavImportReport report;
        image->ImportCsv(file, nullptr, &report);
        // The engine spreads the keywords over as many Photoshop segments as they need.
        std::vector<uint8_t> bytes;
        benchmark::DoNotOptimize(image->SaveToMemory(bytes));
    }
    std::filesystem::remove(file);
    state.SetComplexityN(state.range(0));
}

} // namespace

BENCHMARK(ImportAndSaveKeywords)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
