#pragma once

#include <QMutex>
#include <QMutexLocker>

namespace Platform {

// A value that any thread may read or replace whole, such as a setting a test puts in place of
// the system's own: each read gives a copy made under the value's own lock.
template <typename T>
class LockedValue
{
public:
    T get() const
    {
        QMutexLocker lock(&m_mutex);
        return m_value;
    }
    void set(const T &value)
    {
        QMutexLocker lock(&m_mutex);
        m_value = value;
    }

private:
    mutable QMutex m_mutex;
    T m_value{};
};

}
