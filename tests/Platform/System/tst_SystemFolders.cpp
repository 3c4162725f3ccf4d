/*
 * Checks that the home folder and the Sorvane data folder follow the environment set up by
 * TestHome: under XDG_DATA_HOME when set, under home's .local/share once it is unset.
 */
#include "Platform/System/SystemFolders.h"
#include "TestHome.h"

#include <QTest>

class tst_SystemFolders : public QObject
{
    Q_OBJECT
private slots:
    void followsHomeAndXdgDataHome()
    {
        TestHome home;
        QCOMPARE(Platform::homeDirectory(), home.path());
        QCOMPARE(Platform::sorvaneDataFolder(), home.dataHome() + "/Sorvane");
    }
    void defaultsBelowHomeWithoutXdgDataHome()
    {
        TestHome home;
        qunsetenv("XDG_DATA_HOME");
        QCOMPARE(Platform::sorvaneDataFolder(), home.path() + "/.local/share/Sorvane");
    }
};

QTEST_GUILESS_MAIN(tst_SystemFolders)
#include "tst_SystemFolders.moc"
