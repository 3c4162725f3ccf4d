#include "Platform/DialogProvider.h"
#include "Platform/Trash.h"
#include "Services/ActivityStore.h"
#include "State/TrashAction.h"
#include "TestHome.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

// Items of a case: "name:bytes" for a file made in the home folder, followed by ":gone" for one
// that is listed but no longer there and ":lead" for one the items after it depend on.
using ItemRows = QStringList;

class tst_TrashAction : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void movesConfirmedItemsAndRecordsWhatMoved_data();
    void movesConfirmedItemsAndRecordsWhatMoved();

private:
    QList<TrashAction::Item> makeItems(const ItemRows &entries);
    QJsonArray activityLog() const;

    TestHome m_home; // before the first use of the shared activity store
};

void tst_TrashAction::init()
{
    QFile::remove(ActivityStore::shared().filePath());
    QDir(Platform::homeTrashFolder()).removeRecursively();
}

QList<TrashAction::Item> tst_TrashAction::makeItems(const ItemRows &entries)
{
    QList<TrashAction::Item> items;
    for (const QString &entry : entries) {
        const QStringList fields = entry.split(u':');
        const QString path = m_home.filePath("Work/" + fields.at(0));
        const qint64 bytes = fields.at(1).toLongLong();
        if (!fields.contains("gone"))
            TestFiles::write(path, QByteArray(bytes, 'x'));
        items.append({path, bytes, fields.at(0), fields.contains("lead")});
    }
    return items;
}

QJsonArray tst_TrashAction::activityLog() const
{
    return QJsonDocument::fromJson(TestFiles::read(ActivityStore::shared().filePath())).array();
}

void tst_TrashAction::movesConfirmedItemsAndRecordsWhatMoved_data()
{
    QTest::addColumn<ItemRows>("first");         // the items of the first choice
    QTest::addColumn<ItemRows>("second");        // of a second choice; empty for none
    QTest::addColumn<std::optional<int>>("answer"); // the choice taken; none for "Cancel"
    QTest::addColumn<QStringList>("moved");
    QTest::addColumn<QStringList>("notMoved");
    QTest::addColumn<QStringList>("notTried");
    QTest::addColumn<qint64>("loggedBytes");      // -1: no entry in the log

    QTest::newRow("all moved") << ItemRows{"a.log:100", "b.log:20"} << ItemRows{} << std::optional<int>(0)
                               << QStringList{"a.log", "b.log"} << QStringList{} << QStringList{} << qint64(120);
    QTest::newRow("some moved: one was gone")
        << ItemRows{"a.log:100", "gone.log:5000:gone", "c.log:3"} << ItemRows{} << std::optional<int>(0)
        << QStringList{"a.log", "c.log"} << QStringList{"gone.log"} << QStringList{} << qint64(103);
    QTest::newRow("none moved") << ItemRows{"gone.log:5000:gone"} << ItemRows{} << std::optional<int>(0)
                                << QStringList{} << QStringList{"gone.log"} << QStringList{} << qint64(-1);
    QTest::newRow("cancelled") << ItemRows{"a.log:100"} << ItemRows{} << std::optional<int>()
                               << QStringList{} << QStringList{} << QStringList{} << qint64(-1);
    QTest::newRow("second of two choices")
        << ItemRows{"App.app:0", "leftover.plist:40"} << ItemRows{"Only.app:0"} << std::optional<int>(1)
        << QStringList{"Only.app"} << QStringList{} << QStringList{} << qint64(0);
    QTest::newRow("the lead item did not move: nothing after it is tried")
        << ItemRows{"gone.app:0:gone:lead", "a.plist:40", "b.plist:2"} << ItemRows{} << std::optional<int>(0)
        << QStringList{} << QStringList{"gone.app"} << QStringList{"a.plist", "b.plist"} << qint64(-1);
    QTest::newRow("the lead item moved: a failure after it does not stop the rest")
        << ItemRows{"App.app:0:lead", "gone.plist:40:gone", "b.plist:2"} << ItemRows{} << std::optional<int>(0)
        << QStringList{"App.app", "b.plist"} << QStringList{"gone.plist"} << QStringList{} << qint64(2);
}

void tst_TrashAction::movesConfirmedItemsAndRecordsWhatMoved()
{
    QFETCH(ItemRows, first);
    QFETCH(ItemRows, second);
    QFETCH(std::optional<int>, answer);
    QFETCH(QStringList, moved);
    QFETCH(QStringList, notMoved);
    QFETCH(QStringList, notTried);
    QFETCH(qint64, loggedBytes);

    TrashAction::Request request;
    request.title = "Move to Trash?";
    request.message = "Nothing is permanently deleted.";
    request.choices.append({"Move to Trash", makeItems(first)});
    if (!second.isEmpty())
        request.choices.append({"Move Only This", makeItems(second)});
    request.kind = ActivityEntry::Kind::clean;
    int noted = 0;
    request.note = [&](const TrashAction::Result &result) {
        ++noted;
        return TrashAction::Note{"Junk files moved to Trash", QString::number(result.moved.size()) + " moved"};
    };

    AppPlatform::ScopedScriptedDialogs dialogs;
    dialogs->confirmationAnswers.append(answer);
    const TrashAction::Result result = TrashAction::run(request);

    // The user was asked, with every choice offered.
    QCOMPARE(dialogs->confirmationRequests.size(), 1);
    QCOMPARE(dialogs->confirmationRequests.first().title, request.title);
    QCOMPARE(dialogs->confirmationRequests.first().choices.size(), request.choices.size());
    QCOMPARE(result.confirmed(), answer.has_value());
    QCOMPARE(result.choice, answer);

    QStringList movedKeys, notMovedKeys;
    for (const TrashAction::Item &item : result.moved) {
        movedKeys << item.key;
        QVERIFY2(!QFileInfo::exists(item.path), qPrintable(item.path));
        QVERIFY(QFileInfo::exists(Platform::homeTrashFilesFolder() + "/" + item.key));
    }
    for (const TrashAction::Failure &failure : result.notMoved) {
        notMovedKeys << failure.item.key;
        QVERIFY2(!failure.reason.isEmpty(), qPrintable(failure.item.key));
    }
    QCOMPARE(movedKeys, moved);
    QCOMPARE(notMovedKeys, notMoved);
    QStringList notTriedKeys;
    for (const TrashAction::Item &item : result.notTried) {
        notTriedKeys << item.key;
        QVERIFY2(QFileInfo::exists(item.path), qPrintable(item.path));
    }
    QCOMPARE(notTriedKeys, notTried);
    // Whatever was not chosen stays where it is.
    for (const TrashAction::Choice &choice : request.choices)
        for (const TrashAction::Item &item : choice.items)
            if (!moved.contains(item.key) && !item.key.startsWith("gone"))
                QVERIFY2(QFileInfo::exists(item.path), qPrintable(item.path));

    // One entry, for what moved only, read back from the log on disk.
    const QJsonArray log = activityLog();
    QCOMPARE(result.recorded, loggedBytes >= 0);
    QCOMPARE(noted, loggedBytes >= 0 ? 1 : 0);
    if (loggedBytes < 0) {
        QVERIFY(log.isEmpty());
        return;
    }
    QCOMPARE(log.size(), 1);
    const QJsonObject entry = log.first().toObject();
    QCOMPARE(entry.value("kind").toString(), ActivityEntry::rawValue(ActivityEntry::Kind::clean));
    QCOMPARE(entry.value("title").toString(), QString("Junk files moved to Trash"));
    QCOMPARE(entry.value("detail").toString(), QString::number(moved.size()) + " moved");
    QCOMPARE(entry.value("bytesAffected").toInteger(), loggedBytes);
    QCOMPARE(entry.value("itemCount").toInteger(), qint64(moved.size()));
}

QTEST_MAIN(tst_TrashAction)
#include "tst_TrashAction.moc"
