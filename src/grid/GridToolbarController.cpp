/*
 * Drives the grid toolbar: the back button, trailing control, search accessory and sort menu
 * entries it shows, the open state of its desk tools, and when the search field may take the
 * keyboard focus. Focus requests come from notifications, application activation, window focus,
 * selection changes, unlocking and the app picker closing. Each passes focusRequestAllowed() or
 * interfaceBusy(), which refuse while a menu, panel, desk tool, sheet, popup or another text
 * editor is in use. Writes that must land after the view settles go through writeLater() on the
 * view model's scheduler or the event loop.
 */
#include "grid/GridToolbarController.h"

#include "state/ViewModelBinding.h"

#include "platform/core/NotificationCenter.h"
#include "platform/core/Scheduler.h"
#include "views/Texts.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QVariantMap>

#include <QTimer>

namespace brimlark {

namespace {

using DeskToolList = QQmlListProperty<DeskToolEntry>;

GridToolbarController *toolbarOf(DeskToolList *list)
{
    // list->object is the controller given as owner in deskToolList(), so the cast holds for lists
    // built there.
    return static_cast<GridToolbarController *>(list->object);
}

bool isTextEditor(const QQuickItem *item)
{
    // Matched by class name, so subclasses of these QML text items count too.
    return item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit");
}

} // namespace

GridToolbarController::GridToolbarController(QObject *parent)
    : CatalogClient(parent)
{
    // Without a QGuiApplication no activation or window hooks are made.
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive) {
                applicationBecameActive();
            }
        });
        connect(app, &QGuiApplication::focusWindowChanged, this, [this](QWindow *window) {
            // Only a window gaining focus counts; focus moving to no window does nothing.
            if (window) {
                windowBecameKey();
            }
        });
    }
}

void GridToolbarController::setNotificationCenter(NotificationCenter &center)
{
    // Once set here, viewModelBound() no longer swaps in the view model's center.
    m_centerSetExplicitly = true;
    observeNotifications(center);
}

void GridToolbarController::observeNotifications(NotificationCenter &center)
{
    // The old center's observers are removed first, so each notice triggers once after a switch.
    if (m_center) {
        for (quint64 token : std::as_const(m_observerTokens)) {
            m_center->removeObserver(token);
        }
    }
    m_observerTokens.clear();
    m_center = &center;
    auto request = [this](const QVariant &) { guardedRequest(); };
    m_observerTokens << center.addObserver(Notifications::HotkeyTriggered, this, request);
    m_observerTokens << center.addObserver(Notifications::SearchFocusRequested, this, request);
    // A reopen asks the guard a focus request asks: while the user is busy
    // with another surface, the window only comes forward.
    m_observerTokens << center.addObserver(Notifications::AppReopened, this, [this](const QVariant &) {
        // Opens each desk tool flagged to reopen with the ruler; openDeskTool() skips tools
        // already open.
        if (m_isRulerShowing && !interfaceBusy()) {
            for (int i = 0; i < m_deskTools.size(); ++i) {
                if (m_deskTools[i] && m_deskTools[i]->reopensWithRuler()) {
                    openDeskTool(i);
                }
            }
        }
    });
}

void GridToolbarController::viewModelBound()
{
    // Only a different center is adopted, so a rebind to the same one does not register twice.
    if (viewModel() && !m_centerSetExplicitly && viewModel()->notificationCenter()
        && viewModel()->notificationCenter() != m_center) {
        observeNotifications(*viewModel()->notificationCenter());
    }
    if (viewModel()) {
        connect(viewModel(), &BrimlarkViewModel::selectionChanged, this, [this] {
            emit selectionStateChanged();
            // An editor focused inside m_content is not counted as the user typing elsewhere.
            if (focusRequestAllowed(m_content)) {
                setSearchFocused(true);
            }
        });
        // Unlocking focuses the field without the hidden section's guard.
        // The unlock screen's own password field holds the focus at that
        // moment and goes with the screen, so it does not count as the user
        // typing elsewhere; false first, so the field asks again even when
        // the value already held true.
        connect(viewModel(), &BrimlarkViewModel::isHiddenUnlockedChanged, this, [this] {
            // interfaceBusy(false) skips the text-editor check, so the unlock screen's password
            // field does not block.
            if (m_lock && m_lock->isUnlocked() && !interfaceBusy(false)) {
                setSearchFocused(false);
                setSearchFocused(true);
            }
        });
        // A closed sheet hands the window back, as a window becoming key
        // does: the search field asks again once the sheet is gone, unless
        // the sheet gave the keyboard back to another field.
        // The notice also comes with other changes: only a closing counts.
        m_pickerShown = viewModel()->showingAppPicker();
        connect(viewModel(), &BrimlarkViewModel::showingAppPickerChanged, this, [this] {
            const bool shown = viewModel() && viewModel()->showingAppPicker();
            const bool closed = m_pickerShown && !shown;
            m_pickerShown = shown;
            if (closed) {
                setSearchFocused(false);
                // Even a zero delay defers the write until the sheet is gone; writeIfFree() checks
                // busyness again then.
                writeLater(std::chrono::milliseconds(0));
            }
        });
        connect(viewModel(), &BrimlarkViewModel::searchQueryChanged, this,
            &GridToolbarController::searchAccessoryChanged);
        connect(viewModel(), &BrimlarkViewModel::allAppsSortOptionChanged, this,
            &GridToolbarController::sortOptionsChanged);
    }
    // Emitted on every bind or unbind so bindings reread against the new view model.
    emit selectionStateChanged();
    emit searchAccessoryChanged();
    emit sortOptionsChanged();
}

QQuickItem *GridToolbarController::searchField() const
{
    return m_searchField.data();
}

void GridToolbarController::setSearchField(QQuickItem *field)
{
    if (m_searchField == field) {
        return;
    }
    m_searchField = field;
    emit searchFieldChanged();
}

void GridToolbarController::setSearchFocused(bool focused)
{
    // An unchanged value emits nothing; refocus() writes false first so a true emits again.
    if (m_isSearchFocused == focused) {
        return;
    }
    m_isSearchFocused = focused;
    emit isSearchFocusedChanged();
    emit searchAccessoryChanged();
}

bool GridToolbarController::showsBackButton() const
{
    // Only a category selection shows it; a folder does not.
    return viewModel() && viewModel()->selection()
        && viewModel()->selection()->is(SidebarSelection::Kind::category);
}

GridToolbarController::TrailingControl GridToolbarController::trailingControl() const
{
    if (!viewModel() || !viewModel()->selection()) {
        return TrailingControl::None;
    }
    switch (viewModel()->selection()->kind()) {
    case SidebarSelection::Kind::folder:
        return TrailingControl::AddApps;
    case SidebarSelection::Kind::allApps:
        return TrailingControl::SortMenu;
    default:
        return TrailingControl::None;
    }
}

GridToolbarController::SearchAccessory GridToolbarController::searchAccessoryFor(
    const QString &query, bool focused)
{
    // Example: query "a" gives ClearButton; empty and focused gives Nothing; empty and unfocused
    // gives ShortcutBadge.
    if (!query.isEmpty()) {
        return SearchAccessory::ClearButton;
    }
    return focused ? SearchAccessory::Nothing : SearchAccessory::ShortcutBadge;
}

QString GridToolbarController::queryFromField(const QString &text)
{
    return Texts::oneLine(text);
}

GridToolbarController::SearchAccessory GridToolbarController::searchAccessory() const
{
    return searchAccessoryFor(viewModel() ? viewModel()->searchQuery() : QString(), m_isSearchFocused);
}

QVariantList GridToolbarController::sortOptions() const
{
    // Without a catalog, name ascending is marked as current.
    const AppSortOption current = catalog() ? catalog()->allAppsSortOption() : AppSortOption::nameAscending;
    QVariantList out;
    for (AppSortOption option : AppSortOptions::allCases()) {
        // Entries follow allCases() order, which is the index chooseSortOption() expects.
        out << QVariantMap { { QStringLiteral("title"), AppSortOptions::text(option) },
            { QStringLiteral("symbol"), option == current ? QStringLiteral("checkmark") : QString() } };
    }
    return out;
}

void GridToolbarController::setDeskTools(const QList<DeskToolEntry *> &tools)
{
    // Read before the reset, so openDeskToolsChanged fires only when an open tool is thereby
    // closed.
    const bool anyOpen = m_open.contains(true);
    m_deskTools = tools;
    // Every replacement closes all tools, keeping m_open the same length as m_deskTools.
    m_open = QList<bool>(tools.size(), false);
    emit deskToolsChanged();
    if (anyOpen) {
        emit openDeskToolsChanged();
    }
}

QQmlListProperty<DeskToolEntry> GridToolbarController::deskToolList()
{
    // Written by the view as a whole list: cleared, then appended to.
    return DeskToolList(
        this, nullptr,
        [](DeskToolList *list, DeskToolEntry *tool) {
            // Each append goes through setDeskTools(), so appending also clears every open flag.
            QList<DeskToolEntry *> tools = toolbarOf(list)->deskTools();
            tools.append(tool);
            toolbarOf(list)->setDeskTools(tools);
        },
        [](DeskToolList *list) { return toolbarOf(list)->deskTools().size(); },
        [](DeskToolList *list, qsizetype i) { return toolbarOf(list)->deskTools().value(i); },
        [](DeskToolList *list) { toolbarOf(list)->setDeskTools({}); });
}

void GridToolbarController::showAllApps()
{
    if (viewModel()) {
        viewModel()->setSelection(SidebarSelection(SidebarSelection::Kind::allApps));
    }
}

void GridToolbarController::clearSearch()
{
    if (viewModel()) {
        viewModel()->setSearchQuery(QString());
    }
}

void GridToolbarController::addApps()
{
    // Only a folder selection opens the picker; otherwise nothing happens.
    const auto folder = viewModel() ? viewModel()->selectedFolder() : std::nullopt;
    if (!folder) {
        return;
    }
    viewModel()->setFolderForPicker(folder);
    viewModel()->setShowingAppPicker(true);
}

void GridToolbarController::chooseSortOption(int index)
{
    const auto cases = AppSortOptions::allCases();
    // Out-of-range indices are ignored.
    if (catalog() && index >= 0 && index < cases.size()) {
        catalog()->setAllAppsSortOption(cases[index]);
    }
}

void GridToolbarController::openDeskTool(int tool)
{
    // Out-of-range or already open tools are ignored, so the signal fires only on a change.
    if (tool < 0 || tool >= m_open.size() || m_open[tool]) {
        return;
    }
    m_open[tool] = true;
    emit openDeskToolsChanged();
}

void GridToolbarController::deskToolClosed(int tool)
{
    if (tool < 0 || tool >= m_open.size() || !m_open[tool]) {
        return;
    }
    m_open[tool] = false;
    emit openDeskToolsChanged();
}

void GridToolbarController::setHiddenItemsLock(HiddenItemsLock *lock)
{
    // The signal fires only when rebindHandedObject() reports a new lock.
    if (rebindHandedObject(*this, m_lock, lock)) {
        emit hiddenItemsLockChanged();
    }
}

bool GridToolbarController::focusRequestAllowed(const QQuickItem *leaving) const
{
    // Busyness is checked first; only then does the hidden section add its lock check.
    if (interfaceBusy(true, leaving)) {
        return false;
    }
    if (!viewModel() || !viewModel()->selection()
        || !viewModel()->selection()->is(SidebarSelection::Kind::hidden)) {
        return true;
    }
    // In the hidden section without a lock, focus is refused.
    return m_lock && m_lock->contentShown();
}

bool GridToolbarController::interfaceBusy(bool countEditors, const QQuickItem *leaving) const
{
    if (m_sortMenuOpen || m_panelOpen) {
        return true;
    }
    for (bool open : m_open) {
        if (open) {
            return true;
        }
    }
    if (viewModel() && (viewModel()->showingAppPicker() || viewModel()->appToUninstall())) {
        return true;
    }
    return windowBusy(m_searchField, countEditors, leaving);
}

bool GridToolbarController::windowBusy(const QQuickItem *field, bool countEditors, const QQuickItem *leaving)
{
    // A field that is missing or not yet in a window never counts as busy.
    const QQuickWindow *window = field ? field->window() : nullptr;
    if (!window) {
        return false;
    }
    const QQuickItem *focused = window->activeFocusItem();
    // Example: focus in another text field makes the window busy; focus inside the search field or
    // inside `leaving` does not.
    if (countEditors && focused && focused != field && isTextEditor(focused) && !field->isAncestorOf(focused)
        && !(leaving && leaving->isAncestorOf(focused))) {
        return true;
    }
    // Open popups live in the window's overlay layer; tooltips are only hints.
    const QList<QQuickItem *> layers = window->contentItem()->childItems();
    for (const QQuickItem *layer : layers) {
        if (!layer->inherits("QQuickOverlay")) {
            continue;
        }
        const QList<QQuickItem *> popups = layer->childItems();
        for (const QQuickItem *popup : popups) {
            // Any visible overlay child counts as an open popup unless its parent is a tooltip.
            if (popup->isVisible() && !(popup->parent() && popup->parent()->inherits("QQuickToolTip"))) {
                return true;
            }
        }
    }
    return false;
}

void GridToolbarController::writeIfFree(bool focused)
{
    // Checked when the write runs, not when it was scheduled.
    if (!interfaceBusy()) {
        setSearchFocused(focused);
    }
}

void GridToolbarController::writeLater(std::chrono::milliseconds delay)
{
    QPointer<GridToolbarController> self(this);
    // The task id is not kept, so it cannot be cancelled; the QPointer makes it do nothing after
    // the controller is destroyed.
    auto write = [self] {
        if (self) {
            self->writeIfFree(true);
        }
    };
    // Through the view model's scheduler; a toolbar without one (a view on
    // its own) uses the event loop.
    if (viewModel()) {
        viewModel()->scheduler().schedule(delay, std::move(write));
    } else {
        QTimer::singleShot(delay, this, std::move(write));
    }
}

void GridToolbarController::guardedRequest()
{
    if (focusRequestAllowed()) {
        setSearchFocused(true);
    }
}

void GridToolbarController::searchBarAppeared()
{
    if (!focusRequestAllowed()) {
        return;
    }
    // The delayed write rechecks only interfaceBusy(), not the hidden lock.
    setSearchFocused(true);
    // The second write keeps the hidden section's verdict of now; only what
    // the user has opened since can stop it.
    writeLater(appearanceRefocusDelay);
}

void GridToolbarController::refocus()
{
    if (!focusRequestAllowed()) {
        return;
    }
    // False then true, so the field asks for the focus again even when the
    // value already held true.
    setSearchFocused(false);
    writeLater(std::chrono::milliseconds(0));
}

void GridToolbarController::applicationBecameActive()
{
    // Activation and a window gaining focus both go through the same guarded refocus.
    refocus();
}

void GridToolbarController::windowBecameKey()
{
    refocus();
}

} // namespace brimlark
