/*
 * Builds the breadcrumb row above a level. showStack rebuilds every crumb from the level stack,
 * folding the middle of a deep stack behind an ellipsis, and each crumb or ellipsis emits
 * levelChosen with the stack index it stands for. Back sits outside the rebuilt row, so it
 * survives each rebuild and emits backPressed. After each rebuild, chainAfter threads the crumbs
 * into Tab order between a given widget and Back.
 */
#include "Views/Storage/StorageCrumbBar.h"

#include "Components/ElidedLabel.h"
#include "Components/Ui.h"
#include "Platform/Text/PathText.h"

#include <QHBoxLayout>
#include <QPushButton>

#include <algorithm>

using Theme::Color;
using Theme::TextStyle;

StorageCrumbBar::StorageCrumbBar(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("breadcrumbBar"));
    auto *line = new QHBoxLayout(this);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(4);
    // Only the crumbs, chevrons and ellipsis live in m_row, so it can be cleared without touching
    // Back; its stretch of 1 gives it the room left of Back.
    m_row = new QHBoxLayout;
    m_row->setSpacing(4);
    line->addLayout(m_row, 1);
    m_back = Ui::button(tr("Back"), Ui::ButtonStyle::link, QStringLiteral("chevron.left"));
    m_back->setObjectName(QStringLiteral("back"));
    connect(m_back, &QPushButton::clicked, this, &StorageCrumbBar::backPressed);
    line->addWidget(m_back);
}

void StorageCrumbBar::showStack(const QList<StorageLevel> &stack, QWidget *keysGoTo, QWidget *after)
{
    // Focus is handed over before the old crumbs go, so the window does not pick its own target;
    // Back is excluded because it stays.
    QWidget *focused = focusWidget();
    if (focused && focused->hasFocus() && focused != m_back && isAncestorOf(focused))
        keysGoTo->setFocus(Qt::OtherFocusReason);
    Ui::clearLayoutLater(m_row);
    m_crumbs.clear();
    const int count = int(stack.size());
    // A deep walk keeps the root, an ellipsis and the last two levels in view.
    QList<int> shown;
    // Example: 6 levels show indices 0, 4 and 5, while 4 or fewer levels show every index.
    for (int i = 0; i < count; ++i)
        if (count <= 4 || i == 0 || i >= count - 2)
            shown.append(i);
    const auto chevron = [] {
        return Ui::symbol(QStringLiteral("chevron.right"), 10, Theme::color(Color::secondaryLabel));
    };
    for (int k = 0; k < int(shown.size()); ++k) {
        const int i = shown.at(k);
        if (k > 0) {
            m_row->addWidget(chevron());
            // A gap in the shown indices adds the ellipsis, which leads to the last hidden level:
            // with 6 levels it sits between 0 and 4 and goes to level 3.
            if (shown.at(k - 1) != i - 1) {
                auto *more = Ui::button(QStringLiteral("…"), Ui::ButtonStyle::link);
                more->setObjectName(QStringLiteral("crumbMore"));
                more->setToolTip(tr("Go up to %1").arg(Platform::visibleText(stack.at(i - 1).url.fileName())));
                connect(more, &QPushButton::clicked, this, [this, level = i - 1] { emit levelChosen(level); });
                m_row->addWidget(more);
                m_row->addWidget(chevron());
            }
        }
        const QString path = Platform::withoutTrailingSlashes(stack.at(i).url.toLocalFile());
        const QString name = Platform::lastPathComponent(path);
        QWidget *crumb = nullptr;
        // The current folder is a plain label that takes the spare width; its minimum width is at
        // most 60 px, so it can shrink before the row overflows.
        if (i == count - 1) {
            auto *label = Ui::elidedLabel(name, TextStyle::subheadline, Qt::ElideMiddle, Color::label, QFont::DemiBold);
            label->setMinimumWidth(std::min(60, label->sizeHint().width()));
            crumb = label;
        } else {
            // Ancestor crumbs are elided in the middle to 140 px, measured in the same font the
            // button then gets.
            auto *button = Ui::button(QFontMetrics(Theme::font(TextStyle::subheadline))
                                          .elidedText(Platform::visibleText(name), Qt::ElideMiddle, 140),
                                      Ui::ButtonStyle::link);
            button->setFont(Theme::font(TextStyle::subheadline));
            connect(button, &QPushButton::clicked, this, [this, i] { emit levelChosen(i); });
            crumb = button;
        }
        // The name carries the stack index, so with hidden levels the names skip numbers (crumb_0,
        // crumb_4).
        crumb->setObjectName(QStringLiteral("crumb_%1").arg(i));
        crumb->setProperty("crumbName", name);
        crumb->setToolTip(Ui::plainToolTip(path));
        m_crumbs.append(crumb);
        m_row->addWidget(crumb, i == count - 1 ? 1 : 0);
    }
    if (count > 0 && count != 1)
        m_row->addStretch(0);
    // Back needs a level above the current one, so it needs at least two levels.
    m_back->setEnabled(count >= 2);
    chainAfter(after);
}

void StorageCrumbBar::chainAfter(QWidget *after)
{
    // Made after the rest of the screen, the crumbs would come last to Tab: they take their
    // place on screen, after what stands before them and before Back.
    QList<QWidget *> order{after};
    // Stretch items have no widget, and widgets without Tab focus are left out of the chain.
    for (int i = 0; i < m_row->count(); ++i) {
        QWidget *crumb = m_row->itemAt(i)->widget();
        if (crumb && (crumb->focusPolicy() & Qt::TabFocus))
            order << crumb;
    }
    order << m_back;
    Ui::chainTabOrder(order);
}
