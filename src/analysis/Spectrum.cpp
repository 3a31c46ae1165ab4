/*
 * Computes a windowed, segment-averaged magnitude spectrum with FFTW. ComputeSpectrum builds the
 * window and its coefficient sum, then passes segments either to RealPower (a real-to-complex
 * transform with N/2+1 bins) or to ComplexPower (a full complex transform with N bins). It then
 * turns the summed power into dBFS. Every plan is created and destroyed under one shared mutex,
 * while execution runs unlocked, so spectra may be computed on several threads at once.
 */
#include "analysis/Spectrum.h"

#include <algorithm>
#include <cmath>
#include <fftw3.h>
#include <memory>
#include <mutex>
#include <numbers>

namespace lk::analysis {

namespace {

// FFTW's planner is not thread-safe; executing a plan is.
std::mutex plannerMutex;

struct PlanDeleter {
    void operator()(fftw_plan_s* plan) const {
        // Destroying a plan also touches the planner, so it takes the same lock as creating one.
        const std::lock_guard lock(plannerMutex);
        fftw_destroy_plan(plan);
    }
};
using Plan = std::unique_ptr<fftw_plan_s, PlanDeleter>;

struct FftwDeleter {
    void operator()(void* memory) const { fftw_free(memory); }
};
// fftw_malloc returns memory aligned for FFTW's vector code, and it must be released with
// fftw_free. The contents start uninitialised. FFTW_ESTIMATE planning leaves the arrays untouched,
// so they are filled only after the plan is made.
template <typename T> std::unique_ptr<T[], FftwDeleter> FftwArray(std::size_t size) {
    return std::unique_ptr<T[], FftwDeleter>(static_cast<T*>(fftw_malloc(sizeof(T) * size)));
}

// Smallest level shown: far below what 16-bit data can reach.
constexpr double kFloor = 1e-12;

float Dbfs(double amplitude) {
    // Amplitude 32768 gives 0 dB and 16384 about -6.02 dB. Zero is floored at 1e-12 of full scale,
    // which is -240 dB, instead of giving minus infinity.
    return static_cast<float>(20.0 * std::log10(std::max(amplitude / kFullScale, kFloor)));
}

// Power of each bin summed over the segments; the transform of segment s sees values
// [s * N, s * N + N) of each channel, zeros past the end.
std::vector<double> RealPower(const SpectrumRequest& request, const std::vector<double>& window,
                              std::size_t segments) {
    const std::size_t n = request.fftSize;
    const std::size_t bins = n / 2 + 1;
    auto in = FftwArray<double>(n);
    auto out = FftwArray<fftw_complex>(bins);
    Plan plan;
    {
        const std::lock_guard lock(plannerMutex);
        plan.reset(fftw_plan_dft_r2c_1d(static_cast<int>(n), in.get(), out.get(), FFTW_ESTIMATE));
    }
    std::vector<double> power(bins, 0.0);
    const auto& values = request.inPhase;
    for (std::size_t s = 0; s < segments; ++s) {
        const std::size_t start = s * n;
        for (std::size_t i = 0; i < n; ++i) {
            // Example: 1000 values with N 1024 make one segment whose last 24 inputs are zeros.
            in[i] = start + i < values.size() ? values[start + i] * window[i] : 0.0;
        }
        fftw_execute(plan.get());
        for (std::size_t k = 0; k < bins; ++k) {
            // Power is |X_k|^2 summed over segments. ComputeSpectrum divides it by the segment
            // count afterwards.
            power[k] += out[k][0] * out[k][0] + out[k][1] * out[k][1];
        }
    }
    return power;
}

std::vector<double> ComplexPower(const SpectrumRequest& request, const std::vector<double>& window,
                                 std::size_t segments) {
    const std::size_t n = request.fftSize;
    auto in = FftwArray<fftw_complex>(n);
    auto out = FftwArray<fftw_complex>(n);
    Plan plan;
    {
        const std::lock_guard lock(plannerMutex);
        plan.reset(fftw_plan_dft_1d(static_cast<int>(n), in.get(), out.get(), FFTW_FORWARD,
                                    FFTW_ESTIMATE));
    }
    std::vector<double> power(n, 0.0);
    const auto& i_ = request.inPhase;
    const auto& q_ = request.quadrature;
    for (std::size_t s = 0; s < segments; ++s) {
        const std::size_t start = s * n;
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t at = start + i;
            in[i][0] = at < i_.size() ? i_[at] * window[i] : 0.0;
            in[i][1] = at < q_.size() ? q_[at] * window[i] : 0.0;
        }
        fftw_execute(plan.get());
        for (std::size_t k = 0; k < n; ++k) {
            power[k] += out[k][0] * out[k][0] + out[k][1] * out[k][1];
        }
    }
    return power;
}

} // namespace

std::string_view WindowName(WindowFunction window) {
    switch (window) {
    case WindowFunction::Rectangular:
        return "Rectangular";
    case WindowFunction::Hann:
        return "Hann";
    case WindowFunction::BlackmanHarris:
        return "Blackman-Harris";
    }
    // Reached only for a value outside the enumerators, and gives an empty name.
    return {};
}

std::vector<double> WindowCoefficients(WindowFunction window, std::size_t size) {
    std::vector<double> w(size, 1.0);
    // Dividing by size rather than size-1 makes the window periodic: w[0] is the low point and
    // index size would repeat it. Example: Hann with size 4 gives 0, 0.5, 1 and 0.5.
    const double step = 2.0 * std::numbers::pi / static_cast<double>(size);
    for (std::size_t i = 0; i < size; ++i) {
        const double x = step * static_cast<double>(i);
        switch (window) {
        case WindowFunction::Rectangular:
            break;
        case WindowFunction::Hann:
            w[i] = 0.5 - 0.5 * std::cos(x);
            break;
        case WindowFunction::BlackmanHarris:
            w[i] = 0.35875 - 0.48829 * std::cos(x) + 0.14128 * std::cos(2 * x) -
                   0.01168 * std::cos(3 * x);
            break;
        }
    }
    return w;
}

Spectrum ComputeSpectrum(const SpectrumRequest& request) {
    Spectrum spectrum;
    // N is raised to at least 2 so the bin counts and the division below stay meaningful. The
    // helpers receive the copy with this clamped size.
    const std::size_t n = std::max<std::size_t>(request.fftSize, 2);
    SpectrumRequest sized = request;
    sized.fftSize = n;
    const bool complex = !request.quadrature.empty();
    const std::size_t length = std::max(request.inPhase.size(), request.quadrature.size());
    // Only whole segments count, with a minimum of one. Example: 3000 values with N 1024 give 2
    // segments, and the last 952 values are unused. 500 values give 1 zero-padded segment.
    spectrum.segments = std::max<std::size_t>(1, length / n);
    const std::vector<double> window = WindowCoefficients(request.window, n);
    // The coefficient sum is the window's gain at a bin centre. Example: rectangular with N 1024
    // gives 1024, so a complex tone of magnitude 32768 yields |X| = 32768*1024, which divides back
    // to 32768 and reads 0 dBFS.
    double gain = 0;
    for (const double w : window) {
        gain += w;
    }
    const std::vector<double> power = complex ? ComplexPower(sized, window, spectrum.segments)
                                              : RealPower(sized, window, spectrum.segments);
    const auto segments = static_cast<double>(spectrum.segments);
    const auto amplitude = [&](std::size_t k, double factor) {
        // sqrt(power/segments) is the RMS of |X_k| across the segments.
        return factor * std::sqrt(power[k] / segments) / gain;
    };
    // Example: rate 48000 with N 1024 gives bins of 46.875 Hz.
    spectrum.binWidth = request.rate > 0 ? request.rate / static_cast<double>(n) : 1.0;
    spectrum.frequencyUnit = request.rate > 0 ? "Hz" : "bin";
    if (complex) {
        spectrum.dbfs.resize(n);
        // Bin 0 is the most negative frequency: -fs/2, or for odd n half a bin above it.
        const std::size_t half = n / 2;
        spectrum.firstFrequency = -static_cast<double>(half) * spectrum.binWidth;
        for (std::size_t j = 0; j < n; ++j) {
            // Rotates the transform output so that negative frequencies come first. With n 4 and
            // half 2, positions 0 to 3 take bins 2, 3, 0 and 1, and firstFrequency is -2 bins.
            spectrum.dbfs[j] = Dbfs(amplitude((j + half) % n, 1.0));
        }
    } else {
        // A real tone splits between its positive and negative frequency: count both, except
        // at 0 and at half the rate, which have no twin.
        spectrum.dbfs.resize(n / 2 + 1);
        for (std::size_t k = 0; k <= n / 2; ++k) {
            // Example: with N 1024, only k 0 and k 512 count once. For an odd N, 2k never equals
            // N, so only bin 0 is single.
            const bool single = k == 0 || 2 * k == n;
            spectrum.dbfs[k] = Dbfs(amplitude(k, single ? 1.0 : 2.0));
        }
    }
    return spectrum;
}

} // namespace lk::analysis
