#pragma once

#include "Models/Models.h"

#include <QUuid>
#include <QWidget>

class ProtectedItemsVM;
class QLabel;
class SwitchToggle;
class SymbolTile;

// One recommended folder with its on/off switch. The switch goes to the screen's view model,
// which writes the folder back into the application state's list, and that saves it.
class RecommendedFolderRow : public QWidget
{
    Q_OBJECT
public:
    RecommendedFolderRow(ProtectedItemsVM &viewModel, const RecommendedFolder &folder, QWidget *parent = nullptr);
    QUuid folderId() const { return m_id; }
    void update(const RecommendedFolder &folder);
    QWidget *switchControl() const;

private:
    void setTile(bool enabled, bool animated);

    ProtectedItemsVM &m_viewModel;
    QUuid m_id;
    SymbolTile *m_tile = nullptr;
    QLabel *m_name = nullptr;
    QLabel *m_description = nullptr;
    QWidget *m_notFound = nullptr;
    SwitchToggle *m_switch = nullptr;
};
