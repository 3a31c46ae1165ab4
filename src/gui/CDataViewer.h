// The data viewer: a window that plots a data file of the kit (WAV mono or stereo, 16-bit
// binary, text) as a waveform or as its spectrum in dBFS, with a cursor, the statistics of the
// visible part and PNG/SVG export. Opened from the script page's Plot button and by
// `ls5520kt --plot FILE`. Reading, decimation and the spectrum live in src/analysis.
#pragma once

#include "analysis/DataSeries.h"
#include "analysis/Spectrum.h"

#include <QWidget>

class QComboBox;
class QLabel;

namespace lk {

class PlotWidget;

class CDataViewer : public QWidget {
    Q_OBJECT
public:
    enum class View { Waveform, Spectrum };

    explicit CDataViewer(QWidget* parent = nullptr);

    // Reads and shows the file; on failure shows why (the viewer keeps what it showed).
    bool OpenFile(const QString& path);
    void SetView(View view);
    void SetWindowFunction(analysis::WindowFunction window);
    void SetFftSize(std::size_t size);

    // The plot as the window shows it; false when the file cannot be written.
    bool ExportPng(const QString& path) const;
    bool ExportSvg(const QString& path) const;

    PlotWidget& Plot() const { return *plot_; }
    const analysis::DataSeries& Data() const { return data_; }
    const analysis::Spectrum& CurrentSpectrum() const { return spectrum_; }
    QString CursorText() const;
    QString StatisticsText() const;

    // FFT sizes offered.
    static constexpr std::size_t kSmallestFft = 64;
    static constexpr std::size_t kLargestFft = std::size_t{1} << 20;

private:
    void OnOpen();
    void OnExport(bool svg);
    void ShowWaveform();
    void ShowSpectrum();
    void UpdateTexts();

    analysis::DataSeries data_;
    analysis::Spectrum spectrum_;
    View view_ = View::Waveform;
    // The part of the waveform the spectrum is taken of.
    double waveFirst_ = 0;
    double waveLast_ = 0;
    QString path_;

    PlotWidget* plot_;
    QComboBox* viewBox_;
    QComboBox* windowBox_;
    QComboBox* fftBox_;
    QLabel* fileLabel_;
    QLabel* cursorLabel_;
    QLabel* statsLabel_;
};

} // namespace lk
