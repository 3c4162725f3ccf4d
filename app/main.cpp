/*
 * Prepares the application, opens its main window, then runs the event loop.
 */
#include "SorvaneApp.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    SorvaneApp::prepareApplication();
    SorvaneApp sorvane;
    sorvane.openMainWindow();
    return app.exec();
}
