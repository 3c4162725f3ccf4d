#pragma once

#include "Models/AppInfo.h"
#include "State/LatestRequest.h"
#include "State/TrashAction.h"

#include <QFuture>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;
namespace Platform {
class KeptFolders;
}

// The state of one application's detail panel, without a widget: its leftover files, its App
// Store details and its removal. One lives exactly as long as the panel showing one application;
// another application gets a new one, so a leftover list, store details or a question can never
// belong to an application other than `app`.
class AppDetailVM : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isRemoving READ isRemoving NOTIFY isRemovingChanged)

public:
    // Where leftovers and store details come from; the defaults are the core's leftover scanner
    // on the global thread pool and the store lookup on its own.
    using LeftoversProvider = std::function<QFuture<QList<AppLeftover>>(const QString &bundleID, const QString &appName,
                                                                        const QStringList &installedBundleIDs)>;
    using StoreProvider = std::function<QFuture<std::optional<iTunesAppInfo>>(const QString &appName)>;

    // `keptFolders` gives, when a removal is asked for and again when it is carried out, the
    // folders that must never leave besides those config.json names then (StoredKeptFolders);
    // `installedApps`, when leftovers are looked for and when a
    // removal is asked for, every installed application (`app` among them), so that files of
    // another one — a second copy of this one included — are never taken for this one's.
    AppDetailVM(const AppInfo &app, std::function<TrashAction::Kept()> keptFolders,
                std::function<QList<AppInfo>()> installedApps, QObject *parent = nullptr);

    const AppInfo &app() const { return m_app; }

    // Replace the scan and the lookup (tests, through AppManagerVM); an empty provider restores
    // the default.
    void setLeftoversProvider(LeftoversProvider provider);
    void setStoreProvider(StoreProvider provider);

    const QList<AppLeftover> &leftovers() const { return m_leftovers; }
    // True from the start until the first scan for `app` has finished.
    bool isLoadingLeftovers() const { return m_isLoadingLeftovers; }
    qint64 totalLeftoverBytes() const;
    // Scans for `app`'s leftovers; the list shown is replaced once the scan is done.
    void loadLeftovers();

    const std::optional<iTunesAppInfo> &itunesInfo() const { return m_itunesInfo; }
    bool isLoadingiTunes() const { return m_isLoadingiTunes; }
    bool itunesLookedUp() const { return m_itunesLookedUp; }
    // Looks `app` up in the App Store once.
    void fetchDescription();

    // The texts of the removal question.
    QString confirmationTitle() const;
    QString confirmationMessage() const;
    static QString moveAllButton();
    static QString moveAppOnlyButton();

    // Asks (through the dialog provider) and moves what the user chose. When the bundle moved
    // (as the folder it was when asked), the leftovers of the finished scan that are its own by
    // AppLeftoversScanner::reasonToStay and pass AppRemovalGuard follow it, one activity entry
    // counts what really moved, and removed() is emitted last, once the entry's write (on the
    // store writer) has ended; a removal asked for meanwhile does nothing. When the bundle could not move,
    // nothing else is tried, nothing is recorded and removalError() says so. A bundle no longer
    // there (another program moved it first) is no failure: removed() follows, with nothing
    // moved and the leftovers left where they are (wasAlreadyGone()); a leftover no longer there
    // is counted in leftoversGone().
    // The moves run off the main thread: what they did is told once they have ended (and the
    // entry's write, where there is one); isRemoving() is true from the answer until then.
    void requestRemoval(QWidget *parent = nullptr);
    bool isRemoving() const { return m_removing; }
    // Empty, or the line telling that the last removal did not happen, followed on a line of its
    // own by the move's reason when the move itself refused.
    const QString &removalError() const { return m_removalError; }
    // Set before removed() when the removal moved the application but its activity entry could
    // not be written: the note to show with it. Empty otherwise.
    const QString &recordNote() const { return m_recordNote; }
    // Set before removed(): a line for each leftover that stayed where it was (kept, or its move
    // refused), saying why. Empty when every leftover chosen went with the application.
    const QStringList &leftoversThatStayed() const { return m_leftoversThatStayed; }
    // Set before removed(): whether the application was no longer there, and how many of the
    // leftovers chosen were not either.
    bool wasAlreadyGone() const { return m_wasAlreadyGone; }
    int leftoversGone() const { return m_leftoversGone; }

signals:
    void leftoversChanged();
    void storeChanged();
    void removalErrorChanged();
    void isRemovingChanged();
    void removed(const AppInfo &app);

private:
    // What a removal offers: the bundle alone, or with the leftovers that may go; and a line for
    // each leftover listed that stays, with why.
    struct Removal
    {
        TrashAction::Item bundle;
        QList<TrashAction::Item> withLeftovers;
        QStringList staying;
        int gone = 0; // leftovers listed that another program has moved since
    };

    // The sentence of the removal question for leftovers of `bytes` that go with the bundle.
    static QString goingAlongText(qint64 bytes);
    QString notMovedText() const;
    Removal plannedRemoval(const QString &bundlePath, const Platform::KeptFolders &keep) const;
    TrashAction::Request removalRequest(const Removal &removal) const;
    // After an answer: what stayed, or why nothing moved.
    void finishRemoval(const Removal &removal, const TrashAction::Result &result);
    void leaveAsGone();
    void setRemoving(bool removing);
    void setRemovalError(const QString &text);

    const AppInfo m_app;
    std::function<TrashAction::Kept()> m_keptFolders;
    std::function<QList<AppInfo>()> m_installedApps;
    LeftoversProvider m_leftoversProvider;
    StoreProvider m_storeProvider;
    QList<AppLeftover> m_leftovers;
    bool m_isLoadingLeftovers = true;
    std::optional<iTunesAppInfo> m_itunesInfo;
    bool m_isLoadingiTunes = false;
    bool m_itunesLookedUp = false;
    QString m_removalError;
    QString m_recordNote;
    QStringList m_leftoversThatStayed;
    bool m_wasAlreadyGone = false;
    int m_leftoversGone = 0;
    LatestRequest m_leftoverScans;
    LatestRequest m_storeLookups;
    LatestRequest m_moves;
    LatestRequest m_records; // the removal's activity entry, written on the store writer
    bool m_removing = false; // moving, or waiting for the entry's write
};
