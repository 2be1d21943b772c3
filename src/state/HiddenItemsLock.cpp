/*
 * Guards the hidden items behind a password and, where the hardware allows, Touch ID. Hashing and
 * checking run on a thread pool, given in the services or owned here, and their results come back
 * through onContextLater on a later turn of this object's thread. m_isPasswordBusy keeps a second
 * password operation from starting while one is in flight. A check compares the epoch it started
 * in with the current one, and locking, storing a new password or disabling calls
 * endPasswordEpoch(). State changes are grouped in ChangeBatch scopes, and announce() maps the
 * touched flags to their signals and changed().
 */
#include "state/HiddenItemsLock.h"

#include "platform/core/Biometrics.h"
#include "state/HiddenItemsPassword.h"

#include <QCoreApplication>
#include <QFuture>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <utility>

namespace brimlark {

namespace {

// The reasons shown in the platform's prompt, then the texts reported when Touch ID or saving
// fails.
const QString unlockReason = QStringLiteral("Unlock Hidden Items");
const QString registerReason = QStringLiteral("Authenticate with Touch ID to register new security password");
const QString resetReason = QStringLiteral("Authenticate to Reset Password");
const QString disableReason = QStringLiteral("Authenticate to disable password lock");

const QString setupFailed = QStringLiteral("Touch ID setup failed");
const QString resetFailed = QStringLiteral("Touch ID Authentication failed");
const QString disableFailed = QStringLiteral("Touch ID verification failed");
const QString notAvailable = QStringLiteral("Touch ID is not available on this device");
const QString passwordNotSaved = QStringLiteral("The password could not be saved");

// A result of the password pool comes back on a later turn of the context's
// thread, never inside the call that started the work: a continuation given
// a context runs at once when the work is already done as it is attached,
// and the caller would then hear the outcome before the operation returned.
// It runs on the pool's thread before the work counts as done, so waiting
// for the pool also waits for the hand-over.
template <typename T, typename F> void onContextLater(QFuture<T> future, QObject *context, F onResult)
{
    future.then(QtFuture::Launch::Sync,
        [context = QPointer<QObject>(context), onResult = std::move(onResult)](T value) mutable {
            // The context is checked when the work ends; if it is destroyed by then, the result is
            // dropped and onResult never runs.
            if (QObject *target = context.data()) {
                QMetaObject::invokeMethod(
                    target,
                    [onResult = std::move(onResult), value = std::move(value)]() mutable {
                        onResult(std::move(value));
                    },
                    Qt::QueuedConnection);
            }
        });
}

} // namespace

// services.biometrics and services.defaults are dereferenced here and must be non-null; without a
// passwordPool the lock makes its own, and m_passwordPool names whichever one is used.
HiddenItemsLock::HiddenItemsLock(Services services, QObject *parent)
    : QObject(parent)
    , m_biometrics(*services.biometrics)
    , m_password(std::make_shared<HiddenItemsPassword>(*services.defaults, services.passwordLimits))
    , m_ownPasswordPool(services.passwordPool ? nullptr : std::make_unique<QThreadPool>())
    , m_passwordPool(services.passwordPool ? services.passwordPool : m_ownPasswordPool.get())
{
    // A password left in clear text by an earlier build is hashed now, off
    // the GUI thread; if that fails it stays as it was and still unlocks.
    const std::string stored = m_password->storedValue();
    // An empty value means no password is set, and a value already in hash form needs nothing.
    if (!stored.empty() && !PasswordHashing::isHash(stored)) {
        const auto limits = m_password->limits();
        onContextLater(
            QtConcurrent::run(m_passwordPool,
                [stored, limits] { return PasswordHashing::hash(QString::fromStdString(stored), limits); }),
            this, [this, stored](std::optional<std::string> hash) {
                // Only if nothing replaced the old value meanwhile.
                if (hash && m_password->storedValue() == stored) {
                    m_password->storeHash(*hash);
                }
            });
    }
}

HiddenItemsLock::~HiddenItemsLock()
{
    // Hashing still running finishes before the state it reads goes.
    m_passwordPool->waitForDone();
}

void HiddenItemsLock::announce(unsigned touched)
{
    ChangeBatch::emitTouched(*this, touched,
        {
            { Unlocked, &HiddenItemsLock::isUnlockedChanged },
            { Security, &HiddenItemsLock::securityChanged },
            { PasswordBusy, &HiddenItemsLock::isPasswordBusyChanged },
            { ContentShown, &HiddenItemsLock::contentShownChanged },
        },
        &HiddenItemsLock::changed);
}

// The epoch ends before the equality test, so asking to lock an already locked state still voids a
// running check.
void HiddenItemsLock::setUnlocked(bool unlocked)
{
    if (!unlocked) {
        // A check still running must not unlock what was just locked.
        endPasswordEpoch();
    }
    if (m_isUnlocked == unlocked) {
        return;
    }
    const ChangeBatch::Scope operation(m_changes);
    m_isUnlocked = unlocked;
    touch(Unlocked);
}

bool HiddenItemsLock::isSecurityPasswordSet() const
{
    return m_password->isSet();
}

bool HiddenItemsLock::isTouchIDEnabled() const
{
    return m_password->useTouchID();
}

bool HiddenItemsLock::isTouchIDHardwareAvailable() const
{
    // Asked of the platform on each call; nothing is cached.
    return m_biometrics.canEvaluatePolicy().canEvaluate;
}

void HiddenItemsLock::setPasswordBusy(bool busy)
{
    if (m_isPasswordBusy == busy) {
        return;
    }
    const ChangeBatch::Scope operation(m_changes);
    m_isPasswordBusy = busy;
    touch(PasswordBusy);
}

bool HiddenItemsLock::checkPassword(const QString &password, CheckCompletion completion)
{
    // False means nothing was started and completion will not be called; true means completion is
    // called later with the outcome.
    if (m_isPasswordBusy) {
        return false;
    }
    setPasswordBusy(true);
    // The stored value and the epoch are captured now, so the worker never touches m_password and
    // its answer can be judged against what changed meanwhile.
    const std::string stored = m_password->storedValue();
    const quint64 epoch = m_passwordEpoch;
    onContextLater(QtConcurrent::run(m_passwordPool,
                       [stored, password] { return HiddenItemsPassword::matchesValue(stored, password); }),
        this, [this, epoch, completion](bool matched) {
            {
                const ChangeBatch::Scope operation(m_changes);
                // Busy is cleared and the unlock made in one scope, so both changes belong to the
                // same batch.
                setPasswordBusy(false);
                // Locked again, or the password changed, while the check ran.
                matched = matched && epoch == m_passwordEpoch;
                if (matched) {
                    setUnlocked(true);
                }
            }
            // completion is called outside the scope, once the busy and unlocked changes have been
            // made.
            if (completion) {
                completion(matched);
            }
        });
    return true;
}

void HiddenItemsLock::authenticate(const QString &reason, Reply reply, std::function<void(bool)> ifGone)
{
    QPointer<HiddenItemsLock> self(this);
    m_biometrics.evaluatePolicy(reason,
        [self, reply = std::move(reply), ifGone = std::move(ifGone)](
            bool success, std::optional<QString> error) {
            // The platform may answer on a thread of its own.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [self, reply, ifGone, success, error] {
                    // If the lock is destroyed before the platform answers, ifGone gets the
                    // outcome in place of reply, so reply may capture this.
                    if (!self) {
                        if (ifGone) {
                            ifGone(success);
                        }
                        return;
                    }
                    reply(success, error);
                    // Emitted after every answer, success or failure.
                    emit self->windowActivationRequested();
                },
                Qt::QueuedConnection);
        });
}

void HiddenItemsLock::tryTouchID()
{
    // Without usable biometrics nothing happens, and there is no callback to report it.
    if (!m_biometrics.canEvaluatePolicy().canEvaluate) {
        return;
    }
    // A failure leaves the lock as it is; the error text is ignored.
    authenticate(unlockReason, [this](bool success, std::optional<QString>) {
        if (success) {
            setUnlocked(true);
        }
    });
}

void HiddenItemsLock::storeNewPassword(const QString &password, bool useTouchID, Completion completion)
{
    // Busy is set without being checked: setSecurityPassword checks it before either path that
    // leads here.
    setPasswordBusy(true);
    const auto limits = m_password->limits();
    onContextLater(QtConcurrent::run(m_passwordPool,
                       [password, limits] { return PasswordHashing::hash(password, limits); }),
        this, [this, useTouchID, completion](std::optional<std::string> hash) {
            bool ok = false;
            {
                const ChangeBatch::Scope operation(m_changes);
                setPasswordBusy(false);
                // A hash that failed or could not be stored leaves the old password, the Touch ID
                // setting and the lock state as they were, and completion gets passwordNotSaved.
                ok = hash && m_password->storeHash(*hash);
                if (ok) {
                    endPasswordEpoch();
                    m_password->setUseTouchID(useTouchID);
                    setUnlocked(true);
                    touch(Security);
                }
            }
            if (completion) {
                completion(ok, ok ? std::nullopt : std::optional<QString>(passwordNotSaved));
            }
        });
}

bool HiddenItemsLock::setSecurityPassword(const QString &password, bool useTouchID, Completion completion)
{
    if (m_isPasswordBusy) {
        return false;
    }
    if (!m_biometrics.canEvaluatePolicy().canEvaluate) {
        storeNewPassword(password, useTouchID, std::move(completion));
        return true;
    }
    // Whatever the preference says, a machine with Touch ID confirms first;
    // the form stays busy while the prompt is up.
    setPasswordBusy(true);
    // A shared handle to the store outlives the lock, for the ifGone path below.
    std::shared_ptr<HiddenItemsPassword> store = m_password;
    authenticate(
        registerReason,
        [this, password, useTouchID, completion](bool success, std::optional<QString> error) {
            // Cleared for either outcome; on success storeNewPassword sets it again at once.
            setPasswordBusy(false);
            if (!success) {
                if (completion) {
                    // The platform's error text, when there is one, is reported in place of
                    // setupFailed.
                    completion(false, error.value_or(setupFailed));
                }
                return;
            }
            storeNewPassword(password, useTouchID, completion);
        },
        [store, password, useTouchID](bool success) {
            if (!success) {
                return;
            }
            // The settings are written even with the lock gone.
            QtConcurrent::run([store, password] {
                return PasswordHashing::hash(password, store->limits());
            }).then(QCoreApplication::instance(), [store, useTouchID](std::optional<std::string> hash) {
                if (hash && store->storeHash(*hash)) {
                    store->setUseTouchID(useTouchID);
                }
            });
        });
    return true;
}

void HiddenItemsLock::resetPasswordUsingTouchID(Completion completion)
{
    // The capability's own error text, when it has one, is reported in place of notAvailable.
    const auto capability = m_biometrics.canEvaluatePolicy();
    if (!capability.canEvaluate) {
        if (completion) {
            completion(false, capability.errorDescription.value_or(notAvailable));
        }
        return;
    }
    disableAfterTouchID(resetReason, resetFailed, std::move(completion));
}

void HiddenItemsLock::disableSecurityWithTouchID(Completion completion)
{
    // Without biometrics, disabling goes ahead unconfirmed and reports success.
    if (!m_biometrics.canEvaluatePolicy().canEvaluate) {
        disableSecurity();
        if (completion) {
            completion(true, std::nullopt);
        }
        return;
    }
    disableAfterTouchID(disableReason, disableFailed, std::move(completion));
}

void HiddenItemsLock::disableAfterTouchID(
    const QString &reason, const QString &failure, Completion completion)
{
    // Reset and disable do the same thing after a successful prompt: the password is removed,
    // Touch ID is turned off and the lock closes.
    authenticate(reason, [this, failure, completion](bool success, std::optional<QString> error) {
        if (success) {
            disableSecurity();
            if (completion) {
                completion(true, std::nullopt);
            }
        } else if (completion) {
            completion(false, error.value_or(failure));
        }
    });
}

void HiddenItemsLock::disableSecurity()
{
    // Removing the password, turning Touch ID off and locking share one scope, so they form a
    // single batch of changes.
    const ChangeBatch::Scope operation(m_changes);
    endPasswordEpoch();
    m_password->remove();
    m_password->setUseTouchID(false);
    setUnlocked(false);
    touch(Security);
}

} // namespace brimlark
