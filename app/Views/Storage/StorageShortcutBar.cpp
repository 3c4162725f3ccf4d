/*
 * Builds one chip per shortcut folder in a flow layout and turns a click into chosen() with that
 * folder's URL. The chips are stored in the order of shortcuts(), and showCurrent pairs chip i
 * with shortcut i. On each call it enables a chip only if its folder exists and tints the one
 * whose path equals the folder shown.
 */
#include "Views/Storage/StorageShortcutBar.h"

#include "Components/FlowLayout.h"
#include "Platform/System/SystemFolders.h"
#include "Platform/Text/PathText.h"
#include "Views/Storage/StorageChips.h"

#include <QFileInfo>
#include <QPushButton>

StorageShortcutBar::StorageShortcutBar(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("shortcutBar"));
    // On as many lines as a narrow window or a large desktop font needs.
    auto *row = new FlowLayout(8, 8, this);
    for (const Shortcut &s : shortcuts()) {
        auto *c = StorageChips::chip(s.name, s.symbol);
        c->setObjectName(QStringLiteral("shortcut_") + s.name);
        // Only the name is captured, and the path is looked up again at the click; if no shortcut
        // has that name any more, nothing is emitted.
        connect(c, &QPushButton::clicked, this, [this, name = s.name] {
            // Read anew: the home folder is what it is at the click.
            for (const Shortcut &now : shortcuts())
                if (now.name == name)
                    emit chosen(QUrl::fromLocalFile(now.path));
        });
        m_chips.append(c);
        row->addWidget(c);
    }
}

QList<StorageShortcutBar::Shortcut> StorageShortcutBar::shortcuts()
{
    // Trailing slashes are stripped so that these paths compare equal to the current path, which
    // showCurrent strips the same way.
    const QString home = Platform::withoutTrailingSlashes(Platform::homeDirectory());
    return {{QStringLiteral("Home"), QStringLiteral("house.fill"), home},
            {QStringLiteral("Documents"), QStringLiteral("doc.fill"),
             Platform::joinedPath(home, QStringLiteral("Documents"))},
            {QStringLiteral("Desktop"), QStringLiteral("menubar.rectangle"),
             Platform::joinedPath(home, QStringLiteral("Desktop"))},
            {QStringLiteral("Downloads"), QStringLiteral("arrow.down.circle.fill"),
             Platform::joinedPath(home, QStringLiteral("Downloads"))},
            {QStringLiteral("Pictures"), QStringLiteral("photo.fill"),
             Platform::joinedPath(home, QStringLiteral("Pictures"))}};
}

void StorageShortcutBar::showCurrent(const std::optional<QUrl> &current)
{
    // With no current folder no chip is highlighted, since `highlighted` also requires `current`.
    const QString currentPath = current ? Platform::withoutTrailingSlashes(current->toLocalFile()) : QString();
    const QList<Shortcut> all = shortcuts();
    // Bounded by both lists, so a change in the number of shortcuts cannot index past the chips.
    for (qsizetype i = 0; i < all.size() && i < m_chips.size(); ++i) {
        QPushButton *c = m_chips.at(i);
        c->setEnabled(QFileInfo::exists(all.at(i).path));
        const bool highlighted = current && currentPath == all.at(i).path;
        // Restyles a chip only when its highlight actually changes.
        if (c->property("highlighted").toBool() != highlighted)
            StorageChips::style(c, highlighted);
    }
}
