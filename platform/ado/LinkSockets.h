#pragma once
// The network sockets a driver opened for one connection, so that a connection whose
// server stopped answering can be broken from outside the driver. A driver hides its
// socket, so the sockets are found by what appeared in the process while the
// connection was being opened.
//
// The driver owns its descriptors and may close them, on its own thread, at any time;
// the number of a closed one is soon another file's. So a descriptor number is never
// acted on: the sockets are listed by the names /proc gives the numbers (which touch no
// descriptor), and a socket found is taken at once as a duplicate descriptor of its
// own, checked to be that socket, through which it is later shut down. Shutting down a
// socket acts on the socket itself, whichever descriptor names it, and the duplicate
// stays this program's until the last copy of its Socket goes, so it can never name
// another file. Holding it keeps the socket open in the kernel after the driver has
// closed its own descriptor: hold found sockets only as long as their connection.

#include <memory>
#include <vector>

namespace platform::ado::link {

// One socket as it was when found: the descriptor number the driver had for it, the
// identity of the open socket, and the duplicate descriptor held for it (closed with
// the last copy).
struct Socket {
    int fd = -1;
    unsigned long long device = 0;
    unsigned long long inode = 0;
    std::shared_ptr<const int> held;
};

// Watches one connection being opened (or a cancel request, which the driver sends
// over a link of its own). Make it just before the driver connects and call opened()
// once it has. Safe to use on several threads at once; while two
// watches overlap in time the sockets that appear cannot be told apart, and opened()
// gives none for either (such a connection can still be cancelled, only not broken).
class OpeningWatch {
public:
    OpeningWatch();
    ~OpeningWatch();
    OpeningWatch(const OpeningWatch&) = delete;
    OpeningWatch& operator=(const OpeningWatch&) = delete;

    // The connected TCP sockets (IPv4 or IPv6) that appeared since construction; with
    // connecting, also those still connecting.
    std::vector<Socket> opened(bool connecting = false);

private:
    unsigned long m_id;
    std::vector<unsigned long long> m_before;  // the inodes of the sockets open at construction
};

// Shuts down both directions of each socket that the driver still has open under the
// number it was found at, so that a read or write blocked on it returns with an
// error. Only the held duplicates are acted on. Returns how many were shut down.
int shutDown(const std::vector<Socket>& sockets);

}  // namespace platform::ado::link
