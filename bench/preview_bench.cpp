// Picture view re-layout speed: a 10000 x 10000 picture with a mask on a
// 1000 x 800 canvas, scrolled one step per iteration at several zoom ratios,
// against the peer: QPainter (no smooth transform) drawing the same masked
// picture scaled into a 1000 x 800 image over the same background. Program
// and peer run alternately, round after round; at the end the median time of
// each and their ratio (program / peer) is printed per zoom. Also the
// one-time costs of showing the picture and of changing the zoom.
#include "preview/DisplayCompose.h"
#include "preview/PicCC.h"

#include <QApplication>
#include <QPainter>
#include <QScrollBar>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kSide = 10000;
constexpr int kCanvasW = 1000, kCanvasH = 800;
constexpr int kZooms[] = {125, 250, 333, 500, 667, 1000, 2000, 4000};  // per mille
constexpr int kRounds = 5;

double Ratio(int perMille) { return perMille == 333 ? 33.3 / 100 : perMille / 1000.0; }

PicturePtr BigPicture() {
    static PicturePtr pic = [] {
        QImage img(kSide, kSide, QImage::Format_RGB32);
        QImage mask(kSide, kSide, QImage::Format_Grayscale8);
        for (int y = 0; y < kSide; ++y) {
            QRgb* row = reinterpret_cast<QRgb*>(img.scanLine(y));
            uchar* m = mask.scanLine(y);
            for (int x = 0; x < kSide; ++x) {
                row[x] = qRgb(x & 255, y & 255, (x ^ y) & 255);
                m[x] = uchar(((x / 64) + (y / 64)) % 3 == 0 ? 255 : (x * 7 + y) & 255);
            }
        }
        auto p = std::make_shared<Picture>(std::move(img));
        p->SetMask(std::make_shared<Picture>(std::move(mask)));
        return p;
    }();
    return pic;
}

// The view under test. Made after, and destroyed before, the QApplication.
struct View {
    QWidget host;
    PicCC* view;
    View() : view(new PicCC(&host)) {
        host.resize(1100, 900);
        host.show();
        view->resize(kCanvasW + 15, kCanvasH + 15);
        // The picture's mask travels separately, as the main window hands it over.
        const PicturePtr big = BigPicture();
        view->SetPicture(big->Colours(), nullptr, big->Mask());
    }
};
std::unique_ptr<View> gView;

// The peer's state: its canvas and the masked picture as premultiplied ARGB32.
struct Peer {
    QImage canvas{kCanvasW, kCanvasH, QImage::Format_RGB32};
    QImage picture = BigPicture()->Composite();
};
std::unique_ptr<Peer> gPeer;

void BM_Relayout(benchmark::State& state, int perMille) {
    PicCC& v = *gView->view;
    v.SetRatio(Ratio(perMille));  // builds any reduced copy before timing
    QScrollBar* hb = v.hb();
    QScrollBar* vb = v.vb();
    hb->setValue(hb->maximum() / 2);
    vb->setValue(vb->maximum() / 2);
    int step = 1;
    for (auto _ : state) {
        hb->setValue(hb->value() + step);  // a user's scroll step: one re-layout
        step = -step;
    }
}

void BM_Peer(benchmark::State& state, int perMille) {
    Peer& p = *gPeer;
    const double ratio = Ratio(perMille);
    const double w = kSide * ratio, h = kSide * ratio;
    // The same scroll position as the view: the middle, or centred when smaller.
    const int maxX = std::max(0, int(w - kCanvasW)), maxY = std::max(0, int(h - kCanvasH));
    int left = maxX / 2;
    const int top = maxY / 2;
    const double cx = maxX ? 0.0 : (kCanvasW - w) / 2, cy = maxY ? 0.0 : (kCanvasH - h) / 2;
    int step = 1;
    for (auto _ : state) {
        left = maxX ? left + step : 0;
        step = -step;
        DisplayCompose::FillCheckerboard(p.canvas);
        QPainter painter(&p.canvas);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.drawImage(QRectF(cx - left, cy - top, w, h), p.picture);
    }
}

void BM_ZoomChange(benchmark::State& state) {
    PicCC& v = *gView->view;
    const double ratio = double(state.range(0)) / 1000.0;
    for (auto _ : state) {
        v.SetRatio(1.0);
        v.SetRatio(ratio);
    }
}

void BM_ShowPicture(benchmark::State& state) {
    PicCC& v = *gView->view;
    const PicturePtr big = BigPicture();
    for (auto _ : state) {
        // A fresh colour picture so that the masked composite is built anew.
        v.SetPicture(big->Colours(), nullptr, big->Mask());
    }
}

// The share of showing that is the masked composite itself.
void BM_Composite(benchmark::State& state) {
    const PicturePtr big = BigPicture();
    for (auto _ : state) {
        PicturePtr colour = big->Colours();
        colour->SetMask(std::make_shared<Picture>(big->Mask()->Image()));
        benchmark::DoNotOptimize(colour->Composite());
    }
}

// Prints as usual and keeps each run's time per iteration for the ratio table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (r.iterations > 0) mTimes[r.benchmark_name()].push_back(r.GetAdjustedRealTime());
    }

    void PrintRatios() const {
        std::printf("\nzoom    program ms   peer ms   ratio (median of %d alternating rounds)\n", kRounds);
        for (int z : kZooms) {
            const double prog = Median("relayout/" + std::to_string(z));
            const double peer = Median("peer/" + std::to_string(z));
            if (prog <= 0 || peer <= 0) continue;
            std::printf("%-6.3f  %9.3f  %9.3f   %5.2fx\n", Ratio(z), prog, peer, prog / peer);
        }
    }

private:
    double Median(const std::string& prefix) const {
        std::vector<double> all;
        for (const auto& [name, times] : mTimes)
            if (name.rfind(prefix + "/", 0) == 0) all.insert(all.end(), times.begin(), times.end());
        if (all.empty()) return 0;
        std::sort(all.begin(), all.end());
        return all[all.size() / 2];
    }
    std::map<std::string, std::vector<double>> mTimes;
};

void RegisterAll() {
    for (int round = 0; round < kRounds; ++round)
        for (int z : kZooms) {
            const std::string tail = std::to_string(z) + "/round" + std::to_string(round);
            benchmark::RegisterBenchmark(("relayout/" + tail).c_str(), BM_Relayout, z)
                ->Unit(benchmark::kMillisecond)->MinTime(0.2);
            benchmark::RegisterBenchmark(("peer/" + tail).c_str(), BM_Peer, z)
                ->Unit(benchmark::kMillisecond)->MinTime(0.2);
        }
    benchmark::RegisterBenchmark("zoom_change", BM_ZoomChange)
        ->Arg(125)->Arg(500)->Arg(4000)->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::RegisterBenchmark("show_picture", BM_ShowPicture)->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::RegisterBenchmark("composite", BM_Composite)->Unit(benchmark::kMillisecond)->Iterations(3);
}

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    gView = std::make_unique<View>();
    gPeer = std::make_unique<Peer>();
    RegisterAll();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    // Widgets go before the application object does.
    gPeer.reset();
    gView.reset();
    return 0;
}
