// The yardstick of the launch benchmark (bench/compare-launch): the least a Qt WebEngine program
// does to draw a page, one window whose page holds a line of red text, shown at once.
// With a file argument it shows that page instead (relative links resolve against its folder),
// to time a page of the program's own in the bare engine.
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QWebEngineView>

#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWebEngineView view;
    if (argc > 1) {
        QFile page(QString::fromLocal8Bit(argv[1]));
        if (!page.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "bench_BareWebEngine: cannot read %s\n", argv[1]);
            return 1;
        }
        view.setContent(page.readAll(), "text/html;charset=UTF-8",
                        QUrl::fromLocalFile(QFileInfo(page).absoluteFilePath()));
    } else {
        view.setHtml(
            "<html><body><p style=\"color:#ff0000;font-size:18pt\">For God so loved the "
            "world, that he gave his only begotten Son</p></body></html>");
    }
    view.resize(900, 700);
    view.show();
    return QApplication::exec();
}
