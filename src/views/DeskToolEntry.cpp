/*
 * Wraps one desk tool's row for the toolbar and makes its popover controller on request.
 */
#include "views/DeskToolEntry.h"

#include <QQmlEngine>

namespace brimlark {

DeskToolEntry::DeskToolEntry(Row row, QObject *parent)
    : QObject(parent)
    , m_row(std::move(row))
{
}

QObject *DeskToolEntry::makeController(QObject *owner) const
{
    // Null when the row has no way to make one.
    if (!m_row.makeController) {
        return nullptr;
    }
    QObject *controller = m_row.makeController(owner);
    // Its owner ends it, not the script engine.
    if (controller) {
        QQmlEngine::setObjectOwnership(controller, QQmlEngine::CppOwnership);
    }
    return controller;
}

} // namespace brimlark
