/*
 * Drives the desk tools' popover views, loaded from the Brimlark.Tools module with controllers
 * made by the fixture's desk tools, and checks what they show and what a screen reader sees. make
 * builds a view with its controller as an initial property. shown places the view in a window, and
 * tree processes events and collects the accessible nodes from the window down. find looks nodes
 * up by role and name, and accessible looks them up by object name. Tests change state through the
 * controllers or straight through the fixture's storage, then read the view again; the last test
 * opens the program's ruler window and drives it by keyboard.
 */
#include "ToolsFixture.h"
#include "model/WorkspaceManager.h"
#include "platform/base/Defaults.h"
#include "platform/core/NotificationCenter.h"
#include "platform/gui/QuickRulerWindow.h"
#include "shell/BrimlarkApp.h"
#include "support/AccessibleTree.h"
#include "tools/CodeSnippetsController.h"
#include "tools/ColorPickerController.h"
#include "tools/DeskTools.h"
#include "tools/MeasurePopoverController.h"
#include "tools/QRGeneratorController.h"
#include "tools/RulerManager.h"
#include "tools/StickyNotesController.h"

#include <QAccessible>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace brimlark;

namespace {

using Node = test::AccessibleNode;
constexpr auto collect = test::collectAccessibleNodes;

// Each popover built from its module with the controller the desk tools
// make for the toolbar; the checks follow the controller's state into the
// view and into the tree a screen reader walks.
class ToolsViewsTest : public ::testing::Test
{
protected:
    // The engine is prepared in the constructor, before any test builds a component on it.
    ToolsViewsTest() { BrimlarkApp::prepareEngine(engine); }
    // Every test reads the accessibility tree; without an active bridge its checks would be
    // meaningless, so the test stops here.
    void SetUp() override { ASSERT_TRUE(test::accessibilityBridgeActive()) << test::bridgeInactiveMessage; }

    // The QML source is just the view's type with an empty body, and the controller is passed as
    // an initial property so it is set before the view's bindings first evaluate. On failure the
    // component's error text goes to the test log and null comes back, which callers check.
    std::unique_ptr<QQuickItem> make(const char *view, QObject *controller)
    {
        QQmlComponent component(&engine);
        component.setData("import Brimlark.Tools\n" + QByteArray(view) + " {}\n", QUrl());
        std::unique_ptr<QObject> object(component.createWithInitialProperties(
            { { QStringLiteral("controller"), QVariant::fromValue(controller) } }));
        EXPECT_TRUE(object) << component.errorString().toStdString();
        return std::unique_ptr<QQuickItem>(qobject_cast<QQuickItem *>(object.release()));
    }
    // findChild walks QObject children; the result is false both when no such item exists and when
    // it is hidden.
    static bool visible(QQuickItem *root, const char *name)
    {
        auto *item = root->findChild<QQuickItem *>(QString::fromLatin1(name));
        return item && item->isVisible();
    }
    // Assigning m_view destroys any earlier view, so one test can show several popovers in turn in
    // the same window.
    QList<Node> shown(const char *view, QObject *controller)
    {
        m_view = make(view, controller);
        EXPECT_TRUE(m_view);
        m_view->setParentItem(m_window.contentItem());
        m_window.resize(400, 600);
        m_window.show();
        return tree();
    }
    // Events are processed first so pending visibility and layout changes reach the accessible
    // tree before it is walked from the window.
    QList<Node> tree()
    {
        QCoreApplication::processEvents();
        m_view->polish();
        QList<Node> nodes;
        collect(QAccessible::queryAccessibleInterface(&m_window), nodes);
        return nodes;
    }
    // Null when no item of that name is under the view.
    QAccessibleInterface *accessible(const char *name) const
    {
        return QAccessible::queryAccessibleInterface(
            m_view->findChild<QQuickItem *>(QString::fromLatin1(name)));
    }
    // Returns a pointer into nodes, valid only while that list lives; the first match wins.
    static const Node *find(const QList<Node> &nodes, QAccessible::Role role, const QString &name)
    {
        for (const Node &n : nodes) {
            if (n.role == role && n.name == name) {
                return &n;
            }
        }
        return nullptr;
    }

    QQmlEngine engine;
    test::ToolsFixture tools;
    QObject owner;
    // desk refers into tools, so tools must be declared, and so constructed, before it.
    DeskTools &desk = *tools.deskTools();
    QQuickWindow m_window;
    // Declared last so it is destroyed first, before the window it sits in and the engine that
    // made it.
    std::unique_ptr<QQuickItem> m_view;
};

TEST_F(ToolsViewsTest, PopoversShowTheirStates)
{
    QRGeneratorController &qr = *desk.makeQRGenerator(&owner);
    auto qrView = make("QRGeneratorPopoverView", &qr);
    ASSERT_TRUE(qrView);
    EXPECT_TRUE(visible(qrView.get(), "qrEmptyState"));
    qr.setText(QStringLiteral("https://example.org"));
    EXPECT_TRUE(visible(qrView.get(), "qrPreview"));
    EXPECT_FALSE(visible(qrView.get(), "qrEmptyState"));
    EXPECT_EQ(qrView->implicitWidth(), 260 + 32);

    tools.setNotes({ QStringLiteral("first") });
    auto notesView = make("StickyNotesPopoverView", desk.makeStickyNotes(&owner));
    ASSERT_TRUE(notesView);
    EXPECT_EQ(notesView->findChild<QObject *>(QStringLiteral("noteEditor"))->property("text").toString(),
        QStringLiteral("first"));
    // Clearing the storage under a live controller must switch the existing view to its empty
    // state.
    tools.setNotes({});
    EXPECT_TRUE(visible(notesView.get(), "notesEmptyState"));

    CodeSnippetsController &snippets = *desk.makeCodeSnippets(&owner);
    auto snippetsView = make("CodeSnippetsPopoverView", &snippets);
    ASSERT_TRUE(snippetsView);
    EXPECT_TRUE(visible(snippetsView.get(), "snippetList"));
    // The form replaces the list rather than showing beside it.
    snippets.toggleCreateForm();
    EXPECT_TRUE(visible(snippetsView.get(), "snippetForm"));
    EXPECT_FALSE(visible(snippetsView.get(), "snippetList"));
}

TEST_F(ToolsViewsTest, ThePagerAndDeleteButtonsTellAssistiveTechnologyWhenTheyAreDisabled)
{
    StickyNotesController &notes = *desk.makeStickyNotes(&owner);
    tools.setNotes({ QStringLiteral("one"), QStringLiteral("two") });
    // Shown in a window so the buttons have accessible interfaces whose states follow the
    // controller.
    shown("StickyNotesPopoverView", &notes);
    const auto disabled = [&](const char *name) {
        QAccessibleInterface *button = accessible(name);
        EXPECT_TRUE(button) << name;
        return button ? button->state().disabled : false;
    };
    // Two notes, the first shown: only "Previous Note" is disabled.
    EXPECT_TRUE(disabled("previousNoteButton"));
    EXPECT_FALSE(disabled("nextNoteButton"));
    EXPECT_FALSE(disabled("deleteNoteButton"));
    // On the second of two notes the pager flips: previous becomes enabled and next disabled.
    notes.nextNote();
    EXPECT_FALSE(disabled("previousNoteButton"));
    EXPECT_TRUE(disabled("nextNoteButton"));
    // With no notes, delete has nothing to act on, while add stays available.
    tools.setNotes({});
    EXPECT_TRUE(disabled("deleteNoteButton"));
    EXPECT_FALSE(disabled("addNoteButton"));
    // A disabled button offers no press either.
    QAccessibleInterface *remove = accessible("deleteNoteButton");
    ASSERT_TRUE(remove && remove->actionInterface());
    EXPECT_TRUE(remove->actionInterface()->actionNames().isEmpty());
    EXPECT_EQ(remove->role(), QAccessible::Button);
    EXPECT_EQ(remove->text(QAccessible::Name), QStringLiteral("Delete Note"));
    // Still in the tree a screen reader walks.
    QAccessibleInterface *parent = remove->parent();
    ASSERT_TRUE(parent);
    EXPECT_GE(parent->indexOfChild(remove), 0);
    // Pressing the disabled delete leaves the storage untouched; pressing add then makes a single
    // empty note, and delete is enabled again.
    remove->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QAccessibleInterface *add = accessible("addNoteButton");
    ASSERT_TRUE(add && add->actionInterface());
    add->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(tools.noteTexts(), QStringList { QString() });
    EXPECT_FALSE(disabled("deleteNoteButton"));
}

// Headings, messages, empty states and copy confirmations, each named by
// its text; a confirmation is an alert, announced as it appears.
TEST_F(ToolsViewsTest, TextsThatCarryInformationAreNamedByTheirText)
{
    // Seeded before the controller is made, so the popover lists it and copyRecentColor has a
    // known value to copy.
    tools.setRecentColors({ QStringLiteral("#112233") });
    ColorPickerController &picker = *desk.makeColorPicker(&owner);
    QList<Node> nodes = shown("ColorPickerPopoverView", &picker);
    EXPECT_TRUE(find(nodes, QAccessible::Heading, QStringLiteral("Color Picker")));
    EXPECT_TRUE(find(nodes, QAccessible::Heading, QStringLiteral("Recent Colors")));
    // The description depends on whether the picker can sample, so the expected text follows
    // unavailableReason.
    EXPECT_TRUE(find(nodes, QAccessible::StaticText,
        picker.unavailableReason().isEmpty() ? QStringLiteral("Capture any pixel on your desktop screen.")
                                             : picker.unavailableReason()));
    // The confirmation is absent until a copy happens.
    EXPECT_FALSE(find(nodes, QAccessible::AlertMessage, QStringLiteral("HEX Copied!")));
    picker.copyRecentColor(QStringLiteral("#112233"));
    // Walked again after the copy; nodes from the earlier walk would not include the alert.
    nodes = tree();
    EXPECT_TRUE(find(nodes, QAccessible::AlertMessage, QStringLiteral("HEX Copied!")));
    EXPECT_TRUE(find(nodes, QAccessible::StaticText, QStringLiteral("#112233")));

    tools.setNotes({});
    nodes = shown("StickyNotesPopoverView", desk.makeStickyNotes(&owner));
    EXPECT_TRUE(find(nodes, QAccessible::Heading, QStringLiteral("Sticky Notes")));
    EXPECT_TRUE(find(nodes, QAccessible::StaticText, QStringLiteral("No notes found. Create one!")));

    CodeSnippetsController &snippets = *desk.makeCodeSnippets(&owner);
    tools.setSnippets({ QVariantMap { { QStringLiteral("title"), QStringLiteral("Alpha") },
        { QStringLiteral("code"), QStringLiteral("a()") },
        { QStringLiteral("language"), QStringLiteral("JS") } } });
    nodes = shown("CodeSnippetsPopoverView", &snippets);
    EXPECT_TRUE(find(nodes, QAccessible::Heading, QStringLiteral("Code Snippets")));
    // Copies the first filtered snippet, identified by its id written without braces.
    snippets.copy(snippets.filteredSnippets().at(0).id.toString(QUuid::WithoutBraces));
    EXPECT_TRUE(find(tree(), QAccessible::AlertMessage, QStringLiteral("Snippet Copied!")));

    // The ruler's size, as it shows it.
    QQmlComponent ruler(&engine);
    // The ruler view takes no controller, so it is built here instead of through make; its fixed
    // 400 by 300 size is what the width and height texts report. The window is still shown from
    // the earlier popover, so reparenting is enough.
    ruler.setData("import Brimlark.Tools\nRulerView { width: 400; height: 300 }\n", QUrl());
    m_view.reset(qobject_cast<QQuickItem *>(ruler.create()));
    ASSERT_TRUE(m_view) << ruler.errorString().toStdString();
    m_view->setParentItem(m_window.contentItem());
    nodes = tree();
    EXPECT_TRUE(find(nodes, QAccessible::StaticText, QStringLiteral("Width 400 px")));
    EXPECT_TRUE(find(nodes, QAccessible::StaticText, QStringLiteral("Height 300 px")));
}

// A field has a name, and text written through the accessibility interface
// reaches the popover's state as typed text does.
TEST_F(ToolsViewsTest, AFieldIsNamedAndTakesTextFromAssistiveTechnology)
{
    QRGeneratorController &qr = *desk.makeQRGenerator(&owner);
    const QList<Node> nodes = shown("QRGeneratorPopoverView", &qr);
    const Node *field = find(nodes, QAccessible::EditableText, QStringLiteral("Type URL or text..."));
    ASSERT_TRUE(field);
    EXPECT_TRUE(find(nodes, QAccessible::StaticText, QStringLiteral("Enter text above to preview QR")));
    field->iface->setText(QAccessible::Value, QStringLiteral("https://example.org"));
    EXPECT_EQ(qr.text(), QStringLiteral("https://example.org"));
    EXPECT_TRUE(find(tree(), QAccessible::Graphic, QStringLiteral("QR code, drag to export")));
}

// The chosen paper colour is the one checked; the others are not.
TEST_F(ToolsViewsTest, TheChosenSwatchIsChecked)
{
    tools.setNotes({ QStringLiteral("one") });
    StickyNotesController &notes = *desk.makeStickyNotes(&owner);
    QList<Node> nodes = shown("StickyNotesPopoverView", &notes);
    // Yellow starts checked because setNotes gives every note the same yellow paper.
    for (const auto &[name, checked] :
        { std::pair { "Yellow", true }, { "Blue", false }, { "Pink", false } }) {
        const Node *swatch = find(nodes, QAccessible::RadioButton, QString::fromLatin1(name));
        ASSERT_TRUE(swatch) << name;
        EXPECT_TRUE(swatch->state.checkable) << name;
        EXPECT_EQ(bool(swatch->state.checked), checked) << name;
    }
    // Picking "#64D2FF" moves the check to Blue; nodes collected before the change are stale, so
    // the tree is walked again.
    notes.pickColor(QStringLiteral("#64D2FF"));
    nodes = tree();
    EXPECT_TRUE(find(nodes, QAccessible::RadioButton, QStringLiteral("Blue"))->state.checked);
    EXPECT_FALSE(find(nodes, QAccessible::RadioButton, QStringLiteral("Yellow"))->state.checked);
}

// Rows kept beyond the list's edge are not in the tree; the rows on screen are.
TEST_F(ToolsViewsTest, OnlyRowsOnScreenAreInTheTree)
{
    // Ten rows, labelled "100 × 100 px" through "1000 × 100 px", more than the 600-pixel-high
    // window has room for.
    QStringList texts;
    for (int i = 1; i <= 10; ++i) {
        texts << QStringLiteral("%1 \u00D7 100 px").arg(i * 100);
    }
    tools.setRecentMeasurements(texts);
    const QList<Node> nodes = shown("MeasurePopoverView", desk.makeMeasurePopover(&owner));
    auto *list = m_view->findChild<QQuickItem *>(QStringLiteral("measurementList"));
    ASSERT_TRUE(list);
    int onScreen = 0;
    for (const QString &text : texts) {
        // onScreen counts rows listed so far, so a row may be listed only if every row before it
        // was, and the listed rows form an unbroken prefix. Example: with rows 1 to 4 listed, an
        // unlisted row 5 leaves onScreen at 4 against 4 + 1 = 5, both sides false, so it passes;
        // if row 6 were listed again, onScreen would be 5 against 6 and the check fails.
        const bool listed = find(nodes, QAccessible::Button, text);
        onScreen += listed;
        // The first rows are on screen, the ones past the edge are not.
        EXPECT_EQ(listed, onScreen == texts.indexOf(text) + 1) << text.toStdString();
    }
    // More than two and fewer than all ten: the list is clipped at its edge, neither empty nor
    // fully listed.
    EXPECT_GT(onScreen, 2);
    EXPECT_LT(onScreen, texts.size());
    EXPECT_TRUE(find(nodes, QAccessible::Heading, QStringLiteral("Measure Ruler")));
}

// The screen ruler, as the program opens it, by keys alone: its close button
// has the keyboard as it opens, Tab keeps it there, and Escape closes the ruler.
TEST_F(ToolsViewsTest, TheRulerWorksByKeyboard)
{
    // Separate settings, centre, workspaces and storage from the fixture's, so overStorage can
    // make a ruler manager whose window the test expects to be a QuickRulerWindow rather than a
    // fake.
    Defaults defaults;
    NotificationCenter center;
    WorkspaceManager workspaces(defaults, center);
    WorkspaceStorage storage(defaults, workspaces, center);
    std::unique_ptr<RulerManager> manager = RulerManager::overStorage(storage);
    // Runs once with no Tab and once with one, reopening the ruler each time, so Escape is checked
    // both right after opening and after a Tab.
    for (const int tabs : { 0, 1 }) {
        manager->showRuler();
        auto *window = dynamic_cast<QuickRulerWindow *>(manager->window());
        ASSERT_TRUE(window && QTest::qWaitForWindowActive(window)) << tabs;
        // The pass with i = 0 checks focus as the window opens; each later pass presses Tab first
        // and expects focus to stay on the close button.
        for (int i = 0; i <= tabs; ++i) {
            if (i > 0) {
                QTest::keyClick(window, Qt::Key_Tab);
            }
            QAccessibleInterface *focused = QAccessible::queryAccessibleInterface(window)->focusChild();
            ASSERT_TRUE(focused);
            EXPECT_EQ(focused->role(), QAccessible::Button);
            EXPECT_EQ(focused->text(QAccessible::Name), QStringLiteral("Close Ruler"));
            EXPECT_TRUE(focused->state().focused);
        }
        QTest::keyClick(window, Qt::Key_Escape);
        // Closing may finish later, so the check waits for the ruler to stop showing instead of
        // reading the state at once.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !manager->isRulerShowing(); })) << tabs;
    }
}

} // namespace
