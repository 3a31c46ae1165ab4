// The data viewer's work without a window: reading a 10-million-value binary file, drawing it
// down to pixel columns, and the spectrum of a million points, real and complex.
#include "BenchDataFiles.h"
#include "analysis/DataSeries.h"
#include "analysis/Decimation.h"
#include "analysis/Spectrum.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <vector>

namespace {

// Ten million values, which SineBinaryFile stores as 20,000,000 bytes.
constexpr std::size_t kTenMillion = 10'000'000;
// 2^20 = 1,048,576 points, a power of two, used both as the signal length and as the FFT size.
constexpr std::size_t kMillionPoints = std::size_t{1} << 20;
constexpr std::size_t kPlotColumns = 1600;

void BM_LoadBinary10M(benchmark::State& state) {
    // The file is written before timing and removed after the loop, so each iteration times only
    // loading a file already on disk.
    const std::string path = lk::bench::SineBinaryFile("lk_analysis_bench", kTenMillion);
    for (auto _ : state) {
        auto result = lk::analysis::LoadDataFile(path);
        // A failed load stops the benchmark with the loader's own error text rather than timing
        // failures.
        if (!result.Ok()) {
            state.SkipWithError(result.error.c_str());
            break;
        }
        benchmark::DoNotOptimize(result.series.channels.data());
    }
    std::filesystem::remove(path);
}
BENCHMARK(BM_LoadBinary10M)->Unit(benchmark::kMillisecond);

void BM_MinMaxColumns10M(benchmark::State& state) {
    std::vector<float> values(kTenMillion);
    for (std::size_t i = 0; i < values.size(); ++i) {
        values[i] = static_cast<float>(std::sin(static_cast<double>(i) * 0.001));
    }
    for (auto _ : state) {
        // The whole series, 0 to 10,000,000, goes into 1600 columns, so each column covers 6250
        // values.
        auto columns = lk::analysis::MinMaxColumns(values, 0, static_cast<double>(values.size()),
                                                   kPlotColumns);
        benchmark::DoNotOptimize(columns.data());
    }
}
BENCHMARK(BM_MinMaxColumns10M)->Unit(benchmark::kMillisecond);

void Spectrum1M(benchmark::State& state, bool complex) {
    std::vector<float> i(kMillionPoints);
    std::vector<float> q(kMillionPoints);
    for (std::size_t n = 0; n < kMillionPoints; ++n) {
        // A tone of 1234.5 cycles over the record, halfway between two bins; at the 1e6 rate that
        // is about 1177.3 Hz.
        const double phase =
            2 * std::numbers::pi * 1234.5 * static_cast<double>(n) / kMillionPoints;
        i[n] = static_cast<float>(16000 * std::cos(phase));
        q[n] = static_cast<float>(16000 * std::sin(phase));
    }
    lk::analysis::SpectrumRequest request;
    request.inPhase = i;
    // The real case leaves the quadrature unset, so only the in-phase samples feed the spectrum.
    if (complex) {
        request.quadrature = q;
    }
    request.fftSize = kMillionPoints;
    request.window = lk::analysis::WindowFunction::BlackmanHarris;
    request.rate = 1e6;
    // The signal and the request are built once; each iteration times only ComputeSpectrum.
    for (auto _ : state) {
        auto spectrum = lk::analysis::ComputeSpectrum(request);
        benchmark::DoNotOptimize(spectrum.dbfs.data());
    }
}
void BM_SpectrumReal1M(benchmark::State& state) {
    Spectrum1M(state, false);
}
void BM_SpectrumComplex1M(benchmark::State& state) {
    Spectrum1M(state, true);
}
BENCHMARK(BM_SpectrumReal1M)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpectrumComplex1M)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
