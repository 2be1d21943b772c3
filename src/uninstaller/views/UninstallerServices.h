#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

namespace brimlark {

class AppUninstallerScanner;
class DiskAccess;
class Scheduler;

// What every uninstall sheet needs from the application: a fresh scanner per
// sheet, the access probe and the main-thread scheduler its poll runs on.
// Built once by the composition root and handed to the sheet's view by
// whoever composes the window.
class UninstallerServices : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The program makes the uninstaller's services")
public:
    using ScannerFactory = std::function<std::unique_ptr<AppUninstallerScanner>()>;

    // What the services are made over, wired here for the program and the
    // test fixtures alike. Left out, the access probe and the scanners are
    // the real ones: access is granted when every Library folder the
    // residual scan reads can be listed, and a scanner reads the account's
    // home and the system root and removes through the user's Trash and the
    // root helper. Tests pass fakes; what is passed in must outlive the
    // services.
    struct Parts
    {
        Scheduler &scheduler;
        DiskAccess *diskAccess = nullptr;
        ScannerFactory makeScanner = {};
    };

    explicit UninstallerServices(Parts parts, QObject *parent = nullptr);
    ~UninstallerServices() override;

private:
    // The probe the services made themselves, before what refers to it.
    std::unique_ptr<DiskAccess> m_ownDiskAccess;

public:
    const ScannerFactory makeScanner;
    DiskAccess &diskAccess;
    Scheduler &scheduler;
};

} // namespace brimlark
