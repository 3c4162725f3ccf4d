#pragma once

// Junk for the junk cleaner's tests, written into a test home.

#include "../../ViewTesting.h"
#include "Platform/Folders/Trash.h"
#include "Services/JunkScanner.h"
#include "State/AppState.h"
#include "TestHome.h"
#include "Views/Clean/JunkCleanerVM.h"
#include "Views/Clean/JunkCleanerView.h"

#include <QtTest>

#include <algorithm>
#include <memory>

namespace JunkFixture {

// Categories from entries "id/name:bytes": each item's file is written under Library/<id> of
// `home` (a "trash" item in the Trash's files folder), except a name holding "gone", which
// stays unwritten (another program moved it), and a name holding "kept", listed in a folder
// that has become a link since (Library/<id>/Linked, to Elsewhere/<id>), so its move is
// refused; items of one id gather in one category, in the order first seen.
inline QList<JunkCategory> make(const TestHome &home, const QStringList &entries)
{
    QList<JunkCategory> categories;
    for (const QString &entry : entries) {
        const QString id = entry.section(u'/', 0, 0);
        const QString name = entry.section(u'/', 1).section(u':', 0, 0);
        const qint64 bytes = entry.section(u':', 1).toLongLong();
        const bool kept = name.contains(u"kept");
        const QString folder = id == u"trash" ? Platform::homeTrashFilesFolder()
                               : kept         ? home.filePath("Library/" + id + "/Linked")
                                              : home.filePath("Library/" + id);
        const QString path = folder + u'/' + name;
        if (kept) {
            TestFiles::write(home.filePath("Elsewhere/" + id + u'/' + name), QByteArray(bytes, 'x'));
            QDir().mkpath(home.filePath("Library/" + id));
            QFile::link(home.filePath("Elsewhere/" + id), folder);
        } else if (!name.contains(u"gone")) {
            TestFiles::write(path, QByteArray(bytes, 'x'));
        }
        auto at = std::find_if(categories.begin(), categories.end(), [&](const JunkCategory &c) { return c.id == id; });
        if (at == categories.end()) {
            categories.append(JunkCategory(id, id + " title", "doc.fill", {}));
            at = categories.end() - 1;
        }
        at->items.append(JunkItem(QUrl::fromLocalFile(path), bytes));
    }
    return categories;
}

// Shows a junk cleaner whose scan finds `found`, once it is listed; nothing when it is not.
inline std::unique_ptr<JunkCleanerView> shownView(AppState &state, const QList<JunkCategory> &found)
{
    auto view = std::make_unique<JunkCleanerView>(new JunkCleanerVM(state));
    ViewTesting::testListModels(view.get());
    view->viewModel()->setProvider([found] { return QtFuture::makeReadyFuture(QList<JunkCategory>(found)); });
    if (!ViewTesting::shownAt(view.get(), 900, 600)
        || !QTest::qWaitFor([&] { return !view->viewModel()->isScanning(); }, 5000))
        return nullptr;
    return view;
}

// Has `vm` scan and find `found`, and waits until the scan has ended.
inline void scanReady(JunkCleanerVM &vm, const QList<JunkCategory> &found)
{
    vm.setProvider([found] { return QtFuture::makeReadyFuture(QList<JunkCategory>(found)); });
    vm.scan();
    QTRY_VERIFY(!vm.isScanning());
}

}
