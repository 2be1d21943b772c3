/*
 * Builds the service graph from Options and fills in what they leave null: a Defaults made by the
 * graph, a TimerScheduler the graph owns and its UnavailableBiometrics. The workspace manager,
 * storage and catalog are built over those in the constructor, and the view model is made only
 * when first asked for, from viewModelServices().
 */
#include "state/ObjectGraph.h"

#include "platform/base/Defaults.h"

namespace brimlark {

namespace {

// The argument is a copy, so moving it leaves m_options.defaults untouched; a caller's settings
// object is shared, not copied.
std::shared_ptr<Defaults> settingsOrInMemory(std::shared_ptr<Defaults> defaults)
{
    return defaults ? std::move(defaults) : std::make_shared<Defaults>();
}

} // namespace

// Members start in declaration order, so m_ownScheduler exists before m_scheduler reads it,
// m_noBiometrics before m_biometrics points at it, and m_center before the workspaces, storage and
// catalog take it.
ObjectGraph::ObjectGraph(Options options)
    : m_options(std::move(options))
    , m_defaults(settingsOrInMemory(m_options.defaults))
    , m_ownScheduler(m_options.scheduler ? nullptr : std::make_unique<TimerScheduler>())
    , m_scheduler(m_options.scheduler ? m_options.scheduler : m_ownScheduler.get())
    , m_biometrics(m_options.biometrics ? m_options.biometrics : &m_noBiometrics)
    , m_workspaces(*m_defaults, m_center)
    , m_storage(*m_defaults, m_workspaces, m_center)
    , m_catalog(*m_defaults, m_workspaces, m_center, m_options.clock, m_options.fileDates)
{
}

ObjectGraph::ObjectGraph()
    : ObjectGraph(Options {})
{
}

ObjectGraph::~ObjectGraph() = default;

BrimlarkViewModel::Services ObjectGraph::viewModelServices()
{
    // A fresh struct on each call; the launcher and analytics may still be null here.
    BrimlarkViewModel::Services services;
    services.defaults = m_defaults.get();
    services.analytics = m_options.analytics;
    services.workspace = m_options.launcher;
    services.biometrics = m_biometrics;
    services.scheduler = m_scheduler;
    services.notifications = &m_center;
    services.passwordLimits = m_options.passwordLimits;
    return services;
}

BrimlarkViewModel &ObjectGraph::viewModel()
{
    // Later calls return this same object.
    if (!m_viewModel) {
        m_viewModel = std::make_unique<BrimlarkViewModel>(m_catalog, viewModelServices());
    }
    return *m_viewModel;
}

} // namespace brimlark
