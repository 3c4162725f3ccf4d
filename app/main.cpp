#include "Platform/SymbolIcons.h"
#include "Platform/Theme.h"
#include "SorvaneApp.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Sorvane"));
    QApplication::setOrganizationName(QStringLiteral("Sorvane"));
    QApplication::setApplicationDisplayName(QStringLiteral("Sorvane"));
    AppPlatform::Symbols::ensureIconTheme();
    Theme::applyToApplication();
    QApplication::setWindowIcon(AppPlatform::Symbols::icon(QStringLiteral("shield.fill"),
                                                           Theme::color(Theme::Color::accent), 64));

    SorvaneApp sorvane;
    sorvane.openMainWindow();
    return app.exec();
}
