#pragma once

#include <QWidget>

class JunkCleanerVM;
class JunkItemListModel;
class JunkItemRowDelegate;
class ElidedLabel;
class QListView;
class QPushButton;
class QStackedLayout;
namespace AppPlatform {
class SymbolView;
}

// The right-hand side of the junk cleaner: the shown category's header (symbol, title, item
// count and size, and a button that ticks or unticks all its items) above its items, one row
// each; a placeholder when no listed category is shown. It keeps no state of its own.
class JunkItemPanel : public QWidget
{
    Q_OBJECT

public:
    explicit JunkItemPanel(JunkCleanerVM *viewModel, QWidget *parent = nullptr);

    QListView *itemList() const { return m_list; }
    // Whether the placeholder is shown instead of a category.
    bool showsPlaceholder() const;

private:
    void showCategory();
    void showTicks();
    void reveal(const QString &path);

    JunkCleanerVM *m_viewModel;
    JunkItemListModel *m_model;
    JunkItemRowDelegate *m_delegate;
    QStackedLayout *m_pages = nullptr;
    QWidget *m_placeholder = nullptr;
    QWidget *m_detail = nullptr;
    AppPlatform::SymbolView *m_icon = nullptr;
    ElidedLabel *m_title = nullptr;
    ElidedLabel *m_countLine = nullptr;
    QPushButton *m_toggle = nullptr;
    QListView *m_list = nullptr;
};
