/*
 * Loads a data file into data_ and plots it through PlotWidget, either as its channels over time
 * or as a dBFS spectrum from analysis::ComputeSpectrum. waveFirst_ and waveLast_ hold the
 * waveform's visible range. They are updated from the plot only in waveform view, and they choose
 * which samples the spectrum is taken of. The view, window and FFT-size boxes redraw the spectrum
 * when it is shown. Each redraw and each cursor move ends in UpdateTexts, which rewrites the
 * cursor and statistics labels. Export renders the same plot into a PNG image or an SVG file.
 */
#include "gui/CDataViewer.h"

#include "analysis/Decimation.h"
#include "gui/FileDialogs.h"
#include "gui/MessageBoxes.h"
#include "gui/PlotWidget.h"

#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSvgGenerator>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace lk {

namespace {

const QColor kInPhaseColor(0, 90, 200);
const QColor kQuadratureColor(220, 110, 0);
const QColor kSpectrumColor(0, 130, 60);
// Levels below this are off the plot: far under what 16-bit data can show.
constexpr double kSpectrumFloorDb = -200;

// Builds a named button with autoDefault off, so Enter does not press it.
QPushButton* Button(const char* name, const QString& text) {
    auto* button = new QPushButton(text);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    return button;
}

// Six significant digits; for example 0.000123456789 prints as 0.000123457.
QString Number(double value) {
    return QString::number(value, 'g', 6);
}

} // namespace

CDataViewer::CDataViewer(QWidget* parent)
    : QWidget(parent, Qt::Window), plot_(new PlotWidget), viewBox_(new QComboBox),
      windowBox_(new QComboBox), fftBox_(new QComboBox), fileLabel_(new QLabel),
      cursorLabel_(new QLabel), statsLabel_(new QLabel) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Data Viewer"));
    plot_->setObjectName(QStringLiteral("plot"));
    viewBox_->setObjectName(QStringLiteral("viewBox"));
    viewBox_->addItems({QStringLiteral("Waveform"), QStringLiteral("Spectrum")});
    windowBox_->setObjectName(QStringLiteral("windowBox"));
    // Each item carries its enum as an int; SetWindowFunction finds it with findData, and
    // ShowSpectrum and StatisticsText read it back with currentData.
    for (const auto window : {analysis::WindowFunction::Rectangular, analysis::WindowFunction::Hann,
                              analysis::WindowFunction::BlackmanHarris}) {
        const auto name = analysis::WindowName(window);
        windowBox_->addItem(QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())),
                            static_cast<int>(window));
    }
    // Index 1 is Hann, the second window listed above.
    windowBox_->setCurrentIndex(1);
    fftBox_->setObjectName(QStringLiteral("fftBox"));
    // Powers of two from 2^6 to 2^20, giving 15 sizes; each item stores its size as qulonglong for
    // SetFftSize and ShowSpectrum.
    for (std::size_t size = kSmallestFft; size <= kLargestFft; size *= 2) {
        fftBox_->addItem(QString::number(size), QVariant::fromValue<qulonglong>(size));
    }
    // Selects the item whose text is 4096.
    fftBox_->setCurrentText(QStringLiteral("4096"));
    fileLabel_->setObjectName(QStringLiteral("fileLabel"));
    cursorLabel_->setObjectName(QStringLiteral("cursorLabel"));
    statsLabel_->setObjectName(QStringLiteral("statsLabel"));
    statsLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* open = Button("openButton", QStringLiteral("Open..."));
    auto* png = Button("pngButton", QStringLiteral("Export PNG..."));
    auto* svg = Button("svgButton", QStringLiteral("Export SVG..."));
    auto* top = new QHBoxLayout;
    top->addWidget(open);
    top->addWidget(new QLabel(QStringLiteral("View")));
    top->addWidget(viewBox_);
    top->addWidget(new QLabel(QStringLiteral("Window")));
    top->addWidget(windowBox_);
    top->addWidget(new QLabel(QStringLiteral("FFT size")));
    top->addWidget(fftBox_);
    top->addStretch();
    top->addWidget(png);
    top->addWidget(svg);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(fileLabel_);
    layout->addWidget(plot_, 1);
    layout->addWidget(cursorLabel_);
    layout->addWidget(statsLabel_);
    resize(900, 560);

    connect(open, &QPushButton::clicked, this, &CDataViewer::OnOpen);
    connect(png, &QPushButton::clicked, this, [this] { OnExport(false); });
    connect(svg, &QPushButton::clicked, this, [this] { OnExport(true); });
    // SetView writes the box back with its signals blocked, so this handler does not run a second
    // time.
    connect(viewBox_, &QComboBox::currentIndexChanged, this,
            [this](int index) { SetView(index == 0 ? View::Waveform : View::Spectrum); });
    // In waveform view the choice is only stored in the box and is used the next time the spectrum
    // is shown.
    connect(windowBox_, &QComboBox::currentIndexChanged, this, [this] {
        if (view_ == View::Spectrum) {
            ShowSpectrum();
        }
    });
    connect(fftBox_, &QComboBox::currentIndexChanged, this, [this] {
        if (view_ == View::Spectrum) {
            ShowSpectrum();
        }
    });
    // Only the waveform view stores the range. In spectrum view the plot's x range is in bins,
    // which would spoil the sample range the spectrum is taken of.
    connect(plot_, &PlotWidget::ViewChanged, this, [this] {
        if (view_ == View::Waveform) {
            waveFirst_ = plot_->ViewFirst();
            waveLast_ = plot_->ViewLast();
        }
        UpdateTexts();
    });
    connect(plot_, &PlotWidget::CursorMoved, this, &CDataViewer::UpdateTexts);
    UpdateTexts();
}

// On failure this returns before touching data_ or path_, so the previous plot stays.
bool CDataViewer::OpenFile(const QString& path) {
    analysis::DataLoadResult result = analysis::LoadDataFile(path.toStdString());
    if (!result.Ok()) {
        ShowErrorMessage(this, QString::fromStdString(result.error));
        return false;
    }
    data_ = std::move(result.series);
    path_ = path;
    setWindowTitle(QStringLiteral("Data Viewer - %1").arg(QFileInfo(path).fileName()));
    QString description;
    // Describes the source format in the file label; only WAV has a rate and can have two
    // channels.
    switch (data_.kind) {
    case script::DataFileKind::Wave:
        description = QStringLiteral("WAV, %1, %2 Hz")
                          .arg(data_.channels.size() == 2 ? QStringLiteral("stereo (I/Q)")
                                                          : QStringLiteral("mono"))
                          .arg(data_.rate);
        break;
    case script::DataFileKind::Binary:
        description = QStringLiteral("16-bit binary");
        break;
    case script::DataFileKind::Text:
        description = QStringLiteral("text");
        break;
    }
    fileLabel_->setText(QStringLiteral("%1: %2, %3 values")
                            .arg(QFileInfo(path).absoluteFilePath(), description)
                            .arg(data_.Length()));
    // A new file starts fully visible: the range is 0 to its length in samples.
    waveFirst_ = 0;
    waveLast_ = static_cast<double>(data_.Length());
    // Redraws whichever view is active, so opening a file in spectrum view gives the whole-file
    // spectrum.
    if (view_ == View::Waveform) {
        ShowWaveform();
    } else {
        ShowSpectrum();
    }
    return true;
}

void CDataViewer::SetView(View view) {
    view_ = view;
    {
        // Blocks currentIndexChanged while the box is synced, since that signal would call SetView
        // again; the blocker ends with the scope.
        const QSignalBlocker block(viewBox_);
        viewBox_->setCurrentIndex(view == View::Waveform ? 0 : 1);
    }
    if (view == View::Waveform) {
        ShowWaveform();
    } else {
        ShowSpectrum();
    }
}

void CDataViewer::SetWindowFunction(analysis::WindowFunction window) {
    // Changing the index emits currentIndexChanged, which recomputes the spectrum when it is
    // shown.
    windowBox_->setCurrentIndex(windowBox_->findData(static_cast<int>(window)));
}

void CDataViewer::SetFftSize(std::size_t size) {
    // Size should be one of the offered powers of two between kSmallestFft and kLargestFft.
    fftBox_->setCurrentIndex(fftBox_->findData(QVariant::fromValue<qulonglong>(size)));
}

void CDataViewer::ShowWaveform() {
    std::vector<PlotSeries> series;
    if (data_.channels.size() == 2) {
        series.push_back({QStringLiteral("I"), kInPhaseColor, data_.channels[0]});
        series.push_back({QStringLiteral("Q"), kQuadratureColor, data_.channels[1]});
    } else if (data_.channels.size() == 1) {
        series.push_back({QStringLiteral("Value"), kInPhaseColor, data_.channels[0]});
    }
    PlotAxes axes;
    // With a rate, x is in seconds per sample, for example 1/48000 ≈ 2.08e-5 s at 48 kHz; without
    // one, x is the sample index.
    axes.dx = data_.HasRate() ? 1.0 / data_.rate : 1.0;
    axes.xLabel = data_.HasRate() ? QStringLiteral("Time (s)") : QStringLiteral("Index");
    axes.yLabel = QStringLiteral("Value");
    // Copied first so the stored range survives any ViewChanged the plot emits while taking the
    // new series, which the handler above would write into waveFirst_ and waveLast_.
    const double first = waveFirst_;
    const double last = waveLast_;
    plot_->SetSeries(std::move(series), axes);
    plot_->SetView(first, last);
    UpdateTexts();
}

void CDataViewer::ShowSpectrum() {
    // With no data, the plot is cleared; the subspans below need at least one sample.
    if (data_.Length() == 0) {
        plot_->SetSeries({}, {});
        UpdateTexts();
        return;
    }
    // Whole samples covering the visible range, clamped to the data; for example 10.4..99.2 gives
    // begin 10 and end 100, so samples 10 to 99.
    const auto begin = static_cast<std::size_t>(std::max(0.0, std::floor(waveFirst_)));
    const auto end = std::min(data_.Length(), static_cast<std::size_t>(std::ceil(waveLast_)));
    const auto part = [&](std::size_t channel) {
        return std::span<const float>(data_.channels[channel]).subspan(begin, end - begin);
    };
    analysis::SpectrumRequest request;
    request.inPhase = part(0);
    if (data_.channels.size() == 2) {
        request.quadrature = part(1);
    }
    // Both settings come from the boxes' item data, so what the boxes show is exactly what is
    // computed.
    request.fftSize = static_cast<std::size_t>(fftBox_->currentData().toULongLong());
    request.window = static_cast<analysis::WindowFunction>(windowBox_->currentData().toInt());
    request.rate = data_.rate;
    // Kept in spectrum_ because CursorText and StatisticsText read its bins, frequency axis and
    // segment count.
    spectrum_ = analysis::ComputeSpectrum(request);
    PlotAxes axes;
    // The plot's x axis is the spectrum's frequency axis: bin i sits at firstFrequency + i *
    // binWidth.
    axes.x0 = spectrum_.firstFrequency;
    axes.dx = spectrum_.binWidth;
    axes.xLabel =
        QStringLiteral("Frequency (%1)").arg(QString::fromStdString(spectrum_.frequencyUnit));
    axes.yLabel = QStringLiteral("Level (dBFS)");
    // Levels below kSpectrumFloorDb are held at the plot floor.
    axes.yFloor = kSpectrumFloorDb;
    plot_->SetSeries(
        {{data_.channels.size() == 2 ? QStringLiteral("I/Q spectrum") : QStringLiteral("Spectrum"),
          kSpectrumColor, spectrum_.dbfs}},
        axes);
    UpdateTexts();
}

QString CDataViewer::CursorText() const {
    // No index when the mouse is not over the plot.
    const auto index = plot_->CursorIndex();
    if (!index || plot_->Series().empty()) {
        return QStringLiteral("Cursor: move the mouse over the plot");
    }
    // Rounds the cursor to the nearest sample or bin; for example 12.6 becomes 13.
    const auto i = static_cast<std::size_t>(std::llround(*index));
    const auto& axes = plot_->Axes();
    QString text;
    if (view_ == View::Spectrum) {
        // Frequency of bin i is x0 + i * dx; with x0 -24000, dx 11.71875 and i 2048 it is 0.
        text = QStringLiteral("Frequency %1 %2")
                   .arg(Number(axes.x0 + static_cast<double>(i) * axes.dx),
                        QString::fromStdString(spectrum_.frequencyUnit));
    } else {
        text = QStringLiteral("Index %1").arg(i);
        if (data_.HasRate()) {
            text += QStringLiteral("  Time %1 s").arg(Number(data_.XOf(static_cast<double>(i))));
        }
    }
    // A series shorter than the cursor index is left out of the text.
    for (const auto& s : plot_->Series()) {
        if (i < s.values.size()) {
            text += QStringLiteral("  %1 %2").arg(s.name, Number(s.values[i]));
        }
    }
    return text;
}

QString CDataViewer::StatisticsText() const {
    if (plot_->Series().empty()) {
        return {};
    }
    // Both ends round up, so a partly visible first point is left out; for example a view of
    // 10.2..20.5 gives indexes 11 to 20.
    const auto begin = static_cast<std::size_t>(std::max(0.0, std::ceil(plot_->ViewFirst())));
    const auto end = static_cast<std::size_t>(std::max(0.0, std::ceil(plot_->ViewLast())));
    if (view_ == View::Spectrum) {
        const auto& values = spectrum_.dbfs;
        // Clamped to the number of bins, so a view reaching past the spectrum still works.
        const auto last = std::min(end, values.size());
        if (begin >= last) {
            return {};
        }
        // Highest visible bin; on equal levels max_element gives the first one.
        const auto peak = static_cast<std::size_t>(
            std::max_element(values.begin() + static_cast<std::ptrdiff_t>(begin),
                             values.begin() + static_cast<std::ptrdiff_t>(last)) -
            values.begin());
        const auto window = analysis::WindowName(
            static_cast<analysis::WindowFunction>(windowBox_->currentData().toInt()));
        return QStringLiteral("Peak %1 dBFS at %2 %3; %4 segment(s) of %5 values, %6 window")
            .arg(QString::number(values[peak], 'f', 2),
                 Number(spectrum_.firstFrequency + static_cast<double>(peak) * spectrum_.binWidth),
                 QString::fromStdString(spectrum_.frequencyUnit))
            .arg(spectrum_.segments)
            .arg(fftBox_->currentText(),
                 QString::fromLatin1(window.data(), static_cast<qsizetype>(window.size())));
    }
    QStringList parts;
    for (const auto& s : plot_->Series()) {
        // Each series gets min, max, mean and RMS over the same begin and end.
        const auto stats = analysis::StatisticsOf(s.values, begin, end);
        parts.push_back(QStringLiteral("%1: min %2  max %3  mean %4  RMS %5")
                            .arg(s.name, Number(stats.min), Number(stats.max), Number(stats.mean),
                                 Number(stats.rms)));
    }
    // min(begin, end) keeps the count from wrapping round when begin is past end; for example
    // begin 11 and end 21 give 10.
    return QStringLiteral("Visible %1 values. ").arg(end - std::min(begin, end)) +
           parts.join(QStringLiteral("; "));
}

void CDataViewer::UpdateTexts() {
    cursorLabel_->setText(CursorText());
    statsLabel_->setText(StatisticsText());
}

bool CDataViewer::ExportPng(const QString& path) const {
    // The image has the plot widget's current size, so the export matches what is on screen.
    QImage image(plot_->size(), QImage::Format_ARGB32);
    QPainter painter(&image);
    plot_->Render(painter, image.rect());
    // Ends painting before saving so every drawing call has reached the image.
    painter.end();
    return image.save(path, "PNG");
}

bool CDataViewer::ExportSvg(const QString& path) const {
    QSvgGenerator generator;
    generator.setFileName(path);
    generator.setSize(plot_->size());
    // A view box equal to the widget rectangle maps widget coordinates 1:1 onto the SVG.
    generator.setViewBox(plot_->rect());
    generator.setTitle(windowTitle());
    QPainter painter;
    // begin fails when the generator cannot open the file, and that is reported as false.
    if (!painter.begin(&generator)) {
        return false;
    }
    plot_->Render(painter, plot_->rect());
    return painter.end();
}

void CDataViewer::OnOpen() {
    // The chooser starts in the folder of the last opened file.
    const QString path =
        ChooseFileToOpen({this,
                          QStringLiteral("Open Data File"),
                          QFileInfo(path_).absolutePath(),
                          QStringLiteral("Data files (*.wav *.bin *.txt);;All files (*)"),
                          {}});
    if (!path.isEmpty()) {
        OpenFile(path);
    }
}

void CDataViewer::OnExport(bool svg) {
    const QString path = ChooseFileToSave(
        {this,
         svg ? QStringLiteral("Export SVG") : QStringLiteral("Export PNG"),
         {},
         svg ? QStringLiteral("SVG pictures (*.svg)") : QStringLiteral("PNG pictures (*.png)"),
         svg ? QStringLiteral("svg") : QStringLiteral("png")});
    if (path.isEmpty()) {
        return;
    }
    // Any write failure of either format is reported with the chosen path.
    if (!(svg ? ExportSvg(path) : ExportPng(path))) {
        ShowErrorMessage(this, QStringLiteral("Error - Unable to write %1").arg(path));
    }
}

} // namespace lk
