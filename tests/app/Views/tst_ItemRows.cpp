#include "Views/Clean/JunkItemListModel.h"
#include "Views/Clean/JunkItemRowDelegate.h"
#include "Views/Organise/FileListModel.h"
#include "Views/Organise/FileRowDelegate.h"

#include "../PaintedText.h"
#include "../ViewTesting.h"

#include <QImage>
#include <QPainter>
#include <QStandardItemModel>
#include <QtTest>

#include <memory>

// The rows of files the junk cleaner and the organiser list: a name and its path on their own
// lines, and a plain reveal symbol at the end of the row.
class tst_ItemRows : public QObject
{
    Q_OBJECT

private slots:
    void controlCharactersStayOnTheirLine_data();
    void controlCharactersStayOnTheirLine();
    void noteStaysWholeBesideAShortenedPath();
    void revealIsAPlainSymbolWithHelp_data();
    void revealIsAPlainSymbolWithHelp();
    void longNameKeepsItsEnd_data();
    void longNameKeepsItsEnd();
    void rowWithTheKeysIsRinged_data();
    void rowWithTheKeysIsRinged();
};

namespace {

struct Row
{
    std::unique_ptr<CheckableRowDelegate> delegate;
    QStandardItemModel model;
};

// One row of the named list for a file called name in a folder of the test.
void fill(Row &row, const QString &list, const QString &name)
{
    auto *item = new QStandardItem;
    const QString path = QStringLiteral("/tmp/rows/") + name;
    item->setData(name, Qt::DisplayRole);
    if (list == u"junk") {
        row.delegate = std::make_unique<JunkItemRowDelegate>();
        item->setData(path, JunkItemListModel::PathRole);
        item->setData(qint64(2048), JunkItemListModel::BytesRole);
        item->setData(QStringLiteral("2 KB"), JunkItemListModel::SizeTextRole);
        item->setData(QStringLiteral("doc.fill"), JunkItemListModel::IconRole);
        item->setData(true, JunkItemListModel::TickableRole);
        item->setData(int(Qt::Checked), Qt::CheckStateRole);
    } else {
        row.delegate = std::make_unique<FileRowDelegate>();
        item->setData(QStringLiteral("/tmp/rows/Documents/") + name, FileListModel::DestinationRole);
        item->setData(QStringLiteral("2 KB"), FileListModel::SizeRole);
        item->setData(true, FileListModel::ChosenRole);
        item->setData(QStringLiteral("doc.fill"), FileListModel::SymbolRole);
    }
    row.model.appendRow(item);
}

// The row as its delegate draws it on `device`, its state (the keys on it) as given.
template <typename Device>
void drawRow(Row &row, Device &device, QStyle::State state = QStyle::State_Enabled)
{
    const QModelIndex index = row.model.index(0, 0);
    QStyleOptionViewItem option;
    option.state = state;
    option.rect = QRect(QPoint(), QSize(device.width(), device.height()));
    QPainter painter(&device);
    row.delegate->paint(&painter, option, index);
}

QSize rowSize(Row &row, int width)
{
    QStyleOptionViewItem option;
    option.state = QStyle::State_Enabled;
    return QSize(width, row.delegate->sizeHint(option, row.model.index(0, 0)).height());
}

QImage paintRow(const QString &list, const QString &name, int width = 600, bool inTrash = false,
                QStyle::State state = QStyle::State_Enabled)
{
    Row row;
    fill(row, list, name);
    if (inTrash)
        row.model.item(0)->setData(false, JunkItemListModel::TickableRole);
    QImage image(rowSize(row, width), QImage::Format_ARGB32_Premultiplied);
    image.fill(Theme::color(Theme::Color::controlBackground));
    drawRow(row, image, state);
    return image;
}

}

void tst_ItemRows::controlCharactersStayOnTheirLine_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("name");
    for (const char *list : {"junk", "organiser"}) {
        QTest::addRow("%s: line break", list) << list << QStringLiteral("first\nsecond.txt");
        QTest::addRow("%s: carriage return and tab", list) << list << QStringLiteral("a\rb\tc.log");
        QTest::addRow("%s: escape", list) << list << QStringLiteral("x\x1b[31my.txt");
    }
}

// A name that holds a control character is drawn on its one line, the character shown as "?",
// exactly as a name with "?" in its place: it never spills over the path line below.
void tst_ItemRows::controlCharactersStayOnTheirLine()
{
    QFETCH(QString, list);
    QFETCH(QString, name);
    QString marked = name;
    for (QChar &c : marked)
        if (c.unicode() < 0x20)
            c = u'?';
    const QImage shown = paintRow(list, name);
    const QImage expected = paintRow(list, marked);
    if (shown != expected) {
        shown.save(ViewTesting::shotPath("row-control-characters-" + list));
        QFAIL("the name with a control character is drawn unlike the same name with \"?\"");
    }
}

namespace {

// The columns of the caption line (the lower half of the row, right of the item's symbol and
// left of the size and the reveal symbol) drawn in the note's orange, and those drawn in the
// path's grey.
QPair<int, int> noteAndPathColumns(const QImage &row)
{
    const QColor orange = Theme::color(Theme::Color::orange);
    int noteColumns = 0;
    int pathColumns = 0;
    for (int x = 80; x < row.width() - 80; ++x) {
        bool note = false;
        bool path = false;
        for (int y = row.height() / 2; y < row.height(); ++y) {
            const QColor c = row.pixelColor(x, y);
            if (c.lightness() > 200)
                continue;
            const bool orangeInk = c.red() > c.blue() + 60 && std::abs(c.hue() - orange.hue()) < 20;
            note = note || orangeInk;
            path = path || (!orangeInk && std::abs(c.red() - c.blue()) < 30);
        }
        noteColumns += note;
        pathColumns += path;
    }
    return {noteColumns, pathColumns};
}

}

// On a narrow row an item already in the Trash keeps its note whole and shortens the path
// instead, which still shows.
void tst_ItemRows::noteStaysWholeBesideAShortenedPath()
{
    const ViewTesting::ScopedAppearance light(false);
    const QString name = QStringLiteral("a-rather-small-cache-file-name.bin");
    const QImage wide = paintRow(QStringLiteral("junk"), name, 900, true);
    const QImage narrow = paintRow(QStringLiteral("junk"), name, 330, true);
    narrow.save(ViewTesting::shotPath("row-in-trash-narrow"));
    const auto [wholeNote, wholePath] = noteAndPathColumns(wide);
    const auto [noteColumns, pathColumns] = noteAndPathColumns(narrow);
    QVERIFY2(wholeNote > 0 && wholePath > 0, "the wide row shows both");
    QCOMPARE(noteColumns, wholeNote);
    QVERIFY2(pathColumns > 0 && pathColumns < wholePath,
             qPrintable(QString("path %1 columns of %2").arg(pathColumns).arg(wholePath)));
}

void tst_ItemRows::revealIsAPlainSymbolWithHelp_data()
{
    QTest::addColumn<QString>("list");
    QTest::newRow("junk item") << "junk";
    QTest::newRow("organiser file") << "organiser";
}

void tst_ItemRows::revealIsAPlainSymbolWithHelp()
{
    QFETCH(QString, list);
    Row row;
    fill(row, list, QStringLiteral("report.pdf"));
    const QList<RowDelegate::Button> buttons = row.delegate->buttons(QRect(0, 0, 600, 40), row.model.index(0, 0));
    QCOMPARE(buttons.size(), 1);
    QCOMPARE(buttons.first().symbol, QStringLiteral("folder"));
    QVERIFY(buttons.first().text.isEmpty());
    QVERIFY2(buttons.first().plain, "the reveal symbol has no frame of a bordered button");
    QCOMPARE(buttons.first().toolTip, QStringLiteral("Reveal in Finder"));
}

void tst_ItemRows::longNameKeepsItsEnd_data()
{
    QTest::addColumn<QString>("list");
    QTest::newRow("junk item") << "junk";
    QTest::newRow("organiser file") << "organiser";
}

// A name too long for its row is shortened in the middle, as its path is: its start and its
// end (where the kind of file shows) both stay.
void tst_ItemRows::longNameKeepsItsEnd()
{
    QFETCH(QString, list);
    const QString name =
        QStringLiteral("Backups on the grey external drive that lives in the second drawer of the desk "
                       "in the study room upstairs 2024.pdf");
    Row row;
    fill(row, list, name);
    PaintedText::RecordingDevice device(rowSize(row, 420));
    drawRow(row, device);
    const QStringList lines = PaintedText::linesOf(device);
    const auto shown =
        std::find_if(lines.begin(), lines.end(), [](const QString &line) { return line.startsWith("Backups"); });
    QVERIFY2(shown != lines.end(), qPrintable(lines.join(" | ")));
    QVERIFY2(shown->contains(u'\u2026') && shown->endsWith(QStringLiteral("2024.pdf")), qPrintable(*shown));
}

void tst_ItemRows::rowWithTheKeysIsRinged_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<bool>("dark");
    for (const bool dark : {false, true}) {
        QTest::addRow("junk item%s", dark ? ", dark" : "") << "junk" << dark;
        QTest::addRow("organiser file%s", dark ? ", dark" : "") << "organiser" << dark;
    }
}

// The row the keys are on stands out all round, 3:1 or more from the same row without them,
// in either appearance.
void tst_ItemRows::rowWithTheKeysIsRinged()
{
    QFETCH(QString, list);
    QFETCH(bool, dark);
    const ViewTesting::ScopedAppearance appearance(dark);
    const QImage ringed =
        paintRow(list, QStringLiteral("report.pdf"), 600, false, QStyle::State_Enabled | QStyle::State_HasFocus);
    const QImage plain = paintRow(list, QStringLiteral("report.pdf"));
    ringed.save(ViewTesting::shotPath(QString("row-keys-%1%2").arg(list, dark ? "-dark" : "")));
    const double contrast = ViewTesting::ringContrast(ringed, plain);
    QVERIFY2(contrast >= 3.0, qPrintable(QString::number(contrast)));
}

QTEST_MAIN(tst_ItemRows)
#include "tst_ItemRows.moc"
