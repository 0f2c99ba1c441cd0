// The session bus check against real bus daemons of the test's own: awake ones at each kind of
// local address it reads, a stopped one, one that answers only the Hello, and addresses it cannot
// or need not try; and the screen reader's check against a bus of its own, awake and stopped.

#include "startup/SessionBus.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <memory>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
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

// The screen reader's registry, on a screen reader's bus of the test's own (a plain bus where no
// registry runs answers for it with an error): stuck only where that bus is silent; a session bus
// with no screen reader's launcher on it names no such bus.
TEST_F(SessionBus, AScreenReaderIsStuckOnlyWhereItsBusIsSilent)
{
    const auto session = start(QStringLiteral("unix:path=") + m_folder + QStringLiteral("/bus"));
    const auto reader = start(QStringLiteral("unix:path=") + m_folder + QStringLiteral("/reader"));
    if (!session || !reader)
        GTEST_SKIP() << "no dbus-daemon for a private bus";
    EXPECT_FALSE(screenReaderIsStuck(session->address, "", 5s));
    EXPECT_FALSE(screenReaderIsStuck(session->address, reader->address, 5s));
    EXPECT_FALSE(screenReaderIsStuck("", "unix:path=/nonexistent/bus", 300ms));
    reader->stop();
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(screenReaderIsStuck(session->address, reader->address, 300ms));
    EXPECT_LT(clock.elapsed(), 5000) << "the check itself waited on the bus";
}

// A bus that signs a client in and answers its Hello, then nothing more: what a bus daemon that
// hangs after its first answers looks like to a client, made here since a real one cannot be
// stopped just there.
class HelloOnlyBus {
public:
    explicit HelloOnlyBus(const std::string& path) : m_listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        path.copy(address.sun_path, sizeof address.sun_path - 1);
        if (::bind(m_listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0
            || ::listen(m_listener, 4) != 0)
            return;
        m_address = "unix:path=" + path;
        m_serving = std::thread([this] { serve(); });
    }
    ~HelloOnlyBus()
    {
        m_done = true;
        if (m_serving.joinable())
            m_serving.join();
        ::close(m_listener);
    }
    const std::string& address() const { return m_address; }

private:
    // Waits for bytes until the test is over; false then.
    bool readSome(int fd, std::string& into)
    {
        while (!m_done) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0)
                continue;
            char buffer[512];
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                return false;
            into.append(buffer, static_cast<std::size_t>(n));
            return true;
        }
        return false;
    }
    void serve()
    {
        pollfd p{m_listener, POLLIN, 0};
        while (!m_done && ::poll(&p, 1, 50) <= 0) {
        }
        if (m_done)
            return;
        const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        std::string received;
        while (received.find("\r\n") == std::string::npos && readSome(client, received)) {
        }
        const std::string ok = "OK 0123456789abcdef0123456789abcdef\r\n";
        ::send(client, ok.data(), ok.size(), MSG_NOSIGNAL);
        // "BEGIN", then the Hello call's fixed header: enough to answer it.
        while (received.find("BEGIN\r\n") == std::string::npos && readSome(client, received)) {
        }
        // A method return for call 1 (the Hello), little-endian, no body: its one header field is
        // the serial it answers.
        const std::string reply("l\2\1\1" "\0\0\0\0" "\1\0\0\0" "\x08\0\0\0" "\5\1u\0" "\1\0\0\0", 24);
        ::send(client, reply.data(), reply.size(), MSG_NOSIGNAL);
        while (readSome(client, received)) {
        }
        ::close(client);
    }

    int m_listener;
    std::string m_address;
    std::atomic<bool> m_done{false};
    std::thread m_serving;
};

TEST_F(SessionBus, ABusThatAnswersOnlyTheHelloIsSilentWithinTheTime)
{
    const HelloOnlyBus bus(QDir(m_dir.filePath(QStringLiteral("a bus"))).filePath(QStringLiteral("bus")).toStdString());
    ASSERT_FALSE(bus.address().empty());
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(sessionBusIsSilent(bus.address(), 500ms));
    EXPECT_LT(clock.elapsed(), 5000) << "the check itself waited on the bus";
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
