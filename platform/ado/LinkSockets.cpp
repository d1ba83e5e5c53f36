#include "platform/ado/LinkSockets.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::ado::link {

namespace {

// The watches under way, each with whether another one overlapped it.
std::mutex g_mutex;
std::map<unsigned long, bool> g_opening;
unsigned long g_nextId = 1;

// A socket listed by its descriptor number and the inode /proc names it by.
struct Listed {
    int fd;
    unsigned long long inode;
};

// The inode of the socket whose /proc link is name (relative to directory); false for
// anything else. Reads a link's text only: no descriptor is touched.
bool socketInode(int directory, const char* name, unsigned long long& inode) {
    char target[64];
    const ssize_t size = ::readlinkat(directory, name, target, sizeof target - 1);
    if (size <= 0) return false;
    target[size] = '\0';
    static constexpr char kPrefix[] = "socket:[";
    if (std::strncmp(target, kPrefix, sizeof kPrefix - 1) != 0) return false;
    char* end = nullptr;
    inode = std::strtoull(target + sizeof kPrefix - 1, &end, 10);
    return end && *end == ']';
}

// Every socket the process has open now.
std::vector<Listed> openSockets() {
    std::vector<Listed> list;
    DIR* dir = ::opendir("/proc/self/fd");
    if (!dir) return list;
    const int own = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        char* end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        if (end == entry->d_name || *end != '\0' || fd == own) continue;
        unsigned long long inode = 0;
        if (socketInode(own, entry->d_name, inode)) list.push_back({int(fd), inode});
    }
    ::closedir(dir);
    return list;
}

// Whether the number still names the socket: the driver has not closed it.
bool stillNames(int fd, unsigned long long inode) {
    unsigned long long now = 0;
    return socketInode(AT_FDCWD, ("/proc/self/fd/" + std::to_string(fd)).c_str(), now) && now == inode;
}

bool isTcp(int fd, bool connecting) {
    int domain = 0, type = 0;
    socklen_t size = sizeof domain;
    if (::getsockopt(fd, SOL_SOCKET, SO_DOMAIN, &domain, &size) != 0 || (domain != AF_INET && domain != AF_INET6)) return false;
    size = sizeof type;
    if (::getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &size) != 0 || type != SOCK_STREAM) return false;
    sockaddr_storage peer{};
    socklen_t peerSize = sizeof peer;
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerSize) == 0) return true;
    if (!connecting) return false;
    tcp_info info{};
    size = sizeof info;
    return ::getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &size) == 0 && info.tcpi_state == TCP_SYN_SENT;
}

// The listed socket taken as a duplicate descriptor of this program's own; an empty
// Socket when the number no longer names that socket (the duplicate is then let go).
Socket hold(const Listed& listed) {
    const int copy = ::fcntl(listed.fd, F_DUPFD_CLOEXEC, 0);
    if (copy < 0) return {};
    std::shared_ptr<const int> held(new int(copy), [](const int* fd) {
        ::close(*fd);
        delete fd;
    });
    struct stat st {};
    if (::fstat(copy, &st) != 0 || !S_ISSOCK(st.st_mode) || st.st_ino != listed.inode) return {};
    return Socket{listed.fd, st.st_dev, st.st_ino, std::move(held)};
}

}  // namespace

OpeningWatch::OpeningWatch() {
    {
        const std::lock_guard<std::mutex> lock(g_mutex);
        m_id = g_nextId++;
        const bool overlapped = !g_opening.empty();
        for (auto& [id, flag] : g_opening) flag = true;
        g_opening[m_id] = overlapped;
    }
    for (const Listed& s : openSockets()) m_before.push_back(s.inode);
}

OpeningWatch::~OpeningWatch() {
    const std::lock_guard<std::mutex> lock(g_mutex);
    g_opening.erase(m_id);
}

std::vector<Socket> OpeningWatch::opened(bool connecting) {
    {
        const std::lock_guard<std::mutex> lock(g_mutex);
        if (g_opening[m_id]) return {};
    }
    std::vector<Socket> found;
    for (const Listed& s : openSockets()) {
        if (std::find(m_before.begin(), m_before.end(), s.inode) != m_before.end()) continue;
        Socket socket = hold(s);
        if (socket.held && isTcp(*socket.held, connecting)) found.push_back(std::move(socket));
    }
    // Another watch that began while this one listed the sockets overlapped it too.
    const std::lock_guard<std::mutex> lock(g_mutex);
    if (g_opening[m_id]) return {};
    return found;
}

int shutDown(const std::vector<Socket>& sockets) {
    int count = 0;
    for (const Socket& s : sockets) {
        // A socket the driver has closed has nobody waiting on it.
        if (!s.held || !stillNames(s.fd, s.inode)) continue;
        if (::shutdown(*s.held, SHUT_RDWR) == 0) ++count;
    }
    return count;
}

}  // namespace platform::ado::link
