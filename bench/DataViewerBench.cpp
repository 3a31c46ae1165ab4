// The data viewer window offscreen on a 10-million-value binary file: opening it up to the
// first painted frame, and one frame of panning. For comparison, Qt Charts drawing a line
// series of a million points (the viewer draws min/max per pixel column instead).
#include "BenchDataFiles.h"
#include "gui/CDataViewer.h"
#include "gui/PlotWidget.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#ifdef LK_BENCH_QT_CHARTS
#include <QChart>
#include <QChartView>
#include <QLineSeries>
#endif
#include <benchmark/benchmark.h>
#include <cmath>
#include <filesystem>

namespace {

constexpr std::size_t kTenMillion = 10'000'000;

std::string TenMillionValueFile() {
    return lk::bench::SineBinaryFile("lk_data_viewer_bench", kTenMillion);
}

// Paints the plot as the screen would: the whole widget into an image of its size.
void PaintFrame(const lk::PlotWidget& plot) {
    QImage image(plot.size(), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    plot.Render(painter, image.rect());
}

void BM_OpenAndFirstPaint10M(benchmark::State& state) {
    const QString path = QString::fromStdString(TenMillionValueFile());
    for (auto _ : state) {
        lk::CDataViewer viewer;
        viewer.setAttribute(Qt::WA_DeleteOnClose, false);
        viewer.resize(1600, 900);
        if (!viewer.OpenFile(path)) {
            state.SkipWithError("cannot open the file");
            break;
        }
        PaintFrame(viewer.Plot());
    }
    std::filesystem::remove(path.toStdString());
}
BENCHMARK(BM_OpenAndFirstPaint10M)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PanFrame10M(benchmark::State& state) {
    const QString path = QString::fromStdString(TenMillionValueFile());
    lk::CDataViewer viewer;
    viewer.setAttribute(Qt::WA_DeleteOnClose, false);
    viewer.resize(1600, 900);
    viewer.OpenFile(path);
    lk::PlotWidget& plot = viewer.Plot();
    // Half the file in view: each frame moves it by a twentieth of its width.
    plot.SetView(0, kTenMillion / 2.0);
    double step = 0.05;
    for (auto _ : state) {
        if (plot.ViewLast() >= kTenMillion || plot.ViewFirst() <= 0) {
            step = -step;
        }
        plot.Pan(step);
        PaintFrame(plot);
    }
    std::filesystem::remove(path.toStdString());
}
BENCHMARK(BM_PanFrame10M)->Unit(benchmark::kMillisecond)->UseRealTime();

#ifdef LK_BENCH_QT_CHARTS
void BM_QtChartsLineSeries1M(benchmark::State& state) {
    QList<QPointF> points;
    points.reserve(1'000'000);
    for (int i = 0; i < 1'000'000; ++i) {
        points.append(QPointF(i, 20000 * std::sin(i * 0.001)));
    }
    for (auto _ : state) {
        auto* series = new QLineSeries;
        series->replace(points);
        auto* chart = new QChart;
        chart->addSeries(series);
        chart->createDefaultAxes();
        QChartView view(chart);
        view.resize(1600, 900);
        QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        view.render(&painter);
    }
}
BENCHMARK(BM_QtChartsLineSeries1M)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
#endif

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    int qtArgc = 1;
    QApplication application(qtArgc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
