#include "Services/AppLeftoversScanner.h"

#include "Platform/Files/OpenFolder.h"
#include "Platform/Folders/FolderIdentity.h"
#include "Platform/System/ApplicationFolders.h"
#include "Platform/System/SystemFolders.h"
#include "Platform/Text/PathText.h"
#include "Platform/Walks/DeepSizeWalk.h"
#include "Platform/Walks/FolderListing.h"
#include "Services/FolderSizeService.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

#include <sys/stat.h>

namespace {

// A text stands for one path component only when it cannot climb out of, or reach into
// another part of, the folder it is joined to.
bool namesOneComponent(const QString &text)
{
    return !text.isEmpty() && text != QLatin1String(".") && text != QLatin1String("..") && !text.contains(u'/')
           && !text.contains(QChar(u'\0'));
}

qint64 itemSize(const QString &path)
{
    // The folder test follows a link, as the existence test before it did.
    if (QFileInfo(path).isDir())
        return FolderSizeService::recursiveSize(path);
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return S_ISREG(st.st_mode) || S_ISLNK(st.st_mode) ? qint64(st.st_size) : 0;
}

// Whether an identifier may claim files by their names at all: one of a single part ("com")
// is carried by nearly every other application's names.
bool claimsByName(const QString &bundleID)
{
    return namesOneComponent(bundleID) && bundleID.split(u'.', Qt::SkipEmptyParts).size() >= 2;
}

// Whether the identifier stands as whole dot-separated parts of the name: so
// "ABCDE12345.com.example.app" and "group.com.example.app.shared" carry com.example.app while
// "group.com.example.application" and "com.example.app2" do not.
bool carriesAsParts(const QString &name, const QString &bundleID, Qt::CaseSensitivity cs = Qt::CaseSensitive)
{
    for (qsizetype at = name.indexOf(bundleID, 0, cs); at >= 0; at = name.indexOf(bundleID, at + 1, cs)) {
        const qsizetype end = at + bundleID.size();
        const bool startsPart = at == 0 || name[at - 1] == u'.';
        const bool endsPart = end == name.size() || name[end] == u'.';
        if (startsPart && endsPart)
            return true;
    }
    return false;
}

// The application's own preference file or one of its further ones ("<id>.<more>.plist"),
// never another application's whose identifier merely begins alike.
bool preferenceNameMatches(const QString &name, const QString &bundleID, Qt::CaseSensitivity cs = Qt::CaseSensitive)
{
    if (name.compare(bundleID + QStringLiteral(".plist"), cs) == 0)
        return true;
    return name.startsWith(bundleID + u'.', cs) && QFileInfo(name).suffix().compare(QLatin1String("plist"), cs) == 0;
}

// Direct children of `folder`, hidden ones left out, by name; nothing when a link stands at
// `folder` or on the way to it from `within`.
QStringList listNames(const QString &folder, const QString &within)
{
    QStringList names;
    for (const Platform::FolderEntry &entry : Platform::listFolder(folder, within)) {
        if (!Platform::isHiddenName(entry.name))
            names << entry.name;
    }
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

QStringList AppLeftoversScanner::searchedFolders()
{
    const QString library = Platform::homeDirectory() + QStringLiteral("/Library/");
    const QString systemLibrary = Platform::systemLibraryFolder() + u'/';
    QStringList folders;
    for (const char *name :
         {"Preferences", "Caches", "Application Support", "Containers", "Group Containers", "Saved Application State",
          "WebKit", "HTTPStorages", "Application Scripts", "LaunchAgents"})
        folders << QDir::cleanPath(library + QLatin1String(name));
    folders << QDir::cleanPath(systemLibrary + QStringLiteral("LaunchAgents"))
            << QDir::cleanPath(systemLibrary + QStringLiteral("LaunchDaemons"));
    return folders;
}

namespace {

// A location is a name in a Library folder. Everything is offered for the Trash with the
// application, so the folder must be reached from the home folder (or the system Library)
// without a symbolic link on the way; the leftover itself may be a link, listed and moved as
// the link and never followed.
struct Location
{
    QString folder;
    QString within;
    QString name;
    AppLeftover::Kind kind;
};

// The places named after the application's identifier and name, in the order they are listed.
QList<Location> fixedLocations(const QString &bundleID, const QString &appName)
{
    using Kind = AppLeftover::Kind;
    const QString home = Platform::homeDirectory();
    const QString library = home + QStringLiteral("/Library");
    const QString systemLibrary = Platform::systemLibraryFolder();
    const bool idUsable = claimsByName(bundleID);
    const QString &id = bundleID;
    QList<Location> fixed;
    if (idUsable) {
        fixed.append({library + "/Preferences", home, id + ".plist", Kind::preferences});
        fixed.append({library + "/Preferences", home, id + ".LSSharedFileList.plist", Kind::preferences});
        fixed.append({library + "/Caches", home, id, Kind::cache});
        fixed.append({library + "/Application Support", home, id, Kind::support});
    }
    if (namesOneComponent(appName))
        fixed.append({library + "/Application Support", home, appName, Kind::support});
    if (idUsable) {
        fixed.append({library + "/Containers", home, id, Kind::container});
        fixed.append({library + "/Saved Application State", home, id + ".savedState", Kind::savedState});
        fixed.append({library + "/WebKit", home, id, Kind::cache});
        fixed.append({library + "/HTTPStorages", home, id, Kind::cache});
        fixed.append({library + "/HTTPStorages", home, id + ".binarycookies", Kind::cache});
        fixed.append({library + "/Application Scripts", home, id, Kind::support});
        fixed.append({library + "/LaunchAgents", home, id + ".plist", Kind::launchAgent});
        fixed.append({systemLibrary + "/LaunchAgents", systemLibrary, id + ".plist", Kind::launchAgent});
        fixed.append({systemLibrary + "/LaunchDaemons", systemLibrary, id + ".plist", Kind::launchAgent});
    }
    return fixed;
}

QString groupContainersFolder()
{
    return Platform::homeDirectory() + QStringLiteral("/Library/Group Containers");
}

QString preferencesFolder()
{
    return Platform::homeDirectory() + QStringLiteral("/Library/Preferences");
}

} // namespace

namespace {

// Whether scan() for this identifier and name would look for `path` at all, by its name.
bool claims(const QString &folder, const QString &name, const QString &bundleID, const QString &appName)
{
    // The file system of the platform takes names without regard to letter case, and so does
    // the system with identifiers: what might be the application's is taken to be.
    constexpr Qt::CaseSensitivity cs = Qt::CaseInsensitive;
    for (const Location &location : fixedLocations(bundleID, appName)) {
        if (QDir::cleanPath(location.folder).compare(folder, cs) == 0 && location.name.compare(name, cs) == 0)
            return true;
    }
    if (!claimsByName(bundleID))
        return false;
    if (folder.compare(QDir::cleanPath(groupContainersFolder()), cs) == 0)
        return carriesAsParts(name, bundleID, cs);
    if (folder.compare(QDir::cleanPath(preferencesFolder()), cs) == 0)
        return preferenceNameMatches(name, bundleID, cs);
    return false;
}

// An application and its beta or light edition share the start of their identifiers, so
// "com.example.editor.lite.plist" is met when looking for com.example.editor. The name belongs
// to whichever installed identifier it carries most closely: one longer than `bundleID` that
// it holds as whole parts takes it.
bool carriedByLongerID(const QString &name, const QString &bundleID, const QStringList &installedBundleIDs)
{
    return std::any_of(installedBundleIDs.cbegin(), installedBundleIDs.cend(), [&](const QString &other) {
        return other.size() > bundleID.size() && claimsByName(other)
               && carriesAsParts(name, other, Qt::CaseInsensitive);
    });
}

}

bool AppLeftoversScanner::lists(const QString &path, const QString &bundleID, const QString &appName,
                                const QStringList &installedBundleIDs)
{
    const QString clean = QDir::cleanPath(path);
    const qsizetype slash = clean.lastIndexOf(u'/');
    const QString folder = clean.left(slash);
    const QString name = clean.mid(slash + 1);
    return claims(folder, name, bundleID, appName) && !carriedByLongerID(name, bundleID, installedBundleIDs);
}

QString AppLeftoversScanner::reasonToStay(const QString &path, const AppInfo &app, const QList<AppInfo> &installed)
{
    const QString bundle = QDir::cleanPath(app.url().toLocalFile());
    const QFileInfo bundleInfo(bundle);
    if (bundleInfo.isSymLink()) {
        return QCoreApplication::translate("AppLeftoversScanner",
                                           "\"%1\" is only a symbolic link to \"%2\", which stays and uses it.")
            .arg(Platform::visibleText(bundle), Platform::visibleText(bundleInfo.symLinkTarget()));
    }
    QStringList installedIDs{app.bundleID()};
    for (const AppInfo &other : installed)
        installedIDs << other.bundleID();
    for (const AppInfo &other : installed) {
        if (other.id() == app.id() || !lists(path, other.bundleID(), other.name(), installedIDs))
            continue;
        const QString where = QDir::cleanPath(other.url().toLocalFile());
        if (Platform::isSameFolder(where, bundle))
            continue; // the very bundle that goes, listed once more
        if (other.bundleID().compare(app.bundleID(), Qt::CaseInsensitive) == 0)
            return QCoreApplication::translate(
                       "AppLeftoversScanner",
                       "another copy of this application (%1) stays installed at \"%2\" and uses it.")
                .arg(Platform::visibleText(other.bundleID()), Platform::visibleText(where));
        return QCoreApplication::translate("AppLeftoversScanner", "\"%1\", which stays installed at \"%2\", uses it.")
            .arg(Platform::visibleText(other.name()), Platform::visibleText(where));
    }
    return QString();
}

QList<AppLeftover> AppLeftoversScanner::scan(const QString &bundleID, const QString &appName,
                                             const QStringList &installedBundleIDs)
{
    using Kind = AppLeftover::Kind;
    const QString home = Platform::homeDirectory();
    const QString &id = bundleID;

    QList<AppLeftover> result;
    // Paths already listed: a name equal to the identifier names the same support folder
    // twice, and the preference listing below meets the fixed preference files again. What
    // another installed application carries more closely is met here too, and left to it.
    QSet<QString> listed;
    const auto add = [&](const QString &path, Kind kind) {
        const QString clean = QDir::cleanPath(path);
        if (listed.contains(clean) || !lists(clean, bundleID, appName, installedBundleIDs))
            return;
        listed.insert(clean);
        result.append(AppLeftover(QUrl::fromLocalFile(clean), itemSize(clean), kind));
    };

    for (const Location &location : fixedLocations(bundleID, appName)) {
        const QString path = location.folder + u'/' + location.name;
        if (!Platform::OpenFolder(location.folder, location.within).isOpen())
            continue;
        if (QFileInfo::exists(path)) // follows links: a dangling one counts as absent
            add(path, location.kind);
    }

    if (claimsByName(bundleID)) {
        const QString groups = groupContainersFolder();
        for (const QString &name : listNames(groups, home)) {
            if (carriesAsParts(name, id))
                add(groups + u'/' + name, Kind::container);
        }
        const QString preferences = preferencesFolder();
        for (const QString &name : listNames(preferences, home)) {
            if (preferenceNameMatches(name, id))
                add(preferences + u'/' + name, Kind::preferences);
        }
    }

    std::stable_sort(result.begin(), result.end(),
                     [](const AppLeftover &a, const AppLeftover &b) { return a.sizeBytes > b.sizeBytes; });
    return result;
}
