/*
 * Decides a finding's button from its action. An address action gives "Open" with that address,
 * but only for an http or https address that has a host. A screen action gives a button only when
 * screenNamed maps its title to a screen, labelled "Back Up" for "Dashboard" and "Fix" for any
 * other title.
 */
#include "Views/Review/FindingAction.h"

#include <QCoreApplication>

std::optional<FindingAction> FindingAction::of(const ScanFinding &finding, const ScreenNamed &screenNamed)
{
    const ScanFinding::Action action = finding.action();
    if (action.kind() == ScanFinding::Action::Kind::openURL) {
        if (!isWebAddress(action.url()))
            return std::nullopt;
        // No screen is set here, so the address is the only thing the button acts on.
        return FindingAction{QCoreApplication::translate("ScanResultsView", "Open"), std::nullopt, action.url()};
    }
    const std::optional<Screen> screen = screenNamed(action.screen());
    if (!screen)
        return std::nullopt;
    // Translated in the ScanResultsView context, so these strings are translated along with that
    // screen's.
    const QString text = action.screen() == QLatin1String("Dashboard")
                             ? QCoreApplication::translate("ScanResultsView", "Back Up")
                             : QCoreApplication::translate("ScanResultsView", "Fix");
    return FindingAction{text, screen, QUrl()};
}

bool FindingAction::isWebAddress(const QUrl &url)
{
    // The scheme is lowercased first, so "HTTPS" passes; an address with an empty host, such as a
    // file address, fails.
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty()
           && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}
