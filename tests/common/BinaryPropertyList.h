#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

// Writes binary property lists byte by byte, so that a test can give a reader shapes that no
// well-behaved writer makes: one object referred to from many places, keys that are no text.
// Objects are numbered in the order they are added; the first one added is the top object
// unless another is named.
class BinaryPropertyList
{
public:
    // Each gives the new object's number.
    int addTrue();
    int addText(const QString &ascii);
    int addArray(const QList<int> &elements);
    // `count` references to the one object `element`, written without building a list.
    int addRepeatedArray(int element, qint64 count);
    int addDictionary(const QList<int> &keys, const QList<int> &values);

    QByteArray bytes(int top = 0) const;

    // The shape of a file that unfolds without end: an array of `outer` references to one array
    // of `inner` references to `true`, at the top.
    static QByteArray referenceBomb(int outer, qint64 inner);

private:
    struct Object
    {
        QByteArray head;   // the marker and any count or text
        QList<int> refs;   // referred objects, written after the head
        int repeated = -1; // or `repeatCount` references to this one
        qint64 repeatCount = 0;
    };
    QList<Object> m_objects;
};
