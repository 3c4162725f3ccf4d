#include "Platform/Opener.h"

#include <QDesktopServices>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>

namespace AppPlatform {

namespace {
constexpr qint64 kLateFailureMs = 10'000;

std::unique_ptr<Opener> &installedOpener()
{
    static std::unique_ptr<Opener> opener;
    return opener;
}
}

Opener &Opener::current()
{
    auto &o = installedOpener();
    if (!o)
        o = std::make_unique<DesktopOpener>();
    return *o;
}

std::unique_ptr<Opener> Opener::install(std::unique_ptr<Opener> opener)
{
    auto previous = std::move(installedOpener());
    installedOpener() = std::move(opener);
    return previous;
}

bool DesktopOpener::openUrl(const QUrl &url, QObject *context, std::function<void()> failed)
{
    if (!url.isValid() || url.isEmpty())
        return false;
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    // The desktop's launcher tells a folder that nothing can show only by its exit status, which
    // handing it the URL and forgetting it would never see.
    const QString launcher = url.isLocalFile() ? QStandardPaths::findExecutable(QStringLiteral("xdg-open")) : QString();
    if (!launcher.isEmpty()) {
        auto *process = new QProcess;
        process->setProgram(launcher);
        process->setArguments({url.toLocalFile()});
        process->setStandardOutputFile(QProcess::nullDevice());
        process->setStandardErrorFile(QProcess::nullDevice());
        const bool guarded = context != nullptr;
        const QPointer<QObject> guard(context);
        auto since = std::make_shared<QElapsedTimer>();
        since->start();
        // Some launchers wait for the browser they started until it is closed; a failure that
        // late is the browser's own ending, not a folder that could not be shown.
        auto report = [guarded, guard, failed, since] {
            if (failed && (!guarded || guard) && since->elapsed() < kLateFailureMs)
                failed();
        };
        QObject::connect(process, &QProcess::finished, process,
                         [process, report](int code, QProcess::ExitStatus status) {
                             process->deleteLater();
                             if (status != QProcess::NormalExit || code != 0)
                                 report();
                         });
        QObject::connect(process, &QProcess::errorOccurred, process, [process, report](QProcess::ProcessError error) {
            if (error != QProcess::FailedToStart)
                return;
            process->deleteLater();
            report();
        });
        process->start();
        return true;
    }
#else
    Q_UNUSED(context);
    Q_UNUSED(failed);
#endif
    return QDesktopServices::openUrl(url);
}

bool DesktopOpener::reveal(const QString &path, QObject *context, std::function<void()> failed)
{
    if (path.isEmpty())
        return false;
    // Through the launcher whose exit status tells a folder that nothing could show.
    return openFolder(QFileInfo(path).absolutePath(), context, std::move(failed));
}

bool RecordingOpener::openUrl(const QUrl &url, QObject *, std::function<void()>)
{
    openedUrls.append(url);
    return canOpen;
}

bool RecordingOpener::reveal(const QString &path, QObject *, std::function<void()>)
{
    revealedPaths.append(path);
    return canOpen;
}

ScopedRecordingOpener::ScopedRecordingOpener()
{
    auto opener = std::make_unique<RecordingOpener>();
    m_opener = opener.get();
    m_previous = Opener::install(std::move(opener));
}

ScopedRecordingOpener::~ScopedRecordingOpener()
{
    Opener::install(std::move(m_previous));
}

}
