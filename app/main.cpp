// The program entry of Virandole Lumen.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>

#include "base/messages.h"

namespace {

// --screenshot FILE: save a picture of the main window once it is shown, then quit.
QString TakeScreenshotOption(QStringList& args) {
    int i = args.indexOf("--screenshot");
    if (i < 0 || i + 1 >= args.size()) return {};
    QString file = args[i + 1];
    args.remove(i, 2);
    return file;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(vl::kAppTitle);
    QApplication::setOrganizationName("Halvaro");
    QStringList args = QApplication::arguments();
    QString shot = TakeScreenshotOption(args);

    QMainWindow window;
    window.setWindowTitle(vl::kAppTitle);
    auto* label = new QLabel(QString("<h1>%1</h1><p>Ear training</p>").arg(vl::kAppTitle));
    label->setAlignment(Qt::AlignCenter);
    window.setCentralWidget(label);
    window.resize(640, 400);
    window.show();

    if (!shot.isEmpty()) {
        QTimer::singleShot(800, &window, [&window, shot]() {
            bool ok = window.grab().save(shot);
            std::fprintf(ok ? stdout : stderr, "%s %s\n",
                         ok ? "screenshot saved:" : "cannot save screenshot:",
                         shot.toLocal8Bit().constData());
            QApplication::exit(ok ? 0 : 1);
        });
    }
    return QApplication::exec();
}
