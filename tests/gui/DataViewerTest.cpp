// The data viewer as a user sees it: each file kind plotted with its axis units, the spectrum
// of a tone at its frequency and level, the statistics of the visible part, zoom and pan,
// PNG and SVG export, and a clear message for a bad file. Saves pictures of each view.
#include "GuiTestSupport.h"
#include "gui/CDataViewer.h"
#include "gui/PlotWidget.h"
#include "script/WaveFormat.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <fstream>
#include <numbers>

namespace lk::test {
namespace {

// Each test gets a new viewer, sized and shown so that grabbing pictures and sending keys work.
// Message boxes go to the recorder, so their captions and texts can be checked.
class DataViewerTest : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureApplication();
        SetMessageBoxes(&boxes);
        viewer = new CDataViewer;
        viewer->resize(900, 560);
        viewer->show();
    }
    // The recorder is unhooked only after the viewer is gone, so it stays registered for the
    // viewer's whole life.
    void TearDown() override {
        delete viewer;
        SetMessageBoxes(nullptr);
    }

    // Every file a test writes or exports lives in the temporary folder, which QTemporaryDir
    // removes when the fixture is destroyed.
    QString PathOf(const char* name) const { return folder.filePath(QString::fromLatin1(name)); }

    // A wave file of `frames` frames; channel c of frame i is value(c, i).
    QString WriteWave(const char* name, std::uint32_t rate, unsigned channels, std::size_t frames,
                      const std::function<double(unsigned, std::size_t)>& value) {
        // The header is sized for frames * channels samples. Each sample then follows interleaved
        // by channel as little-endian 16-bit, low byte first.
        const auto header =
            script::MakeWaveHeader(rate, channels, static_cast<std::uint32_t>(frames * channels));
        std::ofstream out(PathOf(name).toStdString(), std::ios::binary);
        out.write(reinterpret_cast<const char*>(header.data()), header.size());
        for (std::size_t i = 0; i < frames; ++i) {
            for (unsigned c = 0; c < channels; ++c) {
                // Values are rounded and then narrowed to int16, so callers keep them within
                // -32768..32767. Half scale is 16384.
                const auto v = static_cast<std::int16_t>(std::lround(value(c, i)));
                out.put(static_cast<char>(v & 0xFF)).put(static_cast<char>((v >> 8) & 0xFF));
            }
        }
        return PathOf(name);
    }

    // Creates the picture folder if needed and saves the whole viewer window under the given name.
    void Screenshot(const char* name) {
        QDir().mkpath(QStringLiteral(LK_SCREENSHOT_FOLDER));
        EXPECT_TRUE(viewer->grab().save(QStringLiteral(LK_SCREENSHOT_FOLDER "/") +
                                        QString::fromLatin1(name) + ".png"));
    }

    // Finds the viewer's QLabel by object name and returns its text.
    QString Label(const char* name) const { return Child<QLabel>(viewer, name)->text(); }

    RecordingMessageBoxes boxes;
    QTemporaryDir folder;
    CDataViewer* viewer = nullptr;
};

constexpr double kTwoPi = 2 * std::numbers::pi;

TEST_F(DataViewerTest, MonoWaveShowsTimeAndItsToneInTheSpectrum) {
    // 1 kHz at 8 kHz, half scale: bin-centred in a 1024-point transform (bin 128).
    const QString path = WriteWave("tone.wav", 8000, 1, 8192, [](unsigned, std::size_t i) {
        return 16384 * std::sin(kTwoPi * 1000 * static_cast<double>(i) / 8000);
    });
    ASSERT_TRUE(viewer->OpenFile(path));
    PlotWidget& plot = viewer->Plot();
    EXPECT_EQ(plot.Axes().xLabel, QStringLiteral("Time (s)"));
    EXPECT_DOUBLE_EQ(plot.Axes().dx, 1.0 / 8000);
    ASSERT_EQ(plot.Series().size(), 1U);
    EXPECT_EQ(plot.Series()[0].values.size(), 8192U);
    EXPECT_TRUE(Label("fileLabel").contains(QStringLiteral("mono, 8000 Hz")))
        << Label("fileLabel").toStdString();
    EXPECT_TRUE(Label("statsLabel").contains(QStringLiteral("Visible 8192 values")));
    Screenshot("data_viewer_waveform");

    // The rectangular window keeps a bin-centred tone at its full level, so bin 128 reads 20 *
    // log10(0.5) = -6.02 dBFS. Blackman-Harris is switched on only for the saved picture.
    viewer->SetWindowFunction(analysis::WindowFunction::Rectangular);
    viewer->SetFftSize(1024);
    viewer->SetView(CDataViewer::View::Spectrum);
    EXPECT_EQ(plot.Axes().xLabel, QStringLiteral("Frequency (Hz)"));
    EXPECT_EQ(plot.Axes().yLabel, QStringLiteral("Level (dBFS)"));
    const auto& spectrum = viewer->CurrentSpectrum();
    EXPECT_EQ(spectrum.segments, 8U);
    EXPECT_NEAR(spectrum.dbfs[128], 20 * std::log10(0.5), 0.1);
    EXPECT_TRUE(Label("statsLabel").startsWith(QStringLiteral("Peak -6.02 dBFS at 1000 Hz")))
        << Label("statsLabel").toStdString();
    viewer->SetWindowFunction(analysis::WindowFunction::BlackmanHarris);
    Screenshot("data_viewer_spectrum");

    // The spectrum is taken of the part of the waveform in view.
    viewer->SetView(CDataViewer::View::Waveform);
    // Narrowing the waveform view to 2048 values leaves room for only two 1024-point segments,
    // which shows the spectrum follows the visible span.
    plot.SetView(0, 2048);
    viewer->SetView(CDataViewer::View::Spectrum);
    EXPECT_EQ(viewer->CurrentSpectrum().segments, 2U);
}

TEST_F(DataViewerTest, StereoWaveIsTwoTracesAndAComplexSpectrum) {
    // A tone at -500 Hz: I = cos, Q = -sin.
    const QString path = WriteWave("iq.wav", 8000, 2, 4096, [](unsigned c, std::size_t i) {
        const double phase = kTwoPi * 500 * static_cast<double>(i) / 8000;
        return 8000 * (c == 0 ? std::cos(phase) : -std::sin(phase));
    });
    ASSERT_TRUE(viewer->OpenFile(path));
    ASSERT_EQ(viewer->Plot().Series().size(), 2U);
    EXPECT_EQ(viewer->Plot().Series()[0].name, QStringLiteral("I"));
    EXPECT_EQ(viewer->Plot().Series()[1].name, QStringLiteral("Q"));
    // Shows only the first 200 frames so both traces are readable in the picture.
    viewer->Plot().SetView(0, 200);
    Screenshot("data_viewer_stereo");

    viewer->SetView(CDataViewer::View::Spectrum);
    const auto& spectrum = viewer->CurrentSpectrum();
    const auto peak = static_cast<std::size_t>(
        std::max_element(spectrum.dbfs.begin(), spectrum.dbfs.end()) - spectrum.dbfs.begin());
    EXPECT_DOUBLE_EQ(spectrum.firstFrequency + static_cast<double>(peak) * spectrum.binWidth, -500);
    EXPECT_EQ(viewer->Plot().Axes().x0, -4000);
    Screenshot("data_viewer_stereo_spectrum");
}

TEST_F(DataViewerTest, BinaryAndTextFilesAreIndexedAndTheCursorReadsValues) {
    {
        // Writes 1000 big-endian 16-bit values of i - 500. Read as signed, index 700 holds 200,
        // and the range is -500..499, as the labels below expect.
        std::ofstream out(PathOf("ramp.bin").toStdString(), std::ios::binary);
        for (int i = 0; i < 1000; ++i) {
            const auto v = static_cast<std::uint16_t>(i - 500);
            out.put(static_cast<char>(v >> 8)).put(static_cast<char>(v & 0xFF));
        }
    }
    ASSERT_TRUE(viewer->OpenFile(PathOf("ramp.bin")));
    PlotWidget& plot = viewer->Plot();
    EXPECT_EQ(plot.Axes().xLabel, QStringLiteral("Index"));
    plot.SetCursorIndex(700);
    EXPECT_EQ(Label("cursorLabel"), QStringLiteral("Index 700  Value 200"));
    EXPECT_TRUE(Label("statsLabel").contains(QStringLiteral("min -500  max 499")))
        << Label("statsLabel").toStdString();

    // Keys and wheel zoom and pan within the file; Home shows it all again.
    plot.setFocus();
    // Plus zooms in around the view, Right pans while keeping its width, and 40 more Right presses
    // pin the view's end to the file's last index, 1000.
    QTest::keyClick(&plot, Qt::Key_Plus);
    EXPECT_LT(plot.ViewLast() - plot.ViewFirst(), 1000);
    const double width = plot.ViewLast() - plot.ViewFirst();
    QTest::keyClick(&plot, Qt::Key_Right);
    EXPECT_NEAR(plot.ViewLast() - plot.ViewFirst(), width, 1e-9);
    for (int i = 0; i < 40; ++i) {
        QTest::keyClick(&plot, Qt::Key_Right);
    }
    EXPECT_DOUBLE_EQ(plot.ViewLast(), 1000);
    EXPECT_TRUE(Label("statsLabel").contains(QStringLiteral("max 499")));
    QTest::keyClick(&plot, Qt::Key_Home);
    EXPECT_EQ(plot.ViewFirst(), 0);
    EXPECT_EQ(plot.ViewLast(), 1000);

    { std::ofstream(PathOf("values.txt").toStdString()) << "5 ; first\n-3\n\n7\n"; }
    ASSERT_TRUE(viewer->OpenFile(PathOf("values.txt")));
    EXPECT_EQ(plot.Series()[0].values.size(), 3U);
    EXPECT_TRUE(Label("statsLabel").contains(QStringLiteral("min -3  max 7  mean 3")))
        << Label("statsLabel").toStdString();
    viewer->SetView(CDataViewer::View::Spectrum);
    // A text file has no sample rate, so its spectrum axis is in bins rather than Hz.
    EXPECT_EQ(plot.Axes().xLabel, QStringLiteral("Frequency (bin)"));
}

// The PNG must match the plot widget's size, not the whole window's. The SVG must contain the axis
// text, and saving into a missing folder must return false.
TEST_F(DataViewerTest, ExportsThePlotAsPngAndSvg) {
    WriteWave("short.wav", 1000, 1, 500, [](unsigned, std::size_t i) { return 100.0 * (i % 50); });
    ASSERT_TRUE(viewer->OpenFile(PathOf("short.wav")));
    ASSERT_TRUE(viewer->ExportPng(PathOf("plot.png")));
    const QImage image(PathOf("plot.png"));
    EXPECT_EQ(image.size(), viewer->Plot().size());
    ASSERT_TRUE(viewer->ExportSvg(PathOf("plot.svg")));
    QFile svg(PathOf("plot.svg"));
    ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
    const QByteArray text = svg.readAll();
    EXPECT_TRUE(text.contains("<svg")) << text.left(200).toStdString();
    EXPECT_TRUE(text.contains("Time (s)"));
    EXPECT_FALSE(viewer->ExportPng(PathOf("no/such/folder/plot.png")));
}

// An empty file and a WAV cut short after its RIFF/WAVE tags must each raise one Error box. The
// ten values of the file loaded before must stay in place.
TEST_F(DataViewerTest, ABadFileGivesAMessageAndKeepsWhatWasShown) {
    WriteWave("good.wav", 1000, 1, 10, [](unsigned, std::size_t i) { return double(i); });
    ASSERT_TRUE(viewer->OpenFile(PathOf("good.wav")));
    std::ofstream(PathOf("empty.bin").toStdString()).flush();
    std::ofstream(PathOf("broken.wav").toStdString()) << "RIFF....WAVEjunk";
    EXPECT_FALSE(viewer->OpenFile(PathOf("empty.bin")));
    EXPECT_FALSE(viewer->OpenFile(PathOf("broken.wav")));
    ASSERT_EQ(boxes.shown.size(), 2U);
    EXPECT_EQ(boxes.shown[0].caption, "Error");
    EXPECT_EQ(boxes.shown[0].text, PathOf("empty.bin").toStdString() + " holds no values");
    EXPECT_EQ(boxes.shown[1].text,
              PathOf("broken.wav").toStdString() + " is not a 16-bit PCM mono or stereo WAV file");
    EXPECT_EQ(viewer->Data().Length(), 10U);
}

} // namespace
} // namespace lk::test
