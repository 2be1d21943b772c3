#include "views/ViewHooks.h"

#include "views/EnabledStateAccessibility.h"
#include "views/InputOrigin.h"

#include <QCoreApplication>

#include <mutex>

namespace brimlark {

void installViewHooks()
{
    // The press watcher is a filter on the application object.
    if (!QCoreApplication::instance()) {
        return;
    }
    static std::once_flag once;
    std::call_once(once, [] {
        installAccessibleInterfaces();
        InputOrigin::watchPresses();
    });
}

} // namespace brimlark
