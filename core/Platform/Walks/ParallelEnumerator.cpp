#include "Platform/Walks/ParallelEnumerator.h"

#include "Platform/Walks/WalkListing.h"
#include "Platform/Walks/WalkQueue.h"

#include <QFile>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace Platform {

namespace {

int helperLimit()
{
    static const int n = std::clamp(QThread::idealThreadCount(), 2, 8) - 1;
    return n;
}

// Helpers of all the walks of the process at once.
std::atomic<int> g_helpers{0};

// An open folder, closed when the last one who needs it lets go.
struct HeldFolder
{
    FileDescriptor fd;
    std::atomic<int> *count;
    HeldFolder(FileDescriptor descriptor, std::atomic<int> *counter) : fd(std::move(descriptor)), count(counter)
    {
        count->fetch_add(1);
    }
    ~HeldFolder()
    {
        fd.reset();
        count->fetch_sub(1);
    }
    HeldFolder(const HeldFolder &) = delete;
    HeldFolder &operator=(const HeldFolder &) = delete;
};

// A listed folder as its subfolders know it: enough to reach it again from the root once its
// descriptor is gone. Each holds its parent; counted by hand, so that a chain as deep as the
// tree is let go of in a loop, not in a recursion that deep.
struct Node
{
    Node *parent = nullptr; // one count of it
    QByteArray name;        // in its parent; empty for the root
    FileIdentity id;
    std::weak_ptr<HeldFolder> held;
    std::atomic<int> uses{1};
};

// One count of a node, and the node's way up.
class NodeRef
{
public:
    NodeRef() = default;
    explicit NodeRef(Node *adopted) : m_node(adopted) { }
    NodeRef(const NodeRef &other) : m_node(other.m_node)
    {
        if (m_node)
            m_node->uses.fetch_add(1, std::memory_order_relaxed);
    }
    NodeRef(NodeRef &&other) noexcept : m_node(std::exchange(other.m_node, nullptr)) { }
    NodeRef &operator=(NodeRef other) noexcept
    {
        std::swap(m_node, other.m_node);
        return *this;
    }
    ~NodeRef()
    {
        for (Node *n = m_node; n && n->uses.fetch_sub(1, std::memory_order_acq_rel) == 1;) {
            Node *parent = n->parent;
            delete n;
            n = parent;
        }
    }
    Node *operator->() const { return m_node; }
    Node *get() const { return m_node; }
    // A new node below this one (the root below none), holding a count of it.
    NodeRef child(QByteArray name, const FileIdentity &id, const std::shared_ptr<HeldFolder> &held) const
    {
        Node *n = new Node;
        n->parent = NodeRef(*this).release();
        n->name = std::move(name);
        n->id = id;
        n->held = held;
        return NodeRef(n);
    }

private:
    Node *release() { return std::exchange(m_node, nullptr); }
    Node *m_node = nullptr;
};

// A folder met in its parent's listing, waiting for a thread to meet it.
struct Task
{
    NodeRef parent;
    std::shared_ptr<HeldFolder> parentFolder; // none: reach the parent again through the nodes
    QByteArray name;
};

// The path of a walked folder relative to the root, worked out from its nodes the first time an
// entry of it is asked, and then kept for the folder's other entries.
class FolderPath
{
public:
    explicit FolderPath(const Node *node) : m_node(node) { }
    const QByteArray &get() const
    {
        if (!m_known) {
            std::vector<const QByteArray *> names;
            for (const Node *n = m_node; n && n->parent; n = n->parent)
                names.push_back(&n->name);
            for (auto it = names.rbegin(); it != names.rend(); ++it) {
                if (!m_path.isEmpty())
                    m_path += '/';
                m_path += **it;
            }
            m_known = true;
        }
        return m_path;
    }

private:
    const Node *m_node;
    mutable QByteArray m_path;
    mutable bool m_known = false;
};

// One entry, answered as DeepEnumerator answers for its current entry.
class Entry final : public WalkEntry
{
public:
    Entry(int folderFd, const char *name, EntryType type, quint64 folderDevice,
          const std::optional<FileIdentity> &excluded, const FolderPath &folder)
        : m_folderFd(folderFd)
        , m_name(name)
        , m_type(type)
        , m_folderDevice(folderDevice)
        , m_excluded(excluded)
        , m_folder(folder)
    {
    }
    Entry(const Entry &) = delete;
    Entry &operator=(const Entry &) = delete;

    QString name() const override { return QFile::decodeName(m_name); }
    QByteArray nativeName() const override { return QByteArray::fromRawData(m_name, qsizetype(std::strlen(m_name))); }
    QByteArray nativeRelativeFolder() const override { return m_folder.get(); }
    EntryType type() const override { return m_type; }
    bool isDirectoryFollowingLinks() const override
    {
        switch (m_type) {
        case EntryType::folder:
            return true;
        case EntryType::link:
        case EntryType::unknown:
            if (m_followsToDirectory < 0)
                m_followsToDirectory = WalkListing::isFolderFollowingLinks(m_folderFd, m_name);
            return m_followsToDirectory > 0;
        default:
            return false;
        }
    }
    std::optional<qint64> fileSize() const override { return WalkListing::sizeAt(m_folderFd, m_name); }
    int folderError() override
    {
        if (m_type != EntryType::folder)
            return 0;
        if (m_folderError < 0)
            m_folderError = WalkListing::enter(m_folderFd, m_name, m_folderDevice, m_excluded, &m_entered);
        return m_folderError;
    }
    void skipDescendants() override { m_skip = true; }

    // The folder's listing, with its descriptor, when the walk is to go into it.
    std::optional<WalkListing> takeFolder()
    {
        if (m_type != EntryType::folder || m_skip)
            return std::nullopt;
        folderError();
        return std::exchange(m_entered, std::nullopt);
    }

private:
    const int m_folderFd;
    const char *const m_name;
    const EntryType m_type;
    const quint64 m_folderDevice;
    const std::optional<FileIdentity> &m_excluded;
    const FolderPath &m_folder;
    mutable signed char m_followsToDirectory = -1;
    int m_folderError = -1;
    bool m_skip = false;
    std::optional<WalkListing> m_entered;
};

class Walk
{
public:
    Walk(const std::optional<FileIdentity> &excluded, const ParallelEnumerator::Visit &visit, int heldFolders)
        : m_excluded(excluded)
        , m_visit(visit)
        , m_heldFolders(heldFolders)
    {
    }

    bool run(const QString &root)
    {
        QByteArray native = QFile::encodeName(root);
        while (native.size() > 1 && native.endsWith('/'))
            native.chop(1);
        if (native.isEmpty())
            return false;
        std::optional<WalkListing> listing = WalkListing::openRoot(native);
        if (!listing)
            return false;
        // The root stays open to the end: every folder can be reached again from it.
        const std::shared_ptr<HeldFolder> rootFolder = std::make_shared<HeldFolder>(std::move(listing->fd), &m_held);
        m_queue.holdOpen(); // helpers that start meanwhile wait for the rest instead of leaving
        walkFolder(NodeRef(), QByteArray(), rootFolder, *listing, 0);
        m_queue.release();
        work(0);
        // No more helpers can start once the work has run out; the list is stable now.
        for (std::thread &helper : m_helpers)
            helper.join();
        g_helpers.fetch_sub(int(m_helpers.size()));
        return true;
    }

private:
    void work(int worker)
    {
        Task task;
        while (m_queue.take(task)) {
            meetFolder(task, worker);
            m_queue.finish([](size_t) {});
        }
        m_queue.wakeAll();
    }

    // A folder entry: met and, unless it is to be left alone, walked.
    void meetFolder(Task &task, int worker)
    {
        std::shared_ptr<HeldFolder> parentFolder = std::move(task.parentFolder);
        if (!parentFolder)
            parentFolder = reach(task.parent);
        std::optional<WalkListing> listing;
        {
            // A parent that cannot be reached again (moved or replaced meanwhile) leaves its
            // subfolder out of reach too.
            const FolderPath parentPath(task.parent.get());
            Entry entry(parentFolder ? parentFolder->fd.get() : -1, task.name.constData(), EntryType::folder,
                        task.parent->id.device, m_excluded, parentPath);
            m_visit(entry, worker);
            listing = entry.takeFolder();
        }
        parentFolder.reset(); // the folder is open: its parent is no longer needed for it
        if (!listing)
            return;
        const std::shared_ptr<HeldFolder> folder = std::make_shared<HeldFolder>(std::move(listing->fd), &m_held);
        walkFolder(task.parent, std::move(task.name), folder, *listing, worker);
    }

    void walkFolder(const NodeRef &parent, QByteArray name, const std::shared_ptr<HeldFolder> &folder,
                    const WalkListing &listing, int worker)
    {
        const NodeRef node = parent.child(std::move(name), listing.id, folder);
        // Subfolders first, so that idle threads take them up while this one examines the rest.
        std::vector<Task> folders;
        const bool holdForThem = m_held.load() <= m_heldFolders;
        for (size_t i = listing.size(); i-- > 0;) {
            if (listing.type(i) == EntryType::folder)
                folders.push_back(Task{node, holdForThem ? folder : nullptr, QByteArray(listing.name(i))});
        }
        m_queue.add(std::move(folders), [this](size_t waiting) { startHelperIfUseful(waiting); });
        const FolderPath path(node.get());
        for (size_t i = 0; i < listing.size(); ++i) {
            if (listing.type(i) == EntryType::folder)
                continue;
            Entry entry(folder->fd.get(), listing.name(i), listing.type(i), listing.id.device, m_excluded, path);
            m_visit(entry, worker);
        }
    }

    // The folder of `node` open again: from the nearest folder on its way up that is still open
    // (the root always is), down by name, each folder checked to be the one that was listed.
    std::shared_ptr<HeldFolder> reach(const NodeRef &node)
    {
        std::vector<const Node *> way;
        std::shared_ptr<HeldFolder> from;
        for (const Node *n = node.get(); n; n = n->parent) {
            if ((from = n->held.lock()))
                break;
            way.push_back(n);
        }
        if (!from)
            return nullptr;
        for (auto it = way.rbegin(); it != way.rend(); ++it) {
            FileDescriptor fd = WalkListing::reopen(from->fd.get(), (*it)->name.constData(), (*it)->id);
            if (!fd.isOpen())
                return nullptr;
            from = std::make_shared<HeldFolder>(std::move(fd), &m_held);
        }
        return from;
    }

    // Called with the queue's lock held.
    void startHelperIfUseful(size_t waiting)
    {
        const int limit = helperLimit();
        if (waiting < 2 || int(m_helpers.size()) >= limit)
            return;
        if (g_helpers.fetch_add(1) >= limit) {
            g_helpers.fetch_sub(1);
            return;
        }
        const int worker = int(m_helpers.size()) + 1;
        try {
            m_helpers.emplace_back([this, worker] { work(worker); });
        } catch (const std::system_error &) {
            // No thread to be had: the walk simply goes on with fewer hands.
            g_helpers.fetch_sub(1);
        }
    }

    const std::optional<FileIdentity> &m_excluded;
    const ParallelEnumerator::Visit &m_visit;
    const int m_heldFolders;
    WalkQueue<Task> m_queue;
    std::vector<std::thread> m_helpers;
    std::atomic<int> m_held{0};
};

}

int ParallelEnumerator::maxWorkers()
{
    return helperLimit() + 1;
}

bool ParallelEnumerator::walk(const QString &root, const std::optional<FileIdentity> &excluded, const Visit &visit,
                              int heldFolders)
{
    Walk walk(excluded, visit, heldFolders);
    return walk.run(root);
}

}
