/*
 * Connects to the resident service over loopback TCP, starts it when it is not running, and
 * serialises starts with a lock file. open derives the service key and the port-file path that
 * connect, lockStart and startService all rely on, so it must run first. connect reads the port
 * file, opens a socket to the listed port and wraps it in a TcpConnection. That connection sends
 * the secret ahead of the first request and checks the proof ahead of the first answer.
 * startService launches the program hidden and polls until a valid port file appears or the
 * process ends.
 */
#include "engine/win32/tcp_transport.h"

#include <winsock2.h>
#include <windows.h>
#include <tlhelp32.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

#include "common/files.h"
#include "common/win32/wide_text.h"
#include "engine/core/service_protocol.h"
#include "engine/win32/process_start.h"

namespace brindle::engine::win32 {
namespace {

using common::win32::errorText;
using common::win32::longPath;

constexpr std::size_t kSecretSize = 64;  // hex digits, as the service writes them

// Milliseconds until the deadline, never negative, so a past deadline reads as 0.
long long msLeft(Clock::time_point deadline) {
    return std::max<long long>(
        0, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
}

// The four lines of a port file, in order: port, secret, proof and process id.
struct PortFile {
    unsigned port = 0;
    std::string secret;
    std::string proof;
    DWORD pid = 0;
};

// Accepts only a file of exactly four lines, each ending in a newline: a file without its last
// newline, such as one still being written, leaves line at 3 and is refused, and any byte after
// the fourth newline is refused as well.
std::optional<PortFile> readPortFile(const std::string& path) {
    std::string text;
    if (common::readWholeFile(path, 512, text, nullptr) != common::ReadStatus::Ok)
        return std::nullopt;
    std::array<std::string, 4> lines;
    std::size_t line = 0;
    for (const char c : text) {
        if (line == lines.size()) return std::nullopt;
        if (c == '\n') {
            ++line;
        } else {
            lines[line] += c;
        }
    }
    if (line != lines.size()) return std::nullopt;
    PortFile p;
    unsigned long long pid = 0;
    for (const char c : lines[0]) {
        // Testing the running value before each digit bounds it: "999999" is refused at its sixth
        // digit (99999 > 65535), "65536" passes the loop and fails the range test below, and an
        // empty line gives 0, also refused.
        if (c < '0' || c > '9' || p.port > 65535) return std::nullopt;
        p.port = p.port * 10 + static_cast<unsigned>(c - '0');
    }
    for (const char c : lines[3]) {
        if (c < '0' || c > '9' || pid > 0xFFFFFFFFull) return std::nullopt;
        pid = pid * 10 + static_cast<unsigned>(c - '0');
    }
    p.pid = static_cast<DWORD>(pid);
    p.secret = lines[1];
    p.proof = lines[2];
    // Only the lengths of secret and proof are checked, not their characters; an empty pid line is
    // accepted as 0.
    if (p.port == 0 || p.port > 65535 || p.secret.size() != kSecretSize ||
        p.proof.size() != kSecretSize)
        return std::nullopt;
    return p;
}

// FIONBIO does not fit a signed long in the headers' own arithmetic.
void setBlocking(SOCKET s, bool blocking) {
    u_long nonBlocking = blocking ? 0 : 1;
    ioctlsocket(s, static_cast<long>(static_cast<int>(FIONBIO)), &nonBlocking);
}

// A connected socket to the loopback port, or INVALID_SOCKET when nothing listens there.
SOCKET connectTo(unsigned port) {
    const SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET) return s;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<u_short>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Connecting without blocking lets select bound the wait to five seconds; WSAEWOULDBLOCK means
    // the attempt is still pending.
    setBlocking(s, false);
    bool connected = connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    if (!connected && WSAGetLastError() == WSAEWOULDBLOCK) {
        fd_set writable;
        FD_ZERO(&writable);
        FD_SET(s, &writable);
        fd_set failed = writable;
        timeval limit{5, 0};  // the loopback answers at once; a refusal comes as fast
        int error = 0;
        int size = sizeof error;
        // On Windows a refused connection shows up in the except set, and SO_ERROR is also checked
        // before the socket counts as connected; the first select argument is ignored there.
        connected =
            select(0, nullptr, &writable, &failed, &limit) > 0 && !FD_ISSET(s, &failed) &&
            getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &size) == 0 &&
            error == 0;
    }
    if (!connected) {
        closesocket(s);
        return INVALID_SOCKET;
    }
    // Back to blocking for send and recv; readExactly bounds its waits with select instead.
    setBlocking(s, true);
    // Requests are small messages, so Nagle's delay is turned off.
    BOOL noDelay = TRUE;
    setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&noDelay),
               sizeof noDelay);
    return s;
}

// Ends the service and whatever it started.
void endProcessTree(DWORD pid) {
    // Snapshots every process, then walks the tree breadth first: tree grows while it is scanned,
    // so for 100 → 200 → 300 it ends as {100, 200, 300}. Each id is then ended with exit code 3,
    // parent first, skipping ids that cannot be opened; without a snapshot only the service itself
    // is ended.
    std::vector<DWORD> tree = {pid};
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot != INVALID_HANDLE_VALUE) {
        std::vector<PROCESSENTRY32W> all;
        PROCESSENTRY32W entry{};
        entry.dwSize = sizeof entry;
        for (BOOL more = Process32FirstW(snapshot, &entry); more;
             more = Process32NextW(snapshot, &entry))
            all.push_back(entry);
        CloseHandle(snapshot);
        for (std::size_t i = 0; i < tree.size(); ++i) {
            for (const PROCESSENTRY32W& p : all) {
                // A parent id may have been reused: each process counts once.
                if (p.th32ParentProcessID == tree[i] &&
                    std::find(tree.begin(), tree.end(), p.th32ProcessID) == tree.end())
                    tree.push_back(p.th32ProcessID);
            }
        }
    }
    for (const DWORD id : tree) {
        const HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, id);
        if (process == nullptr) continue;
        TerminateProcess(process, 3);
        CloseHandle(process);
    }
}

class TcpConnection final : public ServiceConnection {
public:
    TcpConnection(SOCKET s, PortFile service, std::string portFile)
        : s_(s), service_(std::move(service)), portFile_(std::move(portFile)) {}
    ~TcpConnection() override { closesocket(s_); }
    TcpConnection(const TcpConnection&) = delete;
    TcpConnection& operator=(const TcpConnection&) = delete;

    // The secret goes first, once.
    bool send(std::string_view bytes) override {
        // secretSent_ is set even when the send below fails, so a later send does not repeat the
        // secret.
        std::string data = secretSent_ ? std::string() : service_.secret;
        secretSent_ = true;
        data += bytes;
        std::string_view rest = data;
        while (!rest.empty()) {
            // Pieces of at most 1 MiB keep the length within int; a return of 0 or less ends the
            // send as failed.
            const int n = ::send(s_, rest.data(),
                                 static_cast<int>(std::min<std::size_t>(rest.size(), 1 << 20)), 0);
            if (n <= 0) return false;
            rest.remove_prefix(static_cast<std::size_t>(n));
        }
        return true;
    }

    // Before the first answer byte, the proof.
    Read read(char* into, std::size_t size, Clock::time_point deadline) override {
        // When reading the proof times out or closes, proven_ stays false and the next read starts
        // with the proof again.
        if (!proven_) {
            std::string proof(kSecretSize, '\0');
            if (const Read got = readExactly(proof.data(), proof.size(), deadline);
                got != Read::Done)
                return got;
            if (proof != service_.proof) {
                // Not the service that wrote the port file: forget the file, so that the next
                // attempt starts a service of this user's own.
                DeleteFileW(longPath(portFile_).c_str());
                return Read::Closed;
            }
            proven_ = true;
        }
        return readExactly(into, size, deadline);
    }

    bool moreWaiting() override {
        // FIONREAD reports bytes received and not yet read; a failed query counts as nothing
        // waiting.
        u_long waiting = 0;
        return ioctlsocket(s_, static_cast<long>(static_cast<int>(FIONREAD)), &waiting) == 0 &&
               waiting > 0;
    }

    void endService() override { endProcessTree(service_.pid); }

private:
    // Waits in steps of at most one second so the deadline is rechecked: 2500 ms left gives a
    // limit of {1, 0}, 300 ms gives {0, 300000}. Once the deadline has passed, the wait is zero
    // and select only polls, and data already there is still read. A recv of 0 means the peer
    // closed.
    Read readExactly(char* into, std::size_t size, Clock::time_point deadline) {
        while (size > 0) {
            fd_set readable;
            FD_ZERO(&readable);
            FD_SET(s_, &readable);
            const long long wait = std::min<long long>(msLeft(deadline), 1000);
            timeval limit{static_cast<long>(wait / 1000), static_cast<long>((wait % 1000) * 1000)};
            const int ready = select(0, &readable, nullptr, nullptr, &limit);
            if (ready < 0) return Read::Closed;
            if (ready == 0) {
                if (msLeft(deadline) == 0) return Read::TimedOut;
                continue;
            }
            const int n = recv(s_, into, static_cast<int>(std::min<std::size_t>(size, 1 << 20)), 0);
            if (n <= 0) return Read::Closed;
            into += n;
            size -= static_cast<std::size_t>(n);
        }
        return Read::Done;
    }

    SOCKET s_;
    PortFile service_;
    std::string portFile_;
    bool secretSent_ = false;
    bool proven_ = false;
};

class FileLock final : public ServiceStartLock {
public:
    explicit FileLock(HANDLE file) : file_(file) {}
    ~FileLock() override { CloseHandle(file_); }  // closing releases the lock
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    HANDLE file_;
};

}  // namespace

TcpTransport::TcpTransport(TcpServiceSetup setup) : setup_(std::move(setup)) {}

Outcome TcpTransport::open() {
    // Winsock is started once per process; the result of the first call is kept and reused, even
    // when it failed.
    static const bool sockets = [] {
        WSADATA wsa;
        return WSAStartup(MAKEWORD(2, 2), &wsa) == 0;
    }();
    if (!sockets) return Outcome::unusable("Windows sockets are not available");
    // The payload folder is the build's own; another program or other files give another service.
    std::vector<std::string> parts = {setup_.program};
    parts.insert(parts.end(), setup_.keyParts.begin(), setup_.keyParts.end());
    // The key covers the program and every key part, so another java or another jar list gets its
    // own port and lock files.
    key_ = serviceKey(parts);
    portFile_ = common::joinPath(setup_.folder, setup_.name + "-" + key_ + ".port");
    return Outcome::withSource({});
}

// The refusal text is left untouched. The result is null when the port file is missing or
// malformed, and also when nothing accepts a connection on its port; the proof is checked only at
// the connection's first read.
std::unique_ptr<ServiceConnection> TcpTransport::connect(std::string&) {
    std::optional<PortFile> service = readPortFile(portFile_);
    if (!service) return nullptr;
    const SOCKET s = connectTo(service->port);
    if (s == INVALID_SOCKET) return nullptr;
    return std::make_unique<TcpConnection>(s, std::move(*service), portFile_);
}

std::unique_ptr<ServiceStartLock> TcpTransport::lockStart(Clock::time_point until) {
    const std::wstring path =
        longPath(common::joinPath(setup_.folder, setup_.name + "-" + key_ + ".lock"));
    for (;;) {
        // Shared read and write access lets every process open the same file; the exclusion comes
        // from the byte-range lock on its first byte.
        const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
        // A file that cannot be opened ends the attempt at once, without retrying.
        if (file == INVALID_HANDLE_VALUE) return nullptr;
        OVERLAPPED at{};
        // Fails at once instead of waiting when another process holds the lock; the loop retries
        // every 10 ms and makes one attempt even when until has already passed.
        if (LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at))
            return std::make_unique<FileLock>(file);
        CloseHandle(file);
        if (Clock::now() >= until) return nullptr;
        Sleep(10);
    }
}

std::string TcpTransport::startService(Clock::time_point until) {
    DeleteFileW(longPath(portFile_).c_str());  // a dead service's
    if (std::string error = setup_.prepare ? setup_.prepare() : std::string(); !error.empty())
        return error;
    // An empty working folder: a decompiler may look for classes it does not find elsewhere below
    // it.
    const std::string empty = common::joinPath(setup_.folder, "empty");
    if (std::string error; !common::makeFolders(empty, common::NewFolders::Private, &error))
        return error;

    HiddenStart service;
    service.program = setup_.program;
    // The endpoint names the port file where the service is to publish its port, secret, proof and
    // id.
    service.args = setup_.arguments("tcp:" + portFile_, key_);
    service.env = setup_.env;
    service.workingFolder = empty;
    // The service outlives Jad.exe: out of any job Jad.exe runs in, where that is allowed.
    service.flags = CREATE_NEW_PROCESS_GROUP | CREATE_BREAKAWAY_FROM_JOB;
    PROCESS_INFORMATION info{};
    bool started = startHidden(service, info);
    // Access denied is what a job that forbids breakaway gives, so the start is retried within the
    // job.
    if (!started && GetLastError() == ERROR_ACCESS_DENIED) {
        service.flags = CREATE_NEW_PROCESS_GROUP;
        started = startHidden(service, info);
    }
    if (!started) return "cannot start it: " + errorText(GetLastError());
    // Only the process handle is needed, to notice an early exit.
    CloseHandle(info.hThread);

    std::string error = "it did not start in time";
    // Polls until a complete port file appears or the process ends, each pass waiting up to 20 ms
    // on the process; with until already past, the loop never runs and the timeout text stands.
    while (Clock::now() < until) {
        if (readPortFile(portFile_)) {
            error.clear();
            break;
        }
        if (WaitForSingleObject(info.hProcess, 20) == WAIT_OBJECT_0) {
            DWORD code = 0;
            GetExitCodeProcess(info.hProcess, &code);
            error = "it ended while starting (exit code " + std::to_string(code) + ")";
            break;
        }
    }
    // A service that did not start in time is ended; a started one keeps running after its handle
    // is closed.
    if (!error.empty()) TerminateProcess(info.hProcess, 1);
    CloseHandle(info.hProcess);
    return error;
}

}  // namespace brindle::engine::win32
