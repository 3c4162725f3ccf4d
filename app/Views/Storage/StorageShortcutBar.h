#pragma once

#include <QList>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <optional>

class QPushButton;

// The storage browser's shortcut folders above the level (Home, Documents, …): one chip each, on
// as many lines as the width needs. A chip whose folder is missing is off; the one of the folder
// shown is tinted.
class StorageShortcutBar : public QWidget
{
    Q_OBJECT

public:
    explicit StorageShortcutBar(QWidget *parent = nullptr);

    // The shortcut folders, in order: (name, symbol, path), read anew at each call.
    struct Shortcut
    {
        QString name;
        QString symbol;
        QString path;
    };
    static QList<Shortcut> shortcuts();

    // Tints the chip of `current` and turns off those whose folder is missing.
    void showCurrent(const std::optional<QUrl> &current);
    // The last chip, which Tab leaves for the crumbs.
    QWidget *lastChip() const { return m_chips.last(); }

signals:
    void chosen(const QUrl &folder);

private:
    QList<QPushButton *> m_chips;
};
