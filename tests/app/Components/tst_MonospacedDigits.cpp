#include "Components/MonospacedDigits.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QtTest>

// Sizes in a column of rows keep their digits under one another, whatever the font's own digits.
class tst_MonospacedDigits : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void sameDigitCountSameWidth_data();
    void sameDigitCountSameWidth();
    void digitsAreDrawnInEqualCells();

private:
    QFont m_font;
};

// A font whose own digits differ in width shows the rule at work; any font serves otherwise.
void tst_MonospacedDigits::initTestCase()
{
    m_font = QFont();
    m_font.setPixelSize(13);
    for (const QString &family : QFontDatabase::families()) {
        QFont f(family);
        f.setPixelSize(13);
        const QFontMetrics m(f);
        if (m.horizontalAdvance(u'1') != m.horizontalAdvance(u'8')) {
            m_font = f;
            break;
        }
    }
}

void tst_MonospacedDigits::sameDigitCountSameWidth_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::newRow("bytes") << "111 bytes"
                           << "888 bytes";
    QTest::newRow("with a decimal mark") << "1.11 GB"
                                         << "9.80 GB";
    QTest::newRow("kilobytes") << "10 KB"
                               << "74 KB";
}

void tst_MonospacedDigits::sameDigitCountSameWidth()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QCOMPARE(MonospacedDigits::width(m_font, a), MonospacedDigits::width(m_font, b));
    // What is not a digit keeps its own width.
    const QFontMetrics m(m_font);
    int widest = 0;
    for (char16_t d = u'0'; d <= u'9'; ++d)
        widest = std::max(widest, m.horizontalAdvance(QChar(d)));
    QCOMPARE(MonospacedDigits::width(m_font, "1 KB"), widest + m.horizontalAdvance(" KB"));
}

// Right-aligned, the last digit of "18" and of "88" is drawn in the very same place: each digit
// has a cell of its own, as wide as the widest digit.
void tst_MonospacedDigits::digitsAreDrawnInEqualCells()
{
    const auto drawn = [&](const QString &text) {
        QImage image(200, 40, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setPen(Qt::black);
        MonospacedDigits::draw(&painter, QRect(0, 0, 180, 40), Qt::AlignRight, m_font, text);
        painter.end();
        return image;
    };
    const int cell = MonospacedDigits::width(m_font, "8");
    const QRect lastCell(180 - cell, 0, cell, 40);
    QCOMPARE(drawn("18").copy(lastCell), drawn("88").copy(lastCell));
    QCOMPARE(drawn("1").copy(lastCell), drawn("71").copy(lastCell));
    QVERIFY(drawn("18").copy(lastCell) != drawn("11").copy(lastCell));
}

QTEST_MAIN(tst_MonospacedDigits)
#include "tst_MonospacedDigits.moc"
