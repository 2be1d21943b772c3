/*
 * Turns the table of desk tools into the toolbar's entries and makes each popover's controller
 * over shared services. The constructor fills in the services left null with instances it owns,
 * then wraps each row in a DeskToolEntry parented to the tools, whose factory calls the row's
 * function with these tools. Each make call returns a new controller parented to the given owner
 * and kept out of the script engine's ownership.
 */
#include "tools/DeskTools.h"

#include "platform/gui/Pasteboard.h"
#include "platform/gui/ScreenSampler.h"

#include <QQmlEngine>

namespace brimlark {

namespace {
// Its owner ends it, not the script engine.
template <typename Controller> Controller *ownedByCpp(Controller *controller)
{
    // Without this the QML engine may take ownership of an object returned to it from an invokable
    // method and collect it; with it, only the owner parent deletes the controller.
    QQmlEngine::setObjectOwnership(controller, QQmlEngine::CppOwnership);
    return controller;
}
struct Row
{
    const char *symbol;
    const char *name;
    // The popover's view, a QML file of this module taking a `controller`.
    const char *view;
    bool reopensWithRuler;
    // A plain function pointer, so the table can be constexpr; the lambdas capture nothing and get
    // the tools as an argument instead.
    QObject *(*make)(const DeskTools &tools, QObject *owner);
};

// Every desk tool, in toolbar order. A new tool is one row here beside its
// own controller and view.
constexpr Row s_rows[] = {
    { "eyedropper", "Color Picker", "ColorPickerPopoverView.qml", false,
        [](const DeskTools &tools, QObject *owner) -> QObject * { return tools.makeColorPicker(owner); } },
    { "ruler", "Measure", "MeasurePopoverView.qml", true,
        [](const DeskTools &tools, QObject *owner) -> QObject * { return tools.makeMeasurePopover(owner); } },
    { "qrcode", "QR Generator", "QRGeneratorPopoverView.qml", false,
        [](const DeskTools &tools, QObject *owner) -> QObject * { return tools.makeQRGenerator(owner); } },
    { "note.text", "Sticky Notes", "StickyNotesPopoverView.qml", false,
        [](const DeskTools &tools, QObject *owner) -> QObject * { return tools.makeStickyNotes(owner); } },
    { "terminal", "Code Snippets", "CodeSnippetsPopoverView.qml", false,
        [](const DeskTools &tools, QObject *owner) -> QObject * { return tools.makeCodeSnippets(owner); } },
};

} // namespace

// The own ruler manager and sampler are declared first, so they exist before m_rulerManager and
// m_sampler are bound to them.
DeskTools::DeskTools(Services services, QObject *parent)
    : QObject(parent)
    , m_ownRulerManager(services.rulerManager ? nullptr : RulerManager::overStorage(services.storage))
    , m_ownSampler(services.sampler ? nullptr : ScreenSampler::create())
    , m_rulerManager(services.rulerManager ? services.rulerManager : m_ownRulerManager.get())
    , m_storage(services.storage)
    , m_scheduler(services.scheduler)
    , m_qrFolder(std::move(services.qrFolder))
    , m_sampler(services.sampler ? *services.sampler : *m_ownSampler)
    , m_pasteboard(services.pasteboard ? *services.pasteboard : Pasteboard::general())
{
    // The lambda captures this and a copy of the function pointer, so it does not depend on the
    // loop variable; for example, the row "ColorPickerPopoverView.qml" gets the view
    // qrc:/Brimlark/Tools/ColorPickerPopoverView.qml.
    for (const Row &row : s_rows) {
        const auto make = row.make;
        m_entries.append(new DeskToolEntry(
            { QString::fromLatin1(row.symbol), QString::fromLatin1(row.name),
                QUrl(QStringLiteral("qrc:/Brimlark/Tools/") + QString::fromLatin1(row.view)),
                row.reopensWithRuler, [this, make](QObject *owner) { return make(*this, owner); } },
            this));
    }
}

DeskTools::~DeskTools() = default;

QQmlListProperty<DeskToolEntry> DeskTools::entryList()
{
    // The list refers to m_entries itself, which lives as long as the tools.
    return QQmlListProperty<DeskToolEntry>(this, &m_entries);
}

ColorPickerController *DeskTools::makeColorPicker(QObject *owner) const
{
    return ownedByCpp(new ColorPickerController(m_storage, m_sampler, m_pasteboard, m_scheduler, owner));
}

MeasurePopoverController *DeskTools::makeMeasurePopover(QObject *owner) const
{
    // Works over the same manager the rulerManager property exposes.
    return ownedByCpp(new MeasurePopoverController(*m_rulerManager, m_storage, m_pasteboard, owner));
}

QRGeneratorController *DeskTools::makeQRGenerator(QObject *owner) const
{
    // The QR controller gets only its folder and the scheduler, not the workspace storage.
    return ownedByCpp(new QRGeneratorController(m_qrFolder, m_scheduler, owner));
}

StickyNotesController *DeskTools::makeStickyNotes(QObject *owner) const
{
    return ownedByCpp(new StickyNotesController(m_storage, owner));
}

CodeSnippetsController *DeskTools::makeCodeSnippets(QObject *owner) const
{
    return ownedByCpp(new CodeSnippetsController(m_storage, m_scheduler, owner));
}

} // namespace brimlark
