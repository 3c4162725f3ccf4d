#pragma once

#include <QAbstractItemModel>
#include <QAbstractItemModelTester>
#include <QList>
#include <QObject>
#include <QStringList>

// A copy of a list model's rows kept up to date from its announcements alone, as a view keeps
// what it shows: a row the model changed without saying so keeps its old text here. Qt's own
// model tester watches the same model for announcements that contradict each other.
class ModelMirror : public QObject
{
public:
    explicit ModelMirror(QAbstractItemModel *model, QList<int> roles = {Qt::DisplayRole})
        : m_model(model)
        , m_roles(std::move(roles))
        , m_tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest)
    {
        m_rows = actual();
        connect(model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &parent, int first, int last) {
            if (parent.isValid())
                return;
            for (int row = first; row <= last; ++row)
                m_rows.insert(row, rowText(row));
        });
        connect(model, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex &parent, int first, int last) {
            if (!parent.isValid())
                m_rows.remove(first, last - first + 1);
        });
        connect(model, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex &from, const QModelIndex &to) {
            for (int row = from.row(); row <= to.row(); ++row)
                m_rows[row] = rowText(row);
        });
        const auto reread = [this] { m_rows = actual(); };
        connect(model, &QAbstractItemModel::modelReset, this, reread);
        connect(model, &QAbstractItemModel::layoutChanged, this, reread);
        connect(model, &QAbstractItemModel::rowsMoved, this, reread);
    }

    // The rows as announced, and as the model answers now.
    const QStringList &rows() const { return m_rows; }
    QStringList actual() const
    {
        QStringList out;
        for (int row = 0; row < m_model->rowCount(); ++row)
            out << rowText(row);
        return out;
    }

private:
    QString rowText(int row) const
    {
        QStringList parts;
        for (int role : m_roles)
            parts << m_model->index(row, 0).data(role).toString();
        return parts.join(u'|');
    }

    QAbstractItemModel *m_model;
    QList<int> m_roles;
    QAbstractItemModelTester m_tester;
    QStringList m_rows;
};
