// The session bus check against real bus daemons of the test's own: awake ones at each kind of
// local address it reads, a stopped one, and addresses it cannot or need not try.

#include "startup/SessionBus.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// A private session bus listening at the given address; its own address, as it prints it.
struct BusDaemon {
    QProcess process;
    std::string address;

    explicit BusDaemon(const QString& listen)
    {
        process.start(QStringLiteral("dbus-daemon"),
                      {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1"),
                       QStringLiteral("--address=") + listen});
        if (!process.waitForStarted(10000))
            return;
        QByteArray line;
        while (!line.endsWith('\n') && process.waitForReadyRead(10000))
            line += process.readAllStandardOutput();
        address = line.trimmed().toStdString();
    }
    ~BusDaemon()
    {
        ::kill(static_cast<pid_t>(process.processId()), SIGCONT);
        process.terminate();
        process.waitForFinished(10000);
    }
    void stop() { ::kill(static_cast<pid_t>(process.processId()), SIGSTOP); }
};

class SessionBus : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // A space in the folder's name, which a bus address carries %-escaped.
        ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("a bus")));
        m_folder = m_dir.filePath(QStringLiteral("a%20bus"));
    }
    std::unique_ptr<BusDaemon> start(const QString& listen)
    {
        auto daemon = std::make_unique<BusDaemon>(listen);
        if (daemon->address.empty())
            return nullptr;
        return daemon;
    }

    QTemporaryDir m_dir;
    QString m_folder;
};

TEST_F(SessionBus, AnAwakeBusAnswersAtAPathAndAtAnAbstractName)
{
    const QString listens[] = {
        QStringLiteral("unix:path=") + m_folder + QStringLiteral("/bus"),
        QStringLiteral("unix:abstract=poteslot-test-%1").arg(::getpid()),
    };
    for (const QString& listen : listens) {
        const auto daemon = start(listen);
        if (!daemon)
            GTEST_SKIP() << "no dbus-daemon for a private bus";
        SCOPED_TRACE(daemon->address);
        EXPECT_FALSE(sessionBusIsSilent(daemon->address, 5s));
        // Entries that reach nothing come first: the next one is tried, as the bus library does.
        EXPECT_FALSE(sessionBusIsSilent("unix:path=/nonexistent/bus;" + daemon->address, 5s));
    }
}

TEST_F(SessionBus, AStoppedBusIsSilentWithinTheTime)
{
    const auto daemon = start(QStringLiteral("unix:path=") + m_folder + QStringLiteral("/bus"));
    if (!daemon)
        GTEST_SKIP() << "no dbus-daemon for a private bus";
    daemon->stop();
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(sessionBusIsSilent(daemon->address, 300ms));
    EXPECT_LT(clock.elapsed(), 5000) << "the check itself waited on the bus";
    EXPECT_TRUE(sessionBusIsSilent("unix:path=/nonexistent/bus;" + daemon->address, 300ms));
}

// Nothing to wait for: the bus library itself fails at once, or connects where this does not try.
TEST_F(SessionBus, WhatCannotBeReachedOrTriedIsNotSilent)
{
    for (const std::string address :
         {"", ";", "unix:path=/nonexistent/bus", "unix:path=/dev/null", "unix:abstract=poteslot-test-nobody-here",
          "unix:runtime=yes", "tcp:host=localhost,port=1", "autolaunch:", "nonsense"}) {
        EXPECT_FALSE(sessionBusIsSilent(address, 300ms)) << address;
    }
}

}  // namespace
