/*
 * Saves HOME and four XDG variables, points them at folders inside a temporary folder, and
 * restores or unsets each one on destruction. TestFiles holds small file helpers on top of this.
 */
#include "TestHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
const char *const kVars[5] = {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"};
}

TestHome::TestHome()
{
    for (int i = 0; i < 5; ++i)
        m_saved[i] = qgetenv(kVars[i]);
    const QString root = m_dir.path();
    qputenv("HOME", root.toUtf8());
    qputenv("XDG_DATA_HOME", (root + "/.local/share").toUtf8());
    qputenv("XDG_CONFIG_HOME", (root + "/.config").toUtf8());
    qputenv("XDG_CACHE_HOME", (root + "/.cache").toUtf8());
    qputenv("XDG_STATE_HOME", (root + "/.local/state").toUtf8());
    QDir().mkpath(root + "/.local/share");
    QDir().mkpath(root + "/.config");
    // The state folder is only named in its variable and not made.
    QDir().mkpath(root + "/.cache");
}

TestHome::~TestHome()
{
    for (int i = 0; i < 5; ++i) {
        // This runs before m_dir is destroyed, so the variables are restored before the temporary
        // folder is removed.
        if (m_saved[i].isNull())
            qunsetenv(kVars[i]);
        else
            qputenv(kVars[i], m_saved[i]);
    }
}

QString TestHome::dataHome() const
{
    return m_dir.path() + "/.local/share";
}
QString TestHome::sorvaneDataFolder() const
{
    return dataHome() + "/Sorvane";
}
QString TestHome::filePath(const QString &relative) const
{
    return m_dir.filePath(relative);
}

namespace TestFiles {
bool write(const QString &path, const QByteArray &bytes)
{
    // mkpath also succeeds when the parent is already there.
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // A short write counts as failure.
    return f.write(bytes) == bytes.size();
}

QByteArray read(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

bool makeDir(const QString &path)
{
    return QDir().mkpath(path);
}

QString writeScript(const QString &path, const QByteArray &body)
{
    // The script gets owner-only permissions (read, write, execute), and its body ends with a
    // newline.
    if (!write(path, "#!/bin/sh\n" + body + "\n")
        || !QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return {};
    return path;
}
}
