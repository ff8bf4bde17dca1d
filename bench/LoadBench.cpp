/*
 * Times opening one photo and loading its metadata; the registry is built and the file chosen
 * before the timed loop, so neither counts towards the result.
 */
#include "image/TavImage.h"
#include "registry/TagsRegistry.h"

#include <benchmark/benchmark.h>

#include <filesystem>

namespace {

// A real camera JPEG when the sample folder is there, else the example photo.
std::string CameraJpeg()
{
    const std::filesystem::path canon = std::filesystem::path(TAGROVE_SAMPLES) / "cameras/Canon_40D.jpg";
    return std::filesystem::exists(canon) ? canon.string() : TAGROVE_EXAMPLE_PHOTO;
}

void OpenAndLoadCameraJpeg(benchmark::State& state)
{
    TAVLib::CTagsRegistryServer registry;
    TAVLib::BuildTagRegistry(registry);
    const std::string path = CameraJpeg();
    state.SetLabel(path);
    for (auto _ : state) {
        TAVLib::CTavImagePtr image = TAVLib::OpenImage(path);
        if (!image || TAVLib::Failed(image->Load())) {
            // A failed load ends the run with an error, so no time is reported for work that was
            // not done.
            state.SkipWithError("the photo does not load");
            break;
        }
        benchmark::DoNotOptimize(image->GetMetadata()->GetEntryCount());
    }
}

} // namespace

BENCHMARK(OpenAndLoadCameraJpeg)->Unit(benchmark::kMicrosecond);
