#pragma once

#include "Models/ScanResult.h"
#include "Views/ScreenCatalogue.h"

#include <QString>
#include <QUrl>

#include <optional>

// What a finding's button does: open a screen of the window, or a web page. A finding whose
// screen title names no screen, or whose address is not a web address (a file, a program, a
// desktop entry), has no button.
struct FindingAction
{
    QString buttonText; // "Back Up", "Fix" or "Open"
    std::optional<Screen> screen;
    QUrl url; // only with no screen

    static std::optional<FindingAction> of(const ScanFinding &finding);
    // Only http and https addresses are opened from a finding.
    static bool isWebAddress(const QUrl &url);
};
