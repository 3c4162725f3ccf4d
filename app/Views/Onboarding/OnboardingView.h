#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class OnboardingVM;
class QLabel;
class QPushButton;
class QVBoxLayout;
class SlideStack;

// The first-run view: a welcome step with three features, then a step that offers to choose
// the backup destination. Its last button completes the onboarding, with or without one.
class OnboardingView : public QWidget
{
    Q_OBJECT
public:
    struct Feature
    {
        QString icon;
        QString title;
        QString body;
    };

    // Takes `viewModel` over.
    explicit OnboardingView(OnboardingVM *viewModel, QWidget *parent = nullptr);

    OnboardingVM *viewModel() const { return m_viewModel; }
    int step() const;
    static QList<Feature> features();

    // The frame at the usual font: a frame grown for a larger font never holds the window at
    // the size it grew to.
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *welcomeStep();
    QWidget *destinationStep();
    void fitWelcome();
    void showStep();
    void refreshDestination();

    OnboardingVM *m_viewModel = nullptr;
    QWidget *m_frame = nullptr;
    QVBoxLayout *m_frameColumn = nullptr;
    QWidget *m_welcomePage = nullptr;
    QVBoxLayout *m_welcomeColumn = nullptr;
    SlideStack *m_stack = nullptr;
    QPushButton *m_back = nullptr;
    QPushButton *m_primary = nullptr;
    QPushButton *m_choose = nullptr;
    QLabel *m_destinationPath = nullptr;
};
