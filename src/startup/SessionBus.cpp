#include "startup/SessionBus.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <initializer_list>
#include <memory>
#include <poll.h>
#include <string_view>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

enum class Probe { Answered, Silent, Unreachable, CannotTry };

// An address's values are %-escaped: "unix:path=/tmp/a%20b".
std::string unescape(std::string_view text)
{
    std::string plain;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            const std::string hex(text.substr(i + 1, 2));
            char* end = nullptr;
            const long value = std::strtol(hex.c_str(), &end, 16);
            if (end == hex.c_str() + 2) {
                plain += static_cast<char>(value);
                i += 2;
                continue;
            }
        }
        plain += text[i];
    }
    return plain;
}

// The value of key in "unix:path=...,guid=...", or empty.
std::string valueOf(std::string_view entry, std::string_view key)
{
    std::string_view rest = entry.substr(entry.find(':') + 1);
    while (!rest.empty()) {
        const std::size_t comma = rest.find(',');
        const std::string_view pair = rest.substr(0, comma);
        if (pair.substr(0, key.size()) == key && pair.size() > key.size() && pair[key.size()] == '=')
            return unescape(pair.substr(key.size() + 1));
        if (comma == std::string_view::npos)
            break;
        rest = rest.substr(comma + 1);
    }
    return {};
}

class Socket {
public:
    explicit Socket(int fd) : m_fd(fd) {}
    ~Socket()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int fd() const { return m_fd; }

private:
    int m_fd;
};

int msUntil(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

bool waitFor(int fd, short events, Clock::time_point deadline)
{
    for (;;) {
        pollfd p{fd, events, 0};
        const int n = ::poll(&p, 1, msUntil(deadline));
        if (n > 0)
            return true;
        if (n == 0 || errno != EINTR)
            return false;
    }
}

// Silent when the time ran out first.
Probe sendAll(int fd, std::string_view data, Clock::time_point deadline)
{
    while (!data.empty()) {
        if (!waitFor(fd, POLLOUT, deadline))
            return Probe::Silent;
        const ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
        if (n < 0 && errno != EINTR && errno != EAGAIN)
            return Probe::Unreachable;
        if (n > 0)
            data.remove_prefix(static_cast<std::size_t>(n));
    }
    return Probe::Answered;
}

// Answered once anything arrives.
Probe receiveSome(int fd, Clock::time_point deadline, std::string& received)
{
    for (;;) {
        if (!waitFor(fd, POLLIN, deadline))
            return Probe::Silent;
        char buffer[256];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n > 0) {
            received.append(buffer, static_cast<std::size_t>(n));
            return Probe::Answered;
        }
        if (n == 0 || (errno != EINTR && errno != EAGAIN))
            return Probe::Unreachable;
    }
}

void appendUint32(std::string& to, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        to += static_cast<char>((value >> shift) & 0xFF);
}

void alignTo(std::string& text, std::size_t boundary)
{
    while (text.size() % boundary != 0)
        text += '\0';
}

void appendString(std::string& to, std::string_view value)
{
    alignTo(to, 4);
    appendUint32(to, static_cast<std::uint32_t>(value.size()));
    to += value;
    to += '\0';
}

// A method call as the wire carries it (little-endian; the header's fields each start on an
// eight-byte boundary), with string arguments only.
std::string methodCall(std::uint32_t serial, std::string_view destination, std::string_view path,
                       std::string_view interface, std::string_view member,
                       std::initializer_list<std::string_view> arguments = {})
{
    std::string fields;
    const auto field = [&](char code, char type, std::string_view value) {
        alignTo(fields, 8);
        fields += code;
        fields += '\1';  // the signature's length: one type
        fields += type;
        fields += '\0';
        if (type == 'g') {
            fields += static_cast<char>(value.size());  // a signature's length is one byte
            fields += value;
            fields += '\0';
        } else {
            appendString(fields, value);
        }
    };
    field(1, 'o', path);
    field(6, 's', destination);
    field(2, 's', interface);
    field(3, 's', member);
    std::string body;
    for (const std::string_view argument : arguments)
        appendString(body, argument);
    if (arguments.size() > 0)
        field(8, 'g', std::string(arguments.size(), 's'));

    std::string message{'l', '\1', '\0', '\1'};  // little-endian, a method call, no flags, version 1
    appendUint32(message, static_cast<std::uint32_t>(body.size()));
    appendUint32(message, serial);
    appendUint32(message, static_cast<std::uint32_t>(fields.size()));
    message += fields;
    alignTo(message, 8);
    return message + body;
}

std::string busCall(std::uint32_t serial, std::string_view member, std::initializer_list<std::string_view> arguments = {})
{
    return methodCall(serial, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", member, arguments);
}

// A reply read off the wire: whether it was an error, and its body, read as the sender wrote it.
struct Reply {
    bool error = false;
    bool bigEndian = false;
    std::string body;

    std::uint32_t number(std::size_t at) const
    {
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < 4 && at + i < body.size(); ++i)
            value |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(body[at + i])) << (bigEndian ? 8 * (3 - i) : 8 * i);
        return value;
    }
    // A body of one boolean, or of one variant that holds one.
    bool boolean() const
    {
        if (error || body.empty())
            return false;
        if (body.size() >= 8 && body[0] == 1 && body[1] == 'b')
            return number(4) != 0;
        return number(0) != 0;
    }
    // A body of one string.
    std::string string() const
    {
        const std::size_t length = number(0);
        return error || body.size() < 4 + length ? std::string() : body.substr(4, length);
    }
};

// One connection to a bus, signed in as this user, its calls answered within one deadline.
class BusClient {
public:
    explicit BusClient(Clock::time_point deadline) : m_deadline(deadline) {}

    // Connects to one entry of an address, signs in and says Hello.
    Probe open(std::string_view entry);
    // Sends a call and waits for its reply.
    Probe call(const std::string& message, Reply* reply = nullptr);
    std::uint32_t nextSerial() { return ++m_serial; }

private:
    Probe replyTo(std::uint32_t serial, Reply* reply);

    Clock::time_point m_deadline;
    std::unique_ptr<Socket> m_socket;
    std::string m_received;
    std::uint32_t m_serial = 0;
};

Probe connectTo(std::string_view entry, sockaddr_un& address, socklen_t& length)
{
    if (entry.substr(0, 5) != "unix:")
        return Probe::CannotTry;
    address = {};
    address.sun_family = AF_UNIX;
    const std::string path = valueOf(entry, "path");
    const std::string abstract = valueOf(entry, "abstract");
    const std::string& name = path.empty() ? abstract : path;
    // An abstract name starts with a zero byte and has no terminating one.
    const std::size_t offset = path.empty() ? 1 : 0;
    if (name.empty() || name.size() + offset + 1 > sizeof address.sun_path)
        return Probe::CannotTry;  // runtime=, tmpdir= or a name too long: left to the bus library
    std::memcpy(address.sun_path + offset, name.data(), name.size());
    length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + name.size() + (offset ? 0 : 1));
    return Probe::Answered;
}

Probe BusClient::open(std::string_view entry)
{
    sockaddr_un address;
    socklen_t length = 0;
    if (const Probe usable = connectTo(entry, address, length); usable != Probe::Answered)
        return usable;
    m_socket = std::make_unique<Socket>(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    const int fd = m_socket->fd();
    if (fd < 0)
        return Probe::CannotTry;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0)
        // A full backlog: the bus has stopped taking connections, and a client would wait there.
        return errno == EAGAIN ? Probe::Silent : Probe::Unreachable;

    // Sign in as this user, the way every local client does: a zero byte, then the uid in hex digits.
    std::string auth("\0AUTH EXTERNAL ", 15);
    for (const char digit : std::to_string(::getuid())) {
        static constexpr char kHex[] = "0123456789abcdef";
        auth += kHex[(digit >> 4) & 0xF];
        auth += kHex[digit & 0xF];
    }
    auth += "\r\n";
    if (const Probe sent = sendAll(fd, auth, m_deadline); sent != Probe::Answered)
        return sent;
    std::string reply;
    while (reply.find("\r\n") == std::string::npos)
        if (const Probe got = receiveSome(fd, m_deadline, reply); got != Probe::Answered)
            return got;
    if (reply.substr(0, 3) != "OK ")
        return Probe::CannotTry;  // turned away, but awake: the bus library hears the same at once
    if (const Probe sent = sendAll(fd, "BEGIN\r\n", m_deadline); sent != Probe::Answered)
        return sent;
    return call(busCall(nextSerial(), "Hello"));
}

Probe BusClient::call(const std::string& message, Reply* reply)
{
    if (const Probe sent = sendAll(m_socket->fd(), message, m_deadline); sent != Probe::Answered)
        return sent;
    return replyTo(m_serial, reply);
}

// Reads messages until the reply to the given call; signals and other replies are passed over.
Probe BusClient::replyTo(std::uint32_t serial, Reply* reply)
{
    for (;;) {
        std::string_view at = m_received;
        while (at.size() >= 16) {
            Reply message;
            message.bigEndian = at[0] == 'B';
            message.body = std::string(at.substr(0, 16));
            const std::size_t fieldsLength = message.number(12);
            const std::size_t whole = 16 + (fieldsLength + 7) / 8 * 8 + message.number(4);
            if (at.size() < whole)
                break;
            // The header's fields: each a code, a one-type signature and a value; the reply's
            // serial is field 5, a number.
            std::uint32_t answers = 0;
            Reply fields{false, message.bigEndian, std::string(at.substr(16, fieldsLength))};
            for (std::size_t i = 0; i + 4 <= fields.body.size();) {
                i = (i + 7) / 8 * 8;
                if (i + 4 > fields.body.size())
                    break;
                const char code = fields.body[i];
                const char type = fields.body[i + 2];
                i += 4;
                if (type == 'g') {
                    i += 1 + static_cast<std::uint8_t>(fields.body[i]) + 1;
                } else {
                    i = (i + 3) / 4 * 4;
                    const std::uint32_t value = fields.number(i);
                    if (code == 5 && type == 'u')
                        answers = value;
                    i += type == 'u' ? 4 : 4 + value + 1;
                }
            }
            const char type = at[1];
            if ((type == 2 || type == 3) && answers == serial) {
                if (reply) {
                    reply->error = type == 3;
                    reply->bigEndian = message.bigEndian;
                    reply->body = std::string(at.substr(whole - message.number(4), message.number(4)));
                }
                m_received.erase(0, m_received.size() - at.size() + whole);
                return Probe::Answered;
            }
            at.remove_prefix(whole);
        }
        m_received.erase(0, m_received.size() - at.size());
        if (const Probe got = receiveSome(m_socket->fd(), m_deadline, m_received); got != Probe::Answered)
            return got;
    }
}

// Tries the entries of an address in order, as the bus library does, until one can be tried.
template <typename Ask>
Probe eachEntry(std::string_view address, Ask ask)
{
    while (!address.empty()) {
        const std::size_t semicolon = address.find(';');
        const std::string_view entry = address.substr(0, semicolon);
        address = semicolon == std::string_view::npos ? std::string_view() : address.substr(semicolon + 1);
        if (entry.empty())
            continue;
        const Probe got = ask(entry);
        if (got != Probe::Unreachable)
            return got;  // the library goes on to the next entry only where this one reached nothing
    }
    return Probe::Unreachable;
}

}  // namespace

bool sessionBusIsSilent(const std::string& address, std::chrono::milliseconds within)
{
    const Clock::time_point deadline = Clock::now() + within;
    const Probe got = eachEntry(address, [&](std::string_view entry) {
        BusClient bus(deadline);
        const Probe opened = bus.open(entry);
        // A question of the kind start-up asks (whether a screen reader's bus is there): a bus
        // that answers only the Hello would hold the start-up there.
        return opened == Probe::Answered ? bus.call(busCall(bus.nextSerial(), "NameHasOwner", {"org.a11y.Bus"})) : opened;
    });
    return got == Probe::Silent;
}

bool screenReaderIsStuck(const std::string& sessionAddress, const std::string& accessibilityAddress,
                         std::chrono::milliseconds within)
{
    const Clock::time_point deadline = Clock::now() + within;
    std::string address = accessibilityAddress;
    if (address.empty()) {
        // The screen reader's bus is found through its launcher on the session bus, as Qt finds it.
        const Probe found = eachEntry(sessionAddress, [&](std::string_view entry) {
            BusClient session(deadline);
            if (const Probe opened = session.open(entry); opened != Probe::Answered)
                return opened;
            Reply there;
            if (const Probe got = session.call(busCall(session.nextSerial(), "NameHasOwner", {"org.a11y.Bus"}), &there);
                got != Probe::Answered || !there.boolean())
                return got == Probe::Answered ? Probe::CannotTry : got;
            // Whether or not a screen reader is said to be on: Qt's bridge may talk to the
            // registry all the same (it also goes by the bus's IsEnabled, and by the bus's
            // address on the X screen), and it follows the settings as they change.
            Reply bus;
            if (const Probe got = session.call(
                    methodCall(session.nextSerial(), "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress"), &bus);
                got != Probe::Answered)
                return got;
            address = bus.string();
            return Probe::Answered;
        });
        if (found == Probe::Silent)
            return true;
        if (found != Probe::Answered || address.empty())
            return false;
    }
    // The registry is asked the least a client can ask; a registry not started yet is started
    // for it, as for Qt's own first call.
    const Probe got = eachEntry(address, [&](std::string_view entry) {
        BusClient bus(deadline);
        const Probe opened = bus.open(entry);
        return opened == Probe::Answered
            ? bus.call(methodCall(bus.nextSerial(), "org.a11y.atspi.Registry", "/org/a11y/atspi/registry",
                                  "org.freedesktop.DBus.Peer", "Ping"))
            : opened;
    });
    return got == Probe::Silent;
}
