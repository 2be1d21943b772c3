/*
 * Tests the uninstall sheet's flow through its access gate, scan, review, selection rules, removal
 * outcomes and display helpers. The Sheet fixture writes the Foo leftovers, and open() builds
 * UninstallerServices from a ManualScheduler, a fake disk access and a scanner factory that counts
 * the scanners it makes. Time moves only through scheduler.advance, so access polling is
 * deterministic. Scans and removals run on the world's thread pool, and tests wait for them with
 * waitUntil. The SheetRules cases call static helpers and need no fixture.
 */
#include "support/UninstallerFixture.h"

#include "TestSupport.h"
#include "platform/base/DiskAccess.h"
#include "platform/base/SystemPaths.h"
#include "support/ManualScheduler.h"
#include "uninstaller/ByteCountFormatter.h"
#include "uninstaller/views/AppUninstallerFlow.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QSemaphore>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace brimlark;
using Stage = AppUninstallerFlow::UninstallerStage;

namespace {

// Access is refused until a test grants it; settingsOpened counts how often the sheet asked for
// system settings.
class FakeDiskAccess : public DiskAccess
{
public:
    bool granted = false;
    int settingsOpened = 0;
    bool hasAccess() override { return granted; }
    void openSystemSettings() override { ++settingsOpened; }
};

// A sheet over the "Foo" leftovers; locked: everything in the system Library.
class Sheet : public ::testing::Test
{
protected:
    void SetUp() override { m_tree.makeFooLeftovers(); }
    // An empty bundle means the Foo application under root/Applications; each call builds new
    // services for the new flow.
    std::unique_ptr<AppUninstallerFlow> open(const QString &bundle = {})
    {
        m_services = std::make_unique<UninstallerServices>(UninstallerServices::Parts {
            .scheduler = scheduler, .diskAccess = &access, .makeScanner = [this] {
                // Counted so that a test can check the flow made exactly one scanner, however many
                // polls it saw.
                ++scannersMade;
                return world.scanner(u"com.acme.foo"_qs);
            } });
        auto flow = std::make_unique<AppUninstallerFlow>();
        flow->setServices(m_services.get());
        // appeared() starts the flow: it scans at once with access, or waits at the access gate
        // without it.
        flow->appeared(u"Foo"_qs, bundle.isEmpty() ? m_tree.root() + u"/Applications/Foo.app"_qs : bundle);
        return flow;
    }
    bool reviewed(AppUninstallerFlow &flow)
    {
        // True once the scan has ended and the sheet shows its review; false if waitUntil times
        // out first.
        return test::waitUntil([&] { return flow.stage() == Stage::review; });
    }

    test::ResidualTree m_tree;
    test::ScannerWorld world { m_tree };
    FakeDiskAccess access;
    ManualScheduler scheduler;
    int scannersMade = 0;

private:
    std::unique_ptr<UninstallerServices> m_services;
};

// Given nothing but a scheduler, the services are the program's: scanners
// over the account's home and system root, and access while every Library
// folder the scan reads can be listed.
TEST_F(Sheet, ServicesGivenOnlyASchedulerStandOnTheAccount)
{
    SystemPaths::overrideRoots(m_tree.home().toStdString(), m_tree.root().toStdString());
    // A shared_ptr built from nullptr with a deleter still calls the deleter on destruction, so
    // the roots are restored even when an assertion returns early.
    const std::shared_ptr<void> restore(nullptr, [](void *) { SystemPaths::overrideRoots({}, {}); });
    // Only a scheduler is given; the scanner factory and disk access come from the program's own
    // defaults.
    UninstallerServices services({ .scheduler = scheduler });
    EXPECT_EQ(services.makeScanner()->home(), m_tree.home());
    EXPECT_TRUE(services.diskAccess.hasAccess());
    const QString caches = m_tree.home() + u"/Library/Caches"_qs;
    ASSERT_TRUE(QDir(caches).removeRecursively());
    // Caches becomes a link to itself, which cannot be listed, so access must now read as denied.
    ASSERT_TRUE(QFile::link(caches, caches));
    EXPECT_FALSE(services.diskAccess.hasAccess());
}

TEST_F(Sheet, WithAccessTheSheetScansAtOnceAndReviewsWhenTheScanEnds)
{
    access.granted = true;
    auto flow = open();
    EXPECT_EQ(flow->stage(), Stage::scanning);
    // The first stage, entered directly, is not animated; the step to review is.
    EXPECT_FALSE(flow->animateStage());
    ASSERT_TRUE(reviewed(*flow));
    EXPECT_TRUE(flow->animateStage());
    EXPECT_EQ(flow->totalCount(), flow->files()->rowCount());
    // With access from the start no poll timer is ever scheduled.
    EXPECT_EQ(scheduler.pendingCount(), 0u);
}

TEST_F(Sheet, TheGatePollsOnlyAfterOpeningSettingsKeepsOneTimerAndScansOnceGranted)
{
    auto flow = open();
    EXPECT_EQ(flow->stage(), Stage::checkingAccess);
    // Without the button nothing re-tests, even once access is there.
    access.granted = true;
    // Access is granted, but no one has pressed the settings button, so ten seconds pass without a
    // re-check.
    scheduler.advance(std::chrono::seconds(10));
    EXPECT_EQ(flow->stage(), Stage::checkingAccess);

    access.granted = false;
    for (int i = 0; i < 3; ++i) {
        flow->openSystemSettings();
    }
    EXPECT_EQ(access.settingsOpened, 3);
    // Three presses open settings three times but leave only one poll timer pending.
    EXPECT_EQ(scheduler.pendingCount(), 1u);
    scheduler.advance(std::chrono::milliseconds(3999));
    EXPECT_EQ(flow->stage(), Stage::checkingAccess);
    access.granted = true;
    // The poll fires at 4000 ms: nothing happens at 3999, and the last millisecond triggers the
    // check, which now finds access granted.
    scheduler.advance(std::chrono::milliseconds(1));
    EXPECT_EQ(flow->stage(), Stage::scanning);
    EXPECT_TRUE(flow->animateStage());
    EXPECT_FALSE(flow->isPolling());
    scheduler.advance(std::chrono::seconds(10));
    ASSERT_TRUE(reviewed(*flow));
    // Later advances and polls did not start a second scan.
    EXPECT_EQ(scannersMade, 1);

    // Closing the sheet while polling stops the poll.
    access.granted = false;
    auto closing = open();
    closing->openSystemSettings();
    closing->disappeared();
    // Closing the sheet cancels the pending poll timer.
    EXPECT_EQ(scheduler.pendingCount(), 0u);
}

TEST_F(Sheet, ALockedRowCannotBeToggledAndASystemApplicationCannotBeRemoved)
{
    access.granted = true;
    auto flow = open();
    ASSERT_TRUE(reviewed(*flow));
    QString lockedId, openId;
    // Keeps the last locked row's id and the last open row's id from the scan.
    for (const AppResidualFile &f : flow->scanner()->residualFiles()) {
        (f.isUserDeletable ? openId : lockedId) = f.id.toString();
    }
    ASSERT_FALSE(lockedId.isEmpty() || openId.isEmpty());
    flow->deselectAll();
    EXPECT_FALSE(flow->canRemove());
    flow->toggleSelection(lockedId);
    // Toggling a locked row changes nothing.
    EXPECT_EQ(flow->selectedCount(), 0);
    EXPECT_FALSE(flow->canRemove());
    flow->toggleSelection(openId);
    EXPECT_EQ(flow->selectedCount(), 1);
    EXPECT_TRUE(flow->canRemove());

    // The same leftovers for an application of the system: nothing removable.
    m_tree.file(u"root/System/Applications/Foo.app/Contents/x"_qs, 1);
    // The same leftovers, but the bundle lies under System/Applications.
    auto system = open(m_tree.root() + u"/System/Applications/Foo.app"_qs);
    ASSERT_TRUE(reviewed(*system));
    // isSystemApp may become true only after the review has begun, so it is waited for separately.
    ASSERT_TRUE(test::waitUntil([&] { return system->isSystemApp(); }));
    system->selectAll();
    EXPECT_GT(system->selectedCount(), 0);
    // Rows are selected, yet removal stays off for a system application.
    EXPECT_FALSE(system->canRemove());
}

// A category's "Select All" names it by id; its rows and its header change,
// no other category's.
TEST_F(Sheet, ACategoryTogglesByItsIdAndOnlyItsRowsAndHeaderChange)
{
    access.granted = true;
    auto flow = open();
    ASSERT_TRUE(reviewed(*flow));
    ResidualListModel &files = *flow->files();
    // The model tester fails the test at once on any broken model contract during the signals
    // below.
    QAbstractItemModelTester tester(&files, QAbstractItemModelTester::FailureReportingMode::Fatal);
    ResidualSection *preferences = files.section(u"preferences"_qs);
    ResidualSection *caches = files.section(u"caches"_qs);
    ASSERT_TRUE(preferences && caches);
    qsizetype count = 0, unselected = 0;
    qint64 total = 0;
    for (const AppResidualFile &f : files.rows()) {
        count += f.category == ResidualCategory::preferences;
        total += f.category == ResidualCategory::preferences ? f.sizeBytes : 0;
        // Counts the preferences rows, their total size, and how many start unselected; the header
        // texts must match these figures.
        unselected += f.category == ResidualCategory::preferences && !f.isSelected;
    }
    ASSERT_GT(unselected, 0);
    EXPECT_EQ(preferences->countText(), AppUninstallerFlow::itemCountText(count));
    EXPECT_EQ(preferences->totalText(), formatFileByteCount(total));
    EXPECT_FALSE(preferences->allSelected());

    QSignalSpy rows(&files, &QAbstractItemModel::dataChanged);
    QSignalSpy preferencesChanged(preferences, &ResidualSection::changed);
    QSignalSpy cachesChanged(caches, &ResidualSection::changed);
    // The category's displayed title is not its id, so nothing changes.
    flow->toggleCategory(preferences->title());
    EXPECT_EQ(preferencesChanged.count(), 0);
    flow->toggleCategory(u"preferences"_qs);
    EXPECT_TRUE(preferences->allSelected());
    // One dataChanged per row that actually changed, each inside preferences, so already-selected
    // rows and other categories stay quiet.
    EXPECT_EQ(rows.count(), unselected);
    for (const QList<QVariant> &change : std::as_const(rows)) {
        EXPECT_EQ(files.rows()[change[0].toModelIndex().row()].category, ResidualCategory::preferences);
    }
    flow->toggleCategory(u"preferences"_qs);
    EXPECT_FALSE(preferences->allSelected());
    // Two toggles give two header changes, and caches never hears of them.
    EXPECT_EQ(preferencesChanged.count(), 2);
    EXPECT_EQ(cachesChanged.count(), 0);
}

TEST(SheetRules, ARemovalResultBecomesTheDoneScreenOrTheAlert)
{
    const QString none = u"No items were selected or all selected files were already deleted."_qs;
    const QString admin = QStringLiteral(
        "All selected files are owned by macOS or require administrator access to delete. These files are "
        "shown with a lock icon and have been automatically deselected.");
    const QStringList four { u"a: No permission"_qs, u"b: busy"_qs, u"c: No permission"_qs, u"d: gone"_qs };
    struct Case
    {
        int removed;
        QStringList errors;
        QString alert; // empty: the done screen
    };
    // Traced by case: nothing removed and no errors gives the "none" alert. Errors all containing
    // "No permission", anywhere in the text, give the administrator alert. A lowercase "no
    // permission" is shown as it is. Four errors list only the first three, one per line. Any
    // removal reaches the done screen despite errors.
    const std::vector<Case> cases {
        { 0, {}, none },
        { 0, { u"x: No permission"_qs, u"No permission: y"_qs }, admin },
        { 0, { u"x: no permission"_qs }, u"x: no permission"_qs },
        { 0, four, u"a: No permission\nb: busy\nc: No permission"_qs },
        { 1, four, {} },
    };
    for (const Case &c : cases) {
        // The other fields are fixed at 100 and empty, since only the removed count and the errors
        // choose the outcome here.
        const auto outcome = AppUninstallerFlow::outcomeOf({ c.removed, 100, c.errors, {}, {} });
        EXPECT_EQ(outcome.alertMessage, c.alert) << c.errors.join(QLatin1Char(',')).toStdString();
        EXPECT_EQ(outcome.done.has_value(), c.alert.isEmpty());
    }
    EXPECT_EQ(AppUninstallerFlow::itemCountText(1), u"(1 item)"_qs);
    EXPECT_EQ(AppUninstallerFlow::itemCountText(2), u"(2 items)"_qs);
    // The .PLIST extension matches regardless of case; a directory gets the folder icon, whatever
    // its name.
    EXPECT_EQ(AppUninstallerFlow::iconForFile(u"/a/b.PLIST"_qs, false), u"doc.text.fill"_qs);
    EXPECT_EQ(AppUninstallerFlow::iconForFile(u"/a/b.plist"_qs, true), u"folder.fill"_qs);
    EXPECT_EQ(AppUninstallerFlow::iconForFile(u"/a/key.cer"_qs, false), u"lock.doc.fill"_qs);
    EXPECT_EQ(AppUninstallerFlow::iconForFile(u"/a/README"_qs, false), u"doc.fill"_qs);
}

TEST(SheetRules, OnlyTheWholeHomeFolderAtThePathsStartReadsAsTilde)
{
    const QString home = u"/home/al"_qs;
    // A path becomes "~" only when the whole home folder starts it and ends at a separator:
    // "/home/alice" keeps its form, and a later "/home/al" in the path is left alone.
    const std::vector<std::pair<QString, QString>> cases {
        { u"/home/al/Library/x"_qs, u"~/Library/x"_qs },
        { u"/home/al"_qs, u"~"_qs },
        { u"/home/alice/x"_qs, u"/home/alice/x"_qs },
        { u"/data/home/al/x"_qs, u"/data/home/al/x"_qs },
        { u"/home/al/home/al/x"_qs, u"~/home/al/x"_qs },
    };
    for (const auto &[path, shown] : cases) {
        EXPECT_EQ(AppUninstallerFlow::displayPath(path, home), shown) << path.toStdString();
        // A trailing slash on home gives the same result.
        EXPECT_EQ(AppUninstallerFlow::displayPath(path, home + QLatin1Char('/')), shown);
    }
    // A home of "/" does not turn every path into "~".
    EXPECT_EQ(AppUninstallerFlow::displayPath(u"/x"_qs, u"/"_qs), u"/x"_qs);
}

// The administrator step blocks its worker; the sheet stays usable meanwhile
// and takes no second removal, and its selection cannot change under it.
TEST_F(Sheet, WhileARemovalWaitsForTheAdministratorNothingElseStartsAndTheSheetAnswers)
{
    access.granted = true;
    QSemaphore prompt;
    QSemaphore answered;
    // The answer reports that the administrator was reached, then blocks its worker thread until
    // the test releases it.
    world.admin.answer = [&](const std::vector<std::string> &) {
        prompt.release();
        answered.acquire();
        return AdminRunner::Result { AdminRunner::Outcome::Succeeded, {} };
    };
    auto flow = open();
    ASSERT_TRUE(reviewed(*flow));
    flow->selectAll(); // locked system entries too: they go through the administrator
    const int selected = flow->selectedCount();
    flow->performDeletion(AppUninstallerFlow::Method::permanent);
    // From here a removal is held inside the administrator step.
    ASSERT_TRUE(test::waitUntil([&] { return prompt.available() > 0; }));

    EXPECT_TRUE(flow->isRemoving());
    EXPECT_FALSE(flow->canRemove());
    EXPECT_FALSE(flow->canChangeSelection());
    // A second removal and any selection change are ignored while one is running, so the selected
    // count is unchanged.
    flow->performDeletion(AppUninstallerFlow::Method::trash);
    flow->deselectAll();
    flow->toggleSelection(
        flow->files()->data(flow->files()->index(0), ResidualListModel::FileIdRole).toString());
    EXPECT_EQ(flow->selectedCount(), selected);
    bool answeredMeanwhile = false;
    // A queued call still runs, which shows the event loop keeps going while the worker waits.
    QMetaObject::invokeMethod(
        flow.get(), [&] { answeredMeanwhile = true; }, Qt::QueuedConnection);
    EXPECT_TRUE(test::waitUntil([&] { return answeredMeanwhile; }));

    // Releases enough permits that every later administrator call passes without blocking.
    answered.release(100);
    ASSERT_TRUE(test::waitUntil([&] { return flow->stage() == Stage::done; }));
    EXPECT_FALSE(flow->isRemoving());
    EXPECT_EQ(flow->deletionResult()->removedCount, selected);
    EXPECT_TRUE(flow->errorHeading().isEmpty());
    EXPECT_TRUE(flow->resultLine().startsWith(u"Removed %1 items · Freed "_qs.arg(selected)));
    // The Foo leftovers hold three files under root/Library (Preferences, LaunchDaemons,
    // Receipts), and each goes to the administrator once.
    EXPECT_EQ(world.admin.calls().size(), 3u); // the three locked entries, once each
}

TEST_F(Sheet, WhatTheAdministratorLeftUndoneIsShownOnTheDoneScreen)
{
    access.granted = true;
    const std::string note
        = "“com.acme.foo.bom” is in the Trash, but “x” couldn’t be handed over: No permission";
    world.admin.answer = [&](const std::vector<std::string> &args) {
        // Only the receipt's removal carries a note; every other call succeeds silently.
        const bool receipt = args.back().find("Receipts") != std::string::npos;
        return AdminRunner::Result { AdminRunner::Outcome::Succeeded, receipt ? note : std::string() };
    };
    auto flow = open();
    ASSERT_TRUE(reviewed(*flow));
    flow->selectAll();
    flow->performDeletion(AppUninstallerFlow::Method::permanent);
    ASSERT_TRUE(test::waitUntil([&] { return flow->stage() == Stage::done; }));
    // The note does not turn the removal into a failure: the sheet still reaches the done screen,
    // listing the one noted item with its name.
    EXPECT_EQ(flow->errorHeading(), u"1 item(s) were removed with a note:"_qs);
    EXPECT_EQ(flow->errorLines(), QStringList { u"• com.acme.foo.bom: "_qs + QString::fromStdString(note) });
}

TEST_F(Sheet, ARemovalThatRemovesNothingStaysOnTheReviewWithTheAlert)
{
    access.granted = true;
    auto flow = open();
    ASSERT_TRUE(reviewed(*flow));
    // With nothing selected, removal is off, yet performDeletion is called anyway to check the
    // outcome.
    flow->deselectAll();
    EXPECT_FALSE(flow->canRemove());
    flow->performDeletion(AppUninstallerFlow::Method::permanent);
    // The empty result raises the alert and keeps the sheet on its review.
    ASSERT_TRUE(test::waitUntil([&] { return flow->showPermissionError(); }));
    EXPECT_EQ(flow->stage(), Stage::review);
    EXPECT_EQ(flow->permissionErrorMessage(),
        u"No items were selected or all selected files were already deleted."_qs);
}

} // namespace
