#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace brimlark::test {

// Runs body in a forked child (for limits, mount namespaces and dropped
// rights that must not touch the test process) and returns what it wrote.
inline QString inChild(const std::function<QString()> &body)
{
    int fds[2];
    if (pipe(fds) != 0) {
        return QStringLiteral("pipe failed");
    }
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        const QByteArray out = body().toUtf8();
        (void)!write(fds[1], out.constData(), size_t(out.size()));
        _exit(0);
    }
    close(fds[1]);
    QByteArray result;
    char buffer[1024];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) {
        result.append(buffer, n);
    }
    close(fds[0]);
    waitpid(pid, nullptr, 0);
    return QString::fromUtf8(result);
}

// Runs body in a forked child as the account (its own group, no other),
// without root's rights.
inline QString asAccount(uid_t account, const std::function<QString()> &body)
{
    return inChild([&] {
        if (setgroups(0, nullptr) == 0 && setgid(account) == 0 && setuid(account) == 0) {
            return body();
        }
        return QStringLiteral("could not drop rights");
    });
}

} // namespace brimlark::test
