/*
 * Points file descriptor 1 at an unnamed temporary file and keeps a duplicate of the real one in
 * m_saved to restore later. stdio is flushed before each switch and each read, so buffered text
 * lands on the right side.
 */
#include "StdoutCapture.h"

#include <cstdio>
#include <unistd.h>

StdoutCapture::StdoutCapture()
{
    if (!m_file.open())
        return;
    std::fflush(stdout);
    m_saved = dup(STDOUT_FILENO);
    if (m_saved >= 0)
        dup2(m_file.handle(), STDOUT_FILENO);
}

StdoutCapture::~StdoutCapture()
{
    finish();
}

QByteArray StdoutCapture::written()
{
    std::fflush(stdout);
    m_file.seek(0);
    return m_file.readAll();
}

QString StdoutCapture::finish()
{
    // A negative m_saved means the capture never started or has already finished.
    if (m_saved < 0)
        return QString();
    std::fflush(stdout);
    dup2(m_saved, STDOUT_FILENO);
    close(m_saved);
    m_saved = -1;
    m_file.seek(0);
    return QString::fromUtf8(m_file.readAll());
}
