#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// A trial with mounts of its own: it runs in a child process that has a mount namespace of its
// own, kept private, so nothing it mounts shows anywhere else and all of it goes when the child
// ends, also when the child fails halfway. The test's own process, its threads included, never
// sees those mounts. Mounting needs root with mount rights, as on CI; elsewhere the trial does
// not run and the test skips with whyNot().
class OwnMounts
{
public:
    enum class Outcome { answered, skipped, failed };

    // Runs `trial` in the child. It gives its answer as bytes, or leaves a reason in `whyNot`
    // when it could not set itself up, for the test to skip. The child uses no test macros: the
    // test compares the answer. Blocks until the child has ended.
    explicit OwnMounts(const std::function<QByteArray(QString *whyNot)> &trial);

    Outcome outcome() const { return m_outcome; }
    QString whyNot() const { return m_whyNot; } // why it was skipped or failed
    QByteArray answer() const { return m_answer; }

    // Inside a trial: shows the folder `from` at the folder `to` as well (a bind mount).
    static bool bind(const QString &from, const QString &to, QString *whyNot);
    // Inside a trial: a small file system of its own (tmpfs) at the folder `at`, of `bytes` (a
    // tmpfs takes memory only for what is written, so a large one costs nothing more).
    static bool mountSmallDisk(const QString &at, QString *whyNot, qint64 bytes = 1024 * 1024);

private:
    Outcome m_outcome = Outcome::failed;
    QString m_whyNot;
    QByteArray m_answer;
};
