#pragma once

#include <QString>
#include <QTemporaryFile>

// Collects what the code under test writes to standard output (the process's file descriptor 1,
// so printf, std::cout and QTextStream(stdout) are all caught) from construction until finish().
class StdoutCapture
{
public:
    StdoutCapture();
    ~StdoutCapture();
    StdoutCapture(const StdoutCapture &) = delete;
    StdoutCapture &operator=(const StdoutCapture &) = delete;

    // Restores standard output and gives what was written meanwhile; later calls give "".
    QString finish();

    // The bytes written so far, while the capture goes on (for output checked in stages).
    QByteArray written();

private:
    QTemporaryFile m_file;
    int m_saved = -1;
};
