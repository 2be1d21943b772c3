/*
 * Tests a lock that hides items behind a password and an optional biometric check. It covers the
 * order of the lock's notify signals, how the password is stored as a hash in Defaults, the
 * replies from ThreadedBiometrics that arrive later on the main thread, and hashing that runs on a
 * thread pool while the GUI thread keeps turning. Each test builds its lock through the fixture,
 * which wires the lock to the fixture's own Defaults and biometrics objects and uses the minimum
 * hashing limits.
 */
#include "state/HiddenItemsLock.h"

#include "platform/base/Defaults.h"
#include "platform/core/Biometrics.h"
#include "state/HiddenItemsPassword.h"

#include "TestSupport.h"
#include "support/LockOutcome.h"
#include "support/ThreadedBiometrics.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QSemaphore>
#include <QSignalSpy>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <mutex>
#include <string>
#include <thread>

using namespace brimlark;
using test::check;
using test::Outcome;
using test::setPassword;
using test::ThreadedBiometrics;
using ::testing::IsEmpty;

namespace {

class HiddenItemsLockTest : public ::testing::Test
{
protected:
    // Builds the dependencies that every lock in these tests shares: pointers into the fixture's
    // members plus the minimum hashing limits. Tests that need a pool or a different store copy
    // this result and change single fields.
    HiddenItemsLock::Services services()
    {
        HiddenItemsLock::Services s;
        s.defaults = &defaults;
        s.biometrics = &biometrics;
        s.passwordLimits = PasswordHashing::Limits::minimum();
        return s;
    }
    // Replaces any earlier lock. The fixture owns it so that a test can destroy it early with
    // lock.reset() while a biometric reply is still pending.
    HiddenItemsLock &makeLock()
    {
        lock = std::make_unique<HiddenItemsLock>(services());
        return *lock;
    }

    test::TemporaryRoots roots;
    Defaults defaults;
    ThreadedBiometrics biometrics;
    // Declared last, so it is destroyed first, before the defaults and biometrics objects it
    // points into.
    std::unique_ptr<HiddenItemsLock> lock;
};

} // namespace

TEST_F(HiddenItemsLockTest, EachOperationIsOneChangeAfterItsNotifySignals)
{
    auto &v = makeLock();
    std::vector<std::string> order;
    // Each call returns a slot that appends its own name. The resulting order shows which notify
    // signals fired and that changed came after them.
    const auto record = [&order](const char *name) { return [&order, name] { order.push_back(name); }; };
    QObject::connect(&v, &HiddenItemsLock::isUnlockedChanged, &v, record("unlocked"));
    QObject::connect(&v, &HiddenItemsLock::securityChanged, &v, record("security"));
    QObject::connect(&v, &HiddenItemsLock::isPasswordBusyChanged, &v, record("busy"));
    QObject::connect(&v, &HiddenItemsLock::contentShownChanged, &v, record("shown"));
    QObject::connect(&v, &HiddenItemsLock::changed, &v, record("changed"));
    const struct
    {
        const char *what;
        std::function<void()> act;
        std::vector<std::string> expected;
    } rows[] = {
        { "unlock", [&] { v.setUnlocked(true); }, { "unlocked", "changed" } },
        { "unlock again", [&] { v.setUnlocked(true); }, {} },
        { "lock", [&] { v.lock(); }, { "unlocked", "changed" } },
        { "lock again", [&] { v.lock(); }, {} },
        { "disable while locked", [&] { v.disableSecurity(); }, { "security", "changed" } },
        { "disable while unlocked",
            [&] {
                // Unlocking first puts the lock in the state this row needs; clearing order
                // afterwards keeps only the signals from disableSecurity.
                v.setUnlocked(true);
                order.clear();
                v.disableSecurity();
            },
            { "unlocked", "security", "changed" } },
    };
    // Repeating an action that changes nothing, such as unlocking twice or locking twice, must
    // emit no signal at all.
    for (const auto &row : rows) {
        order.clear();
        row.act();
        EXPECT_EQ(order, row.expected) << row.what;
    }

    // Storing a password ends being busy, unlocks and stores as one change.
    order.clear();
    Outcome outcome;
    // Acceptance returns true at once. Only the busy flag changes synchronously; unlocking and
    // storing wait until the hashing finishes.
    ASSERT_TRUE(v.setSecurityPassword(QStringLiteral("pw"), false, outcome.completion()));
    EXPECT_EQ(order, (std::vector<std::string> { "busy", "changed" }));
    order.clear();
    ASSERT_TRUE(test::waitUntil([&] { return outcome.calls == 1; }));
    // When the hash completes, all four notify signals fire, followed by a single changed signal.
    EXPECT_EQ(order, (std::vector<std::string> { "unlocked", "security", "busy", "shown", "changed" }));
    EXPECT_TRUE(v.contentShown());

    // With a password set, the content shows exactly while unlocked.
    const struct
    {
        const char *what;
        std::function<void()> act;
        std::vector<std::string> expected;
        // Whether contentShown() must be true after the row's action runs.
        bool shown;
    } shownRows[] = {
        { "lock", [&] { v.lock(); }, { "unlocked", "shown", "changed" }, false },
        { "unlock", [&] { v.setUnlocked(true); }, { "unlocked", "shown", "changed" }, true },
        { "disable", [&] { v.disableSecurity(); }, { "unlocked", "security", "shown", "changed" }, false },
        // Unlocked without a password: still nothing to show.
        { "unlock without a password", [&] { v.setUnlocked(true); }, { "unlocked", "changed" }, false },
    };
    for (const auto &row : shownRows) {
        order.clear();
        row.act();
        EXPECT_EQ(order, row.expected) << row.what;
        EXPECT_EQ(v.contentShown(), row.shown) << row.what;
    }
}

// With no password stored, only an empty text counts as correct. Any other text fails and leaves
// the lock locked.
TEST_F(HiddenItemsLockTest, NoPasswordMeansTheEmptyTextUnlocks)
{
    auto &v = makeLock();
    EXPECT_FALSE(v.isSecurityPasswordSet());
    EXPECT_FALSE(check(v, QStringLiteral("x")));
    EXPECT_FALSE(v.isUnlocked());
    EXPECT_TRUE(check(v, QString()));
    EXPECT_TRUE(v.isUnlocked());
}

TEST_F(HiddenItemsLockTest, SettingAPasswordWithoutBiometricsStoresAHashAndUnlocks)
{
    auto &v = makeLock();
    QSignalSpy security(&v, &HiddenItemsLock::securityChanged);
    // Asking for Touch ID while biometrics are unavailable skips the prompt but still records the
    // choice.
    const Outcome outcome = setPassword(v, QStringLiteral("s3cret"), true);
    EXPECT_EQ(outcome.calls, 1);
    EXPECT_TRUE(outcome.success);
    EXPECT_THAT(biometrics.reasons, IsEmpty());
    EXPECT_TRUE(v.isUnlocked());
    EXPECT_TRUE(v.isSecurityPasswordSet());
    EXPECT_TRUE(v.isTouchIDEnabled());
    EXPECT_GE(security.count(), 1);
    const auto stored = defaults.string(HiddenItemsPassword::passwordKey);
    ASSERT_TRUE(stored);
    // The stored value must be a hash, not the text that was typed.
    EXPECT_TRUE(PasswordHashing::isHash(*stored));

    v.lock();
    // Matching is case sensitive: "S3cret" fails against "s3cret".
    EXPECT_FALSE(check(v, QStringLiteral("S3cret")));
    EXPECT_FALSE(v.isUnlocked());
    EXPECT_TRUE(check(v, QStringLiteral("s3cret")));
    EXPECT_TRUE(v.isUnlocked());

    // Disabling clears the password, writes false under the Touch ID key and locks the view again.
    v.disableSecurity();
    EXPECT_FALSE(v.isSecurityPasswordSet());
    EXPECT_FALSE(v.isTouchIDEnabled());
    EXPECT_FALSE(v.isUnlocked());
    EXPECT_EQ(defaults.boolean(HiddenItemsPassword::useTouchIDKey), false);
}

// When biometrics are available, setting a password first asks for authentication. Nothing is
// stored unless that succeeds.
TEST_F(HiddenItemsLockTest, SettingAPasswordAsksTouchIdFirstWhereAvailable)
{
    biometrics.available = true;
    auto &v = makeLock();
    QSignalSpy raise(&v, &HiddenItemsLock::windowActivationRequested);

    // Refused: nothing stored, the platform's text or the fallback.
    const struct
    {
        // The error text the platform sends with the refusal. When it is nullopt, the lock must
        // use its own fallback message.
        std::optional<QString> error;
        QString message;
    } failures[] = { { QStringLiteral("User canceled"), QStringLiteral("User canceled") },
        { std::nullopt, QStringLiteral("Touch ID setup failed") } };
    for (const auto &f : failures) {
        biometrics.succeed = false;
        biometrics.replyError = f.error;
        Outcome outcome;
        v.setSecurityPassword(QStringLiteral("pw"), true, outcome.completion());
        // Even a refusal reaches the completion later, through the event loop.
        EXPECT_EQ(outcome.calls, 0); // the reply is never handled synchronously
        ASSERT_TRUE(test::waitUntil([&] { return outcome.calls == 1; }));
        EXPECT_TRUE(outcome.onMainThread);
        EXPECT_FALSE(outcome.success);
        EXPECT_EQ(outcome.message, f.message);
        EXPECT_FALSE(v.isSecurityPasswordSet());
        EXPECT_FALSE(v.isUnlocked());
    }

    biometrics.succeed = true;
    biometrics.replyError.reset();
    Outcome outcome;
    v.setSecurityPassword(QStringLiteral("pw"), false, outcome.completion());
    ASSERT_TRUE(test::waitUntil([&] { return outcome.calls == 1; }));
    EXPECT_TRUE(outcome.success);
    EXPECT_TRUE(outcome.onMainThread);
    EXPECT_TRUE(v.isSecurityPasswordSet());
    // The false passed as the second argument means Touch ID stays off, even though the biometric
    // check succeeded.
    EXPECT_FALSE(v.isTouchIDEnabled());
    EXPECT_TRUE(v.isUnlocked());
    EXPECT_EQ(biometrics.reasons.back(),
        QStringLiteral("Authenticate with Touch ID to register new security password"));
    // Every biometric reply requests window activation once: two refusals plus one success make 3.
    EXPECT_EQ(raise.count(), 3);
}

TEST_F(HiddenItemsLockTest, TouchIdUnlockAndItsWindowActivation)
{
    auto &v = makeLock();
    QSignalSpy raise(&v, &HiddenItemsLock::windowActivationRequested);
    // With biometrics unavailable, nothing is asked and no window activation is requested.
    v.tryTouchID(); // unavailable: nothing at all
    // Any queued reply would run here, so the zero counts below are meaningful.
    QCoreApplication::processEvents();
    EXPECT_THAT(biometrics.reasons, IsEmpty());
    EXPECT_EQ(raise.count(), 0);

    biometrics.available = true;
    biometrics.succeed = false;
    v.tryTouchID();
    // A refusal still requests window activation but leaves the lock locked.
    ASSERT_TRUE(test::waitUntil([&] { return raise.count() == 1; }));
    EXPECT_FALSE(v.isUnlocked());
    EXPECT_EQ(biometrics.reasons, QStringList { QStringLiteral("Unlock Hidden Items") });

    biometrics.succeed = true;
    v.tryTouchID();
    ASSERT_TRUE(test::waitUntil([&] { return raise.count() == 2; }));
    EXPECT_TRUE(v.isUnlocked());
}

TEST_F(HiddenItemsLockTest, ResetAndDisableWithTouchId)
{
    auto &v = makeLock();
    setPassword(v, QStringLiteral("pw"), true);

    // Unavailable: reset fails with the capability's text or the fallback;
    // disable goes ahead without a check.
    for (const auto &error :
        { std::optional<QString>(QStringLiteral("No sensor")), std::optional<QString>() }) {
        // The capability check's error text. When it is empty, the reset falls back to the fixed
        // message below.
        biometrics.capabilityError = error;
        Outcome reset;
        v.resetPasswordUsingTouchID(reset.completion());
        // The completion runs synchronously here: with biometrics unavailable, there is no reply
        // to wait for.
        EXPECT_EQ(reset.calls, 1);
        EXPECT_FALSE(reset.success);
        EXPECT_EQ(reset.message, error.value_or(QStringLiteral("Touch ID is not available on this device")));
        EXPECT_TRUE(v.isSecurityPasswordSet());
    }
    Outcome disabled;
    // Disabling needs no biometric check when the device has none, so it succeeds at once and
    // clears the password.
    v.disableSecurityWithTouchID(disabled.completion());
    EXPECT_TRUE(disabled.success);
    EXPECT_FALSE(v.isSecurityPasswordSet());

    biometrics.available = true;
    const struct
    {
        bool reset;
        QString reason;
        QString fallback;
    } rows[] = { { true, QStringLiteral("Authenticate to Reset Password"),
                     QStringLiteral("Touch ID Authentication failed") },
        { false, QStringLiteral("Authenticate to disable password lock"),
            QStringLiteral("Touch ID verification failed") } };
    for (const auto &row : rows) {
        for (bool succeed : { false, true }) {
            // Forces the prompt inside setPassword to succeed so that each round starts with a
            // password set. Only then is the result under test chosen.
            biometrics.succeed = true;
            setPassword(v, QStringLiteral("pw"), true);
            ASSERT_TRUE(v.isSecurityPasswordSet());
            biometrics.succeed = succeed;
            Outcome outcome;
            if (row.reset) {
                v.resetPasswordUsingTouchID(outcome.completion());
            } else {
                v.disableSecurityWithTouchID(outcome.completion());
            }
            ASSERT_TRUE(test::waitUntil([&] { return outcome.calls == 1; }));
            EXPECT_EQ(biometrics.reasons.back(), row.reason);
            EXPECT_EQ(outcome.success, succeed);
            // The password survives only a refused check. On success, both reset and disable
            // remove it.
            EXPECT_EQ(v.isSecurityPasswordSet(), !succeed);
            if (!succeed) {
                EXPECT_EQ(outcome.message, row.fallback);
            } else {
                // Success also turns Touch ID off and leaves the lock locked.
                EXPECT_FALSE(v.isTouchIDEnabled());
                EXPECT_FALSE(v.isUnlocked());
            }
        }
    }
}

// The reply to a set-up request can outlive the lock. The settings must still be written, but the
// completion must never run.
TEST_F(HiddenItemsLockTest, SetUpReplyAfterTheLockHasGoneStillStoresTheSettings)
{
    biometrics.available = true;
    Outcome outcome;
    makeLock().setSecurityPassword(QStringLiteral("late"), true, outcome.completion());
    lock.reset();
    // Waits for the biometric worker so that its reply has been posted before the test checks the
    // store.
    biometrics.join();
    // A separate reader of the same Defaults confirms what was actually persisted.
    HiddenItemsPassword stored(defaults, PasswordHashing::Limits::minimum());
    // Polls because storing can finish after the reply has been handled.
    ASSERT_TRUE(test::waitUntil([&] { return stored.isSet(); }));
    EXPECT_EQ(outcome.calls, 0);
    EXPECT_TRUE(stored.matches(QStringLiteral("late")));
    EXPECT_TRUE(stored.useTouchID());
}

TEST_F(HiddenItemsLockTest, ClearTextPasswordIsHashedAtStartAndStillUnlocks)
{
    // A clear-text value written before the lock exists stands in for a password from an earlier
    // build.
    defaults.set(HiddenItemsPassword::passwordKey, std::string("legacy pw"));
    auto &v = makeLock();
    EXPECT_TRUE(v.isSecurityPasswordSet());
    // The rewrite to a hash happens in the background, so the test waits for it.
    ASSERT_TRUE(test::waitUntil([&] {
        return PasswordHashing::isHash(defaults.string(HiddenItemsPassword::passwordKey).value_or(""));
    }));
    EXPECT_TRUE(check(v, QStringLiteral("legacy pw")));
}

TEST_F(HiddenItemsLockTest, PasswordWorkLeavesTheGuiThreadFreeAndIgnoresASecondSubmit)
{
    // One worker, held by a task of the test's own: the hashing can only
    // run once the test lets it go.
    QThreadPool pool;
    pool.setMaxThreadCount(1);
    QSemaphore gate;
    // This task takes the pool's only worker and blocks there until gate.release(). The password
    // hashing cannot start before then.
    pool.start([&gate] { gate.acquire(); });
    auto s = services();
    s.passwordPool = &pool;
    HiddenItemsLock v(s);

    Outcome set;
    ASSERT_TRUE(v.setSecurityPassword(QStringLiteral("pw"), false, set.completion()));
    EXPECT_TRUE(v.isPasswordBusy());
    Outcome second;
    // A second submit while the lock is busy is refused, and its completion is never called.
    EXPECT_FALSE(v.setSecurityPassword(QStringLiteral("other"), false, second.completion()));
    // Checking a password is refused too while other password work is pending.
    EXPECT_FALSE(v.checkPassword(QStringLiteral("pw"), {}));
    bool timerRan = false; // the event loop turns while the hash waits
    // The timer firing proves the event loop kept running while the hash waited.
    QTimer::singleShot(0, [&timerRan] { timerRan = true; });
    ASSERT_TRUE(test::waitUntil([&] { return timerRan; }));
    EXPECT_EQ(set.calls, 0);
    gate.release();
    ASSERT_TRUE(test::waitUntil([&] { return set.calls == 1; }));
    EXPECT_TRUE(set.success);
    EXPECT_FALSE(v.isPasswordBusy());
    EXPECT_EQ(second.calls, 0);

    v.lock();
    // Blocks the worker again so that the check stays pending.
    pool.start([&gate] { gate.acquire(); });
    std::optional<bool> answer;
    ASSERT_TRUE(v.checkPassword(QStringLiteral("pw"), [&answer](bool ok) { answer = ok; }));
    EXPECT_TRUE(v.isPasswordBusy());
    EXPECT_FALSE(v.checkPassword(QStringLiteral("pw"), {}));
    gate.release();
    ASSERT_TRUE(test::waitUntil([&] { return answer.has_value(); }));
    EXPECT_TRUE(*answer);
    EXPECT_TRUE(v.isUnlocked());

    // Locked again while a right password was being checked: stays locked.
    v.lock();
    pool.start([&gate] { gate.acquire(); });
    answer.reset();
    ASSERT_TRUE(v.checkPassword(QStringLiteral("pw"), [&answer](bool ok) { answer = ok; }));
    // Locking while a correct password is still being checked wins: the answer comes back false
    // and the lock stays locked.
    v.lock();
    gate.release();
    ASSERT_TRUE(test::waitUntil([&] { return answer.has_value(); }));
    EXPECT_FALSE(*answer);
    EXPECT_FALSE(v.isUnlocked());
}

// Whether hashing fails or the settings cannot be written: the failure is
// reported, nothing unlocks and the old password still works.
TEST_F(HiddenItemsLockTest, PasswordThatCannotBeStoredIsReportedAndTheOldOneKept)
{
    // The domain's folder is a file, so no write can reach the disk.
    const QString blocker = roots.root() + QStringLiteral("/not-a-folder");
    // A plain file sits where the settings folder should be, so every save to disk fails.
    QFile(blocker).open(QIODevice::WriteOnly);
    Defaults unwritable(
        std::filesystem::path(blocker.toStdString()) / "standard.plist", [](const std::string &) {});
    const auto old = PasswordHashing::hash(QStringLiteral("old"), PasswordHashing::Limits::minimum());
    ASSERT_TRUE(old);
    // Starts this store with an already hashed old password.
    unwritable.set(HiddenItemsPassword::passwordKey, *old); // held in memory only
    // Clear text from an earlier build, which failing hashing cannot replace.
    defaults.set(HiddenItemsPassword::passwordKey, std::string("old"));

    const struct
    {
        const char *what;
        Defaults *store;
        PasswordHashing::Limits limits;
        std::string stored;
        // When this is set, the failure message must equal it exactly; otherwise it only has to be
        // non-empty.
        std::optional<QString> message; // unset: any text
    } rows[] = {
        { "hashing fails", &defaults, { 0, 0 }, "old", std::nullopt },
        { "unwritable", &unwritable, PasswordHashing::Limits::minimum(), *old,
            QStringLiteral("The password could not be saved") },
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        auto s = services();
        s.defaults = row.store;
        s.passwordLimits = row.limits;
        HiddenItemsLock v(s);
        // Building the lock leaves the stored value untouched in both cases: a failed hash cannot
        // replace the clear text, and the existing hash needs no change.
        EXPECT_EQ(row.store->string(HiddenItemsPassword::passwordKey), row.stored);
        EXPECT_TRUE(check(v, QStringLiteral("old")));
        // The check above unlocked the view, so it is locked again to show that a failed set does
        // not unlock it.
        v.lock();

        const Outcome outcome = setPassword(v, QStringLiteral("new"), true);
        EXPECT_FALSE(outcome.success);
        ASSERT_TRUE(outcome.message);
        EXPECT_FALSE(outcome.message->isEmpty());
        if (row.message) {
            EXPECT_EQ(outcome.message, row.message);
        }
        // After the failure, the stored value, the lock state and the Touch ID flag are all as
        // before, and only the old password matches.
        EXPECT_EQ(row.store->string(HiddenItemsPassword::passwordKey), row.stored);
        EXPECT_FALSE(v.isUnlocked());
        EXPECT_FALSE(v.isTouchIDEnabled());
        EXPECT_FALSE(check(v, QStringLiteral("new")));
        EXPECT_TRUE(check(v, QStringLiteral("old")));
    }
}
