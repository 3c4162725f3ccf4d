#include "Components/KeyboardLanding.h"

#include "Components/AppWideFilter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QStyle>
#include <QWidget>

#include <limits>
#include <memory>
#include <optional>

namespace {

constexpr char kMainRank[] = "mainControlRank";
// Read by the buttons' style sheets (Ui): focused, but drawn as if not.
constexpr char kQuiet[] = "quietFocus";

class InputWatch : public QObject
{
public:
    bool keyLast = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::ShortcutOverride:
            keyLast = true;
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::TouchBegin:
            keyLast = false;
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }
};

InputWatch *watch()
{
    return AppWideFilter::installed<InputWatch>();
}

void repolish(QWidget *widget)
{
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

// Takes the quiet mark off once the control loses the keys or hears one: from then on it is
// ringed as any control the keyboard is on.
class QuietUntilKey : public QObject
{
public:
    explicit QuietUntilKey(QWidget *control) : QObject(control), m_control(control)
    {
        control->setProperty(kQuiet, true);
        repolish(control);
        control->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_control && (event->type() == QEvent::FocusOut || event->type() == QEvent::KeyPress)) {
            m_control->setProperty(kQuiet, QVariant());
            repolish(m_control);
            m_control->removeEventFilter(this);
            deleteLater();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget *m_control;
};

// Keys waiting on a screen for its main control: where they were left, and how they came.
class Waiting : public QObject
{
public:
    Waiting(QWidget *screen, QWidget *holder, bool ringed) : QObject(screen), holder(holder), ringed(ringed)
    {
        setObjectName(QStringLiteral("keysWaitingForMainControl"));
    }
    static Waiting *on(QWidget *screen)
    {
        return screen->findChild<Waiting *>(QStringLiteral("keysWaitingForMainControl"), Qt::FindDirectChildrenOnly);
    }

    QPointer<QWidget> holder;
    bool ringed;
};

bool canTake(const QWidget *control, const QWidget *screen)
{
    return control->isEnabled() && control->isVisibleTo(screen) && control->focusPolicy() != Qt::NoFocus;
}

QWidget *mainControlOf(QWidget *screen)
{
    QWidget *best = nullptr;
    int bestRank = std::numeric_limits<int>::max();
    for (QWidget *candidate : screen->findChildren<QWidget *>()) {
        const QVariant rank = candidate->property(kMainRank);
        if (rank.isValid() && rank.toInt() < bestRank && canTake(candidate, screen)) {
            best = candidate;
            bestRank = rank.toInt();
        }
    }
    return best;
}

void give(QWidget *control, bool ringed)
{
    // A page rings itself for Tab alone (PageFocusRing); a button by its style sheet.
    control->setFocus(ringed ? Qt::TabFocusReason : Qt::OtherFocusReason);
    if (!ringed && control->hasFocus() && qobject_cast<QAbstractButton *>(control))
        new QuietUntilKey(control);
}

// Hands the keys waiting on the control's screen to it, when it is the main control there now
// and nobody has moved the keys since.
void offer(QWidget *control)
{
    for (QWidget *screen = control->parentWidget(); screen; screen = screen->parentWidget()) {
        Waiting *waiting = Waiting::on(screen);
        if (!waiting)
            continue;
        const QWidget *now = screen->window()->focusWidget();
        if ((now == screen || (waiting->holder && now == waiting->holder)) && mainControlOf(screen) == control) {
            const bool ringed = waiting->ringed;
            delete waiting;
            give(control, ringed);
        }
        return;
    }
}

// A main control is offered the keys each time it can take them anew: once it shows (one made
// while hidden shows on its layout's next turn) and once it is enabled again.
class OfferWhenReady : public QObject
{
public:
    explicit OfferWhenReady(QWidget *control) : QObject(control), m_control(control)
    {
        setObjectName(QStringLiteral("offerWhenReady"));
        control->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_control
            && (event->type() == QEvent::Show || (event->type() == QEvent::EnabledChange && m_control->isEnabled())))
            QMetaObject::invokeMethod(
                m_control, [control = m_control] { offer(control); }, Qt::QueuedConnection);
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget *m_control;
};

}

namespace KeyboardLanding {

void watchInput()
{
    watch();
}

bool lastInputWasKey()
{
    const InputWatch *w = watch();
    return w && w->keyLast;
}

void markMain(QWidget *control, int rank)
{
    control->setProperty(kMainRank, rank);
    if (control->isVisible())
        QMetaObject::invokeMethod(
            control, [control] { offer(control); }, Qt::QueuedConnection);
    if (!control->findChild<OfferWhenReady *>(QStringLiteral("offerWhenReady"), Qt::FindDirectChildrenOnly))
        new OfferWhenReady(control);
}

void land(QWidget *screen, bool holdOnScreen)
{
    const bool ringed = lastInputWasKey();
    delete Waiting::on(screen);
    if (QWidget *control = mainControlOf(screen)) {
        give(control, ringed);
        return;
    }
    if (holdOnScreen)
        screen->setFocus(Qt::OtherFocusReason);
    new Waiting(screen, screen->window()->focusWidget(), ringed);
}

void keepOnScreen(QWidget *screen)
{
    // The control of the screen that had the keys when a question of the program took them (the
    // one asked before a move): by the time the keys come back it may have gone with the work the
    // question led to, and the window then hands them to whatever follows it, the sidebar as a
    // rule. Only a modal window counts: from any other the user may come back with a click of
    // their own, which is theirs.
    auto leftFrom = std::make_shared<std::optional<QPointer<QWidget>>>();
    QObject::connect(qApp, &QApplication::focusChanged, screen, [screen, leftFrom](QWidget *old, QWidget *now) {
        if (old && screen->isAncestorOf(old) && now && now->window() != screen->window() && now->window()->isModal()) {
            *leftFrom = QPointer<QWidget>(old);
            return;
        }
        bool went = false;
        if (leftFrom->has_value() && now && now->window() == screen->window()) {
            const QPointer<QWidget> control = **leftFrom;
            leftFrom->reset();
            went = !control || !control->isVisible() || !control->isEnabled();
        } else {
            // Only a control of the screen that went (hidden, or disabled) while it had the
            // keys: a key or a click that moves them on is the user's.
            went = old && screen->isAncestorOf(old) && !(old->isVisible() && old->isEnabled());
        }
        if (!went || !screen->isVisible())
            return;
        // Once the screen has settled, whatever took the keys meanwhile: off the screen, or onto
        // a part of it that is no control (a page its stack brought in), they land.
        QMetaObject::invokeMethod(
            screen,
            [screen] {
                const QWidget *at = QApplication::focusWidget();
                if (screen->isVisible() && (!at || !screen->isAncestorOf(at) || !(at->focusPolicy() & Qt::TabFocus)))
                    land(screen, true);
            },
            Qt::QueuedConnection);
    });
}

}
