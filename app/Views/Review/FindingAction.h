#pragma once

#include "Models/ScanResult.h"
#include "State/Navigator.h"

#include <QString>
#include <QStringView>
#include <QUrl>

#include <functional>
#include <optional>

// What a finding's button does: open a screen of the window, or a web page. A finding whose
// screen title names no screen, or whose address is not a web address (a file, a program, a
// desktop entry), has no button.
struct FindingAction
{
    // The screen whose title is the text, if any. The screen table knows the titles and hands
    // its answer to the results screen when it builds it.
    using ScreenNamed = std::function<std::optional<Screen>(QStringView title)>;

    QString buttonText; // "Back Up", "Fix" or "Open"
    std::optional<Screen> screen;
    QUrl url; // only with no screen

    static std::optional<FindingAction> of(const ScanFinding &finding, const ScreenNamed &screenNamed);
    // Only http and https addresses are opened from a finding.
    static bool isWebAddress(const QUrl &url);
};
