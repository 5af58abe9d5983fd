// The yardstick of the launch benchmark (bench/compare-launch): the least a Qt WebEngine program
// does to draw a page, one window whose page holds a line of red text, shown at once.
#include <QApplication>
#include <QWebEngineView>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWebEngineView view;
    view.setHtml(
        "<html><body><p style=\"color:#ff0000;font-size:18pt\">For God so loved the "
        "world, that he gave his only begotten Son</p></body></html>");
    view.resize(900, 700);
    view.show();
    return QApplication::exec();
}
