/*
 * Loads shared QML view components into a window through an engine set up by
 * BrimlarkApp::prepareEngine, and checks their behaviour. The text field test follows a two-way
 * text binding, a focus request that is carried out a turn later, and the report when editing
 * ends. The helpers test checks colour parsing, symbol lookup and drawing, material blending
 * against an explicit backdrop, and accessibility. It also checks how InputOrigin tracks whether
 * the last input came from the mouse or the keyboard.
 */
#include "shell/BrimlarkApp.h"
#include "support/QmlTest.h"
#include "views/InputOrigin.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <memory>

using namespace brimlark;

namespace {

// The shared view helpers in a window of their own.
class ViewHelpersTest : public test::QmlTest
{
protected:
    // Prepares the engine before compiling each host. On failure the component's errors go to
    // m_warnings and a null object is returned, so the caller's ASSERT_TRUE stops the test. The
    // caller owns the returned root object.
    std::unique_ptr<QObject> create(const QByteArray &qml)
    {
        BrimlarkApp::prepareEngine(m_engine);
        QQmlComponent component(&m_engine);
        component.setData(qml, QUrl(u"qrc:/tests/Host.qml"_qs));
        std::unique_ptr<QObject> object(component.create());
        if (!object) {
            m_warnings.append(component.errorString());
        }
        return object;
    }

    QQmlEngine m_engine;
};

// The text field's text and focus are bound to window properties: typing writes query back,
// focusEnded clears wantFocus and counts each end in ended, and a second plain field gives
// somewhere for the focus to move.
const QByteArray s_fieldHost = R"(
import QtQuick
import QtQuick.Controls
import Brimlark.Views

Window {
    width: 400; height: 200; visible: true
    property string query: "start"
    property bool wantFocus: false
    property int ended: 0
    property alias field: field
    property alias other: other
    Column {
        CustomTextField {
            id: field
            width: 300
            placeholder: "Search apps..."
            text: query
            onTextEdited: query = text
            isFocused: wantFocus
            onFocusEnded: { wantFocus = false; ended++ }
        }
        TextField { id: other; width: 300 }
    }
}
)";

TEST_F(ViewHelpersTest, CustomTextFieldFollowsItsBindings)
{
    std::unique_ptr<QObject> host = create(s_fieldHost);
    ASSERT_TRUE(host);
    auto *window = qobject_cast<QQuickWindow *>(host.get());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    window->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    auto *field = host->property("field").value<QQuickItem *>();
    auto *other = host->property("other").value<QQuickItem *>();
    ASSERT_TRUE(field && other);
    // The initial text comes from query, and the placeholder is exposed both as placeholderText
    // and as the accessible name.
    EXPECT_EQ(field->property("text").toString(), u"start"_qs);
    EXPECT_EQ(field->property("placeholderText").toString(), u"Search apps..."_qs);
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(field);
    ASSERT_TRUE(accessible);
    EXPECT_EQ(accessible->text(QAccessible::Name), u"Search apps..."_qs);

    // A change made elsewhere (a clear button) reaches the field.
    host->setProperty("query", QString());
    EXPECT_EQ(field->property("text").toString(), QString());

    // A focus request is carried out on a later turn.
    host->setProperty("wantFocus", true);
    // Not yet focused right after the request, since focus is granted on a later event loop turn.
    EXPECT_FALSE(field->hasActiveFocus());
    ASSERT_TRUE(test::waitUntil([&] { return field->hasActiveFocus(); }));

    // Typing writes back at every keystroke.
    QTest::keyClick(window, Qt::Key_A);
    // query is updated after each key, not only when editing ends.
    EXPECT_EQ(host->property("query").toString(), u"a"_qs);
    QTest::keyClick(window, Qt::Key_B);
    EXPECT_EQ(host->property("query").toString(), u"ab"_qs);

    // Editing ends when the focus goes elsewhere; reported a turn later.
    other->forceActiveFocus();
    // Still true immediately after focus moves; the reset is reported a turn later.
    EXPECT_TRUE(host->property("wantFocus").toBool());
    ASSERT_TRUE(test::waitUntil([&] { return !host->property("wantFocus").toBool(); }));
    EXPECT_EQ(host->property("ended").toInt(), 1);
    EXPECT_FALSE(field->hasActiveFocus());

    // Clearing the request never takes the focus away.
    host->setProperty("wantFocus", true);
    ASSERT_TRUE(test::waitUntil([&] { return field->hasActiveFocus(); }));
    // processEvents gives any deferred reaction its turn before focus is checked.
    host->setProperty("wantFocus", false);
    QCoreApplication::processEvents();
    EXPECT_TRUE(field->hasActiveFocus());
}

// Eighteen cells hold nine materials under a light palette and then a dark one, including a
// material name that does not exist. In each cell, a view blended within the window sits above one
// drawn over an explicit white backdrop, which matches the window colour.
const QByteArray s_helpersHost = R"(
import QtQuick
import QtQuick.Controls
import Brimlark.Views

Window {
    width: 300; height: 200; visible: true
    color: "white"
    property alias known: known
    property alias unknown: unknown
    // Each material in both appearances, blended over the window and below
    // that drawn over the window's colour given as its backdrop.
    Repeater {
        model: 18
        Item {
            x: (index % 9) * 10; y: Math.floor(index / 9) * 130
            palette.window: index < 9 ? "#ECECEC" : "#232323"
            readonly property string material: ["sidebar", "headerView", "hudWindow", "popover", "menu",
                "underWindowBackground", "contentBackground", "windowBackground", "noSuchMaterial"][index % 9]
            VisualEffectView { material: parent.material; blendingMode: "withinWindow"; width: 10; height: 10 }
            VisualEffectView { material: parent.material; backdrop: "white"; y: 10; width: 10; height: 10 }
        }
    }
    SymbolImage { id: known; name: "star.fill"; color: "#FF0000"; size: 40; x: 0; y: 20 }
    SymbolImage { id: unknown; name: "no.such.symbol"; x: 50; y: 20 }
    ScrollView {
        x: 100; y: 20; width: 100; height: 100
        ScrollBar.vertical: ThinScrollBar {}
        ScrollBar.horizontal: ThinScrollBar {}
        Rectangle { implicitWidth: 300; implicitHeight: 600; color: "lightgray" }
    }
    property color parsed: Colors.hex("#007AFF")
    property bool exists: Symbols.exists("folder.fill")
    property bool missing: Symbols.exists("nope")
    property alias button: button
    property alias password: password
    Rectangle {
        id: button
        x: 210; width: 60; height: 20
        enabled: false
        readonly property bool reportsEnabledState: true
        Accessible.role: Accessible.Button
        Accessible.name: "Remove"
    }
    TextInput {
        id: password
        x: 210; y: 40; width: 80; height: 20
        echoMode: TextInput.Password
        text: "secret"
        readonly property bool servesMaskedText: true
        Accessible.role: Accessible.EditableText
    }
}
)";

// No view or controller installs what the views rely on in the process: the
// engine's set-up does. Without it a disabled button is described as
// enabled, a password is served in clear and a menu opened by a key starts
// as if clicked.
TEST_F(ViewHelpersTest, HelpersLoadAndDrawWithTheEnginesViewHooks)
{
    std::unique_ptr<QObject> host = create(s_helpersHost);
    ASSERT_TRUE(host);
    auto *window = qobject_cast<QQuickWindow *>(host.get());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));

    // "#007AFF" parses to red 0, green 122, blue 255.
    EXPECT_EQ(host->property("parsed").value<QColor>(), QColor(0, 122, 255));
    EXPECT_TRUE(host->property("exists").toBool());
    EXPECT_FALSE(host->property("missing").toBool());

    auto *known = host->property("known").value<QQuickItem *>();
    auto *unknown = host->property("unknown").value<QQuickItem *>();
    EXPECT_TRUE(known->property("available").toBool());
    EXPECT_FALSE(unknown->property("available").toBool());
    // The known symbol takes its size of 40. The unknown symbol has no size set and reports 16.
    EXPECT_EQ(known->implicitWidth(), 40);
    EXPECT_EQ(unknown->implicitWidth(), 16);

    const QImage frame = window->grabWindow();
    ASSERT_FALSE(frame.isNull());
    const qreal dpr = frame.devicePixelRatio();
    // Point (20, 42) lies near the centre of the 40-pixel red symbol placed at (0, 20), scaled to
    // device pixels.
    const QColor centre = frame.pixelColor(QPoint(20, 42) * dpr);
    EXPECT_GT(centre.red(), 200);
    EXPECT_LT(centre.green(), 60);
    EXPECT_LT(centre.blue(), 60);
    // The first row of cells is at y 0 and the second at y 130. The cell centre at (x+5, y+5) is
    // compared with the point 10 pixels below it.
    for (int i = 0; i < 18; ++i) {
        const QPoint at((i % 9) * 10 + 5, i / 9 * 130 + 5);
        const QColor blended = frame.pixelColor(at * dpr),
                     opaque = frame.pixelColor((at + QPoint(0, 10)) * dpr);
        // A summed channel difference of at most 1 means blending within the window draws the same
        // as drawing over the given backdrop.
        EXPECT_LE(std::abs(blended.red() - opaque.red()) + std::abs(blended.green() - opaque.green())
                + std::abs(blended.blue() - opaque.blue()),
            1)
            << i;
    }

    QAccessibleInterface *button
        = QAccessible::queryAccessibleInterface(host->property("button").value<QQuickItem *>());
    ASSERT_TRUE(button);
    // The disabled button must be reported as disabled to accessibility.
    EXPECT_TRUE(button->state().disabled);
    auto *passwordItem = host->property("password").value<QQuickItem *>();
    QAccessibleInterface *password = QAccessible::queryAccessibleInterface(passwordItem);
    ASSERT_TRUE(password);
    // The password's accessible value is the masked displayText, never the real text.
    EXPECT_EQ(password->text(QAccessible::Value), passwordItem->property("displayText").toString());
    EXPECT_NE(password->text(QAccessible::Value), u"secret"_qs);

    // Clicks an empty spot below the other items. The Shift press in between switches InputOrigin
    // to keyboard, and the next click switches it back.
    QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(250, 180));
    EXPECT_FALSE(InputOrigin::lastWasKeyboard());
    QTest::keyClick(window, Qt::Key_Shift);
    EXPECT_TRUE(InputOrigin::lastWasKeyboard());
    QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(250, 180));
    EXPECT_FALSE(InputOrigin::lastWasKeyboard());
}

} // namespace
