// The yardstick of bench/first_frame: the plainest Qt Widgets window (one QMainWindow with a
// label), started and reported like the application's first frame.
#include "FirstFrameReporter.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setCentralWidget(new QLabel(QStringLiteral("Hello")));
    window.resize(860, 640);
    new FirstFrameReporter(&window);
    window.show();
    return app.exec();
}
