#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>

namespace {

// The real program over a home of its own, offscreen; each runtime folder is
// a single-instance socket of its own.
void startProgram(QProcess &program, const QTemporaryDir &home, const QString &runtimeName,
    QProcess::ProcessChannelMode channels = QProcess::ForwardedChannels,
    const QString &platform = u"offscreen"_qs, const QString &rootName = u"root"_qs)
{
    const QString runtime = home.filePath(runtimeName);
    ASSERT_TRUE(QDir().mkpath(runtime));
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"HOME"_qs, home.path());
    environment.insert(u"XDG_CONFIG_HOME"_qs, home.filePath(u"config"_qs));
    environment.insert(u"XDG_CACHE_HOME"_qs, home.filePath(u"cache"_qs));
    environment.insert(u"XDG_DATA_HOME"_qs, home.filePath(u"data"_qs));
    environment.insert(u"XDG_RUNTIME_DIR"_qs, runtime);
    environment.insert(u"BRIMLARK_SYSTEM_ROOT"_qs, home.filePath(rootName));
    environment.insert(u"QT_QPA_PLATFORM"_qs, platform);
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(channels);
    program.start(QStringLiteral(BRIMLARK_PROGRAM), {});
    ASSERT_TRUE(program.waitForStarted());
}

bool waitForJournals(const QDir &settings)
{
    return brimlark::test::waitUntil(
        [&] { return !settings.entryList({ u"*.journal-*"_qs }, QDir::Files).isEmpty(); }, 30000);
}

// The program started from a terminal gets SIGHUP when the terminal closes and
// SIGQUIT from Ctrl+\. Both once ended it without the quit path, leaving its
// settings journal unfolded; they are sent here while it is still starting.
TEST(ProgramSignals, HangUpAndQuitEndTheRealProgramThroughQuit)
{
    for (const int number : { SIGHUP, SIGQUIT }) {
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        QProcess program;
        startProgram(program, home, u"runtime"_qs);

        const QDir settings(home.filePath(u"config/brimlark"_qs));
        ASSERT_TRUE(waitForJournals(settings));
        ::kill(pid_t(program.processId()), number);
        ASSERT_TRUE(program.waitForFinished(30000));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << number;
        EXPECT_EQ(program.exitCode(), 0) << number;
        EXPECT_TRUE(settings.entryList({ u"*.journal-*"_qs }, QDir::Files).isEmpty()) << number;
    }
}

// A second copy over the same settings (no hand-over between them) reads
// them and says once that its changes are not saved. Untouched, it once
// ended saying that settings could not be written: its start had only
// stored back what it read, or stamped when it first saw applications the
// first copy never saw (the program's own bookkeeping, not the user's).
TEST(ProgramSignals, ASecondCopyNobodyTouchedQuitsWithoutALossToReport)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    // A screen larger than the window's least size: on a smaller one the
    // restored window no longer fits where it was, and moves.
    const QString screen = home.filePath(u"screen.json"_qs);
    QFile file(screen);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({ "screens": [ { "name": "screen", "x": 0, "y": 0, "width": 1920, "height": 1080 } ] })");
    file.close();
    // An application only the second copy sees, in a system root of its own.
    ASSERT_TRUE(QDir().mkpath(home.filePath(u"root-2/Applications/Fresh.app/Contents"_qs)));
    // Each copy until it watches the application folders, then until it quits.
    auto run
        = [&](QProcess &program, const QString &runtime, QString &output, const QString &root = u"root"_qs) {
              startProgram(program, home, runtime, QProcess::MergedChannels,
                  u"offscreen:configfile="_qs + screen, root);
              return brimlark::test::waitUntil(
                  [&] {
                      output += QString::fromUtf8(program.readAll());
                      return output.contains(u"📡 Monitoring"_qs);
                  },
                  30000);
          };
    auto quit = [](QProcess &program, QString &output) {
        ::kill(pid_t(program.processId()), SIGTERM);
        const bool finished = program.waitForFinished(30000);
        output += QString::fromUtf8(program.readAll());
        return finished && program.exitCode() == 0;
    };
    // Not the first start in this home: that one is still storing its own settings.
    QString earlierOutput;
    QProcess earlier;
    ASSERT_TRUE(run(earlier, u"runtime-1"_qs, earlierOutput));
    ASSERT_TRUE(quit(earlier, earlierOutput));
    QString firstOutput;
    QProcess first;
    ASSERT_TRUE(run(first, u"runtime-1"_qs, firstOutput));

    for (const QString &root : { u"root"_qs, u"root-2"_qs }) {
        QString output;
        QProcess second;
        ASSERT_TRUE(run(second, u"runtime-2"_qs, output, root));
        EXPECT_TRUE(quit(second, output));
        const QStringList aboutSettings = output.split(u'\n').filter(u"settings"_qs, Qt::CaseInsensitive);
        ASSERT_EQ(aboutSettings.size(), 1) << root.toStdString() << output.toStdString();
        EXPECT_TRUE(aboutSettings.first().contains(u"in use by another copy"_qs)) << output.toStdString();
    }
    EXPECT_TRUE(quit(first, firstOutput));
}

} // namespace
