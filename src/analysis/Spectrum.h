// The magnitude spectrum of captured data in dBFS (16-bit full scale), computed with FFTW3.
// Used by the data viewer, its tests and benchmarks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lk::analysis {

enum class WindowFunction { Rectangular, Hann, BlackmanHarris };

inline constexpr double kFullScale = 32768.0;

std::string_view WindowName(WindowFunction window);
// The window's coefficients for a transform of `size` points (periodic form).
std::vector<double> WindowCoefficients(WindowFunction window, std::size_t size);

struct SpectrumRequest {
    std::span<const float> inPhase;
    std::span<const float> quadrature; // empty: a real signal; else complex I + jQ
    std::size_t fftSize = 1024;        // at least 2
    WindowFunction window = WindowFunction::Hann;
    double rate = 0; // samples per second; 0: frequencies in bins
};

struct Spectrum {
    // Bin k lies at firstFrequency + k * binWidth. A real signal gives bins 0..N/2; a complex
    // one N bins from -N/2 (negative frequencies first).
    std::vector<float> dbfs;
    double firstFrequency = 0;
    double binWidth = 1;
    std::size_t segments = 0;  // transforms averaged
    std::string frequencyUnit; // "Hz" with a rate, else "bin"
};

// Averages the power of consecutive segments of fftSize values (a shorter signal is padded
// with zeros) and scales it so that a full-scale tone in the centre of a bin reads 0 dBFS
// whatever the window: a real sine of amplitude 32768, or a complex tone of magnitude 32768.
Spectrum ComputeSpectrum(const SpectrumRequest& request);

} // namespace lk::analysis
