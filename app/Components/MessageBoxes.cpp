#include "Components/MessageBoxes.h"

#include "Components/Ui.h"
#include "Platform/SymbolIcons.h"
#include "Platform/Text/PathText.h"
#include "Platform/Theme.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>

#include <algorithm>

namespace Ui {

namespace {
// The message's width: a box sized to its text alone is so narrow that the window system cuts
// its title short behind the title bar's own buttons.
constexpr int kMessageWidth = 340;
constexpr int kTitleBarButtons = 200;
// The widest the heading grows: a longer one (a long file or application name) is shortened in
// the middle, where it keeps both its start and its end, and shown whole in its tooltip.
constexpr int kHeadingWidth = 440;
// The widest the message grows to keep a long path on one line (a 110-character folder name
// fits); the box then still fits a small screen.
constexpr int kWidestMessage = 800;

// Title and message are shown as given, plain text: the names they hold, quotes and all, are
// the user's, and the texts themselves quote names the one way both programs do. The title is
// one line; the message keeps the breaks between its paragraphs. Neither shows a control
// character (a tab or an escape in a name): each stands as "?", as in every list.
QMessageBox *alertBox(QWidget *parent, const QString &givenTitle, const QString &givenMessage)
{
    const QString title = Platform::visibleText(givenTitle);
    const QString message = Platform::visibleParagraphs(givenMessage);
    auto *box = new QMessageBox(parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->setTextFormat(Qt::PlainText);
    box->setInformativeText(message);
    box->setIconPixmap(AppPlatform::Symbols::pixmap(QStringLiteral("exclamationmark.triangle.fill"), 40,
                                                    Theme::color(Theme::Color::orange), box->devicePixelRatioF()));
    const QFont headingFont = Theme::font(Theme::TextStyle::headline, QFont::Bold);
    const QFontMetrics headingMetrics(headingFont);
    const QString shown = headingMetrics.elidedText(title, Qt::ElideMiddle, kHeadingWidth);
    box->setText(shown);
    // The box widens itself to show its window title whole, so that is shortened alike.
    box->setWindowTitle(shown);
    if (auto *heading = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"))) {
        heading->setFont(headingFont);
        if (shown != title)
            heading->setToolTip(plainToolTip(givenTitle));
    }
    if (auto *text = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel"))) {
        text->setTextFormat(Qt::PlainText);
        text->setFont(Theme::font(Theme::TextStyle::subheadline));
        // Lines break only between words, so a long path, which is one word, widens the box up to
        // a limit; a longer one still shows whole in the tooltip.
        const QFontMetrics textMetrics(text->font());
        int longestWord = 0;
        for (const QString &word : message.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
            longestWord = qMax(longestWord, textMetrics.horizontalAdvance(word));
        text->setMinimumWidth(
            std::max({kMessageWidth, qMin(kHeadingWidth, headingMetrics.horizontalAdvance(title) + kTitleBarButtons),
                      qMin(kWidestMessage, longestWord)}));
        if (longestWord > kWidestMessage)
            text->setToolTip(plainToolTip(givenMessage));
    }
    return box;
}
}

QMessageBox *confirmationBox(QWidget *parent, const QString &title, const QString &message,
                             const QString &destructiveText, QPushButton **destructive, QPushButton **cancel)
{
    QMessageBox *box = alertBox(parent, title, message);
    QPushButton *doIt = button(destructiveText, ButtonStyle::destructive);
    box->addButton(doIt, QMessageBox::DestructiveRole);
    QPushButton *keep = button(QMessageBox::tr("Cancel"), ButtonStyle::bordered);
    box->addButton(keep, QMessageBox::RejectRole);
    box->setDefaultButton(keep);
    box->setEscapeButton(keep);
    if (destructive)
        *destructive = doIt;
    if (cancel)
        *cancel = keep;
    return box;
}

QMessageBox *noticeBox(QWidget *parent, const QString &title, const QString &message)
{
    QMessageBox *box = alertBox(parent, title, message);
    QPushButton *ok = button(QMessageBox::tr("OK"), ButtonStyle::prominent);
    box->addButton(ok, QMessageBox::AcceptRole);
    box->setDefaultButton(ok);
    box->setEscapeButton(ok);
    return box;
}

QString reasonLines(const QStringList &reasons, int most)
{
    QStringList lines;
    for (const QString &reason : reasons.mid(0, most))
        lines << Platform::visibleText(reason);
    if (reasons.size() > most)
        lines << QCoreApplication::translate("Ui", "…and %1 more.").arg(reasons.size() - most);
    return lines.join(u'\n');
}

}
