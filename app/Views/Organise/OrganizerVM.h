#pragma once

#include "Services/OrganizerService.h"
#include "State/ActivityRecorder.h"
#include "State/LatestRequest.h"

#include <QFuture>
#include <QList>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QUrl>
#include <QUuid>

#include <functional>
#include <optional>

class AppState;
class QWidget;

// What the organiser shows and does, without a widget: the folder being sorted, the proposed
// moves per category, which categories and files are chosen, and the moves themselves.
//
// A category is ticked exactly when all of its files are chosen; every operation keeps the two
// in step. Proposing reads the folder off the main thread; of two scans that overlap only the
// newest one's result is shown, and only it ends the scanning state. Moving runs off the main
// thread (WindowMoves), records what really moved in the activity log (on the store writer) and
// takes only the moved files off the lists once it has ended: a file that could not be moved
// stays listed and chosen. While it runs, nothing is scanned, ticked or moved.
class OrganizerVM : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QList<OrganizeProposal> proposals READ proposals NOTIFY proposalsChanged)
    Q_PROPERTY(std::optional<QUuid> selectedProposalID READ selectedProposalID WRITE setSelectedProposalID NOTIFY
                   selectedProposalIDChanged)
    Q_PROPERTY(QSet<QUuid> selectedCategories READ selectedCategories NOTIFY selectedCategoriesChanged)
    Q_PROPERTY(QSet<QUuid> selectedFiles READ selectedFiles NOTIFY selectedFilesChanged)
    Q_PROPERTY(bool isScanning READ isScanning NOTIFY isScanningChanged)
    Q_PROPERTY(bool isMoving READ isMoving NOTIFY isMovingChanged)
    Q_PROPERTY(bool showConfirm READ showConfirm WRITE setShowConfirm NOTIFY showConfirmChanged)
    Q_PROPERTY(std::optional<QUrl> targetFolder READ targetFolder NOTIFY targetFolderChanged)
    Q_PROPERTY(std::optional<OrganizerVM::QuickTarget> activeTarget READ activeTarget WRITE setActiveTarget NOTIFY
                   activeTargetChanged)

public:
    // A folder directly under the home folder, named by the raw value.
    enum class QuickTarget { desktop, downloads };
    Q_ENUM(QuickTarget)
    static QList<QuickTarget> allQuickTargets();
    static QString rawValue(QuickTarget target); // "Desktop", "Downloads"
    static std::optional<QuickTarget> quickTargetFromRawValue(QStringView text);
    static QUrl folderOf(QuickTarget target);

    // Proposes the moves of a folder; the default runs the organiser service on the global pool.
    using Proposer = std::function<QFuture<QList<OrganizeProposal>>(const QUrl &folder)>;
    // Moves the chosen files, on the window's mover, stopping between two files once asked to
    // (the program is ending); the default is the organiser service.
    using Mover = std::function<OrganizerService::ExecuteResult(const QList<OrganizeProposal> &, const QSet<QUuid> &,
                                                                const std::function<bool()> &stopAsked)>;

    // What one execute() did.
    struct Outcome
    {
        qint64 moved = 0;
        qint64 movedBytes = 0;
        QStringList errors; // one per file that stayed, "<name>: <reason>"
        qint64 gone = 0;    // files another program had moved first; they left the lists too
        QSet<QUuid> left;   // the files that left the lists: those moved and those gone
        // The activity entry's append, made on the store writer so that the log's lock, held by
        // the other program, never stops the window; valid only when files moved.
        QFuture<ActivityRecorder::Recorded> recording;
    };

    explicit OrganizerVM(QObject *parent = nullptr);
    // The screen's own: a folder another screen hands over is scanned at once, in place of
    // whatever was shown.
    explicit OrganizerVM(AppState &state, QObject *parent = nullptr);

    void setProposer(Proposer proposer); // empty restores the default
    void setMover(Mover mover);          // empty restores the default

    const QList<OrganizeProposal> &proposals() const { return m_proposals; }
    std::optional<QUuid> selectedProposalID() const { return m_selectedProposalID; }
    // Takes only a listed proposal, or none.
    void setSelectedProposalID(const std::optional<QUuid> &id);
    const QSet<QUuid> &selectedCategories() const { return m_selectedCategories; }
    const QSet<QUuid> &selectedFiles() const { return m_selectedFiles; }
    bool isScanning() const { return m_isScanning; }
    // From execute() until its outcome is taken in.
    bool isMoving() const { return m_isMoving; }
    bool showConfirm() const { return m_showConfirm; }
    void setShowConfirm(bool show);
    std::optional<QUrl> targetFolder() const { return m_targetFolder; }
    std::optional<QuickTarget> activeTarget() const { return m_activeTarget; }
    void setActiveTarget(std::optional<QuickTarget> target);

    int selectedFileCount() const { return int(m_selectedFiles.size()); }
    // The bytes of the chosen files of the listed proposals.
    qint64 selectedBytes() const;
    QString selectedSizeFormatted() const;
    // The proposal whose files are shown, when it is listed.
    std::optional<OrganizeProposal> shownProposal() const;

    void scan(QuickTarget target);
    // Lets the user choose a folder (through the dialog provider) and scans it; a cancelled
    // panel changes nothing.
    void pickCustomFolder(QWidget *parent = nullptr);
    void scan(const QUrl &folder);

    void toggleCategory(const QUuid &proposalID);
    void toggleSelectAll();
    void setFile(const QUuid &fileID, bool selected, const QUuid &proposalID);

    // Moves the chosen files, records in the activity log what moved and takes the moved files
    // off the lists, and those no longer in the folder (another program moved them first); what
    // remains is all chosen again. The moves run off the main thread; executed() tells the
    // outcome once the lists have changed. False (nothing done) while a move runs.
    bool execute();

signals:
    void changed();
    void proposalsChanged();
    void selectedProposalIDChanged();
    void selectedCategoriesChanged();
    void selectedFilesChanged();
    void isScanningChanged();
    void isMovingChanged();
    void executed(const OrganizerVM::Outcome &outcome);
    void showConfirmChanged();
    void targetFolderChanged();
    void activeTargetChanged();

private:
    void showResult(const QList<OrganizeProposal> &proposals);
    void setProposals(const QList<OrganizeProposal> &proposals);
    void setSelectedCategories(const QSet<QUuid> &ids);
    void setSelectedFiles(const QSet<QUuid> &ids);
    void setScanning(bool scanning);
    void setMoving(bool moving);
    void selectEverything();
    void takeMoved(const Outcome &outcome);

    Proposer m_proposer;
    Mover m_mover;
    LatestRequest m_scans;
    LatestRequest m_moves;
    QList<OrganizeProposal> m_proposals;
    std::optional<QUuid> m_selectedProposalID;
    QSet<QUuid> m_selectedCategories;
    QSet<QUuid> m_selectedFiles;
    bool m_isScanning = false;
    bool m_isMoving = false;
    bool m_showConfirm = false;
    std::optional<QUrl> m_targetFolder;
    std::optional<QuickTarget> m_activeTarget;
};
