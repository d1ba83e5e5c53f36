#include "core/SingleInstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The conversation: the running program greets a connection it has taken; the later
// start then sends its command line in UTF-8 ended by a line feed, and the running
// program answers whether it took it, and closes the connection. A start that is never
// greeted sends nothing, so a program that was hung or stopped meanwhile never opens
// a file whose start has given up and said so.
const QByteArray kGreeting = QByteArrayLiteral("morvalex\n");
const QByteArray kTaken = QByteArrayLiteral("ok\n");
const QByteArray kBusy = QByteArrayLiteral("busy\n");
constexpr char kEnd = '\n';
// How often the running program checks that it still listens.
constexpr int kWatchMs = 2000;
// How long a later start waits before it looks at the folder again.
constexpr unsigned long kRetryMs = 50;

QString quoted(const QString& path) { return QLatin1Char('"') + QDir::toNativeSeparators(path) + QLatin1Char('"'); }

QString systemError() { return QString::fromLocal8Bit(std::strerror(errno)); }

int remainingMs(const QDeadlineTimer& deadline) { return int(qMax<qint64>(0, deadline.remainingTime())); }

// Whether the process at the other end of a connected local socket runs as this user.
bool ownPeer(qintptr descriptor) {
    ucred peer{};
    socklen_t size = sizeof peer;
    if (::getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0) return false;
    return peer.uid == ::geteuid();
}

enum class SocketFile { None, Own, Foreign, Link, Other };

SocketFile socketFile(const QString& path) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return SocketFile::None;
    if (S_ISLNK(st.st_mode)) return SocketFile::Link;
    if (!S_ISSOCK(st.st_mode)) return SocketFile::Other;
    return st.st_uid == ::geteuid() ? SocketFile::Own : SocketFile::Foreign;
}

// The next line the other end sends before the deadline, with its line feed; "" when
// none comes or the connection ends first.
QByteArray nextLine(QLocalSocket& socket, const QDeadlineTimer& deadline) {
    while (!socket.canReadLine()) {
        if (socket.bytesAvailable() > SingleInstance::kMaxLineBytes) return {};
        if (!socket.waitForReadyRead(remainingMs(deadline))) return {};
    }
    return socket.readLine();
}

}  // namespace

SingleInstance::SingleInstance(const QString& dataFolder, QObject* parent)
    : QObject(parent),
      m_dataFolder(dataFolder),
      m_socketPath(QDir(dataFolder).filePath(QStringLiteral("morvalex.socket"))),
      m_lockPath(QDir(dataFolder).filePath(QStringLiteral("morvalex.socket.lock"))) {}

SingleInstance::~SingleInstance() {
    if (m_server) m_server->close();  // removes the socket file
    // The folder is free once the socket has gone.
    if (m_lockFd >= 0) ::close(m_lockFd);
}

SingleInstance::Outcome SingleInstance::Claim(const QString& commandLine, int timeoutMs) {
    m_problem.clear();
    const QString folder = quoted(m_dataFolder);
    const auto refuse = [&](const QString& why) {
        m_problem = QStringLiteral("Morvalex cannot use the data folder ") + folder + QStringLiteral(": ") + why;
        return Outcome::Refused;
    };
    // Another user's folder (a shared MORVALEX_HOME or XDG_DATA_HOME) would get the
    // user's connection strings, and its socket the user's files.
    struct stat st {};
    if (::stat(QFile::encodeName(m_dataFolder).constData(), &st) != 0)
        return refuse(QStringLiteral("it cannot be made or read (") + systemError() + QStringLiteral(")."));
    if (!S_ISDIR(st.st_mode)) return refuse(QStringLiteral("it is not a folder."));
    if (st.st_uid != ::geteuid())
        return refuse(QStringLiteral("it belongs to another user.\r\nMorvalex keeps connection strings and passwords there, "
                                     "so it uses only a folder of your own; set MORVALEX_HOME to one."));
    // The socket another user put here (or a link in its place) gets nothing.
    const auto foreignSocket = [&]() -> QString {
        const QString socket = QStringLiteral("its socket ") + quoted(m_socketPath);
        switch (socketFile(m_socketPath)) {
        case SocketFile::Foreign: return socket + QStringLiteral(" belongs to another user.");
        case SocketFile::Link: return socket + QStringLiteral(" is a link, not a socket.");
        default: return {};
        }
    };
    if (const QString why = foreignSocket(); !why.isEmpty()) return refuse(why);
    const QString lockProblem = OpenLock();
    if (!lockProblem.isEmpty()) return refuse(QStringLiteral("its lock file ") + quoted(m_lockPath) + lockProblem);

    const QString file = commandLine.isEmpty() ? QString() : QStringLiteral("\r\n") + quoted(commandLine);
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        const bool locked = ::flock(m_lockFd, LOCK_EX | LOCK_NB) == 0;
        // Any way out but becoming the folder's program lets go of the lock again.
        const auto letGo = [&](Outcome outcome) {
            if (locked) ::flock(m_lockFd, LOCK_UN);
            return outcome;
        };
        // Whoever answers on the socket runs on this folder, also a program of an
        // earlier build that listens without holding the lock.
        if (const QString why = foreignSocket(); !why.isEmpty()) return letGo(refuse(why));
        switch (socketFile(m_socketPath)) {
        case SocketFile::Own:
            switch (HandOver(commandLine, remainingMs(deadline))) {
            case Delivery::Taken: return letGo(Outcome::HandedOver);
            case Delivery::Busy:
                m_problem = QStringLiteral("Morvalex is already running on the data folder ") + folder +
                            QStringLiteral(" and has too many files waiting to be opened.") + file +
                            (file.isEmpty() ? QString() : QStringLiteral(" was not opened; try again in a moment."));
                return letGo(Outcome::Busy);
            case Delivery::NotOwn:
                return letGo(refuse(QStringLiteral("the program listening on its socket ") + quoted(m_socketPath) +
                                        QStringLiteral(" runs as another user.")));
            case Delivery::Silent:
                m_problem = QStringLiteral("Morvalex is already running on the data folder ") + folder +
                            QStringLiteral(" but did not answer within %1 seconds.").arg(qMax(1, timeoutMs / 1000)) + file +
                            (file.isEmpty() ? QString() : QStringLiteral(" was not opened; try again once it answers."));
                return letGo(Outcome::NotAnswering);
            case Delivery::Closed: break;  // nobody listens (yet)
            }
            break;
        default: break;
        }
        if (locked) {
            if (Listen()) return Outcome::First;
            m_problem = QStringLiteral("Morvalex could not make its socket ") + quoted(m_socketPath) + QStringLiteral(" (") +
                        m_server->errorString() +
                        QStringLiteral(").\r\nA later start of Morvalex on this data folder cannot hand its file to this "
                                       "one; open files from the File menu.");
            return Outcome::Alone;
        }
        if (deadline.hasExpired()) {
            m_problem = QStringLiteral("Morvalex is already running on the data folder ") + folder +
                        QStringLiteral(", but it cannot be reached through its socket ") + quoted(m_socketPath) +
                        QLatin1Char('.') + file +
                        (file.isEmpty() ? QString() : QStringLiteral(" was not opened; open it from that program's File menu."));
            return Outcome::NotAnswering;
        }
        QThread::msleep(kRetryMs);
    }
}

QString SingleInstance::OpenLock() {
    if (m_lockFd >= 0) return {};
    const int fd = ::open(QFile::encodeName(m_lockPath).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return QStringLiteral(" cannot be made (") + systemError() + QStringLiteral(").");
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_uid != ::geteuid()) {
        ::close(fd);
        return QStringLiteral(" belongs to another user.");
    }
    m_lockFd = fd;
    return {};
}

SingleInstance::Delivery SingleInstance::HandOver(const QString& commandLine, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    socket.connectToServer(m_socketPath);
    if (!socket.waitForConnected(remainingMs(deadline))) return Delivery::Closed;
    if (!ownPeer(socket.socketDescriptor())) return Delivery::NotOwn;
    const auto ended = [&] { return socket.state() == QLocalSocket::ConnectedState ? Delivery::Silent : Delivery::Closed; };
    if (nextLine(socket, deadline) != kGreeting) return ended();
    QByteArray message = commandLine.toUtf8();
    message.replace(kEnd, ' ');
    message += kEnd;
    socket.write(message);
    const QByteArray answer = nextLine(socket, deadline);
    if (answer == kTaken) return Delivery::Taken;
    if (answer == kBusy) return Delivery::Busy;
    return ended();
}

bool SingleInstance::Listen() {
    // The lock is held, so a socket of this user's still here was left by a program
    // that ended. Anything else of that name stays, and listening fails.
    if (socketFile(m_socketPath) == SocketFile::Own) ::unlink(QFile::encodeName(m_socketPath).constData());
    if (!m_server) {
        m_server = new QLocalServer(this);
        m_server->setSocketOptions(QLocalServer::UserAccessOption);
        m_server->setMaxPendingConnections(kMaxConnections);
        connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::Accept);
    }
    if (!m_server->listen(m_socketPath)) return false;
    if (!m_watch) {
        // Qt stops listening, and removes the socket, when a connection cannot be
        // accepted (no descriptor left, say); the program then listens again.
        m_watch = new QTimer(this);
        connect(m_watch, &QTimer::timeout, this, &SingleInstance::KeepListening);
        m_watch->start(kWatchMs);
    }
    return true;
}

void SingleInstance::KeepListening() {
    if (!m_server->isListening()) Listen();
}

void SingleInstance::Accept() {
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        if (m_connections >= kMaxConnections || !ownPeer(socket->socketDescriptor())) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        ++m_connections;
        connect(socket, &QObject::destroyed, this, [this] { --m_connections; });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // Qt reads no more than one line's worth ahead.
        socket->setReadBufferSize(kMaxLineBytes + 1);
        auto* idle = new QTimer(socket);
        idle->setSingleShot(true);
        connect(idle, &QTimer::timeout, socket, [socket] {
            socket->abort();
            socket->deleteLater();
        });
        idle->start(kIdleMs);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { Read(socket); });
        socket->write(kGreeting);
        socket->flush();
        if (socket->bytesAvailable() > 0) Read(socket);
    }
}

void SingleInstance::Read(QLocalSocket* socket) {
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > kMaxLineBytes) {
            socket->abort();
            socket->deleteLater();
        }
        return;
    }
    QByteArray line = socket->readLine();
    line.chop(1);
    // One line per connection: what follows it is not read.
    disconnect(socket, &QLocalSocket::readyRead, this, nullptr);
    const bool taken = m_receiver && m_receiver(QString::fromUtf8(line));
    // Sent at once: the line is handled from the event loop, maybe with a dialog
    // that keeps the program from writing for a while.
    socket->write(taken ? kTaken : kBusy);
    socket->flush();
    socket->disconnectFromServer();
}
