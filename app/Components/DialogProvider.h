#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>
#include <optional>

class QWidget;

namespace AppPlatform {

// What an open panel is asked to offer. The defaults are a single-file panel with no texts.
struct OpenPanelRequest
{
    bool canChooseFiles = true;
    bool canChooseDirectories = false;
    bool allowsMultipleSelection = false;
    bool canCreateDirectories = false;
    QString prompt;          // the confirming button's text
    QString message;         // the explanation shown in the panel
    QStringList nameFilters; // e.g. "JSON (*.json)"; empty for any file
    QString directory;       // where the panel opens; empty for the dialog's own choice
};

struct SavePanelRequest
{
    QString defaultName;
    QString prompt;
    QString message;
    QStringList nameFilters;
    QString directory;
};

// A question asked before something is done that the user may not want: one or more
// destructive choices, and "Cancel", which is the default and the Escape button, so that neither
// Return nor Escape does anything the user did not choose.
struct ConfirmationRequest
{
    QString title;
    QString message;
    QStringList choices; // the destructive buttons' texts, in order; at least one
};

// Every open and save panel and every confirmation of the windowed application goes through this
// one provider, so that tests can answer them without a modal dialog ever blocking them. An empty
// list (open) or no value (save, confirmation) means the user cancelled. A null parent stands for
// the active window.
class DialogProvider
{
public:
    virtual ~DialogProvider() = default;
    virtual QList<QUrl> runOpenPanel(const OpenPanelRequest &request, QWidget *parent) = 0;
    virtual std::optional<QUrl> runSavePanel(const SavePanelRequest &request, QWidget *parent) = 0;
    // The index of the choice taken, or nothing when cancelled.
    virtual std::optional<int> runConfirmation(const ConfirmationRequest &request, QWidget *parent) = 0;

    // An open panel that chooses one item (whatever the request says of several): its address,
    // or nothing when the user cancelled or the answer names nothing.
    std::optional<QUrl> chooseOne(OpenPanelRequest request, QWidget *parent);

    // The provider in use; a QFileDialog-based one unless a test installed another.
    static DialogProvider &current();
    // Installs a provider (nullptr restores the default) and returns the previous one.
    static std::unique_ptr<DialogProvider> install(std::unique_ptr<DialogProvider> provider);
};

// The real dialogs: a non-native QFileDialog, because the native ones cannot choose several
// folders at once, and the application's own confirmation box.
class FileDialogProvider : public DialogProvider
{
public:
    QList<QUrl> runOpenPanel(const OpenPanelRequest &request, QWidget *parent) override;
    std::optional<QUrl> runSavePanel(const SavePanelRequest &request, QWidget *parent) override;
    std::optional<int> runConfirmation(const ConfirmationRequest &request, QWidget *parent) override;
};

// Answers panels and confirmations from queues filled in advance and remembers every request;
// an empty queue answers as a cancelled one. For tests, and for driving the application without
// a user.
class ScriptedDialogProvider : public DialogProvider
{
public:
    QList<QList<QUrl>> openAnswers;
    QList<std::optional<QUrl>> saveAnswers;
    QList<std::optional<int>> confirmationAnswers;
    QList<OpenPanelRequest> openRequests;
    QList<SavePanelRequest> saveRequests;
    QList<ConfirmationRequest> confirmationRequests;

    QList<QUrl> runOpenPanel(const OpenPanelRequest &request, QWidget *parent) override;
    std::optional<QUrl> runSavePanel(const SavePanelRequest &request, QWidget *parent) override;
    std::optional<int> runConfirmation(const ConfirmationRequest &request, QWidget *parent) override;
};

// Installs a scripted provider for the lifetime of this object and restores the previous one.
class ScopedScriptedDialogs
{
public:
    ScopedScriptedDialogs();
    ~ScopedScriptedDialogs();
    ScopedScriptedDialogs(const ScopedScriptedDialogs &) = delete;
    ScopedScriptedDialogs &operator=(const ScopedScriptedDialogs &) = delete;
    ScriptedDialogProvider &provider() { return *m_provider; }
    ScriptedDialogProvider *operator->() { return m_provider; }

private:
    ScriptedDialogProvider *m_provider;
    std::unique_ptr<DialogProvider> m_previous;
};

}
