#pragma once

#include <QApplication>
#include <QPointer>

// One event filter of a kind over the whole application: made and installed at the first call,
// the same one returned at every later call, gone with the application.
namespace AppWideFilter {

template <class Filter>
Filter *installed()
{
    static QPointer<Filter> instance;
    if (!instance && qApp) {
        instance = new Filter;
        instance->setParent(qApp);
        qApp->installEventFilter(instance);
    }
    return instance;
}

}
