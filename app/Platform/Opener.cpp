#include "Platform/Opener.h"

#include <QDesktopServices>
#include <QFileInfo>

namespace AppPlatform {

namespace {
std::unique_ptr<Opener> &slot()
{
    static std::unique_ptr<Opener> opener;
    return opener;
}
}

Opener &Opener::current()
{
    auto &o = slot();
    if (!o)
        o = std::make_unique<DesktopOpener>();
    return *o;
}

std::unique_ptr<Opener> Opener::install(std::unique_ptr<Opener> opener)
{
    auto previous = std::move(slot());
    slot() = std::move(opener);
    return previous;
}

bool DesktopOpener::openUrl(const QUrl &url)
{
    if (!url.isValid() || url.isEmpty())
        return false;
    return QDesktopServices::openUrl(url);
}

bool DesktopOpener::reveal(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(info.absolutePath()));
}

bool RecordingOpener::openUrl(const QUrl &url)
{
    openedUrls.append(url);
    return true;
}

bool RecordingOpener::reveal(const QString &path)
{
    revealedPaths.append(path);
    return true;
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
