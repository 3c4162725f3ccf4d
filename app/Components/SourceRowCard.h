#pragma once

#include "Components/Card.h"
#include "Models/Models.h"

#include <functional>

class QPushButton;

// One protected folder: its symbol in a tinted circle, its name and full path, and a remove
// button only when the owner gives a remove action.
class SourceRowCard : public Card
{
    Q_OBJECT

public:
    SourceRowCard(const BackupSource &source, std::function<void()> onRemove = {}, QWidget *parent = nullptr);

    const BackupSource &source() const { return m_source; }
    QPushButton *removeButton() const { return m_remove; }

private:
    BackupSource m_source;
    std::function<void()> m_onRemove;
    QPushButton *m_remove = nullptr;
};
