#pragma once

#include <QByteArray>
#include <QString>

#include <sys/stat.h>
#include <sys/types.h>

// A process that holds a lock and is stopped there (SIGSTOP), as a program stuck while it holds
// it would be: a folder to itself (the programs' folder lock, as a tidy step holds it), or a
// store's lock file that names it. It is killed, and what it made removed, when this goes.
class StoppedHolder
{
public:
    enum class Lock {
        folder,   // `path`: the folder, held to itself
        lockFile, // `path`: the lock file, made naming the stopped process, which holds it
        // `path`: the lock file made but still empty, as its maker holds it before it writes
        // its process id
        unwrittenLockFile,
    };

    StoppedHolder(Lock lock, const QString &path);
    ~StoppedHolder();
    StoppedHolder(const StoppedHolder &) = delete;
    StoppedHolder &operator=(const StoppedHolder &) = delete;

    // Stopped and holding the lock; else why not.
    bool isHolding() const { return m_whyNot.isEmpty(); }
    QString whyNot() const { return m_whyNot; }
    pid_t pid() const { return m_pid; }
    // Kills the holder where it stopped (SIGKILL, as a killed save ends), leaving what it made.
    void kill();

private:
    pid_t m_pid = -1;
    QString m_lockFile;
    struct stat m_made = {}; // the lock file as made, told apart from one made later at its name
    QByteArray m_contents;
    QString m_whyNot;
};
