#pragma once

#include <QString>
#include <QStringList>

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

// Why things stayed, for a notice: the first `most` reasons one to a line (each on its one
// line, as every name shown), then how many more there were.
QString reasonLines(const QStringList &reasons, int most = 10);

}
