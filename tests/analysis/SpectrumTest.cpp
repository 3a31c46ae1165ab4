// The spectrum of generated tones: the right bin at the right level in dBFS, real and complex
// I/Q, for each window; the axis in Hz or bins; windows that keep leakage down.
#include "analysis/Spectrum.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>
#include <string>
#include <vector>

namespace lk::analysis {
namespace {

constexpr std::size_t kSize = 1024;

// amplitude * cos(2 pi cycles i / kSize) (or sin), `length` values.
std::vector<float> Tone(double cycles, double amplitude, bool sine = false,
                        std::size_t length = kSize) {
    std::vector<float> values(length);
    for (std::size_t i = 0; i < length; ++i) {
        const double phase = 2 * std::numbers::pi * cycles * static_cast<double>(i) / kSize;
        values[i] = static_cast<float>(amplitude * (sine ? std::sin(phase) : std::cos(phase)));
    }
    return values;
}

std::size_t PeakBin(const Spectrum& spectrum) {
    return static_cast<std::size_t>(std::max_element(spectrum.dbfs.begin(), spectrum.dbfs.end()) -
                                    spectrum.dbfs.begin());
}

const double kHalfScaleDb = 20 * std::log10(0.5);

class WindowLevelTest : public ::testing::TestWithParam<WindowFunction> {};

TEST_P(WindowLevelTest, RealBinCentredSinePeaksInItsBinAtItsLevel) {
    const auto values = Tone(100, kFullScale / 2);
    const Spectrum s = ComputeSpectrum({values, {}, kSize, GetParam(), 0});
    ASSERT_EQ(s.dbfs.size(), kSize / 2 + 1);
    EXPECT_EQ(PeakBin(s), 100U);
    EXPECT_NEAR(s.dbfs[100], kHalfScaleDb, 0.1);
    EXPECT_EQ(s.frequencyUnit, "bin");
}

TEST_P(WindowLevelTest, ComplexToneShowsOnItsSideOfZero) {
    // I = cos, Q = -sin: a tone at -37 bins; the spectrum runs from -N/2.
    const auto i = Tone(37, kFullScale / 4);
    auto q = Tone(37, kFullScale / 4, true);
    for (float& v : q) {
        v = -v;
    }
    const Spectrum s = ComputeSpectrum({i, q, kSize, GetParam(), 48000});
    ASSERT_EQ(s.dbfs.size(), kSize);
    const std::size_t peak = PeakBin(s);
    EXPECT_EQ(peak, kSize / 2 - 37);
    EXPECT_DOUBLE_EQ(s.firstFrequency + static_cast<double>(peak) * s.binWidth,
                     -37 * 48000.0 / kSize);
    EXPECT_NEAR(s.dbfs[peak], 20 * std::log10(0.25), 0.1);
    // Its mirror image on the positive side is far below it.
    EXPECT_LT(s.dbfs[kSize / 2 + 37], s.dbfs[peak] - 100);
}

INSTANTIATE_TEST_SUITE_P(Windows, WindowLevelTest,
                         ::testing::Values(WindowFunction::Rectangular, WindowFunction::Hann,
                                           WindowFunction::BlackmanHarris),
                         [](const auto& testInfo) {
                             std::string name(WindowName(testInfo.param));
                             name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
                             return name;
                         });

TEST(SpectrumTest, FrequenciesInHertzFromTheRate) {
    const auto values = Tone(64, 1000);
    const Spectrum s = ComputeSpectrum({values, {}, kSize, WindowFunction::Hann, 48000});
    EXPECT_EQ(s.frequencyUnit, "Hz");
    EXPECT_DOUBLE_EQ(s.firstFrequency, 0);
    EXPECT_DOUBLE_EQ(s.binWidth, 46.875);
    EXPECT_DOUBLE_EQ(static_cast<double>(PeakBin(s)) * s.binWidth, 3000);
}

TEST(SpectrumTest, BlackmanHarrisKeepsLeakageOfAnOffBinToneFarBelowRectangular) {
    const auto values = Tone(100.5, kFullScale / 2);
    const Spectrum rect = ComputeSpectrum({values, {}, kSize, WindowFunction::Rectangular, 0});
    const Spectrum bh = ComputeSpectrum({values, {}, kSize, WindowFunction::BlackmanHarris, 0});
    EXPECT_GT(rect.dbfs[120], -50);
    EXPECT_LT(bh.dbfs[120], -100);
}

TEST(SpectrumTest, AveragesWholeSegmentsAndPadsAShortSignal) {
    const auto longSignal = Tone(8, kFullScale, false, 4 * kSize + 10);
    const Spectrum averaged =
        ComputeSpectrum({longSignal, {}, kSize, WindowFunction::Rectangular, 0});
    EXPECT_EQ(averaged.segments, 4U);
    EXPECT_NEAR(averaged.dbfs[8], 0, 0.1);

    // Half a segment of tone, half zeros: the tone's power halves (-6 dB in amplitude).
    const auto shortSignal = Tone(8, kFullScale, false, kSize / 2);
    const Spectrum padded =
        ComputeSpectrum({shortSignal, {}, kSize, WindowFunction::Rectangular, 0});
    EXPECT_EQ(padded.segments, 1U);
    EXPECT_EQ(PeakBin(padded), 8U);
    EXPECT_NEAR(padded.dbfs[8], kHalfScaleDb, 0.1);
}

} // namespace
} // namespace lk::analysis
