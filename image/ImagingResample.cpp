// Separable bicubic resampling: a row pass into a float buffer, then a column pass.
#include "image/ImagingKit.h"

#include <algorithm>
#include <cmath>

namespace TAVLib {

namespace {

constexpr int Channels = CTavBitmap::BytesPerPixel;

// Keys' cubic convolution kernel with a = -0.5; zero from distance 2 on.
double CubicWeight(double distance)
{
    constexpr double a = -0.5;
    double x = std::fabs(distance);
    if (x < 1)
        return ((a + 2) * x - (a + 3)) * x * x + 1;
    if (x < 2)
        return ((a * x - 5 * a) * x + 8 * a) * x - 4 * a;
    return 0;
}

// For every target position along one axis: the source positions it reads (edge-clamped) and
// their normalised weights, taps per position.
struct AxisPlan {
    int32_t taps = 0;
    std::vector<int32_t> sources;
    std::vector<float> weights;
};

AxisPlan PlanAxis(int32_t sourceSize, int32_t targetSize)
{
    double scale = static_cast<double>(sourceSize) / targetSize;
    // Shrinking stretches the kernel over the source so that no pixel is skipped.
    double stretch = std::max(1.0, scale);
    double reach = 2 * stretch;
    AxisPlan plan;
    plan.taps = static_cast<int32_t>(std::ceil(2 * reach)) + 1;
    plan.sources.resize(static_cast<size_t>(targetSize) * plan.taps);
    plan.weights.resize(plan.sources.size());
    for (int32_t target = 0; target < targetSize; ++target) {
        double centre = (target + 0.5) * scale - 0.5;
        auto first = static_cast<int32_t>(std::floor(centre - reach)) + 1;
        size_t base = static_cast<size_t>(target) * plan.taps;
        double total = 0;
        for (int32_t tap = 0; tap < plan.taps; ++tap) {
            double weight = CubicWeight((first + tap - centre) / stretch);
            plan.sources[base + tap] = std::clamp(first + tap, 0, sourceSize - 1);
            plan.weights[base + tap] = static_cast<float>(weight);
            total += weight;
        }
        for (int32_t tap = 0; tap < plan.taps; ++tap)
            plan.weights[base + tap] = static_cast<float>(plan.weights[base + tap] / total);
    }
    return plan;
}

// Resamples each row of the source to the target width.
std::vector<float> ResampleRows(const CTavBitmap& source, const AxisPlan& plan, int32_t width)
{
    std::vector<float> rows(static_cast<size_t>(width) * source.GetHeight() * Channels);
    for (int32_t y = 0; y < source.GetHeight(); ++y) {
        const uint8_t* sourceRow = source.GetRow(y);
        float* targetRow = rows.data() + static_cast<size_t>(y) * width * Channels;
        for (int32_t x = 0; x < width; ++x) {
            size_t base = static_cast<size_t>(x) * plan.taps;
            float sum[Channels] = {};
            for (int32_t tap = 0; tap < plan.taps; ++tap) {
                const uint8_t* pixel = sourceRow + static_cast<size_t>(plan.sources[base + tap]) * Channels;
                for (int channel = 0; channel < Channels; ++channel)
                    sum[channel] += plan.weights[base + tap] * pixel[channel];
            }
            std::copy(sum, sum + Channels, targetRow + static_cast<size_t>(x) * Channels);
        }
    }
    return rows;
}

uint8_t ToByte(float value)
{
    return static_cast<uint8_t>(std::clamp(std::lround(value), 0L, 255L));
}

// Resamples the columns of the row pass to the target height, one target row at a time.
void ResampleColumns(const std::vector<float>& rows, const AxisPlan& plan, CTavBitmap& target)
{
    size_t stride = static_cast<size_t>(target.GetWidth()) * Channels;
    std::vector<float> sum(stride);
    for (int32_t y = 0; y < target.GetHeight(); ++y) {
        std::fill(sum.begin(), sum.end(), 0.0f);
        size_t base = static_cast<size_t>(y) * plan.taps;
        for (int32_t tap = 0; tap < plan.taps; ++tap) {
            float weight = plan.weights[base + tap];
            const float* sourceRow = rows.data() + static_cast<size_t>(plan.sources[base + tap]) * stride;
            for (size_t i = 0; i < stride; ++i)
                sum[i] += weight * sourceRow[i];
        }
        std::transform(sum.begin(), sum.end(), target.GetRow(y), ToByte);
    }
}

} // namespace

bool ResampleBicubic(const CTavBitmap& source, int32_t width, int32_t height, CTavBitmap& out)
{
    // The row pass holds target width x source height pixels.
    if (source.IsEmpty() || !IsAcceptableBitmapSize(width, height) || !IsAcceptableBitmapSize(width, source.GetHeight()))
        return false;
    std::vector<float> rows = ResampleRows(source, PlanAxis(source.GetWidth(), width), width);
    CTavBitmap target(width, height);
    ResampleColumns(rows, PlanAxis(source.GetHeight(), height), target);
    out = std::move(target);
    return true;
}

} // namespace TAVLib
