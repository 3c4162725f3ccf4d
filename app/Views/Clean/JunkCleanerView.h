#pragma once

#include <QColor>
#include <QString>
#include <QUrl>
#include <QWidget>

class JunkCategoryListModel;
class JunkCategoryRowDelegate;
class JunkCleanerVM;
class JunkItemPanel;
class ElidedLabel;
class QLabel;
class QListView;
class QPushButton;
class QStackedLayout;

// The junk cleaner: on the left the categories the scan found, each with how much of it is
// ticked, above a bar with the selection's size and the actions; on the right the items of the
// shown category. Every visit builds a new screen, which scans once. Moving the ticked items to
// the Trash asks first; nothing is deleted.
class JunkCleanerView : public QWidget
{
    Q_OBJECT

public:
    // Takes `viewModel` over.
    explicit JunkCleanerView(JunkCleanerVM *viewModel, QWidget *parent = nullptr);

    JunkCleanerVM *viewModel() const { return m_viewModel; }
    QListView *categoryList() const { return m_list; }
    JunkItemPanel *itemPanel() const { return m_itemPanel; }

    // The colour of a category by its id and the symbol of an item, as JunkLook gives them to
    // every part of the screen.
    static QColor categoryColor(const QString &categoryID);
    static QString itemIcon(const QUrl &url);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *makeLeftPane();
    QWidget *makeBottomBar();
    void showContent();
    void showCategories();
    void showSelection();
    void showHighlight();
    void showReasons();

    JunkCleanerVM *m_viewModel;
    JunkCategoryListModel *m_model;
    JunkCategoryRowDelegate *m_delegate;
    JunkItemPanel *m_itemPanel = nullptr;
    QStackedLayout *m_content = nullptr;
    QWidget *m_scanning = nullptr;
    QWidget *m_allClean = nullptr;
    QListView *m_list = nullptr;
    QWidget *m_summary = nullptr;
    QLabel *m_selectionText = nullptr;
    QLabel *m_selectionSize = nullptr;
    QPushButton *m_selectionToggle = nullptr;
    QPushButton *m_rescan = nullptr;
    QPushButton *m_moveToTrash = nullptr;
    QLabel *m_notMoved = nullptr;
    QPushButton *m_reasonsButton = nullptr;
    QLabel *m_gone = nullptr;
    ElidedLabel *m_recordNote = nullptr;
    bool m_syncingList = false; // the list follows the view model, not the user
};
