/*
 * Gives data-driven tests one row per way a settings file can fail to be read, each with the start
 * of the store's expected message. It also places that kind of file, taking away root's permission
 * overrides for the unreadable kind.
 */
#include "UnreadableSettings.h"

#include "HostileFile.h"

#include <QTest>

namespace UnreadableSettings {

void addRows(const QStringList &whats)
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("reason");
    for (const QString &what : whats) {
        // Any name other than the first three falls to "cut short", and that row's reason has no
        // "%1".
        if (what == u"unreadable")
            QTest::newRow("no permission to read it")
                << what << "Failed to read config: Cannot read \"%1\": Permission denied";
        else if (what == u"dangling link")
            QTest::newRow("a link that leads nowhere")
                << what << "Failed to read config: \"%1\" is a symbolic link that leads nowhere.";
        else if (what == u"pipe")
            QTest::newRow("a pipe") << what << "Failed to read config: \"%1\" is not a regular file.";
        else
            QTest::newRow("cut short") << what << "Failed to decode config: ";
    }
}

bool place(const QString &what, const QString &path, std::unique_ptr<PermissionsEnforced> &enforced)
{
    if (what == u"unreadable")
        enforced = std::make_unique<PermissionsEnforced>();
    return HostileFile::place(what, path);
}

}
