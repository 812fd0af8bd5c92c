// Picture view re-layout speed: a 10000 x 10000 picture with a mask on a
// 1000 x 800 canvas, scrolled one step per iteration at several zoom ratios,
// plus the one-time costs of showing the picture and of changing the zoom.
#include "preview/PicCC.h"

#include <QApplication>
#include <QScrollBar>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kSide = 10000;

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

// The picture's mask travels separately, as the main window hands it over.
struct View {
    QWidget host;
    PicCC* view;
    View() : view(new PicCC(&host)) {
        host.resize(1100, 900);
        host.show();
        view->resize(1015, 815);  // canvas 1000 x 800
        const PicturePtr big = BigPicture();
        auto colour = std::make_shared<Picture>(big->Image());
        view->SetPicture(colour, nullptr, big->Mask());
    }
};

View& SharedView() {
    static View v;
    return v;
}

void BM_Relayout(benchmark::State& state) {
    View& v = SharedView();
    const double ratio = double(state.range(0)) / 1000.0;
    v.view->SetRatio(ratio);  // builds any reduced copy before timing
    QScrollBar* hb = v.view->hb();
    QScrollBar* vb = v.view->vb();
    hb->setValue(hb->maximum() / 2);
    vb->setValue(vb->maximum() / 2);
    int step = 1;
    for (auto _ : state) {
        hb->setValue(hb->value() + step);  // a user's scroll step: one re-layout
        step = -step;
    }
}
BENCHMARK(BM_Relayout)->Arg(125)->Arg(250)->Arg(333)->Arg(500)->Arg(667)->Arg(1000)->Arg(2000)->Arg(4000)
    ->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_ZoomChange(benchmark::State& state) {
    View& v = SharedView();
    const double ratio = double(state.range(0)) / 1000.0;
    for (auto _ : state) {
        v.view->SetRatio(1.0);
        v.view->SetRatio(ratio);
    }
}
BENCHMARK(BM_ZoomChange)->Arg(125)->Arg(500)->Arg(4000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ShowPicture(benchmark::State& state) {
    View& v = SharedView();
    const PicturePtr big = BigPicture();
    for (auto _ : state) {
        // A fresh colour picture so that the masked composite is built anew.
        auto colour = std::make_shared<Picture>(big->Image());
        v.view->SetPicture(colour, nullptr, big->Mask());
    }
}
BENCHMARK(BM_ShowPicture)->Unit(benchmark::kMillisecond)->Iterations(3);

// The share of showing that is the masked composite itself.
void BM_Composite(benchmark::State& state) {
    const PicturePtr big = BigPicture();
    for (auto _ : state) {
        auto colour = std::make_shared<Picture>(big->Image());
        colour->SetMask(std::make_shared<Picture>(big->Mask()->Image()));
        benchmark::DoNotOptimize(colour->Composite());
    }
}
BENCHMARK(BM_Composite)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
