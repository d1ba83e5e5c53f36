// One program per data folder: real starts of the program (offscreen, a data folder of
// their own) and the local socket between them.

#include "ExplorerFixture.h"
#include "core/SingleInstance.h"
#include "explorer/StructureFile.h"
#include "explorer/TreeDocument.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <pwd.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <future>
#include <memory>
#include <vector>

namespace {

// Turns the event loop until done() holds or ms have passed; whether it held.
bool Eventually(const std::function<bool()>& done, int ms) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms) return false;
        QTest::qWait(50);
    }
    return true;
}

// Leaves a socket file at path that nobody listens on, as a program that crashed does.
bool LeaveStaleSocket(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (size_t(name.size()) >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0) return false;
    const bool bound = bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return bound && QFileInfo::exists(path);
}

// A claim on dataFolder as a later start makes it, from a thread of its own while this
// one keeps answering.
SingleInstance::Outcome ClaimElsewhere(const QString& dataFolder, const QString& commandLine, int timeoutMs = 3000) {
    auto outcome = std::async(std::launch::async, [&] { return SingleInstance(dataFolder).Claim(commandLine, timeoutMs); });
    while (outcome.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) QTest::qWait(10);
    return outcome.get();
}

// A real start of the program, its error output kept.
struct Started {
    QProcess process;
    QString errors;

    // Whether the error output holds text within ms.
    bool Says(const QString& text, int ms) {
        return Eventually(
            [&] {
                errors += QString::fromLocal8Bit(process.readAllStandardError());
                return errors.contains(text);
            },
            ms);
    }
    // Ends a start that waits in a message box (offscreen, nobody can answer it).
    void Kill() {
        process.kill();
        process.waitForFinished(10000);
    }
};

struct Starts : explorertest::Fixture {
    QTemporaryDir data;

    QString Program() const { return QStringLiteral(MORVALEX_BINARY_DIR "/morvalex"); }

    // Starts the program on the data folder home (the test's own when empty); its error
    // output goes to the test's unless kept.
    void Start(QProcess& p, const QStringList& arguments, const QString& home = QString(), bool keepErrors = false) const {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("MORVALEX_HOME"), home.isEmpty() ? data.path() : home);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(environment);
        p.setProcessChannelMode(keepErrors ? QProcess::SeparateChannels : QProcess::ForwardedErrorChannel);
        p.start(Program(), arguments);
    }
    void Start(Started& run, const QStringList& arguments, const QString& home = QString()) const {
        Start(run.process, arguments, home, true);
    }

    // A history with one group, so that a first start opens no wizard.
    void WriteHistory(const QString& home) const {
        cXML history;
        TreeDocument::AddGroup(history, QStringLiteral("Kept Group"));
        testsupport::WriteFile(QDir(home).filePath(QStringLiteral("history.mxh")),
                               bGlobal::EncryptText(history.GetXMLContent(), bGlobal::gPassPhrase4));
    }

    // A structure file of the database named name, in the test's folder.
    QString StructureFileOf(const QString& name) const {
        auto structure = explorertest::Document(explorertest::StructureXml(name));
        const QString path = folder.file(name + QStringLiteral(".mxs"));
        StructureFile::Write(path, *structure);
        return path;
    }

    // Whether a program listens on the data folder home within ms.
    static bool Listens(const QString& home, int ms = 10000) {
        return Eventually(
            [&] {
                QLocalSocket s;
                s.connectToServer(QDir(home).filePath(QStringLiteral("morvalex.socket")));
                return s.waitForConnected(200);
            },
            ms);
    }

    // The history as the running program last wrote it.
    QString History() const {
        const QString cipher = testsupport::ReadFile(data.filePath(QStringLiteral("history.mxh")));
        return cipher.isEmpty() ? QString() : bGlobal::DecryptText(cipher, bGlobal::gPassPhrase4);
    }
};

}  // namespace

// A second start on the same data folder hands its structure file to the running
// program and ends at once; the running program opens the file in its window and
// writes it to its history. A socket left by a crash does not stop the first start.
TEST_F(Starts, ASecondStartHandsItsFileToTheRunningProgram) {
    MORVALEX_REQUIRE(QFileInfo(Program()).isExecutable(), "the program is not built");
    const struct {
        const char* name;
        bool staleSocket;
    } cases[] = {{"a fresh data folder", false}, {"a socket left by a program that crashed", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(data.isValid());
        QDir(data.path()).removeRecursively();
        QDir().mkpath(data.path());
        WriteHistory(data.path());
        const QString socket = data.filePath(QStringLiteral("morvalex.socket"));
        if (c.staleSocket) {
            ASSERT_TRUE(LeaveStaleSocket(socket));
        }
        // The structure file, named relative to the second start's own folder.
        auto structure = explorertest::Document(explorertest::StructureXml(QStringLiteral("handed")));
        QDir().mkpath(folder.file(QStringLiteral("files")));
        StructureFile::Write(folder.file(QStringLiteral("files/handed.mxs")), *structure);

        QProcess first;
        Start(first, {});
        ASSERT_TRUE(first.waitForStarted());
        // Until the first listens, a later start would find nobody.
        ASSERT_TRUE(Listens(data.path())) << "the first start does not listen";

        QProcess second;
        second.setWorkingDirectory(folder.file(QStringLiteral("files")));
        QElapsedTimer clock;
        clock.start();
        Start(second, {QStringLiteral("handed.mxs")});
        ASSERT_TRUE(second.waitForFinished(10000));
        EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(second.exitCode(), 0);
        // Well before its splash would have given way to a window.
        EXPECT_LT(clock.elapsed(), 4000);

        // The running program opens the file (after its own splash) and saves the change.
        EXPECT_TRUE(Eventually([&] { return History().contains(QStringLiteral("Name=\"handed\"")); }, 20000)) << qPrintable(History());
        EXPECT_TRUE(History().contains(QStringLiteral("Name=\"Kept Group\""))) << qPrintable(History());
        EXPECT_EQ(first.state(), QProcess::Running);

        // A start without a file only brings the window to the front.
        QProcess third;
        Start(third, {});
        ASSERT_TRUE(third.waitForFinished(10000));
        EXPECT_EQ(third.exitCode(), 0);
        QTest::qWait(500);
        EXPECT_EQ(first.state(), QProcess::Running);
        EXPECT_EQ(History().count(QStringLiteral("<DATABASECONNECTION ")), 1) << qPrintable(History());

        first.terminate();
        ASSERT_TRUE(first.waitForFinished(10000));
    }
}

// The socket logic alone: the first claim listens (over a stale socket too), a second
// claim on the folder hands its line over and the first receives it.
TEST(SingleInstanceSocket, TheFirstListensAndALaterClaimHandsOver) {
    for (bool stale : {false, true}) {
        SCOPED_TRACE(stale ? "over a stale socket" : "fresh");
        QTemporaryDir dir;
        SingleInstance first(dir.path());
        if (stale) {
            ASSERT_TRUE(LeaveStaleSocket(first.SocketPath()));
        }
        ASSERT_EQ(first.Claim(QString(), 200), SingleInstance::Outcome::First);
        EXPECT_EQ(QFileInfo(first.SocketPath()).permissions() & (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup | QFile::WriteGroup),
                  QFile::Permissions());
        QStringList received;
        first.SetReceiver([&](const QString& line) {
            received << line;
            return true;
        });
        EXPECT_EQ(ClaimElsewhere(dir.path(), QStringLiteral("/data/shop file.mxs")), SingleInstance::Outcome::HandedOver);
        EXPECT_EQ(received, QStringList{QStringLiteral("/data/shop file.mxs")});
    }
}

// A later start's file that brings a question (its database is already connected) or a
// message (it is no structure file) is opened from the event loop once the later start's
// connection is done with. The user answers while the later start is long gone, and the
// program goes on. The running program is this test, with the window and the hand-over
// wired as the program wires them; the later start is the real program.
TEST_F(Starts, AQuestionAnsweredAfterTheLaterStartHasGoneLeavesTheProgramRunning) {
    MORVALEX_REQUIRE(QFileInfo(Program()).isExecutable(), "the program is not built");
    using platform::ui::Answer;
    frmDatabaseExplorer& w = OpenWindow();
    const QString handed = StructureFileOf(QStringLiteral("handed"));
    QString first = handed;
    w.OpenStructure(first);
    const QString garbage = folder.file(QStringLiteral("garbage.mxs"));
    testsupport::WriteFile(garbage, QStringLiteral("not a structure file"));
    const auto connections = [] {
        return bGlobal::oLHXML->GetNodes(QStringLiteral("DATABASESTRUCTURES/DATABASEGROUP/DATABASECONNECTION")).size();
    };
    ASSERT_EQ(connections(), 1);

    SingleInstance instance(bGlobal::DataPath());
    ASSERT_EQ(instance.Claim(QString(), 200), SingleInstance::Outcome::First);
    instance.SetReceiver(&frmDatabaseExplorer::HandOver);
    const QString again = QStringLiteral("This database is already connected, do you want to connect again?");
    const struct {
        const char* name;
        QString file;
        Answer answer;
        QString message;
        qsizetype connections;  // afterwards
    } cases[] = {
        {"already connected, answered Yes", handed, Answer::Yes, again, 2},
        {"already connected, answered No", handed, Answer::No, again, 2},
        {"not a structure file", garbage, Answer::Ok, QStringLiteral("Invalid morvalex structure file"), 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host->prompts.clear();
        QProcess later;
        bool answered = false;
        host->onMessage = [&](const platform::ui::Prompt&) {
            // The connection that brought the line was answered and closed before.
            for (const QLocalSocket* s : instance.findChildren<QLocalSocket*>())
                EXPECT_NE(s->state(), QLocalSocket::ConnectedState) << "shown from the connection's read handler";
            // The box stays open, turning its event loop, while the later start ends
            // and its connection closes.
            QEventLoop box;
            QObject::connect(&later, &QProcess::finished, &box, [&] { QTimer::singleShot(300, &box, &QEventLoop::quit); });
            QTimer::singleShot(30000, &box, &QEventLoop::quit);
            if (later.state() != QProcess::NotRunning) box.exec();
            EXPECT_EQ(later.state(), QProcess::NotRunning);
            answered = true;
        };
        host->answers.enqueue(c.answer);
        Start(later, {c.file}, bGlobal::DataPath());
        EXPECT_TRUE(Eventually([&] { return answered; }, 30000));
        QTest::qWait(300);
        host->onMessage = nullptr;
        EXPECT_EQ(later.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(later.exitCode(), 0);
        EXPECT_EQ(host->messages(), QStringList{c.message});
        ASSERT_TRUE(frmDatabaseExplorer::exists());
        EXPECT_EQ(connections(), c.connections);
        EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join(QLatin1Char('\n')));
    }
}

// A later start that cannot hand its file over says so, names the file it did not
// open, and ends; it never runs as a second program on the folder. A first start whose
// socket cannot be made says so too, and runs on.
TEST_F(Starts, ALaterStartThatCannotHandOverSaysWhyAndEnds) {
    MORVALEX_REQUIRE(QFileInfo(Program()).isExecutable(), "the program is not built");
    const QString file = StructureFileOf(QStringLiteral("waiting"));
    const QString longFolder = data.filePath(QString(120, QLatin1Char('d')));
    const struct {
        const char* name;
        QString home;
        std::function<void(const QString& home)> prepare;
        bool listens;            // the first start listens
        QString later;           // what the later start says
    } cases[] = {
        {"the running program is stopped", data.filePath(QStringLiteral("stopped")), nullptr, true,
         QStringLiteral("but did not answer within 3 seconds. \"") + file + QStringLiteral("\" was not opened")},
        {"the socket's name is a folder", data.filePath(QStringLiteral("folder")),
         [](const QString& home) { QDir(home).mkdir(QStringLiteral("morvalex.socket")); }, false,
         QStringLiteral("but it cannot be reached through its socket")},
        {"the folder's path is too long for a socket", longFolder, nullptr, false,
         QStringLiteral("but it cannot be reached through its socket")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir().mkpath(c.home);
        WriteHistory(c.home);
        if (c.prepare) c.prepare(c.home);
        Started first;
        Start(first, {}, c.home);
        ASSERT_TRUE(first.process.waitForStarted());
        if (c.listens) {
            ASSERT_TRUE(Listens(c.home));
            ::kill(pid_t(first.process.processId()), SIGSTOP);
        } else {
            EXPECT_TRUE(first.Says(QStringLiteral("Morvalex could not make its socket \"") + c.home +
                                       QStringLiteral("/morvalex.socket\""),
                                   20000))
                << qPrintable(first.errors);
        }
        Started later;
        Start(later, {file}, c.home);
        EXPECT_TRUE(later.Says(QStringLiteral("Morvalex is already running on the data folder \"") + c.home, 20000))
            << qPrintable(later.errors);
        EXPECT_TRUE(later.errors.contains(c.later)) << qPrintable(later.errors);
        later.Kill();
        EXPECT_EQ(first.process.state(), QProcess::Running);
        if (c.listens) {
            // Going on, the running program does not open the file whose start gave up.
            ::kill(pid_t(first.process.processId()), SIGCONT);
            ASSERT_TRUE(Listens(c.home));
            QTest::qWait(1000);
            const QString cipher = testsupport::ReadFile(QDir(c.home).filePath(QStringLiteral("history.mxh")));
            EXPECT_FALSE(bGlobal::DecryptText(cipher, bGlobal::gPassPhrase4).contains(QStringLiteral("waiting")));
        }
        first.Kill();
    }
}

// What a later start sends is bounded: one line of limited size per connection, a few
// connections at a time, idle ones closed, a few lines waiting while the window is busy
// (the others told so). A flood of idle connections takes a few descriptors at most;
// and when the program has none left to accept one, it listens again afterwards: a
// later start still hands its file over.
TEST_F(Starts, TheRunningProgramBoundsWhatLaterStartsSend) {
    MORVALEX_REQUIRE(QFileInfo(Program()).isExecutable(), "the program is not built");
    WriteHistory(data.path());
    const QString alpha = StructureFileOf(QStringLiteral("alpha"));
    const QString beta = StructureFileOf(QStringLiteral("beta"));
    const QString gamma = StructureFileOf(QStringLiteral("gamma"));
    QProcess first;
    Start(first, {});
    ASSERT_TRUE(Listens(data.path()));
    const pid_t pid = pid_t(first.processId());
    const auto descriptors = [&] {
        return QDir(QStringLiteral("/proc/%1/fd").arg(pid)).entryList(QDir::NoDotAndDotDot | QDir::System).size();
    };
    const QString socket = data.filePath(QStringLiteral("morvalex.socket"));
    const auto closed = [](QLocalSocket& s) { return s.state() == QLocalSocket::UnconnectedState; };

    // Sends bytes on a connection of its own and reads what comes back until the
    // program closes it; "closed" is appended when it did within a few seconds.
    const auto converse = [&](const QByteArray& bytes) {
        QLocalSocket s;
        s.connectToServer(socket);
        if (!s.waitForConnected(3000)) return QByteArray("not connected");
        s.write(bytes);
        QByteArray answer;
        const bool ended = Eventually(
            [&] {
                answer += s.readAll();
                return closed(s);
            },
            5000);
        return ended ? answer + "closed" : answer;
    };
    // A line too long: the connection is closed, nothing taken.
    {
        const QByteArray answer = converse(QByteArray(1024 * 1024, 'x'));
        EXPECT_TRUE(answer.endsWith("closed"));
        EXPECT_FALSE(answer.contains("ok"));
    }
    // Two lines on one connection: the first is taken, the connection closed.
    {
        const QByteArray answer = converse((alpha + QLatin1Char('\n') + beta + QLatin1Char('\n')).toUtf8());
        EXPECT_TRUE(answer.endsWith("ok\nclosed")) << answer.constData();
        EXPECT_TRUE(Eventually([&] { return History().contains(QStringLiteral("Name=\"alpha\"")); }, 20000)) << qPrintable(History());
        QTest::qWait(1000);
        EXPECT_FALSE(History().contains(QStringLiteral("Name=\"beta\"")));
    }
    // Idle connections: a few are held, each for a while, the rest closed at once. Then
    // the same with the program short of descriptors.
    const qsizetype base = descriptors();
    for (const bool short_ : {false, true}) {
        SCOPED_TRACE(short_ ? "short of descriptors" : "with descriptors to spare");
        if (short_) {
            const rlimit few{rlim_t(base + 8), rlim_t(base + 8)};
            ASSERT_EQ(::prlimit(pid, RLIMIT_NOFILE, &few, nullptr), 0);
        }
        std::vector<std::unique_ptr<QLocalSocket>> idle;
        for (int i = 0; i < 300; ++i) {
            idle.push_back(std::make_unique<QLocalSocket>());
            idle.back()->connectToServer(socket);
            idle.back()->waitForConnected(1000);
        }
        QTest::qWait(500);
        EXPECT_LE(descriptors(), base + SingleInstance::kMaxConnections + 2);
        EXPECT_TRUE(Eventually([&] { return std::all_of(idle.begin(), idle.end(), [&](const auto& s) { return closed(*s); }); },
                               SingleInstance::kIdleMs + 10000));
        EXPECT_TRUE(Listens(data.path(), 10000));
        EXPECT_EQ(first.state(), QProcess::Running);
    }
    // A later start still hands its file over.
    {
        QProcess later;
        Start(later, {gamma});
        ASSERT_TRUE(later.waitForFinished(10000));
        EXPECT_EQ(later.exitCode(), 0);
        EXPECT_TRUE(Eventually([&] { return History().contains(QStringLiteral("Name=\"gamma\"")); }, 20000)) << qPrintable(History());
    }
    // Lines that each bring a message: one is shown (offscreen, nobody answers it), a
    // few wait, the rest are told that the program is busy.
    {
        int taken = 0, busy = 0;
        for (int i = 0; i < 40; ++i) {
            const QByteArray answer = converse(QStringLiteral("/nowhere/start-%1.txt\n").arg(i).toUtf8());
            taken += int(answer.endsWith("ok\nclosed"));
            busy += int(answer.endsWith("busy\nclosed"));
        }
        EXPECT_EQ(taken + busy, 40);
        EXPECT_LE(taken, frmDatabaseExplorer::kMaxWaitingStarts + 1);
        EXPECT_GT(busy, 0);
    }
    first.kill();
    first.waitForFinished(10000);
}

// A data folder, or a socket in it, that another user owns is refused by name before
// anything is written there or sent to it.
TEST_F(Starts, AnotherUsersDataFolderOrSocketIsRefusedByName) {
    MORVALEX_REQUIRE(QFileInfo(Program()).isExecutable(), "the program is not built");
    MORVALEX_REQUIRE(::geteuid() == 0, "giving a folder to another user needs root (CI runs the tests as root)");
    const passwd* nobody = ::getpwnam("nobody");
    MORVALEX_REQUIRE(nobody != nullptr, "there is no user nobody");
    const uid_t other = nobody->pw_uid;
    const QString file = StructureFileOf(QStringLiteral("private"));
    QLocalServer planted;
    const struct {
        const char* name;
        QString home;
        std::function<void(const QString& home)> prepare;
        QString refusal;
    } cases[] = {
        {"the data folder", data.filePath(QStringLiteral("theirs")),
         [&](const QString& home) { ASSERT_EQ(::chown(QFile::encodeName(home).constData(), other, gid_t(-1)), 0); },
         QStringLiteral(": it belongs to another user.")},
        {"the socket", data.filePath(QStringLiteral("mine")),
         [&](const QString& home) {
             const QString path = QDir(home).filePath(QStringLiteral("morvalex.socket"));
             ASSERT_TRUE(planted.listen(path));
             ASSERT_EQ(::chown(QFile::encodeName(path).constData(), other, gid_t(-1)), 0);
         },
         QStringLiteral(": its socket \"") + data.filePath(QStringLiteral("mine/morvalex.socket")) +
             QStringLiteral("\" belongs to another user.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir().mkpath(c.home);
        c.prepare(c.home);
        const QStringList before = QDir(c.home).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        Started start;
        Start(start, {file}, c.home);
        EXPECT_TRUE(start.Says(QStringLiteral("Morvalex cannot use the data folder \"") + c.home + QLatin1Char('"') + c.refusal,
                               20000))
            << qPrintable(start.errors);
        start.Kill();
        EXPECT_EQ(QDir(c.home).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
        QTest::qWait(100);
        EXPECT_FALSE(planted.hasPendingConnections());
    }
}
