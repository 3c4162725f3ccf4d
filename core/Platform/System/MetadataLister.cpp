#include "Platform/System/MetadataLister.h"

#include "Platform/Locks/LockedValue.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>

namespace Platform {

namespace {

constexpr int kDefaultTimeoutMs = 10'000;
// The lister's answer is three short lines; anything far beyond that is not an answer.
constexpr qsizetype kMaxOutputBytes = 1024 * 1024;

struct Settings
{
    LockedValue<QString> program;
    LockedValue<int> timeoutMs;
};

Settings &settings()
{
    static Settings s;
    return s;
}

void stop(QProcess &process)
{
    process.kill();
    process.waitForFinished(2000);
}

} // namespace

QString metadataListerProgram()
{
    const QString set = settings().program.get();
    return set.isEmpty() ? QStringLiteral("/usr/bin/mdls") : set;
}

void setMetadataListerProgram(const QString &program)
{
    settings().program.set(program);
}

int metadataListerTimeoutMs()
{
    const int set = settings().timeoutMs.get();
    return set > 0 ? set : kDefaultTimeoutMs;
}

void setMetadataListerTimeoutMs(int milliseconds)
{
    settings().timeoutMs.set(milliseconds);
}

std::optional<QByteArray> runMetadataLister(const QString &path)
{
    // An absolute path can never be mistaken for an option of the lister.
    const QString itemPath = QFileInfo(path).absoluteFilePath();
    QDeadlineTimer deadline(metadataListerTimeoutMs());

    QProcess process;
    process.setProgram(metadataListerProgram());
    process.setArguments({QStringLiteral("-name"), QStringLiteral("kMDItemLastUsedDate"), QStringLiteral("-name"),
                          QStringLiteral("kMDItemUseCount"), QStringLiteral("-name"),
                          QStringLiteral("kMDItemDateAdded"), itemPath});
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(QIODevice::ReadOnly);
    if (!process.waitForStarted(int(deadline.remainingTime())))
        return std::nullopt;

    // Drain the output while the lister runs, so that a chatty lister can never block on a
    // full pipe, and give up on one that outlives the deadline.
    QByteArray output;
    for (;;) {
        const bool ready = process.waitForReadyRead(int(deadline.remainingTime()));
        output += process.readAllStandardOutput();
        if (output.size() > kMaxOutputBytes) {
            stop(process);
            return std::nullopt;
        }
        if (ready)
            continue;
        if (process.state() != QProcess::NotRunning && !process.waitForFinished(int(deadline.remainingTime()))) {
            stop(process);
            return std::nullopt;
        }
        output += process.readAllStandardOutput();
        break;
    }
    if (output.size() > kMaxOutputBytes)
        return std::nullopt;
    return output;
}

}
