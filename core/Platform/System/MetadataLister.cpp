#include "Platform/System/MetadataLister.h"

#include "Platform/System/LockedValue.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>

namespace Platform {

namespace {

constexpr int kListerTimeoutMs = 10'000;
// The lister's answer is three short lines; anything far beyond that is not an answer.
constexpr qsizetype kMaxOutputBytes = 1024 * 1024;

struct ListerSettings
{
    LockedValue<QString> program;
    LockedValue<int> timeoutMs;
};

ListerSettings &listerSettings()
{
    static ListerSettings s;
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
    const QString set = listerSettings().program.get();
    return set.isEmpty() ? QStringLiteral("/usr/bin/mdls") : set;
}

void setMetadataListerProgram(const QString &program)
{
    listerSettings().program.set(program);
}

int metadataListerTimeoutMs()
{
    const int set = listerSettings().timeoutMs.get();
    return set > 0 ? set : kListerTimeoutMs;
}

void setMetadataListerTimeoutMs(int milliseconds)
{
    listerSettings().timeoutMs.set(milliseconds);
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
