// The one QApplication of a test program that needs widgets, made on first use.
#pragma once

#include <QApplication>

namespace vltest {

// Never destroyed: Qt's input devices must not go down in the exit handlers.
inline QApplication& TestApp() {
    static int argc = 1;
    static char name[] = "vl_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

}  // namespace vltest
