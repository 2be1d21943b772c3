#pragma once

#include "tools/CodeSnippetsController.h"
#include "tools/ColorPickerController.h"
#include "tools/MeasurePopoverController.h"
#include "tools/QRGeneratorController.h"
#include "tools/RulerManager.h"
#include "tools/StickyNotesController.h"

#include "views/DeskToolEntry.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlListProperty>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace brimlark {

class Pasteboard;
class Scheduler;
class ScreenSampler;
class WorkspaceStorage;

// The desk tools the toolbar offers, one entry per row of the table in
// DeskTools.cpp, and what their popovers are made with: the screen ruler's
// manager and the services each popover gets a controller over every time it
// opens, so a reopened popover starts from its initial view state while the
// stored lists stay. The program owns all of it; it outlives the window.
class DeskTools : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the program over its services")
    Q_PROPERTY(brimlark::RulerManager *rulerManager READ rulerManager CONSTANT)
    // Every desk tool, in toolbar order.
    Q_PROPERTY(QQmlListProperty<brimlark::DeskToolEntry> entries READ entryList CONSTANT)

public:
    // What the tools are made over, wired here for the program, the demo,
    // the benchmarks and the test fixtures alike. Left out, the ruler's
    // manager, the screen sampler and the pasteboard are the real ones, made
    // (and owned) by the tools; tests pass fakes. What is passed in must
    // outlive the tools.
    struct Services
    {
        WorkspaceStorage &storage;
        Scheduler &scheduler;
        // Where the QR code's PNG goes: a folder only this user can enter.
        QString qrFolder;
        // Null: a manager whose rulers are windows on the screens.
        RulerManager *rulerManager = nullptr;
        // Null: the platform's sampler. It outlives every popover: a pick
        // ends even when its popover has closed.
        ScreenSampler *sampler = nullptr;
        // Null: the system's pasteboard.
        Pasteboard *pasteboard = nullptr;
    };

    explicit DeskTools(Services services, QObject *parent = nullptr);
    ~DeskTools() override;

    RulerManager *rulerManager() const { return m_rulerManager; }
    const QList<DeskToolEntry *> &entries() const { return m_entries; }
    QQmlListProperty<DeskToolEntry> entryList();

    // A controller for one open popover, owned by (and gone with) `owner`.
    Q_INVOKABLE brimlark::ColorPickerController *makeColorPicker(QObject *owner) const;
    Q_INVOKABLE brimlark::MeasurePopoverController *makeMeasurePopover(QObject *owner) const;
    Q_INVOKABLE brimlark::QRGeneratorController *makeQRGenerator(QObject *owner) const;
    Q_INVOKABLE brimlark::StickyNotesController *makeStickyNotes(QObject *owner) const;
    Q_INVOKABLE brimlark::CodeSnippetsController *makeCodeSnippets(QObject *owner) const;

private:
    // What the tools made themselves, before what refers to it.
    std::unique_ptr<RulerManager> m_ownRulerManager;
    std::unique_ptr<ScreenSampler> m_ownSampler;
    QPointer<RulerManager> m_rulerManager;
    WorkspaceStorage &m_storage;
    Scheduler &m_scheduler;
    QString m_qrFolder;
    ScreenSampler &m_sampler;
    Pasteboard &m_pasteboard;
    QList<DeskToolEntry *> m_entries;
};

} // namespace brimlark
