#pragma once

#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class QObject;

namespace AppPlatform {

// "Open in the file browser", "open URL" and "reveal" of the windowed application, behind one
// injectable object so that tests can see what would have been opened without launching
// anything.
class Opener
{
public:
    virtual ~Opener() = default;
    // Opens a folder or file URL with the desktop's handler, or a web address in the browser.
    // False when nothing on this desktop can open it. A launcher that did start and gives up
    // later calls `failed` then, on the main thread, unless `context` (when given) is gone.
    virtual bool openUrl(const QUrl &url, QObject *context = nullptr, std::function<void()> failed = {}) = 0;
    // Shows the item in the file browser: its parent folder is opened (the desktop offers no
    // portable way to select the item in it). False, or `failed` later, as for openUrl().
    virtual bool reveal(const QString &path, QObject *context = nullptr, std::function<void()> failed = {}) = 0;

    bool openFolder(const QString &path, QObject *context = nullptr, std::function<void()> failed = {})
    {
        return openUrl(QUrl::fromLocalFile(path), context, std::move(failed));
    }

    static Opener &current();
    // Installs an opener (nullptr restores the default) and returns the previous one.
    static std::unique_ptr<Opener> install(std::unique_ptr<Opener> opener);
};

class DesktopOpener : public Opener
{
public:
    bool openUrl(const QUrl &url, QObject *context, std::function<void()> failed) override;
    bool reveal(const QString &path, QObject *context, std::function<void()> failed) override;
};

// Records the requests instead of opening anything; with canOpen false it answers as a
// desktop where nothing can open them.
class RecordingOpener : public Opener
{
public:
    QList<QUrl> openedUrls;
    QStringList revealedPaths;
    bool canOpen = true;
    bool openUrl(const QUrl &url, QObject *context, std::function<void()> failed) override;
    bool reveal(const QString &path, QObject *context, std::function<void()> failed) override;
};

class ScopedRecordingOpener
{
public:
    ScopedRecordingOpener();
    ~ScopedRecordingOpener();
    ScopedRecordingOpener(const ScopedRecordingOpener &) = delete;
    ScopedRecordingOpener &operator=(const ScopedRecordingOpener &) = delete;
    RecordingOpener *operator->() { return m_opener; }
    RecordingOpener &opener() { return *m_opener; }

private:
    RecordingOpener *m_opener;
    std::unique_ptr<Opener> m_previous;
};

}
