#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class AppState;
class QLabel;
class QPushButton;
class SlideStack;

// The first-run view: a welcome step with three features, then a step that offers to choose
// the backup destination. Its last button completes the onboarding, with or without one.
class OnboardingView : public QWidget
{
    Q_OBJECT
public:
    struct Feature {
        QString icon;
        QString title;
        QString body;
    };

    explicit OnboardingView(AppState &state, QWidget *parent = nullptr);

    int step() const { return m_step; }
    static QList<Feature> features();

    void back();
    void primaryAction();
    void chooseDestination();

private:
    QWidget *welcomeStep();
    QWidget *destinationStep();
    void setStep(int step);
    void refreshDestination();

    AppState &m_state;
    int m_step = 0;
    SlideStack *m_stack = nullptr;
    QPushButton *m_back = nullptr;
    QPushButton *m_primary = nullptr;
    QPushButton *m_choose = nullptr;
    QLabel *m_destinationPath = nullptr;
};
