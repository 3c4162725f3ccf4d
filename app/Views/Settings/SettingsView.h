#pragma once

#include <QWidget>

class AppState;
class QVBoxLayout;

// The settings form: the backup destination, the folders that are protected (custom ones can
// be added and removed here) and a few fixed lines about the product. It keeps nothing of its
// own: every change goes through the application state, which saves it.
class SettingsView : public QWidget
{
    Q_OBJECT
public:
    explicit SettingsView(AppState &state, QWidget *parent = nullptr);

private:
    void rebuild();
    QWidget *destinationSection();
    QWidget *foldersSection();
    QWidget *aboutSection();

    AppState &m_state;
    QVBoxLayout *m_column = nullptr;
};
