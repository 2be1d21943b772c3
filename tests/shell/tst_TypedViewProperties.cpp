/*
 * Checks that QML views and controllers accept a property value of the type they expect and refuse
 * a value of any other type. A table of cases pairs each source (a qrc view URL or inline QML text
 * making a registered controller) with one property, an accepted value and a refused value. Each
 * source is compiled once in an engine prepared as the program prepares its own, then created
 * twice with initial properties. The objects handed over come from a GridFixture, plus uninstaller
 * services built from a manual scheduler, a disk-access stub and a scanner factory that yields
 * null.
 */
#include "GridFixture.h"
#include "platform/base/DiskAccess.h"
#include "shell/BrimlarkApp.h"
#include "uninstaller/AppUninstallerScanner.h"
#include "uninstaller/views/UninstallerServices.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>

#include <memory>

using namespace brimlark;

namespace {

// A DiskAccess that reports no access and opens nothing, so uninstaller services can be built
// here.
class NoDiskAccess : public DiskAccess
{
public:
    bool hasAccess() override { return false; }
    void openSystemSettings() override { }
};

// What the program hands its views and controllers: the right object or
// value is taken; one of another type is refused where it is handed over,
// with an error naming the property, and the property stays empty instead of
// holding something the view cannot use.
TEST(TypedViewPropertiesTest, AViewTakesTheObjectOfItsTypeAndRefusesAnyOther)
{
    test::GridFixture f;
    f.publish(QStringList { u"Alpha"_qs });
    const QVariant alpha = f.appNamed(u"Alpha"_qs);
    const QVariant work = f.makeFolder(u"Work"_qs);
    const QVariant aWorkspace = QVariant::fromValue(WorkspaceManager::defaultWorkspace());
    const QVariantMap withViewModel { { u"viewModel"_qs, QVariant::fromValue(&f.vm()) } };
    ManualScheduler scheduler;
    NoDiskAccess access;
    UninstallerServices services(
        { .scheduler = scheduler, .diskAccess = &access, .makeScanner = [] { return nullptr; } });
    // A plain QObject of no view-model type, handed where any unrelated object will do.
    QObject stranger;

    struct Case
    {
        QString source; // a view's URL, or QML text making a controller
        const char *property;
        // Cases with an invalid right value check only the refusal.
        QVariant right; // null: only the refusal is checked
        QVariant wrong;
        QVariantMap with = {}; // the view's other required properties
    };
    // Both values and read-back properties go through this lambda, so every object ends up as a
    // QVariant of QObject* whatever pointer type it started as, and compares equal by pointer; a
    // null pointer becomes an invalid QVariant.
    const auto object = [](QObject *o) { return o ? QVariant::fromValue(o) : QVariant(); };
    const QList<Case> cases {
        { u"qrc:/Brimlark/Grid/AppGridView.qml"_qs, "viewModel", object(&f.vm()), object(&f.workspaces) },
        { u"qrc:/Brimlark/Grid/GridToolbar.qml"_qs, "viewModel", object(&f.vm()), object(&stranger) },
        { u"qrc:/Brimlark/Sidebar/SidebarView.qml"_qs, "viewModel", object(&f.vm()), object(&f.workspaces) },
        { u"qrc:/Brimlark/Sidebar/SidebarView.qml"_qs, "workspaceManager", object(&f.workspaces),
            object(&f.vm()) },
        { u"qrc:/Brimlark/Uninstaller/AppUninstallerView.qml"_qs, "services", object(&services),
            object(&f.vm()) },
        { u"qrc:/Brimlark/Shell/UninstallerSheet.qml"_qs, "uninstallerServices", object(&services),
            object(&stranger) },
        { u"qrc:/Brimlark/Shell/ContentView.qml"_qs, "deskTools", QVariant(), object(&f.vm()) },
        { u"qrc:/Brimlark/Tools/RulerView.qml"_qs, "host", QVariant(), object(&stranger) },
        { u"import Brimlark.Grid\nAppGridController {}"_qs, "viewModel", object(&f.vm()),
            object(&f.workspaces) },
        { u"import Brimlark.Sidebar\nSidebarController {}"_qs, "workspaceManager", object(&f.workspaces),
            object(&f.vm()) },
        { u"qrc:/Brimlark/Grid/AppPickerView.qml"_qs, "folder", work, alpha, withViewModel },
        { u"qrc:/Brimlark/Grid/CategoryCardView.qml"_qs, "folder", work, alpha, withViewModel },
        { u"import Brimlark.Grid\nAppTileController {}"_qs, "app", alpha, work },
        { u"qrc:/Brimlark/Uninstaller/AppUninstallerView.qml"_qs, "app", QVariant(), work },
        { u"qrc:/Brimlark/Sidebar/FolderIconPickerPopoverView.qml"_qs, "folder", work, aWorkspace },
        { u"qrc:/Brimlark/Sidebar/FolderColorPickerPopoverView.qml"_qs, "folder", work, aWorkspace },
        { u"import Brimlark.Sidebar\nFolderIconPicker {}"_qs, "folder", work, aWorkspace },
    };

    QQmlEngine engine;
    BrimlarkApp::prepareEngine(engine);
    for (const Case &c : cases) {
        SCOPED_TRACE((c.source + u' ' + QString::fromLatin1(c.property)).toStdString());
        QQmlComponent component(&engine);
        // Sources starting with qrc: are loaded from the resource; anything else is QML text
        // compiled with an empty base URL, for controllers that exist only as registered types.
        if (c.source.startsWith(u"qrc:")) {
            component.loadUrl(QUrl(c.source));
        } else {
            component.setData(c.source.toUtf8(), QUrl());
        }
        // The check runs straight after loading, so it relies on qrc and inline data being
        // compiled synchronously.
        ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
        // Starts from the case's other required properties and adds the one under test; the
        // unique_ptr destroys each instance at the end of its check.
        auto made = [&](const QVariant &handed) {
            QVariantMap properties = c.with;
            properties.insert(QString::fromLatin1(c.property), handed);
            return std::unique_ptr<QObject>(component.createWithInitialProperties(properties));
        };
        // The object-or-value decision comes from the wrong value's type; non-object values such
        // as work and alpha are compared exactly as the property returns them.
        const bool isObject = c.wrong.metaType().flags().testFlag(QMetaType::PointerToQObject);
        // An object property is compared by the object it holds.
        const auto held = [&](const QObject &made) {
            const QVariant value = made.property(c.property);
            return isObject ? object(value.value<QObject *>()) : value;
        };
        if (c.right.isValid()) {
            const std::unique_ptr<QObject> taken = made(c.right);
            ASSERT_NE(taken, nullptr) << component.errorString().toStdString();
            EXPECT_EQ(held(*taken), c.right);
            EXPECT_TRUE(component.errors().isEmpty()) << component.errorString().toStdString();
        }
        // The component is reused across both creations, so the checks rely on its errors
        // reflecting only the latest creation: empty after the right value, naming the property
        // after the wrong one.
        const std::unique_ptr<QObject> refused = made(c.wrong);
        EXPECT_THAT(component.errorString().toStdString(), testing::HasSubstr(c.property));
        // A refused value still yields an instance: the refusal is reported as an error, not as a
        // failed creation.
        ASSERT_NE(refused, nullptr);
        // For an object property the expected value is invalid (a null object passed through
        // object()); for any other it is a default value of the property's own type, not the value
        // handed in.
        EXPECT_EQ(held(*refused), isObject ? QVariant() : QVariant(refused->property(c.property).metaType()))
            << "holds what it was handed";
    }
}

} // namespace
