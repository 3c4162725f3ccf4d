#include "Platform/DeepSizeWalk.h"

#include "Platform/FileDescriptor.h"
#include "Platform/FolderListing.h"
#include "Platform/FolderStream.h"
#include "Platform/OpenFolder.h"
#include "Platform/PathText.h"
#include "Platform/TopSizeList.h"
#include "Platform/VirtualFileSystem.h"
#include "Platform/WalkQueue.h"

#include <QFile>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <tuple>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {

const QStringList &packageExtensions()
{
    static const QStringList list = {
        QStringLiteral("app"),      QStringLiteral("bundle"),     QStringLiteral("framework"),
        QStringLiteral("plugin"),   QStringLiteral("kext"),       QStringLiteral("xpc"),
        QStringLiteral("appex"),    QStringLiteral("xcarchive"),  QStringLiteral("rtfd"),
        QStringLiteral("pages"),    QStringLiteral("numbers"),    QStringLiteral("key"),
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

namespace {

// The hot path works on raw bytes: no QString per entry.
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
    static const char *const kExts[] = {"app",  "bundle",   "framework",   "plugin",     "kext",  "xpc",
                                        "appex", "xcarchive", "rtfd",       "pages",      "numbers", "key",
                                        "prefpane", "qlgenerator", "mdimporter", "saver"};
    for (const char *candidate : kExts) {
        if (strlen(candidate) == extLen && strncasecmp(candidate, ext, extLen) == 0)
            return true;
    }
    return false;
}

// Folders kept open so that their subfolders can be opened relative to them; beyond this a
// subfolder is opened by its full path instead, which keeps the descriptor count bounded.
constexpr int kMaxHeldFolders = 64;
// Helper threads that all walks of the process may run at once; every walk's own calling thread
// walks too, so a walk never waits for a helper to become free.
int maxHelperThreads()
{
    static const int n = std::clamp(QThread::idealThreadCount(), 2, 8) - 1;
    return n;
}

std::atomic<int> g_helperThreads{0};
// Folders a walk visits on its calling thread alone before it brings helpers in: starting and
// joining threads costs more than a small tree takes to walk, and the tools size many small
// folders one after another.
constexpr size_t kSoloVisits = 32;

struct HeldFolder
{
    FolderStream folder;
    std::atomic<int> *held;
    HeldFolder(FolderStream &&f, std::atomic<int> *counter) : folder(std::move(f)), held(counter) { held->fetch_add(1); }
    ~HeldFolder() { held->fetch_sub(1); }
    HeldFolder(const HeldFolder &) = delete;
    HeldFolder &operator=(const HeldFolder &) = delete;
};

// A folder's place in the walk order: its listing index under each ancestor. Shared between
// siblings, so a deep tree costs one node per pending folder.
struct OrderNode
{
    std::shared_ptr<const OrderNode> parent;
    quint32 index;
};

std::vector<quint32> orderPath(const OrderNode *node, quint32 last)
{
    std::vector<quint32> out;
    out.push_back(last);
    for (; node; node = node->parent.get())
        out.push_back(node->index);
    std::reverse(out.begin(), out.end());
    return out;
}

struct FolderTask
{
    std::string path;
    size_t nameOffset = 0; // where the last component starts in `path`
    std::shared_ptr<HeldFolder> parent;
    dev_t parentDevice = 0;
    bool isStart = false;
    quint32 root = 0; // which of the walk's starting folders this one lies in
    std::shared_ptr<const OrderNode> order;
};

// A starting folder given by its path; nothing when the path is empty.
std::optional<FolderTask> startAt(const QString &folder, quint32 root)
{
    std::string start = QFile::encodeName(folder).toStdString();
    // A trailing slash would make the kernel follow a final symbolic link.
    while (start.size() > 1 && start.back() == '/')
        start.pop_back();
    if (start.empty())
        return std::nullopt;
    FolderTask task;
    task.path = std::move(start);
    task.isStart = true;
    task.root = root;
    return task;
}

std::string childPath(const std::string &folder, const char *name)
{
    std::string p = folder;
    if (p.empty() || p.back() != '/')
        p.push_back('/');
    p.append(name);
    return p;
}

// A regular file met under one of its several names (hard links), and which starting folder of
// the measurement it was met in.
struct LinkedFile
{
    quint64 device;
    quint64 inode;
    quint32 root;
    qint64 size;
};

// Each file of `found` once, whatever the number of its names met: `count(root, size)` is called
// for the starting folder that comes first in the measurement's order among those the file was
// met in, so the result never depends on which thread met which name first.
template <class Count>
void countEachFileOnce(std::vector<LinkedFile> &found, Count count)
{
    std::sort(found.begin(), found.end(), [](const LinkedFile &a, const LinkedFile &b) {
        return std::tie(a.device, a.inode, a.root) < std::tie(b.device, b.inode, b.root);
    });
    for (size_t i = 0; i < found.size(); ++i) {
        if (i == 0 || found[i].device != found[i - 1].device || found[i].inode != found[i - 1].inode)
            count(found[i].root, found[i].size);
    }
    found.clear();
    found.shrink_to_fit();
}

// Each file of `found` once for every starting folder it was met in, however many of its names
// that folder holds, into `shares`; a file met in several is also listed among the shared ones.
void shareOut(std::vector<LinkedFile> &found, DeepSizeWalk::Shares &shares)
{
    std::sort(found.begin(), found.end(), [](const LinkedFile &a, const LinkedFile &b) {
        return std::tie(a.device, a.inode, a.root) < std::tie(b.device, b.inode, b.root);
    });
    for (size_t i = 0; i < found.size();) {
        size_t end = i;
        DeepSizeWalk::Shares::SharedFile file{found[i].size, {}};
        for (; end < found.size() && found[end].device == found[i].device && found[end].inode == found[i].inode; ++end) {
            const qsizetype root = qsizetype(found[end].root);
            if (!file.entries.isEmpty() && file.entries.last() == root)
                continue;
            file.entries.append(root);
            shares.sizes[root] += found[end].size;
        }
        if (file.entries.size() > 1 && file.size > 0)
            shares.shared.append(std::move(file));
        i = end;
    }
    found.clear();
    found.shrink_to_fit();
}

// Walks one tree with the calling thread plus helpers from the walk pool. `Tally` gathers what
// one thread finds: `file(task, name, index, size)` for every counted regular file with one
// name, `linked(task, name, index, LinkedFile)` for one with several, and `merge(Tally &&)` to
// fold a helper's tally into the caller's.
template <class Tally>
class Walk
{
public:
    Walk(bool needsOrder, Tally prototype) : m_needsOrder(needsOrder), m_prototype(std::move(prototype)) {}

    Tally run(const QString &folder)
    {
        std::vector<FolderTask> roots;
        if (std::optional<FolderTask> root = startAt(folder, 0))
            roots.push_back(std::move(*root));
        return run(std::move(roots));
    }

    // Walks every starting folder with one pool: a tally's file() tells them apart by the
    // task's `root`.
    Tally run(std::vector<FolderTask> roots)
    {
        if (roots.empty())
            return m_prototype;
        // Added in reverse so that they are handed out in their order.
        std::reverse(roots.begin(), roots.end());
        m_queue.add(std::move(roots), [](size_t) {});
        Tally mine = m_prototype;
        work(mine);
        // No more helpers can start once the work has run out; the list is stable now.
        for (std::thread &helper : m_helperThreads)
            helper.join();
        g_helperThreads.fetch_sub(int(m_helperThreads.size()));
        for (Tally &t : m_helperTallies)
            mine.merge(std::move(t));
        return mine;
    }

    std::atomic<int> *heldCounter() { return &m_held; }

private:
    void work(Tally &tally)
    {
        FolderTask task;
        while (m_queue.take(task)) {
            visit(task, tally);
            m_queue.finish([this](size_t waiting) {
                if (++m_visited == kSoloVisits)
                    startHelpersFor(waiting, waiting);
            });
        }
        m_queue.wakeAll();
    }

    // Brings in helpers for `waiting` new folders, as many as can be busy at once, once the walk
    // has shown itself big enough to be worth them: a wide folder is shared out at once rather
    // than one more helper per folder visited. `pending` is every folder waiting. Called with the
    // queue's lock held.
    void startHelpersFor(size_t waiting, size_t pending)
    {
        if (m_visited < kSoloVisits)
            return;
        for (size_t i = 1; i < waiting && startHelperIfUseful(pending); ++i) {
        }
    }

    // Whether a helper was started. Called with the queue's lock held.
    bool startHelperIfUseful(size_t pending)
    {
        if (pending < 2 || int(m_helperThreads.size()) >= maxHelperThreads())
            return false;
        if (g_helperThreads.fetch_add(1) >= maxHelperThreads()) {
            g_helperThreads.fetch_sub(1);
            return false;
        }
        m_helperTallies.push_back(m_prototype);
        Tally *tally = &m_helperTallies.back();
        try {
            m_helperThreads.emplace_back([this, tally] { work(*tally); });
        } catch (const std::system_error &) {
            // No thread to be had: the walk simply goes on with fewer hands.
            m_helperTallies.pop_back();
            g_helperThreads.fetch_sub(1);
            return false;
        }
        return true;
    }

    void visit(FolderTask &task, Tally &tally)
    {
        FileDescriptor opened = task.parent
            ? FolderStream::openFolder(task.parent->folder.descriptor(), task.path.c_str() + task.nameOffset)
            : FolderStream::openFolder(AT_FDCWD, task.path.c_str());
        task.parent.reset();
        if (!opened.isOpen())
            return;
        struct stat st;
        if (fstat(opened.get(), &st) != 0
            || ((task.isStart || st.st_dev != task.parentDevice) && isVirtualFileSystem(opened.get(), st.st_dev)))
            return;
        FolderStream folder(std::move(opened));
        const int fd = folder.descriptor();

        struct Child
        {
            std::string name;
            quint32 index;
        };
        std::vector<Child> children;
        quint32 index = 0;
        FolderStream::Entry entry;
        while (folder.next(entry)) {
            const char *name = entry.name;
            if (name[0] == '.') // hidden
                continue;
            const quint32 at = index++;
            FolderStream::Type type = entry.type;
            struct stat est;
            bool haveStat = false;
            if (type == FolderStream::Type::unknown) {
                if (fstatat(fd, name, &est, AT_SYMLINK_NOFOLLOW) != 0)
                    continue;
                haveStat = true;
                type = FolderStream::typeOf(est.st_mode);
            }
            if (type == FolderStream::Type::file) {
                if (!haveStat && fstatat(fd, name, &est, AT_SYMLINK_NOFOLLOW) != 0)
                    continue;
                if (S_ISREG(est.st_mode)) {
                    // A file with several names is one file: the measurement counts it once.
                    if (est.st_nlink > 1)
                        tally.linked(task, name, at, LinkedFile{quint64(est.st_dev), quint64(est.st_ino), task.root,
                                                                qint64(est.st_size)});
                    else
                        tally.file(task, name, at, qint64(est.st_size));
                }
            } else if (type == FolderStream::Type::folder) {
                if (!isPackageBytes(name, strlen(name)))
                    children.push_back({name, at});
            }
            // Symbolic links, devices, sockets and pipes add nothing.
        }

        if (children.empty())
            return;
        std::shared_ptr<HeldFolder> held;
        if (m_held.load() < kMaxHeldFolders)
            held = std::make_shared<HeldFolder>(std::move(folder), &m_held);
        std::vector<FolderTask> tasks;
        tasks.reserve(children.size());
        // Added in reverse so that they are handed out in listing order.
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
            FolderTask child;
            child.path = childPath(task.path, it->name.c_str());
            child.nameOffset = child.path.size() - it->name.size();
            child.parent = held;
            child.parentDevice = st.st_dev;
            child.root = task.root;
            if (m_needsOrder)
                child.order = std::make_shared<const OrderNode>(OrderNode{task.order, it->index});
            tasks.push_back(std::move(child));
        }
        const size_t found = tasks.size();
        m_queue.add(std::move(tasks), [this, found](size_t pending) { startHelpersFor(found, pending); });
    }

    const bool m_needsOrder;
    const Tally m_prototype;
    WalkQueue<FolderTask> m_queue;
    size_t m_visited = 0;
    std::deque<Tally> m_helperTallies; // stable addresses: each helper fills its own
    std::vector<std::thread> m_helperThreads;
    std::atomic<int> m_held{0};
};

struct SizeTally
{
    qint64 total = 0;
    std::vector<LinkedFile> linkedFiles;
    void file(const FolderTask &, const char *, quint32, qint64 size) { total += size; }
    void linked(const FolderTask &, const char *, quint32, const LinkedFile &found) { linkedFiles.push_back(found); }
    void merge(SizeTally &&other)
    {
        total += other.total;
        linkedFiles.insert(linkedFiles.end(), other.linkedFiles.begin(), other.linkedFiles.end());
    }
    qint64 result()
    {
        countEachFileOnce(linkedFiles, [this](quint32, qint64 size) { total += size; });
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

    explicit SizesTally(size_t count) : totals(std::make_shared<std::vector<std::atomic<qint64>>>(count)) {}
    void file(const FolderTask &task, const char *, quint32, qint64 size)
    {
        if (task.root != root) {
            handOver();
            root = task.root;
        }
        sum += size;
    }
    void handOver()
    {
        if (sum != 0)
            (*totals)[root].fetch_add(sum, std::memory_order_relaxed);
        sum = 0;
    }
    void linked(const FolderTask &, const char *, quint32, const LinkedFile &found) { linkedFiles.push_back(found); }
    void merge(SizesTally &&other)
    {
        other.handOver();
        linkedFiles.insert(linkedFiles.end(), other.linkedFiles.begin(), other.linkedFiles.end());
    }

    // Each starting folder's own total, every file in it counted once, and the files that
    // several of them hold.
    DeepSizeWalk::Shares shares()
    {
        handOver();
        DeepSizeWalk::Shares out;
        out.sizes.reserve(qsizetype(totals->size()));
        for (const std::atomic<qint64> &total : *totals)
            out.sizes.append(total.load(std::memory_order_relaxed));
        shareOut(linkedFiles, out);
        return out;
    }

    // A file with several names counts for the first starting folder (in the order given) that
    // holds one of them, so the totals still add up to the whole measured once.
    QList<qint64> result() { return shares().firstHolderSizes(); }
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
    void file(const FolderTask &task, const char *name, quint32 index, qint64 size)
    {
        if (size < 1 || !list.mightAdmit(size))
            return;
        // A file whose path is not faithful as text could be shown, but never moved.
        std::string path = childPath(task.path, name);
        if (!isFaithfulAsText(QByteArray::fromStdString(path)))
            return;
        list.offer(Found{std::move(path), size, orderPath(task.order.get(), index)});
    }
    // Every name of a file is a place it can be found and moved from.
    void linked(const FolderTask &task, const char *name, quint32 index, const LinkedFile &found)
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
    Walk<SizeTally> walk(false, SizeTally{});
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
    std::vector<FolderTask> roots;
    roots.reserve(size_t(folders.size()));
    for (qsizetype i = 0; i < folders.size(); ++i) {
        if (std::optional<FolderTask> root = startAt(folders.at(i), quint32(i)))
            roots.push_back(std::move(*root));
    }
    Walk<SizesTally> walk(false, SizesTally(size_t(folders.size())));
    return walk.run(std::move(roots));
}

}

QList<qint64> totalSizes(const QStringList &folders)
{
    return walkFolders(folders).result();
}

Shares measureFolders(const QStringList &folders)
{
    return walkFolders(folders).shares();
}

namespace {

// The folders `names` in `parent`, each total at the name's index; an empty name stands for no
// folder and walks nothing. The totals are not yet counted out: files with several names wait
// in the tally until result().
SizesTally walkFoldersIn(const OpenFolder &parent, const QString &parentPath, const QStringList &names)
{
    SizesTally none(size_t(names.size()));
    struct stat st;
    if (!parent.isOpen() || fstat(parent.descriptor(), &st) != 0 || isVirtualFileSystem(parent.descriptor(), st.st_dev))
        return none;
    // The walk's own descriptor of the parent, so that the caller's stays its own.
    FolderStream folder = FolderStream::over(parent.descriptor());
    if (!folder.isOpen())
        return none;
    Walk<SizesTally> walk(false, std::move(none));
    const auto held = std::make_shared<HeldFolder>(std::move(folder), walk.heldCounter());
    const std::string prefix = childPath(QFile::encodeName(parentPath).toStdString(), "");
    std::vector<FolderTask> roots;
    roots.reserve(size_t(names.size()));
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QByteArray name = QFile::encodeName(names.at(i));
        // One name in the parent, never a path that leads out of it.
        if (name.isEmpty() || name.contains('/') || name == "." || name == "..")
            continue;
        FolderTask task;
        task.path = prefix + name.toStdString();
        task.nameOffset = prefix.size();
        task.parent = held;
        // Checked for a kernel file system only where it leaves the parent's device, as the
        // folders below a starting folder are.
        task.parentDevice = st.st_dev;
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

Shares measureEntries(const OpenFolder &parent, const QString &parentPath, const QList<FolderEntry> &entries)
{
    // One measurement of the whole level: a file with several names, in the level itself or in
    // any of its folders, is known as one file wherever its names lie.
    QStringList folderNames;
    folderNames.reserve(entries.size());
    for (const FolderEntry &entry : entries)
        folderNames << (entry.type == FolderEntry::Type::folder ? entry.name : QString());
    SizesTally tally = walkFoldersIn(parent, parentPath, folderNames);
    folderNames.clear();
    std::vector<qint64> own(size_t(entries.size()), 0);
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const FolderEntry &entry = entries.at(i);
        if (entry.type == FolderEntry::Type::folder)
            continue;
        if (entry.type == FolderEntry::Type::file && entry.links > 1)
            tally.linkedFiles.push_back(
                LinkedFile{entry.identity.device, entry.identity.inode, quint32(i), entry.size});
        else
            own[size_t(i)] = entry.size;
    }
    Shares shares = tally.shares();
    for (qsizetype i = 0; i < shares.sizes.size(); ++i)
        shares.sizes[i] += own[size_t(i)];
    return shares;
}

QList<qint64> entrySizes(const OpenFolder &parent, const QString &parentPath, const QList<FolderEntry> &entries)
{
    // A file with several names counts once, for the entry listed first that holds it.
    return measureEntries(parent, parentPath, entries).firstHolderSizes();
}

QList<FileEntry> largestFiles(const QString &folder, qsizetype limit)
{
    if (limit < 1)
        return {};
    Walk<LargestTally> walk(true, LargestTally{FoundList(limit)});
    const QList<Found> found = walk.run(folder).list.take();
    QList<FileEntry> out;
    out.reserve(found.size());
    for (const Found &f : found)
        out.append(FileEntry{QFile::decodeName(QByteArray::fromStdString(f.path)), f.size});
    return out;
}

}

}
