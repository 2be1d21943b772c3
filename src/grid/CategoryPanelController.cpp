/*
 * Sizes and tab-orders the category panel with stateless functions, and closes it once: the first
 * dismiss request sets the closing flag at once, and dismissed() follows after closeDuration on
 * the view model's scheduler or, without a view model, on the event loop.
 */
#include "grid/CategoryPanelController.h"

#include <QTimer>

#include <QPointer>

#include <algorithm>

namespace brimlark {

CategoryPanelController::CategoryPanelController(QObject *parent)
    : ViewModelClient(parent)
{
}

CategoryPanelController::~CategoryPanelController()
{
    // The close is cancelled only while the view model that scheduled it still exists; its
    // QPointer is null once that view model is gone.
    if (m_pendingDismiss && m_pendingDismiss->first) {
        m_pendingDismiss->first->scheduler().cancel(m_pendingDismiss->second);
    }
}

void CategoryPanelController::viewModelBound() { }

void CategoryPanelController::setAppList(const QList<AppItem> &apps)
{
    m_apps.setApps(apps);
    emit appListChanged();
}

QSizeF CategoryPanelController::panelSize(const QSizeF &available)
{
    // Example: available 600×400 leaves 552×352 and gives {552, 352}; 1000×800 gives the preferred
    // {700, 500}. Space smaller than both margins clamps to zero.
    const double width = std::max(0.0, available.width() - 2 * margin);
    const double height = std::max(0.0, available.height() - 2 * margin);
    return { std::min(preferredSize.width(), width), std::min(preferredSize.height(), height) };
}

int CategoryPanelController::nextTabStop(int from, int count, bool forward)
{
    // Example: count 3 gives stops 0–2 for the apps and 3 for the close button; forward from 3
    // wraps to 0, back from 0 gives (0+3)%4 = 3.
    const int stops = std::max(0, count) + 1;
    const int at = std::clamp(from, 0, stops - 1);
    return (at + (forward ? 1 : stops - 1)) % stops;
}

void CategoryPanelController::dismissWithAnimation()
{
    // m_dismissing is never cleared here, so dismissed() is scheduled at most once.
    if (m_dismissing) {
        return;
    }
    m_dismissing = true;
    emit dismissingChanged();
    QPointer<CategoryPanelController> self(this);
    auto done = [self] {
        if (self) {
            self->m_pendingDismiss.reset();
            emit self->dismissed();
        }
    };
    // The view model is kept with the task id so the destructor can cancel on that scheduler; the
    // QTimer path uses `this` as context, so Qt drops it if the controller dies first.
    if (viewModel()) {
        m_pendingDismiss
            = std::make_pair(viewModel(), viewModel()->scheduler().schedule(closeDuration, done));
    } else {
        QTimer::singleShot(closeDuration, this, done);
    }
}

} // namespace brimlark
