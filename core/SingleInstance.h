#pragma once
// One program per data folder. The program that runs on a data folder holds the lock
// file beside its socket (an flock on "morvalex.socket.lock", kept for the whole run
// and let go by the system when the process ends, however it ends) and listens on the
// local socket "morvalex.socket". A later start on the same folder finds the lock held,
// hands its command line over the socket and ends; when it cannot, it says why and
// still ends, so two programs never run on one data folder. The data folder, the lock
// file, the socket and the program behind it must all be the user's own.
//
// Window thread only; needs a QCoreApplication.

#include <QObject>
#include <QString>

#include <functional>

class QLocalServer;
class QLocalSocket;
class QTimer;

class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(const QString& dataFolder, QObject* parent = nullptr);
    ~SingleInstance() override;

    // How Claim ended. Problem() tells the user about all but First and HandedOver.
    enum class Outcome {
        First,         // this start holds the data folder and listens
        Alone,         // this start holds the data folder, but its socket could not be
                       // made: later starts cannot hand anything to it
        HandedOver,    // the running program took the command line: this start ends
        Busy,          // the running program has too many command lines waiting
        NotAnswering,  // a program holds the data folder but did not take the line
        Refused,       // the data folder, its lock file or its socket is not the
                       // user's own, or the lock file cannot be made
    };
    // Hands commandLine to the program that runs on the data folder or, when none
    // does, takes the folder and listens. Waits at most about timeoutMs for a running
    // program to answer.
    Outcome Claim(const QString& commandLine, int timeoutMs = 3000);
    // What to tell the user after the last Claim, naming the folder, the socket or the
    // file concerned; "" after First and HandedOver.
    QString Problem() const { return m_problem; }

    // Takes a later start's command line ("" when it had none). Called from the
    // connection's read handler, so it must only queue the line (no window, no event
    // loop of its own) and answer false when it takes no more; the line's sender is
    // then told that the program is busy.
    using Receiver = std::function<bool(const QString& commandLine)>;
    void SetReceiver(Receiver receiver) { m_receiver = std::move(receiver); }

    QString SocketPath() const { return m_socketPath; }

    // Limits on what a later start may send and hold open.
    static constexpr qsizetype kMaxLineBytes = 64 * 1024;
    static constexpr int kMaxConnections = 16;
    static constexpr int kIdleMs = 5000;

private:
    enum class Delivery { Taken, Busy, NotOwn, Closed, Silent };
    Delivery HandOver(const QString& commandLine, int timeoutMs);
    // Opens the lock file (not yet locking it): "" or what is wrong with it.
    QString OpenLock();
    bool Listen();
    void KeepListening();
    void Accept();
    void Read(QLocalSocket* socket);

    QString m_dataFolder;
    QString m_socketPath;
    QString m_lockPath;
    int m_lockFd = -1;
    QLocalServer* m_server = nullptr;
    QTimer* m_watch = nullptr;
    int m_connections = 0;
    Receiver m_receiver;
    QString m_problem;
};
