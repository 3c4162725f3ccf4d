#pragma once

#include "Models/AppInfo.h"

#include <QWidget>

#include <functional>

class AppDetailVM;
class QLabel;
class QVBoxLayout;

// One application in the application manager's detail column: its header, usage figures, App
// Store details, leftover files and the removal. A panel shows one application for its whole
// life; the screen builds a new one for another application, so nothing found or asked for
// one application can reach another.
class AppDetailPanel : public QWidget
{
    Q_OBJECT

public:
    using OnRemoved = std::function<void(const AppInfo &)>;

    // Takes `viewModel` over and starts its leftover scan at once.
    AppDetailPanel(AppDetailVM *viewModel, OnRemoved onRemoved, QWidget *parent = nullptr);

    const AppInfo &app() const;
    AppDetailVM *viewModel() const { return m_viewModel; }

private:
    QWidget *header();
    QWidget *usageSection();
    QWidget *figure(const QString &label, const QString &value, const QString &symbol, const QColor &color,
                    const QString &name);
    QWidget *actionBar();
    void showStoreSection();
    void showLeftovers();
    QWidget *leftoverRow(const AppLeftover &leftover);
    void showRemovalError();

    AppDetailVM *m_viewModel;
    OnRemoved m_onRemoved;
    QVBoxLayout *m_storeArea = nullptr;
    QVBoxLayout *m_leftoverArea = nullptr;
    QLabel *m_removalError = nullptr;
};
