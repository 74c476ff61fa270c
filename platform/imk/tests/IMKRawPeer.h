// A client of the input-method server's direct connection made of plain
// socket calls, for load checks: it authenticates, frames the few calls it
// sends itself and reads only when told to, so that it can write calls
// without ever reading their answers, as a hostile program of the user's
// own would. Header-only, no D-Bus library.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/tests/JXAnswerWait.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <thread>

// Whether the process runs under the sanitizers, where two of the load
// checks' figures mean nothing: freed memory is kept aside for a while, so
// resident memory does not tell what a process holds, and the sanitizers'
// own checks need descriptors, so a process out of them reports errors
// that are not there. The checks report those figures there without
// holding them to a bound.
inline constexpr bool kIMKUnderSanitizers = jxqt::kUnderSanitizers;

class IMKRawPeer {
 public:
  IMKRawPeer() = default;
  ~IMKRawPeer() { close(); }
  IMKRawPeer(const IMKRawPeer&) = delete;
  IMKRawPeer& operator=(const IMKRawPeer&) = delete;

  // Connects to the socket at `path` and authenticates as this user; false
  // when the server refused or closed the connection, or did not answer
  // within `waitMs`. With `begin` false it stops after the server's OK,
  // before BEGIN.
  bool connect(const std::string& path, bool begin = true, int waitMs = 10000) {
    close();
    sockaddr_un where{};
    where.sun_family = AF_UNIX;
    if (path.size() >= sizeof where.sun_path) return false;
    std::memcpy(where.sun_path, path.data(), path.size());
    // Not blocking while the server's backlog is full (it does not accept):
    // tried again until `waitMs` have passed.
    m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (m_fd < 0) return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    while (::connect(m_fd, reinterpret_cast<const sockaddr*>(&where), sizeof where) != 0) {
      if (errno != EAGAIN || std::chrono::steady_clock::now() > deadline) return fail();
      ::usleep(10000);
    }
    ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) & ~O_NONBLOCK);
    std::string hello(1, '\0');
    hello += "AUTH EXTERNAL " + hex(std::to_string(::getuid())) + "\r\n";
    if (!sendAll(hello)) return fail();
    std::string line;
    while (line.find('\n') == std::string::npos) {
      char c = 0;
      if (!waitFor(POLLIN, waitMs) || ::recv(m_fd, &c, 1, 0) != 1) return fail();
      line += c;
    }
    if (line.compare(0, 3, "OK ") != 0) return fail();
    if (begin && !sendAll("BEGIN\r\n")) return fail();
    return true;
  }

  int fd() const { return m_fd; }
  bool isOpen() const { return m_fd >= 0; }
  void close() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
  }

  // Whether the server closed the connection (what it sent first is read
  // past).
  bool closedByServer() {
    char scratch[4096];
    for (;;) {
      const ssize_t n = ::recv(m_fd, scratch, sizeof scratch, MSG_DONTWAIT);
      if (n > 0) continue;
      return n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
    }
  }

  // A method call of the server's interface, little-endian, with `body`
  // already marshalled for `signature`.
  std::string call(const char* member, const char* signature = "", const std::string& body = {}) {
    std::string fields;
    field(fields, 1, 'o', "/com/zevra/inputmethod/jx/InputMethod");
    field(fields, 2, 's', "com.zevra.inputmethod.jx.InputMethod");
    field(fields, 3, 's', member);
    if (*signature != '\0') {
      align(fields, 8, 16);
      fields += char(8);
      fields += std::string("\1g\0", 3);
      fields += char(std::strlen(signature));
      fields += signature;
      fields += '\0';
    }
    std::string m = "l";
    m += char(1);  // a method call
    m += char(0);
    m += char(1);
    u32(m, std::uint32_t(body.size()));
    u32(m, m_serial++);
    u32(m, std::uint32_t(fields.size()));
    m += fields;
    align(m, 8);
    return m + body;
  }
  static std::string u32Body(std::uint32_t v) {
    std::string b;
    u32(b, v);
    return b;
  }

  // Writes all of `bytes`, waiting as long as the server does not read.
  bool sendAll(const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
      const ssize_t n = ::send(m_fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      sent += std::size_t(n);
    }
    return true;
  }
  // Writes what the socket takes of `bytes` from `offset` within `waitMs`;
  // the new offset, or nothing when the connection failed.
  std::optional<std::size_t> sendSome(const std::string& bytes, std::size_t offset, int waitMs) {
    if (!waitFor(POLLOUT, waitMs)) return offset;
    const ssize_t n = ::send(m_fd, bytes.data() + offset, bytes.size() - offset, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return offset;
    if (n <= 0) return std::nullopt;
    return offset + std::size_t(n);
  }

  // Reads the next message the server sends, a little-endian answer to a
  // call: its bytes whole, or nothing when none came within the tests'
  // answer bound (JXAnswerWait.h).
  std::optional<std::string> readAnswer() {
    std::string header(16, '\0');
    if (!readAll(header) || header[0] != 'l' || header[1] != 2) return std::nullopt;
    const std::uint32_t bodyLength = bodyLengthOf(header), fieldsLength = u32At(header, 12);
    if (bodyLength > (1u << 20) || fieldsLength > (1u << 16)) return std::nullopt;
    std::string rest((fieldsLength + 7) / 8 * 8 + bodyLength, '\0');
    if (!readAll(rest)) return std::nullopt;
    return header + rest;
  }
  static std::uint32_t bodyLengthOf(const std::string& message) { return u32At(message, 4); }

  // Sends Open and reads its answer: the new session.
  std::optional<std::uint32_t> open() {
    if (!sendAll(call("Open"))) return std::nullopt;
    const std::optional<std::string> answer = readAnswer();
    if (!answer || bodyLengthOf(*answer) != 4) return std::nullopt;
    return u32At(*answer, answer->size() - 4);
  }

 private:
  bool fail() {
    close();
    return false;
  }
  bool waitFor(short events, int ms) {
    pollfd p{m_fd, events, 0};
    int n = 0;
    while ((n = ::poll(&p, 1, ms)) < 0 && errno == EINTR) {
    }
    return n == 1;
  }
  bool readAll(std::string& into) {
    std::size_t got = 0;
    while (got < into.size()) {
      if (!waitFor(POLLIN, jxqt::kAnswerWaitMs)) return false;
      const ssize_t n = ::recv(m_fd, into.data() + got, into.size() - got, 0);
      if (n <= 0) return false;
      got += std::size_t(n);
    }
    return true;
  }
  static std::string hex(const std::string& text) {
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : text) {
      out += kDigits[c >> 4];
      out += kDigits[c & 15];
    }
    return out;
  }
  static void u32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out += char((v >> (8 * i)) & 0xff);
  }
  static std::uint32_t u32At(const std::string& bytes, std::size_t at) {
    std::uint32_t v = 0;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
  }
  // Pads to a multiple of `n`, counting from `base` bytes before `out`.
  static void align(std::string& out, std::size_t n, std::size_t base = 0) {
    while ((base + out.size()) % n != 0) out += '\0';
  }
  // A header field whose value is a string or an object path.
  static void field(std::string& fields, char code, char type, const std::string& value) {
    align(fields, 8, 16);
    fields += code;
    fields += char(1);
    fields += type;
    fields += '\0';
    u32(fields, std::uint32_t(value.size()));
    fields += value;
    fields += '\0';
  }

  int m_fd = -1;
  std::uint32_t m_serial = 1;
};

// A raw connection that opens a session, makes one Menu call and reads its
// answer, then writes `calls` Menu calls, never reading an answer, for at
// most `seconds` or until closed; it counts what the server let it write.
// Its socket holds little of what it writes (its send buffer is as small
// as the system allows), so that what it wrote is what the server read,
// give or take a few dozen calls. All of it in a thread of its own, so
// that a server in the same process answers its handshake and Open.
class IMKRawFlood {
 public:
  enum State { kOpening, kWriting, kFailed };

  IMKRawFlood(const std::string& socket, int calls, int seconds)
      : m_thread([this, socket, calls, seconds] { run(socket, calls, seconds); }) {}
  ~IMKRawFlood() { close(); }
  IMKRawFlood(const IMKRawFlood&) = delete;
  IMKRawFlood& operator=(const IMKRawFlood&) = delete;

  State state() const { return m_state; }
  int sent() const { return m_sent; }
  // Once writing: the bytes of the answer to one Menu call.
  std::size_t answerBytes() const { return m_answerBytes; }
  // While writing, before close: the most calls of the flood a server may
  // have read so far, however long it ran and however slowly, when it
  // holds at most `inFlight` calls of a connection read and not answered
  // and stops reading it once `unreadBytes` of its answers are unread:
  // those in flight, those whose answers it holds unread (each answer
  // counted at its body at least, and the calls in flight when it
  // stopped), the one it is writing, those whose answers have come into
  // the flood's socket (which it never reads), and those the flood's own
  // socket holds. -1 when the socket does not tell.
  int readBound(int inFlight, std::int64_t unreadBytes) const {
    int arrived = 0;
    if (::ioctl(m_peer.fd(), FIONREAD, &arrived) != 0 || arrived < 0) return -1;
    const std::size_t answer = std::max<std::size_t>(m_answerBytes, 1);
    const std::size_t body = std::max<std::size_t>(m_answerBodyBytes, 1);
    const std::size_t unread = std::size_t(unreadBytes) / body + 1 + std::size_t(inFlight);
    const std::size_t answered = (std::size_t(arrived) + answer - 1) / answer;
    return int(std::size_t(inFlight) + unread + 1 + answered) + m_slack;
  }
  // It wrote every call, or gave up.
  bool done() const { return m_done; }
  // Stops writing and closes the connection.
  void close() {
    m_stop = true;
    if (m_thread.joinable()) m_thread.join();
    m_peer.close();
  }

 private:
  void run(const std::string& socket, int calls, int seconds) {
    std::optional<std::uint32_t> session;
    std::optional<std::string> answer;
    if (!m_peer.connect(socket) || !(session = m_peer.open()) ||
        !m_peer.sendAll(m_peer.call("Menu", "u", IMKRawPeer::u32Body(*session))) || !(answer = m_peer.readAnswer())) {
      m_state = kFailed;
      m_done = true;
      return;
    }
    m_answerBytes = answer->size();
    m_answerBodyBytes = IMKRawPeer::bodyLengthOf(*answer);
    std::string bytes;
    for (int i = 0; i < calls; ++i) bytes += m_peer.call("Menu", "u", IMKRawPeer::u32Body(*session));
    const std::size_t each = bytes.size() / std::size_t(calls);
    // The kernel takes the smallest buffer it allows (a few kilobytes);
    // a write past the buffer's room goes in as one more piece of at most
    // half of it.
    int small = 1;
    ::setsockopt(m_peer.fd(), SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    int buffer = 0;
    socklen_t length = sizeof buffer;
    ::getsockopt(m_peer.fd(), SOL_SOCKET, SO_SNDBUF, &buffer, &length);
    m_slack = int((std::size_t(buffer) * 2 + each - 1) / each);
    m_state = kWriting;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    std::size_t offset = 0;
    while (offset < bytes.size() && !m_stop && std::chrono::steady_clock::now() < end) {
      const std::optional<std::size_t> next = m_peer.sendSome(bytes, offset, 50);
      if (!next) break;
      offset = *next;
      m_sent = int(offset / each);
    }
    m_done = true;
  }

  IMKRawPeer m_peer;
  std::atomic<State> m_state{kOpening};
  std::atomic<bool> m_stop{false}, m_done{false};
  std::atomic<int> m_sent{0};
  std::atomic<std::size_t> m_answerBytes{0}, m_answerBodyBytes{0};
  std::atomic<int> m_slack{0};
  std::thread m_thread;  // last: it starts once the rest is made
};
