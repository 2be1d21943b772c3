#pragma once

#include <QList>
#include <QQuickItem>
#include <QString>

#include <functional>

namespace brimlark::test {

// Items a repeater, a loader or a popup made are in the scene only, not
// under the window as objects: these walk the items below `under` (not
// itself), depth first.

// The first item that `wanted` accepts, or null.
inline QQuickItem *sceneItem(QQuickItem *under, const std::function<bool(QQuickItem *)> &wanted)
{
    for (QQuickItem *item : under->childItems()) {
        if (wanted(item)) {
            return item;
        }
        if (QQuickItem *found = sceneItem(item, wanted)) {
            return found;
        }
    }
    return nullptr;
}

inline QQuickItem *sceneItem(QQuickItem *under, const QString &objectName)
{
    return sceneItem(under, [&](QQuickItem *item) { return item->objectName() == objectName; });
}

// Every item of that name, in the walk's order.
inline QList<QQuickItem *> sceneItems(QQuickItem *under, const QString &objectName)
{
    QList<QQuickItem *> found;
    sceneItem(under, [&](QQuickItem *item) {
        if (item->objectName() == objectName) {
            found << item;
        }
        return false;
    });
    return found;
}

} // namespace brimlark::test
