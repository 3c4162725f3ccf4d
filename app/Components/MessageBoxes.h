#pragma once

#include <QString>

class QMessageBox;
class QPushButton;
class QWidget;

// Alerts in the form the system gives its own: the title in bold above the message (and as the
// window's title; a long one shortened in the middle, whole in the heading's tooltip), the
// buttons on the trailing side. They are window-modal without
// blocking, and delete themselves once closed.
namespace Ui {

// Asks before something that cannot be undone. The destructive button is red; Cancel is the
// default and the Escape button, so neither Return nor Escape destroys anything.
QMessageBox *confirmationBox(QWidget *parent, const QString &title, const QString &message,
                             const QString &destructiveText, QPushButton **destructive = nullptr,
                             QPushButton **cancel = nullptr);

// Says that something could not be done, with one "OK" button.
QMessageBox *noticeBox(QWidget *parent, const QString &title, const QString &message);

// A message of the core (which words it for the command line, quoting names with straight
// quotes) with the window's quotes: a straight quote that opens a name (at the start, or after a
// space or bracket) and the next one that closes it (before the end, a space or punctuation)
// become “ and ”; a quote inside a name stays as it is. Both boxes above apply it to their texts.
QString windowQuotes(const QString &text);

}
