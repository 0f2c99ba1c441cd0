#include "startup/SessionBus.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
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

// A call to the bus itself, as the wire carries it (little-endian; the header's fields each start
// on an eight-byte boundary), with at most one string argument.
std::string busCall(std::uint32_t serial, std::string_view member, std::string_view argument = {})
{
    std::string fields;
    const auto align = [&](std::string& text) {
        while (text.size() % 8 != 0)
            text += '\0';
    };
    const auto field = [&](char code, char type, std::string_view value) {
        align(fields);
        fields += code;
        fields += '\1';  // the signature's length: one type
        fields += type;
        fields += '\0';
        if (type == 'g') {
            fields += static_cast<char>(value.size());  // a signature's length is one byte
        } else {
            appendUint32(fields, static_cast<std::uint32_t>(value.size()));
        }
        fields += value;
        fields += '\0';
    };
    field(1, 'o', "/org/freedesktop/DBus");  // path
    field(6, 's', "org.freedesktop.DBus");  // destination
    field(2, 's', "org.freedesktop.DBus");  // interface
    field(3, 's', member);
    std::string body;
    if (!argument.empty()) {
        field(8, 'g', "s");
        appendUint32(body, static_cast<std::uint32_t>(argument.size()));
        body += argument;
        body += '\0';
    }

    std::string message{'l', '\1', '\0', '\1'};  // little-endian, a method call, no flags, version 1
    appendUint32(message, static_cast<std::uint32_t>(body.size()));
    appendUint32(message, serial);
    appendUint32(message, static_cast<std::uint32_t>(fields.size()));
    message += fields;
    align(message);
    return message + body;
}

// How many whole replies (method returns and errors) the bytes hold; signals are passed over.
int repliesIn(std::string_view received)
{
    int replies = 0;
    while (received.size() >= 16) {
        const auto number = [&](std::size_t at) {
            std::uint32_t value = 0;
            for (int i = 0; i < 4; ++i) {
                const auto byte = static_cast<std::uint8_t>(received[at + static_cast<std::size_t>(i)]);
                value |= static_cast<std::uint32_t>(byte) << (received[0] == 'B' ? 8 * (3 - i) : 8 * i);
            }
            return static_cast<std::size_t>(value);
        };
        const std::size_t fields = (number(12) + 7) / 8 * 8;
        const std::size_t whole = 16 + fields + number(4);
        if (received.size() < whole)
            break;
        const char type = received[1];
        if (type == 2 || type == 3)
            ++replies;
        received.remove_prefix(whole);
    }
    return replies;
}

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

Probe probe(std::string_view entry, Clock::time_point deadline)
{
    sockaddr_un address;
    socklen_t length = 0;
    if (const Probe usable = connectTo(entry, address, length); usable != Probe::Answered)
        return usable;
    const Socket socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (socket.fd() < 0)
        return Probe::CannotTry;
    if (::connect(socket.fd(), reinterpret_cast<const sockaddr*>(&address), length) != 0)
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
    if (const Probe sent = sendAll(socket.fd(), auth, deadline); sent != Probe::Answered)
        return sent;
    std::string reply;
    while (reply.find("\r\n") == std::string::npos)
        if (const Probe got = receiveSome(socket.fd(), deadline, reply); got != Probe::Answered)
            return got;
    if (reply.substr(0, 3) != "OK ")
        return Probe::Answered;  // turned away, but awake: the bus library hears the same at once

    // The sign-in's Hello, and then a question of the kind start-up asks (whether a screen reader's
    // bus is there): a bus that answers only the first would hold the start-up at the second.
    const std::string calls = "BEGIN\r\n" + busCall(1, "Hello") + busCall(2, "NameHasOwner", "org.a11y.Bus");
    if (const Probe sent = sendAll(socket.fd(), calls, deadline); sent != Probe::Answered)
        return sent;
    std::string answers;
    while (repliesIn(answers) < 2)
        if (const Probe got = receiveSome(socket.fd(), deadline, answers); got != Probe::Answered)
            return got;
    return Probe::Answered;
}

}  // namespace

bool sessionBusIsSilent(const std::string& address, std::chrono::milliseconds within)
{
    const Clock::time_point deadline = Clock::now() + within;
    std::string_view entries = address;
    while (!entries.empty()) {
        const std::size_t semicolon = entries.find(';');
        const std::string_view entry = entries.substr(0, semicolon);
        entries = semicolon == std::string_view::npos ? std::string_view() : entries.substr(semicolon + 1);
        if (entry.empty())
            continue;
        switch (probe(entry, deadline)) {
        case Probe::Answered: return false;
        case Probe::Silent: return true;
        case Probe::CannotTry: return false;  // the bus library may well connect there: its own affair
        case Probe::Unreachable: continue;  // the library goes on to the next entry too
        }
    }
    return false;
}
