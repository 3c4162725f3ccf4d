#pragma once

#include <QString>
#include <QStringList>

#include <cstddef>

// One row of an arrow-key menu: its text and what choosing it does. A row without an action
// leaves the menu. A menu is an array of rows, so a new choice is one row.
template <typename Action>
struct MenuRow
{
    const char *text;
    Action run = nullptr;
};

// The texts of the rows, in their order, as the menu lists them.
template <typename Action, std::size_t N>
QStringList menuTexts(const MenuRow<Action> (&rows)[N])
{
    QStringList texts;
    for (const MenuRow<Action> &row : rows)
        texts.append(QString::fromUtf8(row.text));
    return texts;
}
