#include "State/StoreWriter.h"

#include <QThreadPool>

StoreWriter &StoreWriter::shared()
{
    static StoreWriter *writer = new StoreWriter;
    return *writer;
}

StoreWriter::StoreWriter() : m_pool(new QThreadPool)
{
    // One thread: a pool runs what waits in the order it came.
    m_pool->setMaxThreadCount(1);
}

bool StoreWriter::finish(int boundMs)
{
    return m_pool->waitForDone(boundMs);
}
