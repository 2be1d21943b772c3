/*
 * Checks the app picker's filtering, its sheet sizing and its marking flow, and the hidden-section
 * controller, all against a GridFixture that publishes apps, makes folders and drives the view
 * model. The filter and sheet checks call static functions on plain values. The picker check marks
 * apps through toggle and then runs a search that hides every mark. It then expects done to append
 * the marks in marking order and to emit finished once. The hidden-section check hides folders
 * behind a password and expects their listing to ignore the search but to empty when the section
 * locks or is left.
 */
#include "GridFixture.h"

#include "grid/AppPickerController.h"
#include "grid/HiddenSectionController.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <functional>

#include <gtest/gtest.h>

using namespace brimlark;

namespace {

// Reduces apps to their names, keeping list order, so each expectation compares as a plain string
// list.
QStringList names(const QList<AppItem> &apps)
{
    QStringList out;
    for (const auto &a : apps) {
        out << a.name();
    }
    return out;
}

} // namespace

TEST(AppPickerController, FilterKeepsOrderAndMatchesAsTyped)
{
    test::GridFixture f;
    const QList<AppItem> apps { f.app(QStringLiteral("Alpha")), f.app(QStringLiteral("Big Sur")),
        f.app(QStringLiteral("calc")), f.app(QStringLiteral("Scalpel")) };
    // "CAL" keeps both "calc" and "Scalpel", so matching ignores case and finds substrings. " "
    // keeps only "Big Sur" and "al " keeps nothing, so the query's spaces are matched rather than
    // trimmed.
    const struct
    {
        QString query;
        QStringList expected;
    } rows[] = {
        { {}, { u"Alpha"_qs, u"Big Sur"_qs, u"calc"_qs, u"Scalpel"_qs } },
        { QStringLiteral("CAL"), { u"calc"_qs, u"Scalpel"_qs } },
        { QStringLiteral(" "), { u"Big Sur"_qs } },
        { QStringLiteral("al "), {} },
    };
    for (const auto &r : rows) {
        // The query is streamed into the failure message so a failing row can be told apart.
        EXPECT_EQ(names(AppPickerController::filter(apps, r.query)), r.expected) << r.query.toStdString();
    }
}

TEST(AppPickerController, SheetFitsTheWindow)
{
    // The rows fit each side being the window's side minus 40, capped at 550 wide and 650 high and
    // floored at zero. For example, 500×300 gives 460×260, and 10×10 gives 0×0 rather than a
    // negative size.
    const struct
    {
        QSizeF window;
        QSizeF sheet;
    } rows[] = {
        { { 1440, 900 }, { 550, 650 } },
        { { 900, 600 }, { 550, 560 } },
        { { 500, 300 }, { 460, 260 } },
        { { 10, 10 }, { 0, 0 } },
    };
    for (const auto &r : rows) {
        EXPECT_EQ(AppPickerController::sheetSize(r.window), r.sheet);
    }
}

TEST(AppPickerController, DoneAddsInMarkingOrderAndMarksSurviveTheSearch)
{
    test::GridFixture f;
    // Echo is hidden but still offered below, while Bravo, already in the folder, is left out.
    f.publish(QStringList { u"Alpha"_qs, u"Bravo"_qs, u"Charlie"_qs, u"Delta"_qs, u"Echo"_qs });
    f.finder.hideApp(f.app(QStringLiteral("Echo")));
    const QVariant folder = f.makeFolder(QStringLiteral("Work"), { QStringLiteral("Bravo") });
    AppPickerController picker;
    // The tester watches the picker's model through every change that follows and reports any
    // broken model contract.
    QAbstractItemModelTester tester(picker.apps());
    picker.setViewModel(&f.vm());
    picker.setCatalog(&f.finder);
    picker.setFolderValue(folder.value<AppFolder>());
    EXPECT_EQ(
        names(picker.apps()->apps()), (QStringList { u"Alpha"_qs, u"Charlie"_qs, u"Delta"_qs, u"Echo"_qs }));

    // Toggle is keyed by the app's id, not its name.
    const auto path = [&](const char *name) { return f.app(QString::fromLatin1(name)).id(); };
    picker.toggle(path("Echo"));
    picker.toggle(path("Alpha"));
    picker.toggle(path("Delta"));
    picker.toggle(path("Charlie"));
    // A second toggle unmarks Charlie, so it must not be added.
    picker.toggle(path("Charlie")); // unmarked again
    // The marks must outlive a search that leaves no visible rows.
    picker.setSearchQuery(QStringLiteral("zzz")); // hides every marked one
    EXPECT_EQ(picker.apps()->count(), 0);
    QSignalSpy finished(&picker, &AppPickerController::finished);
    picker.done();
    EXPECT_EQ(finished.count(), 1);
    // Bravo keeps its place, and the marked apps follow in the order they were toggled, not in
    // list order.
    EXPECT_EQ(f.folderMembers(QStringLiteral("Work")),
        (QStringList { u"Bravo"_qs, u"Echo"_qs, u"Alpha"_qs, u"Delta"_qs }));
}

TEST(HiddenSectionController, ListsHiddenFoldersInOrderWhateverTheSearch)
{
    test::GridFixture f;
    f.publish(QStringList { u"Alpha"_qs, u"Bravo"_qs });
    // Only "One" has a member, so only its card has an app below.
    f.makeFolder(QStringLiteral("One"), { QStringLiteral("Alpha") });
    f.makeFolder(QStringLiteral("Two"));
    f.makeFolder(QStringLiteral("Three"));
    HiddenSectionController section;
    section.setViewModel(&f.vm());
    section.setCatalog(&f.finder);
    f.selectSection(QStringLiteral("hidden"));
    // With the password set and nothing hidden yet, the section shows its empty state.
    ASSERT_TRUE(f.setPassword(QStringLiteral("pw")));
    EXPECT_TRUE(section.showsEmptyState());

    // They are hidden as Three then One, yet listed as One then Three, so the order is not the
    // order of hiding.
    f.finder.hideFolder(f.folder(QStringLiteral("Three")));
    f.finder.hideFolder(f.folder(QStringLiteral("One")));
    // A query that matches nothing must not filter the hidden folders.
    f.vm().setSearchQuery(QStringLiteral("nothing matches"));
    QStringList shown;
    for (const auto &folder : section.hiddenFolders()) {
        shown << folder.name;
    }
    EXPECT_EQ(shown, (QStringList { u"One"_qs, u"Three"_qs }));
    // Hidden folders alone clear the empty state, and no app is hidden yet.
    EXPECT_FALSE(section.showsHiddenApps());
    EXPECT_FALSE(section.showsEmptyState());
    // The cards: one row per hidden folder, with the folder's applications.
    ASSERT_EQ(section.folderCards()->rowCount(), 2);
    EXPECT_EQ(section.folderCards()->cards()[0].title, u"One"_qs);
    EXPECT_EQ(section.folderCards()->cards()[0].apps.size(), 1);

    f.vm().setSearchQuery(QString());
    // Hiding one app is enough to turn the hidden-apps list on.
    f.finder.hideApp(f.app(QStringLiteral("Bravo")));
    EXPECT_TRUE(section.showsHiddenApps());

    // Locked, or left (which locks), the section lists nothing of its own.
    for (const auto &leave :
        std::initializer_list<std::function<void()>> { [&] { f.vm().hiddenItemsLock()->lock(); },
            [&] { f.selectSection(QStringLiteral("allApps")); } }) {
        // Each pass re-enters and unlocks the section so both cards are back before it is left.
        f.selectSection(QStringLiteral("hidden"));
        f.vm().hiddenItemsLock()->setUnlocked(true);
        ASSERT_EQ(section.folderCards()->rowCount(), 2);
        // Runs the pass's way out: the first locks, the second selects All Apps.
        leave();
        EXPECT_TRUE(section.hiddenFolders().isEmpty());
        EXPECT_EQ(section.folderCards()->rowCount(), 0);
    }
}
