// The windowed application started as its own main() starts it, to its first painted frame
// (bench/first_frame): prints the moment of that frame and the peak memory, then ends.
// HOME and the XDG folders must point at a scratch folder (the script does so).
#include "FirstFrameReporter.h"
#include "SorvaneApp.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    SorvaneApp::prepareApplication();
    SorvaneApp sorvane;
    MainWindow *window = sorvane.openMainWindow();
    new FirstFrameReporter(window);
    return app.exec();
}
