#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QString>

#include <concepts>
#include <functional>
#include <optional>

// How a list screen is built — the pattern every screen with a list follows (the restore
// browser's snapshot list, Views/Restore, is the example):
//
// 1. A view model: a QObject without widgets that holds the screen's state as properties with
//    change signals and offers its operations. Work that takes time (a scan, a folder read) runs
//    behind a provider: a std::function member that returns a QFuture, by default of work on the
//    thread pool, which a test replaces on the instance with setProvider() (an empty one brings
//    the default back). Its result comes back through LatestRequest, so a result that a newer
//    request or a gone view model made stale is dropped. The keepers in State/ take their work
//    the same way, and a panel's view model gets its providers from the view model that makes it.
// 2. A list model derived from KeyedListModel: the view model hands it each new list whole, and
//    it turns the difference into row removals, insertions and changes keyed by each row's
//    identity — never a reset for an update — so the scroll position and the selection of the
//    rows that stay survive. A screen that filters or sorts does so in its view model, which
//    hands over the rows to show in their order (the application manager's filteredApps(), the
//    storage browser's sortedNodes()); no proxy model stands between.
// 3. One delegate derived from RowDelegate (Components/) paints every row, buttons included; no
//    widget per row.
// 4. Moves to the Trash go through TrashAction, opening another screen through the Navigator.
//
// A list model over rows of type Row, each known by a text key unique in the list (an id, a
// path). Subclasses give data() for their roles and read rows through rowAt().
template <typename Row>
class KeyedListModel : public QAbstractListModel
{
public:
    using KeyOf = std::function<QString(const Row &)>;

    explicit KeyedListModel(KeyOf keyOf, QObject *parent = nullptr)
        : QAbstractListModel(parent)
        , m_keyOf(std::move(keyOf))
    {
    }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(m_rows.size());
    }

    const QList<Row> &rows() const { return m_rows; }
    const Row &rowAt(int row) const { return m_rows.at(row); }
    std::optional<int> rowOf(const QString &key) const
    {
        for (qsizetype i = 0; i < m_rows.size(); ++i)
            if (m_keyOf(m_rows.at(i)) == key)
                return int(i);
        return std::nullopt;
    }

    // Makes `next` the list. Rows whose key is gone are removed, new keys inserted where they
    // stand and rows that stay are updated in place (a change notice where their value changed,
    // or for every staying row when rows cannot be compared). Only a list whose staying rows
    // come in another order than before, or that repeats a key, is taken as a reset.
    void setRows(const QList<Row> &next)
    {
        QHash<QString, qsizetype> nextAt;
        nextAt.reserve(next.size());
        for (qsizetype i = 0; i < next.size(); ++i)
            nextAt.insert(m_keyOf(next.at(i)), i);
        if (nextAt.size() != next.size())
            return reset(next);

        // The rows that leave, in runs from the end so that the earlier rows keep their places.
        for (qsizetype last = m_rows.size() - 1; last >= 0;) {
            if (nextAt.contains(m_keyOf(m_rows.at(last)))) {
                --last;
                continue;
            }
            qsizetype first = last;
            while (first > 0 && !nextAt.contains(m_keyOf(m_rows.at(first - 1))))
                --first;
            beginRemoveRows(QModelIndex(), int(first), int(last));
            m_rows.remove(first, last - first + 1);
            endRemoveRows();
            last = first - 1;
        }

        qsizetype previous = -1;
        for (const Row &row : std::as_const(m_rows)) {
            const qsizetype at = nextAt.value(m_keyOf(row));
            if (at < previous)
                return reset(next);
            previous = at;
        }

        // The staying rows are now in the new order: walk both lists, inserting the runs of new
        // rows between them and updating the ones that stay.
        qsizetype changedFrom = -1;
        const auto flushChanged = [&](qsizetype end) {
            if (changedFrom >= 0)
                emit dataChanged(index(int(changedFrom)), index(int(end - 1)));
            changedFrom = -1;
        };
        for (qsizetype i = 0; i < next.size();) {
            if (i < m_rows.size() && m_keyOf(m_rows.at(i)) == m_keyOf(next.at(i))) {
                if (differs(m_rows.at(i), next.at(i))) {
                    m_rows[i] = next.at(i);
                    if (changedFrom < 0)
                        changedFrom = i;
                } else {
                    flushChanged(i);
                }
                ++i;
                continue;
            }
            flushChanged(i);
            const bool atEnd = i >= m_rows.size();
            const QString stop = atEnd ? QString() : m_keyOf(m_rows.at(i));
            qsizetype end = i;
            while (end < next.size() && (atEnd || m_keyOf(next.at(end)) != stop))
                ++end;
            beginInsertRows(QModelIndex(), int(i), int(end - 1));
            m_rows = m_rows.mid(0, i) + next.mid(i, end - i) + m_rows.mid(i);
            endInsertRows();
            i = end;
        }
        flushChanged(m_rows.size());
    }

private:
    static bool differs(const Row &a, const Row &b)
    {
        if constexpr (std::equality_comparable<Row>)
            return !(a == b);
        else
            return true;
    }

    void reset(const QList<Row> &next)
    {
        beginResetModel();
        m_rows = next;
        endResetModel();
    }

    KeyOf m_keyOf;
    QList<Row> m_rows;
};
