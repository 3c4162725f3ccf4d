/*
 * Routes every file panel and confirmation through one replaceable provider held in a
 * function-local static. current() creates the QFileDialog-based provider on first use. install()
 * swaps in another and hands back the old one. ScopedScriptedDialogs uses this to put a scripted
 * provider in place for its lifetime and restore the previous one afterwards. The file provider
 * builds non-native dialogs from each request. The scripted one records each request and pops a
 * queued answer.
 */
#include "Components/DialogProvider.h"

#include "Components/MessageBoxes.h"
#include "Components/Ui.h"
#include "Platform/System/SystemFolders.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFileDialog>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeView>

namespace AppPlatform {

namespace {
std::unique_ptr<DialogProvider> &slot()
{
    // Empty until current() or install() fills it; install(nullptr) empties it again, so the next
    // current() makes a fresh default.
    static std::unique_ptr<DialogProvider> provider;
    return provider;
}

QWidget *windowFor(QWidget *parent)
{
    // With no parent and no active window this is null, and the dialog opens without a parent
    // window.
    return parent ? parent : QApplication::activeWindow();
}
}

DialogProvider &DialogProvider::current()
{
    auto &p = slot();
    if (!p)
        p = std::make_unique<FileDialogProvider>();
    return *p;
}

std::unique_ptr<DialogProvider> DialogProvider::install(std::unique_ptr<DialogProvider> provider)
{
    auto previous = std::move(slot());
    slot() = std::move(provider);
    return previous;
}

std::optional<QUrl> DialogProvider::chooseOne(OpenPanelRequest request, QWidget *parent)
{
    // The request is taken by value, so this override of the caller's flag stays local.
    request.allowsMultipleSelection = false;
    const QList<QUrl> urls = runOpenPanel(request, parent);
    // An accepted panel whose first address is empty counts as cancelled too.
    if (urls.isEmpty() || urls.first().isEmpty())
        return std::nullopt;
    return urls.first();
}

QList<QUrl> FileDialogProvider::runOpenPanel(const OpenPanelRequest &request, QWidget *parent)
{
    QFileDialog dialog(windowFor(parent), request.message);
    // Non-native also keeps the dialog's own list and tree views present for the findChildren
    // lookups below.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setDirectory(request.directory.isEmpty() ? Platform::homeDirectory() : request.directory);
    if (!request.prompt.isEmpty())
        dialog.setLabelText(QFileDialog::Accept, request.prompt);
    // A read-only dialog offers no way to create folders, so ReadOnly follows
    // canCreateDirectories.
    dialog.setOption(QFileDialog::ReadOnly, !request.canCreateDirectories);
    if (!request.nameFilters.isEmpty())
        dialog.setNameFilters(request.nameFilters);

    // Only a folders-only request takes the folder branch; asking for both files and folders gives
    // ExistingFile or ExistingFiles.
    if (request.canChooseDirectories && !request.canChooseFiles) {
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly, true);
        if (request.allowsMultipleSelection) {
            // The folder mode of QFileDialog selects one folder; its views allow more once asked.
            for (auto *view : dialog.findChildren<QListView *>(QStringLiteral("listView")))
                view->setSelectionMode(QAbstractItemView::ExtendedSelection);
            for (auto *view : dialog.findChildren<QTreeView *>(QStringLiteral("treeView")))
                view->setSelectionMode(QAbstractItemView::ExtendedSelection);
        }
    } else {
        dialog.setFileMode(request.allowsMultipleSelection ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    }
    if (dialog.exec() != QDialog::Accepted)
        return {};
    QList<QUrl> urls = dialog.selectedUrls();
    // Whatever the mode handed back, a single-choice request keeps only the first URL.
    if (!request.allowsMultipleSelection && urls.size() > 1)
        urls = urls.mid(0, 1);
    return urls;
}

std::optional<QUrl> FileDialogProvider::runSavePanel(const SavePanelRequest &request, QWidget *parent)
{
    QFileDialog dialog(windowFor(parent), request.message);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDirectory(request.directory.isEmpty() ? Platform::homeDirectory() : request.directory);
    if (!request.nameFilters.isEmpty())
        dialog.setNameFilters(request.nameFilters);
    if (!request.prompt.isEmpty())
        dialog.setLabelText(QFileDialog::Accept, request.prompt);
    if (!request.defaultName.isEmpty())
        dialog.selectFile(request.defaultName);
    // selectedUrls is checked for emptiness before constFirst, which needs a non-empty list.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedUrls().isEmpty())
        return std::nullopt;
    return dialog.selectedUrls().constFirst();
}

std::optional<int> FileDialogProvider::runConfirmation(const ConfirmationRequest &request, QWidget *parent)
{
    // With no choices there is nothing to ask, and the answer is cancelled.
    if (request.choices.isEmpty())
        return std::nullopt;
    QWidget *window = windowFor(parent);
    QPushButton *first = nullptr;
    // The first choice's button comes back through first, so it heads the list whose positions
    // become the returned indices.
    QMessageBox *box = Ui::confirmationBox(window ? window->window() : nullptr, request.title, request.message,
                                           request.choices.first(), &first);
    QList<QAbstractButton *> choices{first};
    for (qsizetype i = 1; i < request.choices.size(); ++i) {
        // Each later choice is added as a destructive button, keeping request order so index i
        // matches choices[i].
        QPushButton *more = Ui::button(request.choices.at(i), Ui::ButtonStyle::destructive);
        box->addButton(more, QMessageBox::DestructiveRole);
        choices.append(more);
    }
    // Asked and answered here, so the box is kept until its answer is read.
    box->setAttribute(Qt::WA_DeleteOnClose, false);
    box->exec();
    // A button outside the list, such as Cancel, gives -1, which becomes a cancelled answer.
    const qsizetype chosen = choices.indexOf(box->clickedButton());
    delete box;
    return chosen >= 0 ? std::optional<int>(int(chosen)) : std::nullopt;
}

QList<QUrl> ScriptedDialogProvider::runOpenPanel(const OpenPanelRequest &request, QWidget *)
{
    // Recorded before the queue is read, so a test sees every request, answered or not.
    openRequests.append(request);
    if (openAnswers.isEmpty())
        return {};
    return openAnswers.takeFirst();
}

std::optional<QUrl> ScriptedDialogProvider::runSavePanel(const SavePanelRequest &request, QWidget *)
{
    saveRequests.append(request);
    if (saveAnswers.isEmpty())
        return std::nullopt;
    return saveAnswers.takeFirst();
}

std::optional<int> ScriptedDialogProvider::runConfirmation(const ConfirmationRequest &request, QWidget *)
{
    confirmationRequests.append(request);
    if (confirmationAnswers.isEmpty())
        return std::nullopt;
    return confirmationAnswers.takeFirst();
}

ScopedScriptedDialogs::ScopedScriptedDialogs()
{
    auto provider = std::make_unique<ScriptedDialogProvider>();
    m_provider = provider.get();
    // The raw pointer stays valid while the slot owns this provider, that is, until another
    // install replaces it.
    m_previous = DialogProvider::install(std::move(provider));
}

ScopedScriptedDialogs::~ScopedScriptedDialogs()
{
    // The previous provider goes back even when it is null, in which case the next current() makes
    // the default again.
    DialogProvider::install(std::move(m_previous));
}

}
