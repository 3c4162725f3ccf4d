#pragma once

#include <QWidget>

class QVBoxLayout;
class SettingsVM;

// The settings form: the backup destination, the folders that are protected (custom ones can
// be added and removed here) and a few fixed lines about the product. It builds the form from its
// view model and hands every click to it.
class SettingsView : public QWidget
{
    Q_OBJECT
public:
    // Takes `viewModel` over.
    explicit SettingsView(SettingsVM *viewModel, QWidget *parent = nullptr);

    SettingsVM *viewModel() const { return m_viewModel; }

private:
    void rebuild();
    QWidget *destinationSection();
    QWidget *foldersSection();
    QWidget *aboutSection();

    SettingsVM *m_viewModel = nullptr;
    QVBoxLayout *m_column = nullptr;
};
