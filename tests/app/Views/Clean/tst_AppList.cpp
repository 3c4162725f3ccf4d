/*
 * Checks AppList::filtered, which narrows a list of apps by usage category and by a search text
 * and then sorts it, and the text names of the sort options. The data slots build tables of
 * filter, search text, sort option and expected names over the nine-app fixture, and the test
 * slots run once per row. Expected orders come from the fixture's categories and scanned order.
 * The records that come back must be the very ones passed in. An empty input must stay empty under
 * every option.
 */
#include "Views/Clean/AppList.h"

#include "AppFixtures.h"

#include <QtTest>

using AppList::SortOption;
using Category = AppInfo::UsageCategory;
using OptionalCategory = std::optional<Category>;

// QtTest can store these types in a data column and read them back with QFETCH only once they are
// declared as metatypes.
Q_DECLARE_METATYPE(SortOption)
Q_DECLARE_METATYPE(OptionalCategory)

class tst_AppList : public QObject
{
    Q_OBJECT

private slots:
    void fixtureCategories();
    // Each _data slot fills the table that QtTest runs its namesake against, once per row.
    void filtersSearchesAndSorts_data();
    void filtersSearchesAndSorts();
    void emptyListStaysEmpty_data();
    void emptyListStaysEmpty();
    void sortOptionTexts();
};

// The cases below rely on the fixture's categories; a change in how usage is judged shows here
// first rather than as a puzzling order.
void tst_AppList::fixtureCategories()
{
    QList<Category> categories;
    for (const AppInfo &app : AppFixtures::mixed())
        categories << app.usageCategory();
    // Nine apps in scanned order: three forgotten, two occasional, and one each of dailyDriver,
    // seasonal, unknown and new_.
    QCOMPARE(categories, (QList<Category>{Category::forgotten, Category::forgotten, Category::occasional,
                                          Category::dailyDriver, Category::seasonal, Category::unknown, Category::new_,
                                          Category::forgotten, Category::occasional}));
}

void tst_AppList::filtersSearchesAndSorts_data()
{
    QTest::addColumn<OptionalCategory>("filter");
    QTest::addColumn<QString>("search");
    QTest::addColumn<SortOption>("sortBy");
    QTest::addColumn<QStringList>("expected");

    // A default-constructed optional means no category filter, so every category passes.
    const OptionalCategory all;
    // The filter rows below give the categories: forgotten is Photo Editor, Rare Thing and photo
    // editor; occasional is Counter and Text Tool; then Old Game (seasonal), Zip Tool (unknown),
    // Beta App (new_) and Mail Sorter (dailyDriver), which is the category order this row expects.
    QTest::newRow("cleanup priority: categories in order, least recently used first")
        << all << QString() << SortOption::usagePriority
        << QStringList{"Photo Editor", "Rare Thing", "photo editor", "Counter",    "Text Tool",
                       "Old Game",     "Zip Tool",   "Beta App",     "Mail Sorter"};
    QTest::newRow("last used: no date first in scanned order, then oldest to newest")
        << all << QString() << SortOption::lastUsed
        << QStringList{"Photo Editor", "Zip Tool",  "Rare Thing", "photo editor", "Old Game",
                       "Counter",      "Text Tool", "Beta App",   "Mail Sorter"};
    QTest::newRow("name: case ignored, equal names keep scanned order")
        << all << QString() << SortOption::name
        << QStringList{"Beta App",     "Counter",    "Mail Sorter", "Old Game", "Photo Editor",
                       "photo editor", "Rare Thing", "Text Tool",   "Zip Tool"};
    // Ties can only keep scanned order if the sort is stable.
    QTest::newRow("times used: fewest first, ties keep scanned order")
        << all << QString() << SortOption::useCount
        << QStringList{"Photo Editor", "photo editor", "Beta App",    "Text Tool", "Zip Tool",
                       "Rare Thing",   "Counter",      "Mail Sorter", "Old Game"};
    QTest::newRow("filter: Occasional") << OptionalCategory(Category::occasional) << QString()
                                        << SortOption::usagePriority << QStringList{"Counter", "Text Tool"};
    QTest::newRow("filter: Was Important")
        << OptionalCategory(Category::seasonal) << QString() << SortOption::name << QStringList{"Old Game"};
    QTest::newRow("filter: New") << OptionalCategory(Category::new_) << QString() << SortOption::lastUsed
                                 << QStringList{"Beta App"};
    QTest::newRow("filter: Active") << OptionalCategory(Category::dailyDriver) << QString() << SortOption::useCount
                                    << QStringList{"Mail Sorter"};
    QTest::newRow("filter: Unknown") << OptionalCategory(Category::unknown) << QString() << SortOption::usagePriority
                                     << QStringList{"Zip Tool"};
    QTest::newRow("search in lower case finds capitals")
        << all << QString("photo") << SortOption::usagePriority << QStringList{"Photo Editor", "photo editor"};
    QTest::newRow("search in capitals finds lower case")
        << all << QString("PHOTO ED") << SortOption::name << QStringList{"Photo Editor", "photo editor"};
    // Counter is the only name without a space, so eight of the nine remain.
    QTest::newRow("search of one space keeps names with a space")
        << all << QString(" ") << SortOption::usagePriority
        << QStringList{"Photo Editor", "Rare Thing", "photo editor", "Text Tool",
                       "Old Game",     "Zip Tool",   "Beta App",     "Mail Sorter"};
    QTest::newRow("search is not trimmed")
        << all << QString(" tool") << SortOption::name << QStringList{"Text Tool", "Zip Tool"};
    QTest::newRow("search matches nothing") << all << QString("xyz") << SortOption::name << QStringList{};
    // Rare Thing has no letter o, so only the two photo editors stay among the forgotten; the
    // match ignores case, as "O" shows.
    QTest::newRow("filter and search combine")
        << OptionalCategory(Category::forgotten) << QString("O") << SortOption::usagePriority
        << QStringList{"Photo Editor", "photo editor"};
    QTest::newRow("filter and search match nothing together")
        << OptionalCategory(Category::dailyDriver) << QString("photo") << SortOption::usagePriority << QStringList{};
}

void tst_AppList::filtersSearchesAndSorts()
{
    QFETCH(OptionalCategory, filter);
    QFETCH(QString, search);
    QFETCH(SortOption, sortBy);
    QFETCH(QStringList, expected);

    const QList<AppInfo> apps = AppFixtures::mixed();
    // The braced options follow the order filter, sort, search.
    const QList<AppInfo> result = AppList::filtered(apps, {filter, sortBy, search});
    QCOMPARE(AppFixtures::names(result), expected);
    // The very records come back, so the selection (by id) still finds them.
    for (const AppInfo &app : result)
        QVERIFY(apps.contains(app));
}

void tst_AppList::emptyListStaysEmpty_data()
{
    QTest::addColumn<OptionalCategory>("filter");
    QTest::addColumn<QString>("search");
    QTest::addColumn<SortOption>("sortBy");
    // Each sort option gets two rows, named by its text, one plain and one filtered and searched;
    // no expected column is needed because the result must be empty.
    for (SortOption option : AppList::allSortOptions()) {
        QTest::addRow("%s", qPrintable(AppList::rawValue(option))) << OptionalCategory() << QString() << option;
        QTest::addRow("%s, filtered and searched", qPrintable(AppList::rawValue(option)))
            << OptionalCategory(Category::forgotten) << QString("a") << option;
    }
}

void tst_AppList::emptyListStaysEmpty()
{
    QFETCH(OptionalCategory, filter);
    QFETCH(QString, search);
    QFETCH(SortOption, sortBy);
    QVERIFY(AppList::filtered({}, {filter, sortBy, search}).isEmpty());
}

void tst_AppList::sortOptionTexts()
{
    QStringList texts;
    for (SortOption option : AppList::allSortOptions()) {
        texts << AppList::rawValue(option);
        // Every option's text must map back to the same option.
        QCOMPARE(AppList::sortOptionFromRawValue(AppList::rawValue(option)), std::optional(option));
    }
    QCOMPARE(texts, (QStringList{"Cleanup Priority", "Last Used", "Name", "Times Used"}));
    // Lookup by text is exact: a different case or a trailing space gives no option.
    QCOMPARE(AppList::sortOptionFromRawValue(u"name"), std::nullopt);
    QCOMPARE(AppList::sortOptionFromRawValue(u"Name "), std::nullopt);
}

// No widgets are used, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(tst_AppList)
#include "tst_AppList.moc"
