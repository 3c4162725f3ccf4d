#include "Platform/Walks/DeepSizeWalk.h"

#include "Platform/Files/FileDescriptor.h"
#include "Platform/Files/LinuxCalls.h"
#include "Platform/Files/OpenFolder.h"
#include "Platform/Mounts/MountTable.h"
#include "Platform/Mounts/VirtualFileSystem.h"
#include "Platform/Text/PathText.h"
#include "Platform/Walks/ByteSum.h"
#include "Platform/Walks/FolderListing.h"
#include "Platform/Walks/FolderStream.h"
#include "Platform/Walks/SizeWalk.h"
#include "Platform/Walks/TopSizeList.h"

#include <QFile>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>

namespace Platform {

const QStringList &packageExtensions()
{
    static const QStringList list = {
        QStringLiteral("app"),      QStringLiteral("bundle"),      QStringLiteral("framework"),
        QStringLiteral("plugin"),   QStringLiteral("kext"),        QStringLiteral("xpc"),
        QStringLiteral("appex"),    QStringLiteral("xcarchive"),   QStringLiteral("rtfd"),
        QStringLiteral("pages"),    QStringLiteral("numbers"),     QStringLiteral("key"),
        QStringLiteral("prefpane"), QStringLiteral("qlgenerator"), QStringLiteral("mdimporter"),
        QStringLiteral("saver"),
    };
    return list;
}

bool isPackageName(QStringView name)
{
    const QStringView ext = pathExtension(name);
    if (ext.isEmpty())
        return false;
    for (const QString &candidate : packageExtensions()) {
        if (ext.compare(candidate, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool isHiddenName(QStringView name)
{
    return name.startsWith(u'.');
}

bool isPackageBytes(const char *name, size_t len)
{
    const char *dot = name + len;
    while (dot > name && *--dot != '.') {
    }
    if (dot == name)
        return false; // no dot, or only a leading one
    const char *ext = dot + 1;
    const size_t extLen = len - size_t(ext - name);
    if (extLen == 0 || extLen > 11)
        return false;
    static const char *const kExts[] = {"app",      "bundle",      "framework",  "plugin", "kext",    "xpc",
                                        "appex",    "xcarchive",   "rtfd",       "pages",  "numbers", "key",
                                        "prefpane", "qlgenerator", "mdimporter", "saver"};
    for (const char *candidate : kExts) {
        if (strlen(candidate) == extLen && strncasecmp(candidate, ext, extLen) == 0)
            return true;
    }
    return false;
}

namespace {

std::vector<quint32> orderPath(const SizeWalkOrder *node, quint32 last)
{
    std::vector<quint32> out;
    out.push_back(last);
    for (; node; node = node->parent.get())
        out.push_back(node->index);
    std::reverse(out.begin(), out.end());
    return out;
}

// Each file of `found` once, whatever the number of its names met: `count(root, size)` is called
// for the starting folder that comes first in the measurement's order among those the file was
// met in, so the result never depends on which thread met which name first.
template <class Count>
void countEachFileOnce(std::vector<LinkedFile> &found, Count count)
{
    std::sort(found.begin(), found.end(),
              [](const LinkedFile &a, const LinkedFile &b) { return std::tie(a.id, a.root) < std::tie(b.id, b.root); });
    for (size_t i = 0; i < found.size(); ++i) {
        if (i == 0 || found[i].id != found[i - 1].id)
            count(found[i].root, found[i].size);
    }
    found.clear();
    found.shrink_to_fit();
}

// Each file of `found` once for every starting folder it was met in, however many of its names
// that folder holds, into `shares`; a file met in several is also listed among the shared ones,
// and one met in one only among the linkedInOne when `keepLinkedInOne` says so.
void shareOut(std::vector<LinkedFile> &found, DeepSizeWalk::Shares &shares, bool keepLinkedInOne)
{
    std::sort(found.begin(), found.end(),
              [](const LinkedFile &a, const LinkedFile &b) { return std::tie(a.id, a.root) < std::tie(b.id, b.root); });
    for (size_t i = 0; i < found.size();) {
        size_t end = i;
        DeepSizeWalk::Shares::SharedFile file{found[i].size, {}, found[i].id};
        for (; end < found.size() && found[end].id == found[i].id; ++end) {
            const qsizetype root = qsizetype(found[end].root);
            if (!file.entries.isEmpty() && file.entries.last() == root)
                continue;
            file.entries.append(root);
            shares.sizes[root] = ByteSum::add(shares.sizes[root], found[end].size);
        }
        if (file.entries.size() > 1 && file.size > 0)
            shares.shared.append(std::move(file));
        else if (keepLinkedInOne && file.size > 0)
            shares.linkedInOne.append(std::move(file));
        i = end;
    }
    found.clear();
    found.shrink_to_fit();
}

struct SizeTally
{
    qint64 total = 0;
    std::vector<LinkedFile> linkedFiles;
    void file(const SizeWalkTask &, const char *, quint32, qint64 size) { total = ByteSum::add(total, size); }
    void linked(const SizeWalkTask &, const char *, quint32, const LinkedFile &found) { linkedFiles.push_back(found); }
    void merge(SizeTally &&other)
    {
        total = ByteSum::add(total, other.total);
        linkedFiles.insert(linkedFiles.end(), other.linkedFiles.begin(), other.linkedFiles.end());
    }
    qint64 result()
    {
        countEachFileOnce(linkedFiles, [this](quint32, qint64 size) { total = ByteSum::add(total, size); });
        return total;
    }
};

// One total per starting folder, kept once for all threads: a copy per thread would cost
// each thread eight bytes per folder. A thread adds up what it finds of one starting folder by
// itself and hands the sum over when it turns to another, so the shared totals are touched
// about once per folder visited.
struct SizesTally
{
    std::shared_ptr<std::vector<std::atomic<qint64>>> totals;
    quint32 root = 0;
    qint64 sum = 0;
    std::vector<LinkedFile> linkedFiles; // this thread's own

    explicit SizesTally(size_t count) : totals(std::make_shared<std::vector<std::atomic<qint64>>>(count)) { }
    void file(const SizeWalkTask &task, const char *, quint32, qint64 size)
    {
        if (task.root != root) {
            handOver();
            root = task.root;
        }
        sum = ByteSum::add(sum, size);
    }
    void handOver()
    {
        if (sum != 0) {
            std::atomic<qint64> &total = (*totals)[root];
            qint64 seen = total.load(std::memory_order_relaxed);
            while (!total.compare_exchange_weak(seen, ByteSum::add(seen, sum), std::memory_order_relaxed)) {
            }
        }
        sum = 0;
    }
    void linked(const SizeWalkTask &, const char *, quint32, const LinkedFile &found) { linkedFiles.push_back(found); }
    void merge(SizesTally &&other)
    {
        other.handOver();
        linkedFiles.insert(linkedFiles.end(), other.linkedFiles.begin(), other.linkedFiles.end());
    }

    // Each starting folder's own total, every file in it counted once, and the files that
    // several of them hold (and, with `keepLinkedInOne`, the other files with several names).
    DeepSizeWalk::Shares shares(bool keepLinkedInOne)
    {
        handOver();
        DeepSizeWalk::Shares out;
        out.sizes.reserve(qsizetype(totals->size()));
        for (const std::atomic<qint64> &total : *totals)
            out.sizes.append(total.load(std::memory_order_relaxed));
        shareOut(linkedFiles, out, keepLinkedInOne);
        return out;
    }

    // A file with several names counts for the first starting folder (in the order given) that
    // holds one of them, so the totals still add up to the whole measured once.
    QList<qint64> result() { return shares(false).firstHolderSizes(); }
};

struct Found
{
    std::string path;
    qint64 size;
    std::vector<quint32> order;
};
struct FoundSize
{
    qint64 operator()(const Found &f) const { return f.size; }
};
struct FoundEarlier
{
    bool operator()(const Found &a, const Found &b) const { return a.order < b.order; }
};
using FoundList = TopSizeList<Found, FoundSize, FoundEarlier>;

struct LargestTally
{
    FoundList list;
    void file(const SizeWalkTask &task, const char *name, quint32 index, qint64 size)
    {
        if (size < 1 || !list.mightAdmit(size))
            return;
        // A file whose path is not faithful as text could be shown, but never moved.
        std::string path = SizeWalkTask::childPath(task.path, name);
        if (!isFaithfulAsText(QByteArray::fromStdString(path)))
            return;
        list.offer(Found{std::move(path), size, orderPath(task.order.get(), index)});
    }
    // Every name of a file is a place it can be found and moved from.
    void linked(const SizeWalkTask &task, const char *name, quint32 index, const LinkedFile &found)
    {
        file(task, name, index, found.size);
    }
    void merge(LargestTally &&other)
    {
        for (Found &f : other.list.take())
            list.offer(std::move(f));
    }
};

}

namespace DeepSizeWalk {

qint64 totalSize(const QString &folder)
{
    SizeWalk<SizeTally> walk(false, SizeTally{});
    return walk.run(folder).result();
}

QList<qint64> Shares::firstHolderSizes() const
{
    QList<qint64> out = sizes;
    for (const SharedFile &file : shared) {
        for (qsizetype i = 1; i < file.entries.size(); ++i)
            out[file.entries.at(i)] -= file.size;
    }
    return out;
}

namespace {

SizesTally walkFolders(const QStringList &folders)
{
    std::vector<SizeWalkTask> roots;
    roots.reserve(size_t(folders.size()));
    for (qsizetype i = 0; i < folders.size(); ++i) {
        if (std::optional<SizeWalkTask> root = SizeWalkTask::startAt(folders.at(i), quint32(i)))
            roots.push_back(std::move(*root));
    }
    SizeWalk<SizesTally> walk(false, SizesTally(size_t(folders.size())));
    return walk.run(std::move(roots));
}

}

QList<qint64> totalSizes(const QStringList &folders)
{
    return walkFolders(folders).result();
}

Shares measureFolders(const QStringList &folders)
{
    return walkFolders(folders).shares(true);
}

namespace {

// The folders `names` in `parent`, each total at the name's index; an empty name stands for no
// folder and walks nothing. The totals are not yet counted out: files with several names wait
// in the tally until result().
SizesTally walkFoldersIn(const OpenFolder &parent, const QString &parentPath, const QStringList &names)
{
    SizesTally none(size_t(names.size()));
    const std::optional<MountTable::Ground> parentGround = parent.isOpen() ? MountTable::groundOf(parent.descriptor())
                                                                           : std::nullopt;
    if (!parentGround || isVirtualFileSystem(parent.descriptor(), dev_t(parentGround->device)))
        return none;
    // The walk's own descriptor of the parent, so that the caller's stays its own.
    FolderStream folder = FolderStream::over(parent.descriptor());
    if (!folder.isOpen())
        return none;
    SizeWalk<SizesTally> walk(false, std::move(none));
    const auto held = std::make_shared<SizeWalkFolder>(std::move(folder), walk.heldCounter());
    const std::string prefix = SizeWalkTask::childPath(QFile::encodeName(parentPath).toStdString(), "");
    std::vector<SizeWalkTask> roots;
    roots.reserve(size_t(names.size()));
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QByteArray name = QFile::encodeName(names.at(i));
        // One name in the parent, never a path that leads out of it.
        if (name.isEmpty() || name.contains('/') || name == "." || name == "..")
            continue;
        SizeWalkTask task;
        task.path = prefix + name.toStdString();
        task.nameOffset = prefix.size();
        task.parent = held;
        task.parentGround = *parentGround;
        task.isEntry = true;
        task.root = quint32(i);
        roots.push_back(std::move(task));
    }
    return walk.run(std::move(roots));
}

}

QList<qint64> totalSizes(const OpenFolder &parent, const QString &parentPath, const QStringList &names)
{
    return walkFoldersIn(parent, parentPath, names).result();
}

namespace {

// As measureEntries(), the files with several names met in one entry only kept when
// `keepLinkedInOne` says so: a caller that only counts each file once needs none of them.
Shares measureLevel(const OpenFolder &parent, const QString &parentPath, const QList<FolderEntry> &entries,
                    bool keepLinkedInOne)
{
    // One measurement of the whole level: a file with several names, in the level itself or in
    // any of its folders, is known as one file wherever its names lie.
    QStringList folderNames;
    folderNames.reserve(entries.size());
    for (const FolderEntry &entry : entries)
        folderNames << (entry.type == EntryType::folder ? entry.name : QString());
    SizesTally tally = walkFoldersIn(parent, parentPath, folderNames);
    folderNames.clear();
    std::vector<qint64> own(size_t(entries.size()), 0);
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const FolderEntry &entry = entries.at(i);
        if (entry.type == EntryType::folder)
            continue;
        if (entry.type == EntryType::file && entry.links > 1)
            tally.linkedFiles.push_back(LinkedFile{entry.identity, quint32(i), entry.size});
        else
            own[size_t(i)] = entry.size;
    }
    Shares shares = tally.shares(keepLinkedInOne);
    for (qsizetype i = 0; i < shares.sizes.size(); ++i)
        shares.sizes[i] = ByteSum::add(shares.sizes[i], own[size_t(i)]);
    return shares;
}

}

Shares measureEntries(const OpenFolder &parent, const QString &parentPath, const QList<FolderEntry> &entries)
{
    return measureLevel(parent, parentPath, entries, true);
}

QList<qint64> entrySizes(const OpenFolder &parent, const QString &parentPath, const QList<FolderEntry> &entries)
{
    // A file with several names counts once, for the entry listed first that holds it.
    return measureLevel(parent, parentPath, entries, false).firstHolderSizes();
}

QList<FileEntry> largestFiles(const QString &folder, qsizetype limit)
{
    if (limit < 1)
        return {};
    SizeWalk<LargestTally> walk(true, LargestTally{FoundList(limit)});
    const QList<Found> found = walk.run(folder).list.take();
    QList<FileEntry> out;
    out.reserve(found.size());
    for (const Found &f : found)
        out.append(FileEntry{QFile::decodeName(QByteArray::fromStdString(f.path)), f.size});
    return out;
}

bool isOnVirtualFileSystem(const QString &path)
{
#if SORVANE_LINUX_CALLS && defined(O_PATH)
    const FileDescriptor fd(open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_PATH));
#else
    const FileDescriptor fd(open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC));
#endif
    if (!fd.isOpen())
        return false;
    struct stat st;
    return fstat(fd.get(), &st) == 0 && isVirtualFileSystem(fd.get(), st.st_dev);
}

bool isOnVirtualFileSystem(int folderFd)
{
    struct stat st;
    return fstat(folderFd, &st) == 0 && isVirtualFileSystem(folderFd, st.st_dev);
}

}

}
