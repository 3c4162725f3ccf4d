#include "State/SerialWorker.h"

#include <QThreadPool>

SerialWorker::SerialWorker(Thread thread) : m_pool(new QThreadPool)
{
    // One thread: a pool runs what waits in the order it came.
    m_pool->setMaxThreadCount(1);
    // A thread takes the rights of the thread that starts it; one that goes as soon as it is
    // idle is started afresh by whoever asks next.
    if (thread == Thread::startedEach)
        m_pool->setExpiryTimeout(0);
}

bool SerialWorker::finish(int boundMs)
{
    return m_pool->waitForDone(boundMs);
}
