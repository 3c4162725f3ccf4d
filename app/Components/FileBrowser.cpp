/*
 * Asks the platform's opener to show a folder or reveal an item. Any failure becomes a notice over
 * the requester's window, whether the opener reports it at once by returning false or later
 * through the callback. showFolder first resolves the path to a folder through ReportFolders; an
 * empty result gets its own notice and never reaches the opener.
 */
#include "Components/FileBrowser.h"

#include "Components/MessageBoxes.h"
#include "Platform/Opener.h"
#include "Platform/ReportFolders.h"
#include "Platform/Text/PathText.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

namespace FileBrowser {

namespace {
QString tr(const char *text)
{
    return QCoreApplication::translate("FileBrowser", text);
}

void sayNotOpened(QWidget *from, const QString &message)
{
    QMessageBox *notice =
        Ui::noticeBox(from ? from->window() : nullptr, tr("The folder could not be opened."), message);
    notice->setObjectName(QStringLiteral("openFailure"));
    notice->open();
}

// Says so over the requester's window, once the opener has failed now or later; nothing when
// the requester has gone meanwhile.
std::function<void()> sayingNotOpened(QWidget *from, const QString &message)
{
    // A null requester still gets its notice, with no parent window. A requester that was given
    // but has since been destroyed gets none: the QPointer alone cannot tell these two cases
    // apart.
    const bool hasRequester = from != nullptr;
    const QPointer<QWidget> requester(from);
    return [hasRequester, requester, message] {
        if (!hasRequester || requester)
            sayNotOpened(requester, message);
    };
}
}

void showFolder(const QString &path, QWidget *from)
{
    const QString folder = ReportFolders::folderToOpen(path);
    if (folder.isEmpty()) {
        sayNotOpened(from,
                     path.isEmpty()
                         ? tr("The report names no folder here.")
                         : tr("Neither \"%1\" nor a folder above it can be found.").arg(Platform::visibleText(path)));
        return;
    }
    const auto failed =
        sayingNotOpened(from, tr("No file browser could show \"%1\".").arg(Platform::visibleText(folder)));
    // False means the opener failed at once; the same callback may instead be called later.
    if (!AppPlatform::Opener::current().openFolder(folder, from, failed))
        failed();
}

void revealItem(const QString &path, QWidget *from)
{
    const auto failed =
        sayingNotOpened(from, tr("No file browser could show \"%1\".").arg(Platform::visibleText(path)));
    if (!AppPlatform::Opener::current().reveal(path, from, failed))
        failed();
}

}
