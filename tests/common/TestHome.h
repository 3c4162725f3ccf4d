#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// A throw-away home folder for one test: HOME and the XDG folders point into it for as long
// as it lives, so no test can read or write the user's real files. The XDG data folder is made
// up front because the Trash lives below it and Qt misplaces trashed items when it is missing.
class TestHome
{
public:
    TestHome();
    ~TestHome();
    TestHome(const TestHome &) = delete;
    TestHome &operator=(const TestHome &) = delete;

    bool isValid() const { return m_dir.isValid(); }
    QString path() const { return m_dir.path(); }
    QString dataHome() const;          // $XDG_DATA_HOME
    QString sorvaneDataFolder() const; // $XDG_DATA_HOME/Sorvane
    QString filePath(const QString &relative) const;

private:
    QTemporaryDir m_dir;
    QByteArray m_saved[5];
};

namespace TestFiles {
// Writes bytes to a file, making parent folders; returns false on any failure.
bool write(const QString &path, const QByteArray &bytes);
QByteArray read(const QString &path);
bool makeDir(const QString &path);
// Writes an executable "#!/bin/sh" script running `body` (parent folders made as needed);
// gives its path, or an empty text on any failure.
QString writeScript(const QString &path, const QByteArray &body);
}
