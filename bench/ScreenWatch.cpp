// The eye of bench/compare-launch: takes the whole X screen every 20 ms and prints, in seconds of
// the monotonic clock, "ready" once it watches, "shown" at the first shot a window covers much of
// the (black) screen and "drawn" at the first shot that holds red text, then ends. Ends with 1
// when nothing red came within the time limit (seconds, first argument, default 60).
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

double Now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Red as antialiased text leaves it at the core of a glyph; more of it than an icon holds.
constexpr int kRedPixels = 150;

bool Red(QRgb pixel) {
    return qRed(pixel) >= 0xb0 && qGreen(pixel) <= 0x50 && qBlue(pixel) <= 0x50;
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const double limit = argc > 1 ? std::atof(argv[1]) : 60.0;
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return 2;
    const double start = Now();
    bool shown = false;
    std::printf("ready %.3f\n", start);
    std::fflush(stdout);
    QTimer timer;
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        const double taken = Now();
        const QImage image = screen->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
        long lit = 0;
        int red = 0;
        for (int y = 0; y < image.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                if ((line[x] & 0xffffff) != 0) ++lit;
                if (Red(line[x])) ++red;
            }
        }
        if (!shown && lit > static_cast<long>(image.width()) * image.height() / 7) {
            shown = true;
            std::printf("shown %.3f\n", taken);
            std::fflush(stdout);
        }
        if (red >= kRedPixels) {
            std::printf("drawn %.3f\n", taken);
            std::fflush(stdout);
            QCoreApplication::exit(0);
        } else if (taken - start > limit) {
            QCoreApplication::exit(1);
        }
    });
    timer.start();
    return QGuiApplication::exec();
}
