#include "State/SerialWorker.h"

#include <QThreadPool>

SerialWorker::SerialWorker() : m_pool(new QThreadPool)
{
    // One thread: a pool runs what waits in the order it came.
    m_pool->setMaxThreadCount(1);
}

bool SerialWorker::finish(int boundMs)
{
    return m_pool->waitForDone(boundMs);
}
