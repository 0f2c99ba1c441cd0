// A desktop session as its session manager sees the game: on a private Xvfb, a session manager of
// our own (the X session protocol, XSMP, through libSM) asks the running game to save itself,
// keeps the restart command the game gives, and runs that command as it is, as a session
// manager does at the next login. The game must come back, as the same client of the session.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// After gtest: the X headers define Bool as a macro.
#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <poll.h>
#include <string>
#include <vector>

// xtrans, inside libICE: keeps the manager off TCP, as desktop session managers do by default.
extern "C" int _IceTransNoListen(const char* protocol);

namespace {

// Generous: a start-up on a busy machine, under a sanitizer, must not fail the test.
constexpr int kStartUpMs = 30000;

// One client of the session: what it registered as and what it told the manager.
struct Client {
    SmsConn connection = nullptr;
    std::string id;
    std::string previousId;  // the id it asked to be given again: set when it was restored
    std::vector<std::string> restartCommand;
    bool saved = false;
};

// The manager side of XSMP, driven step by step from the test's own thread.
class SessionManager {
public:
    SessionManager()
    {
        // ICE's default reaction to a client that went away is to end the process.
        IceSetIOErrorHandler([](IceConn) {});
        char error[256] = "";
        if (!SmsInitialize(
                "poteslot-test", "1", &SessionManager::newClient, this, [](char*) -> Bool { return True; },
                sizeof error, error)) {
            m_error = error;
            return;
        }
        _IceTransNoListen("tcp");
        if (!IceListenForConnections(&m_listenCount, &m_listeners, sizeof error, error)) {
            m_error = error;
            return;
        }
        for (int i = 0; i < m_listenCount; ++i)
            IceSetHostBasedAuthProc(m_listeners[i], [](char*) -> Bool { return True; });
        char* ids = IceComposeNetworkIdList(m_listenCount, m_listeners);
        m_address = ids;
        std::free(ids);
    }
    ~SessionManager()
    {
        for (Client& c : m_clients)
            if (c.connection)
                closeClient(c);
        if (m_listeners)
            IceFreeListenObjs(m_listenCount, m_listeners);
    }

    const std::string& error() const { return m_error; }
    // The value of SESSION_MANAGER for the session's programs.
    const std::string& address() const { return m_address; }
    const std::vector<Client>& clients() const { return m_clients; }

    // Serves the session until the condition holds or the time is up; false if it never held.
    template <typename Condition> bool serveUntil(Condition done, int withinMs)
    {
        QElapsedTimer clock;
        clock.start();
        while (!done()) {
            if (clock.elapsed() > withinMs)
                return false;
            serveOnce(50);
        }
        return true;
    }

private:
    void serveOnce(int waitMs)
    {
        // The connections as they are now: one accepted below is served from the next round.
        const std::vector<IceConn> polled(m_connections);
        std::vector<pollfd> fds;
        for (int i = 0; i < m_listenCount; ++i)
            fds.push_back({IceGetListenConnectionNumber(m_listeners[i]), POLLIN, 0});
        for (IceConn c : polled)
            fds.push_back({IceConnectionNumber(c), POLLIN, 0});
        if (::poll(fds.data(), fds.size(), waitMs) <= 0)
            return;
        for (int i = 0; i < m_listenCount; ++i) {
            if (fds[i].revents == 0)
                continue;
            IceAcceptStatus status;
            if (IceConn c = IceAcceptConnection(m_listeners[i], &status))
                m_connections.push_back(c);
        }
        for (std::size_t i = 0; i < polled.size(); ++i) {
            if (fds[m_listenCount + i].revents == 0)
                continue;
            IceConn c = polled[i];
            const bool broken = IceProcessMessages(c, nullptr, nullptr) == IceProcessMessagesIOError;
            if (broken || IceConnectionStatus(c) == IceConnectRejected || IceConnectionStatus(c) == IceConnectIOError)
                dropConnection(c);
        }
    }

    void dropConnection(IceConn ice)
    {
        for (Client& client : m_clients)
            if (client.connection && SmsGetIceConnection(client.connection) == ice) {
                closeClient(client);
                return;
            }
        m_connections.erase(std::remove(m_connections.begin(), m_connections.end(), ice), m_connections.end());
        IceSetShutdownNegotiation(ice, False);
        IceCloseConnection(ice);
    }

    void closeClient(Client& client)
    {
        IceConn ice = SmsGetIceConnection(client.connection);
        SmsCleanUp(client.connection);
        client.connection = nullptr;
        m_connections.erase(std::remove(m_connections.begin(), m_connections.end(), ice), m_connections.end());
        IceSetShutdownNegotiation(ice, False);
        IceCloseConnection(ice);
    }

    Client* clientOf(SmsConn connection)
    {
        for (Client& c : m_clients)
            if (c.connection == connection)
                return &c;
        return nullptr;
    }

    static Status newClient(SmsConn connection, SmPointer data, unsigned long* mask, SmsCallbacks* callbacks, char**)
    {
        auto* self = static_cast<SessionManager*>(data);
        self->m_clients.emplace_back().connection = connection;
        *mask = SmsRegisterClientProcMask | SmsInteractRequestProcMask | SmsInteractDoneProcMask
            | SmsSaveYourselfRequestProcMask | SmsSaveYourselfP2RequestProcMask | SmsSaveYourselfDoneProcMask
            | SmsCloseConnectionProcMask | SmsSetPropertiesProcMask | SmsDeletePropertiesProcMask
            | SmsGetPropertiesProcMask;
        callbacks->register_client = {&SessionManager::registerClient, data};
        callbacks->interact_request = {[](SmsConn c, SmPointer, int) { SmsInteract(c); }, data};
        callbacks->interact_done = {[](SmsConn, SmPointer, Bool) {}, data};
        callbacks->save_yourself_request = {[](SmsConn, SmPointer, int, Bool, int, Bool, Bool) {}, data};
        callbacks->save_yourself_phase2_request = {[](SmsConn c, SmPointer) { SmsSaveYourselfPhase2(c); }, data};
        callbacks->save_yourself_done = {[](SmsConn c, SmPointer d, Bool) {
                                             if (Client* client = static_cast<SessionManager*>(d)->clientOf(c))
                                                 client->saved = true;
                                             SmsSaveComplete(c);
                                         },
                                         data};
        callbacks->close_connection = {[](SmsConn c, SmPointer d, int count, char** reasons) {
                                           SmFreeReasons(count, reasons);
                                           if (Client* client = static_cast<SessionManager*>(d)->clientOf(c))
                                               static_cast<SessionManager*>(d)->closeClient(*client);
                                       },
                                       data};
        callbacks->set_properties = {&SessionManager::setProperties, data};
        callbacks->delete_properties = {[](SmsConn, SmPointer, int count, char** names) {
                                            for (int i = 0; i < count; ++i)
                                                std::free(names[i]);
                                            std::free(names);
                                        },
                                        data};
        callbacks->get_properties = {[](SmsConn c, SmPointer) { SmsReturnProperties(c, 0, nullptr); }, data};
        return 1;
    }

    // A new client gets an id of its own and is asked to save itself at once, as the protocol
    // has it, so that the manager learns how to restart it; a restored one keeps its old id.
    static Status registerClient(SmsConn connection, SmPointer data, char* previousId)
    {
        Client* client = static_cast<SessionManager*>(data)->clientOf(connection);
        const bool restored = previousId != nullptr;
        char* id = restored ? previousId : SmsGenerateClientID(connection);
        client->id = id;
        if (restored)
            client->previousId = previousId;
        SmsRegisterClientReply(connection, id);
        std::free(id);
        if (!restored)
            SmsSaveYourself(connection, SmSaveLocal, False, SmInteractStyleNone, False);
        return 1;
    }

    static void setProperties(SmsConn connection, SmPointer data, int count, SmProp** properties)
    {
        Client* client = static_cast<SessionManager*>(data)->clientOf(connection);
        for (int i = 0; i < count; ++i) {
            SmProp* p = properties[i];
            if (client && std::string(p->name) == SmRestartCommand) {
                client->restartCommand.clear();
                for (int v = 0; v < p->num_vals; ++v)
                    client->restartCommand.emplace_back(static_cast<const char*>(p->vals[v].value), p->vals[v].length);
            }
            SmFreeProperty(p);
        }
        std::free(properties);
    }

    std::string m_error;
    std::string m_address;
    int m_listenCount = 0;
    IceListenObj* m_listeners = nullptr;
    std::vector<IceConn> m_connections;
    std::vector<Client> m_clients;
};

// Reads stdout until the line arrives, serving the session meanwhile.
bool waitForLine(QProcess& game, QString& out, const QString& line, SessionManager& manager)
{
    return manager.serveUntil(
               [&] {
                   game.waitForReadyRead(0);
                   out += QString::fromUtf8(game.readAllStandardOutput());
                   return out.split(QLatin1Char('\n')).contains(line) || game.state() == QProcess::NotRunning;
               },
               kStartUpMs)
        && out.split(QLatin1Char('\n')).contains(line);
}

std::string logOf(QProcess& game, const QString& out)
{
    return ("stdout:\n" + out + "\nstderr:\n" + QString::fromUtf8(game.readAllStandardError())).toStdString();
}

// Ends a game with SIGTERM and serves the session until the game has gone.
void quit(QProcess& game, SessionManager& manager)
{
    ::kill(static_cast<pid_t>(game.processId()), SIGTERM);
    manager.serveUntil([&] { return game.waitForFinished(10); }, kStartUpMs);
}

TEST(SessionRestore, TheRestartCommandTheGameGivesStartsItAgainAsTheSameClient)
{
    QProcess xvfb;
    xvfb.start(QStringLiteral("Xvfb"),
               {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                QStringLiteral("-noreset")});
    if (!xvfb.waitForStarted(kStartUpMs))
        GTEST_SKIP() << "no Xvfb to stand in for a desktop";
    QByteArray display;
    QElapsedTimer clock;
    clock.start();
    while (!display.endsWith('\n') && clock.elapsed() < kStartUpMs && xvfb.waitForReadyRead(kStartUpMs))
        display += xvfb.readAllStandardOutput();
    ASSERT_TRUE(display.endsWith('\n')) << "Xvfb gave no display number";

    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    SessionManager manager;
    ASSERT_TRUE(manager.error().empty()) << manager.error();

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* key : {"WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS"})
        env.remove(QString::fromLatin1(key));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":") + QString::fromLatin1(display.trimmed()));
    env.insert(QStringLiteral("SESSION_MANAGER"), QString::fromStdString(manager.address()));
    env.insert(QStringLiteral("ICEAUTHORITY"), scratch.filePath(QStringLiteral("ICEauthority")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), scratch.path());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), scratch.path());
    env.insert(QStringLiteral("POTESLOT_AUTOPLAY"), QStringLiteral("spin"));

    // The first run: the game joins the session, saves itself and says how to restart it.
    std::vector<std::string> restart;
    std::string id;
    {
        QProcess game;
        game.setProcessEnvironment(env);
        game.start(QStringLiteral(POTESLOT_AUTOPLAY_PROGRAM), {});
        QString out;
        ASSERT_TRUE(waitForLine(game, out, QStringLiteral("spinning"), manager)) << logOf(game, out);
        ASSERT_TRUE(manager.serveUntil([&] { return !manager.clients().empty() && manager.clients().back().saved; },
                                       kStartUpMs))
            << "the game never saved itself for the session\n"
            << logOf(game, out);
        restart = manager.clients().back().restartCommand;
        id = manager.clients().back().id;
        quit(game, manager);
    }
    ASSERT_GE(restart.size(), 3U) << "no restart command";
    EXPECT_EQ(restart[0], POTESLOT_AUTOPLAY_PROGRAM);
    EXPECT_EQ(restart[1], "-session");

    // The next login: the command as it was given, in the same session.
    QProcess restored;
    restored.setProcessEnvironment(env);
    QStringList arguments;
    for (std::size_t i = 1; i < restart.size(); ++i)
        arguments << QString::fromStdString(restart[i]);
    restored.start(QString::fromStdString(restart[0]), arguments);
    QString out;
    ASSERT_TRUE(waitForLine(restored, out, QStringLiteral("spinning"), manager))
        << "the restored session did not start the game\n"
        << logOf(restored, out);
    ASSERT_TRUE(manager.serveUntil(
        [&] { return manager.clients().size() >= 2 && !manager.clients().back().id.empty(); }, kStartUpMs));
    EXPECT_EQ(manager.clients().back().previousId, id) << "the game came back as a new client";
    quit(restored, manager);
    EXPECT_EQ(restored.exitStatus(), QProcess::NormalExit) << logOf(restored, out);
    EXPECT_EQ(restored.exitCode(), 0) << logOf(restored, out);

    xvfb.terminate();
    xvfb.waitForFinished(kStartUpMs);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
