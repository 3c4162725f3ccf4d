#pragma once

#include <QTemporaryFile>

#include <cstdio>
#include <unistd.h>

// Sends standard output to a file while it lives, so what an in-process command printed can be
// read back.
class CapturedStdout
{
public:
    CapturedStdout()
    {
        m_file.open();
        std::fflush(stdout);
        m_saved = ::dup(STDOUT_FILENO);
        ::dup2(m_file.handle(), STDOUT_FILENO);
    }
    ~CapturedStdout() { restore(); }
    QByteArray text()
    {
        std::fflush(stdout);
        m_file.seek(0);
        return m_file.readAll();
    }
    void restore()
    {
        if (m_saved >= 0) {
            std::fflush(stdout);
            ::dup2(m_saved, STDOUT_FILENO);
            ::close(m_saved);
            m_saved = -1;
        }
    }

private:
    QTemporaryFile m_file;
    int m_saved = -1;
};

