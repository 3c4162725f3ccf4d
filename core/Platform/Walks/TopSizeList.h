#pragma once

#include <QList>
#include <QtGlobal>

#include <algorithm>
#include <utility>

namespace Platform {

// Keeps the `limit` largest of a stream of items without ever holding more than `limit`.
// Items rank by size, largest first; among equal sizes the one met earlier in the walk ranks
// first, so a later item of the same size never pushes out one already kept. `SizeOf(item)`
// gives the size and `EarlierInWalk(a, b)` whether a was met before b; the latter is only
// consulted for equal sizes, so it may be expensive.
//
// The list is sorted once, when it first fills; after that an admitted item replaces the last
// entry and climbs past smaller entries only, and every other item costs one comparison.
template <class T, class SizeOf, class EarlierInWalk>
class TopSizeList
{
public:
    explicit TopSizeList(qsizetype limit, SizeOf sizeOf = {}, EarlierInWalk earlier = {})
        : m_limit(limit)
        , m_sizeOf(std::move(sizeOf))
        , m_earlier(std::move(earlier))
    {
    }

    qsizetype limit() const { return m_limit; }
    bool isFull() const { return m_limit > 0 && m_items.size() >= m_limit; }

    // Cheap pre-test, so callers can skip building an item that cannot get in: false only
    // when the list is full and the size is below its smallest entry.
    bool mightAdmit(qint64 size) const
    {
        if (m_limit < 1)
            return false;
        return !isFull() || size >= m_sizeOf(m_items.constLast());
    }

    void offer(T item)
    {
        if (m_limit < 1)
            return;
        if (m_items.size() < m_limit) {
            m_items.append(std::move(item));
            if (m_items.size() == m_limit)
                sortAll();
            return;
        }
        if (!ranksBefore(item, m_items.constLast()))
            return;
        qsizetype i = m_items.size() - 1;
        m_items[i] = std::move(item);
        while (i > 0 && ranksBefore(m_items.at(i), m_items.at(i - 1))) {
            m_items.swapItemsAt(i, i - 1);
            --i;
        }
    }

    // The kept items, largest first (the list of a walk that never filled it is sorted here).
    QList<T> take()
    {
        sortAll();
        return std::exchange(m_items, {});
    }

    const QList<T> &items() const { return m_items; }

private:
    bool ranksBefore(const T &a, const T &b) const
    {
        const qint64 sa = m_sizeOf(a), sb = m_sizeOf(b);
        if (sa != sb)
            return sa > sb;
        return m_earlier(a, b);
    }

    void sortAll()
    {
        std::stable_sort(m_items.begin(), m_items.end(), [this](const T &a, const T &b) { return ranksBefore(a, b); });
    }

    qsizetype m_limit;
    SizeOf m_sizeOf;
    EarlierInWalk m_earlier;
    QList<T> m_items;
};

}
