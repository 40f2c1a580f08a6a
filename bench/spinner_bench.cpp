// Timings of the spinner library: loading it (dlopen and registration) and painting it.
#include "platform/controls/spinner_control.h"

#include <QApplication>
#include <QFileInfo>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <dlfcn.h>

namespace {

// The least host that registration needs: bitmaps are handles only, nothing is drawn.
int32_t bareService(void*, uint16_t, void*) {
    return 1;
}

CCHost bareHost() {
    CCHost host{};
    host.size = sizeof host;
    host.version = CC_HOST_VERSION;
    host.service = &bareService;
    CCWindowOps& ops = host.ops;
    static uint16_t nextBitmap = 1;
    ops.LoadBitmap = [](void*, CCHINSTANCE, const char*) -> CCHBITMAP { return nextBitmap++; };
    ops.DeleteObject = [](void*, CCHGDIOBJ) -> int16_t { return 1; };
    ops.BeginPaint = [](void*, CCHWND, CCPaintStruct*) -> CCHDC { return 1; };
    ops.EndPaint = [](void*, CCHWND, const CCPaintStruct*) {};
    ops.GetClientRect = [](void*, CCHWND, CCRect*) {};
    ops.GetObject = [](void*, CCHGDIOBJ, int16_t, void*) -> int16_t { return 0; };
    ops.CreateCompatibleDC = [](void*, CCHDC) -> CCHDC { return 2; };
    ops.SelectObject = [](void*, CCHDC, CCHGDIOBJ) -> CCHGDIOBJ { return 0; };
    ops.StretchBlt = [](void*, CCHDC, int16_t, int16_t, int16_t, int16_t, CCHDC, int16_t, int16_t,
                        int16_t, int16_t, uint32_t) -> int16_t { return 1; };
    ops.DeleteDC = [](void*, CCHDC) -> int16_t { return 1; };
    ops.InvalidateRect = [](void*, CCHWND, const CCRect*, int16_t) {};
    ops.UpdateWindow = [](void*, CCHWND) {};
    ops.SetTimer = [](void*, CCHWND, uint16_t id, uint16_t, void*) -> uint16_t { return id; };
    ops.KillTimer = [](void*, CCHWND, uint16_t) -> int16_t { return 1; };
    ops.MessageBox = [](void*, CCHWND, const char*, const char*, uint16_t) -> int16_t { return 1; };
    ops.UnlockSegment = [](void*, uint16_t) -> uint16_t { return 0; };
    return host;
}

// dlopen, the library entry, VBINITCC; then WEP and dlclose so the next round loads afresh.
void BM_LoadLibrary(benchmark::State& state) {
    const CCHost host = bareHost();
    for (auto _ : state) {
        void* handle = dlopen(QXBAR_SPINNER_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        auto entry = reinterpret_cast<CCLibEntryProc>(dlsym(handle, CC_LIBENTRY_SYMBOL));
        auto init = reinterpret_cast<CCInitProc>(dlsym(handle, CC_INIT_SYMBOL));
        benchmark::DoNotOptimize(entry(1, &host) && init(CC_HOST_VERSION, 1));
        state.PauseTiming();
        reinterpret_cast<CCExitProc>(dlsym(handle, CC_EXIT_SYMBOL))(0);
        dlclose(handle);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadLibrary)->Repetitions(15)->ReportAggregatesOnly(true);

// The program's own loader: the same plus decoding the three bitmaps.
void BM_LoadThroughHost(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(qxbar::ccontrol::loadControlClass(QStringLiteral("Spinner")));
        state.PauseTiming();
        qxbar::ccontrol::unloadLibraries();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadThroughHost)->Repetitions(15)->ReportAggregatesOnly(true);

// One WM_PAINT of a control of the given size into a host-supplied context.
void BM_Paint(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    qxbar::SpinnerControl spinner;
    spinner.resize(width, height);
    QImage target(width, height, QImage::Format_RGB32);
    QPainter painter(&target);
    for (auto _ : state)
        spinner.paintInto(painter);
}
BENCHMARK(BM_Paint)
    ->Args({17, 25})
    ->Args({34, 50})
    ->Args({170, 250})
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The program's loader looks beside the program; this one lives elsewhere in the build.
    if (qEnvironmentVariableIsEmpty("QXBAR_CONTROL_PATH"))
        qputenv("QXBAR_CONTROL_PATH",
                QFileInfo(QStringLiteral(QXBAR_SPINNER_LIBRARY)).path().toUtf8());
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
