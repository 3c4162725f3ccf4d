#pragma once

#include <QWidget>

class AppState;

// The settings window: the settings screen in a fixed frame of 450 by 300.
class SettingsWindow : public QWidget
{
    Q_OBJECT

public:
    explicit SettingsWindow(AppState &state, QWidget *parent = nullptr);
    static constexpr int kWidth = 450;
    static constexpr int kHeight = 300;
};
