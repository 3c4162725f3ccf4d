#pragma once

#include "Views/ScreenCatalogue.h"

#include <QWidget>

// A clearly temporary stand-in for a screen whose view is not built yet.
class ScreenPlaceholderView : public QWidget
{
    Q_OBJECT

public:
    ScreenPlaceholderView(Screen screen, QWidget *parent = nullptr);
    Screen screen() const { return m_screen; }

private:
    Screen m_screen;
};
