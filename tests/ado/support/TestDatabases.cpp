/*
 * Gives tests a private unixODBC configuration and throwaway SQLite, PostgreSQL and MariaDB
 * databases. registry() builds a temporary folder once. It writes odbcinst.ini with a section for
 * each driver whose library is found, plus an empty odbc.ini, and points ODBCSYSINI and ODBCINI at
 * them. The fixtures and connection-string builders call UseTestOdbc first, so that setup runs
 * before they connect. The server fixtures read host, port, user and password from MORVALEX_TEST_*
 * variables, create a uniquely named database, run setup SQL through SplitStatements and runOn,
 * and drop the database in their destructors.
 */
#include "tests/ado/support/TestDatabases.h"

#include "platform/Error.h"
#include "platform/ado/Ado.h"
#include "platform/ado/Odbc.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTextStream>

#include <sqlite3.h>

#include <atomic>
#include <mutex>
#include <stdexcept>

namespace testdb {

namespace {

// The folder holding the installed ODBC driver libraries.
QString driverFolder(const QString& library) {
    // Folders are tried in this order and the first one holding the library wins; an empty result
    // makes registry() leave that driver out.
    QStringList folders{QStringLiteral("/usr/lib/x86_64-linux-gnu/odbc"), QStringLiteral("/usr/lib/aarch64-linux-gnu/odbc")};
    // Adds every multiarch folder under /usr/lib; any folders repeated from the fixed list are
    // harmless because the search returns on the first match.
    for (const QFileInfo& info : QDir(QStringLiteral("/usr/lib")).entryInfoList({QStringLiteral("*-linux-gnu")}, QDir::Dirs))
        folders << info.filePath() + QStringLiteral("/odbc");
    folders << QStringLiteral("/usr/lib/odbc") << QStringLiteral("/usr/lib64") << QStringLiteral("/usr/local/lib/odbc")
            << QStringLiteral("/usr/local/lib");
    for (const QString& folder : folders)
        if (QFileInfo::exists(folder + QLatin1Char('/') + library)) return folder;
    return QString();
}

// dir holds both ini files for the life of the process; drivers lists the section names written,
// in entry order.
struct Registry {
    QTemporaryDir dir;
    QStringList drivers;
};

Registry& registry() {
    // Made on first use; the folder goes with the process's static objects.
    static Registry reg;
    // A static local is initialised once, even with several threads, so the files and environment
    // variables are written a single time.
    static const bool ready = [] {
        struct Entry {
            const char* name;
            const char* library;
            // Lines appended verbatim to the driver's section; for PostgreSQL they switch off the
            // driver's debug and communication logs.
            const char* extra;
        };
        const Entry entries[] = {
            {"SQLite3", "libsqlite3odbc.so", ""},
            {"PostgreSQL Unicode", "psqlodbcw.so", "Debug=0\nCommLog=0\n"},
            {"FreeTDS", "libtdsodbc.so", ""},
            {"MDBTools", "libmdbodbc.so", ""},
            {"MariaDB Unicode", "libmaodbc.so", ""},
        };
        QString ini = QStringLiteral("[ODBC]\nTrace=No\n\n");
        for (const Entry& e : entries) {
            const QString folder = driverFolder(QLatin1String(e.library));
            if (folder.isEmpty()) continue;
            // For example, SQLite3 found in /usr/lib/odbc gives
            // "[SQLite3]\nDriver=/usr/lib/odbc/libsqlite3odbc.so\n\n"; an empty extra still leaves
            // the blank separator line.
            ini += QStringLiteral("[%1]\nDriver=%2/%3\n%4\n").arg(QLatin1String(e.name), folder, QLatin1String(e.library),
                                                                   QLatin1String(e.extra));
            reg.drivers << QLatin1String(e.name);
        }
        QFile file(reg.dir.filePath(QStringLiteral("odbcinst.ini")));
        if (file.open(QIODevice::WriteOnly)) file.write(ini.toUtf8());
        file.close();
        QFile dsn(reg.dir.filePath(QStringLiteral("odbc.ini")));
        // Created empty so the variable below names an existing file and AddDataSource can append
        // to it.
        if (dsn.open(QIODevice::WriteOnly)) dsn.close();
        qputenv("ODBCSYSINI", reg.dir.path().toUtf8());
        qputenv("ODBCINI", reg.dir.filePath(QStringLiteral("odbc.ini")).toUtf8());
        return true;
    }();
    (void)ready;
    return reg;
}

// Statements run in order on one connection; an exception from Open or Execute propagates, and
// later statements are not run.
void runOn(const QString& connectionString, const QStringList& statements) {
    platform::ado::Connection c;
    c.Open(connectionString);
    for (const QString& s : statements) c.Execute(s);
    c.Close();
}

}  // namespace

// Returning the path is incidental; the call exists to force registry() setup.
QString UseTestOdbc() { return registry().dir.path(); }

QStringList RegisteredDrivers() { return registry().drivers; }

// Appends one section, e.g. name "x" with {"Driver=SQLite3", "Database=/tmp/a"} writes
// "[x]\nDriver=SQLite3\nDatabase=/tmp/a\n\n"; duplicate names are not checked.
void AddDataSource(const QString& name, const QStringList& lines) {
    QFile file(registry().dir.filePath(QStringLiteral("odbc.ini")));
    if (!file.open(QIODevice::Append))
        throw std::runtime_error("cannot write the private odbc.ini: " + file.errorString().toStdString());
    file.write(QStringLiteral("[%1]\n%2\n\n").arg(name, lines.join(QLatin1Char('\n'))).toUtf8());
}

// Creates the file through sqlite3 directly so it exists before any ODBC connection, whose string
// carries NoCreat=1.
SqliteFile::SqliteFile(const QString& sqlText) {
    UseTestOdbc();
    m_path = m_dir.filePath(QStringLiteral("test.db"));
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(m_path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        // db can be null when sqlite3 could not allocate a handle; sqlite3_close accepts null as a
        // no-op.
        const std::string message = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        throw std::runtime_error("cannot create the SQLite file: " + message);
    }
    sqlite3_close(db);
    if (!sqlText.isEmpty()) exec(sqlText);
}

SqliteFile::~SqliteFile() = default;

QString SqliteFile::connectionString() const {
    return QStringLiteral("Driver=SQLite3;Database=%1;NoCreat=1").arg(m_path);
}

// Opens without SQLITE_OPEN_CREATE, so a missing file fails instead of yielding a fresh empty one;
// sqlite3_exec stops at the first failing statement and keeps those already applied.
void SqliteFile::exec(const QString& sqlText) const {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(m_path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        throw std::runtime_error("cannot open the SQLite file");
    }
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sqlText.toUtf8().constData(), nullptr, nullptr, &error);
    // Copied before sqlite3_free releases the buffer.
    const std::string message = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    if (rc != SQLITE_OK) throw std::runtime_error("SQLite fixture failed: " + message);
}

namespace {

// MORVALEX_TEST_<engine>_<fact>.
QString serverVariable(const char* engine, const char* fact) {
    // For example, engine "PG" and fact "HOST" give MORVALEX_TEST_PG_HOST.
    return QStringLiteral("MORVALEX_TEST_%1_%2").arg(QLatin1String(engine), QLatin1String(fact));
}

// All four must be set; a variable set to an empty value still counts.
bool serverConfigured(const char* engine) {
    for (const char* fact : {"HOST", "PORT", "USER", "PASSWORD"})
        if (!qEnvironmentVariableIsSet(serverVariable(engine, fact).toLatin1().constData())) return false;
    return true;
}

ServerFacts serverFacts(const char* engine) {
    const auto value = [engine](const char* fact) { return qEnvironmentVariable(serverVariable(engine, fact).toLatin1().constData()); };
    // A PORT that is not a number becomes 0.
    return ServerFacts{value("HOST"), value("PORT").toInt(), value("USER"), value("PASSWORD")};
}

}  // namespace

bool PgConfigured() { return serverConfigured("PG"); }

PgServer PgServerFacts() { return serverFacts("PG"); }

QString PgSkipMessage() {
    return QStringLiteral("PostgreSQL test server not configured (MORVALEX_TEST_PG_* unset): run scripts/run-tests, or "
                          "`scripts/test-db start <build>` and source <build>/test-db.env");
}

// A null password selects the configured one; an empty but non-null string sends an empty
// password.
QString PgConnectionString(const QString& database, const QString& password) {
    UseTestOdbc();
    const PgServer s = PgServerFacts();
    return QStringLiteral("Driver={PostgreSQL Unicode};Server=%1;Port=%2;Database=%3;UID=%4;PWD=%5")
        .arg(s.host)
        .arg(s.port)
        .arg(database, s.user, password.isNull() ? s.password : password);
}

PgDatabase::PgDatabase(const QString& sqlText) {
    if (!PgConfigured()) throw std::runtime_error(PgSkipMessage().toStdString());
    static std::atomic<int> counter{0};
    // With pid 4321, first fixture and random 0xa3f this gives "mvx_4321_1_000a3f": the low 24
    // random bits as six zero-padded hex digits. The pid and counter tell apart processes and
    // fixtures within one process.
    m_name = QStringLiteral("mvx_%1_%2_%3")
                 .arg(QCoreApplication::applicationPid())
                 .arg(++counter)
                 .arg(QRandomGenerator::global()->generate() & 0xffffff, 6, 16, QLatin1Char('0'));
    try {
        // Connects to the postgres maintenance database because the new one does not exist yet;
        // template0 lets UTF8 be chosen whatever template1's encoding is.
        runOn(PgConnectionString(QStringLiteral("postgres")),
              {QStringLiteral("CREATE DATABASE \"%1\" ENCODING 'UTF8' TEMPLATE template0").arg(m_name)});
        if (!sqlText.isEmpty()) exec(sqlText);
    } catch (const platform::RuntimeError& e) {
        throw std::runtime_error("PostgreSQL fixture failed: " + e.description().toStdString());
    }
}

// FORCE ends sessions still attached to the database; every error is swallowed so the destructor
// never throws.
PgDatabase::~PgDatabase() {
    try {
        runOn(PgConnectionString(QStringLiteral("postgres")),
              {QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(m_name)});
    } catch (...) {
        // The server may be gone already; the cluster is thrown away after the run.
    }
}

QString PgDatabase::connectionString() const { return PgConnectionString(m_name); }

// Split first because runOn sends each statement separately.
void PgDatabase::exec(const QString& sqlText) const { runOn(connectionString(), SplitStatements(sqlText)); }

// Also requires the MariaDB driver to have been found when odbcinst.ini was written.
bool MyConfigured() { return serverConfigured("MY") && RegisteredDrivers().contains(QStringLiteral("MariaDB Unicode")); }

MyServer MyServerFacts() { return serverFacts("MY"); }

// The missing-driver message takes precedence over the missing-server one.
QString MySkipMessage() {
    if (!RegisteredDrivers().contains(QStringLiteral("MariaDB Unicode")))
        return QStringLiteral("the MariaDB ODBC driver (libmaodbc.so) is not installed: scripts/install-deps installs "
                              "odbc-mariadb");
    return QStringLiteral("MariaDB test server not configured (MORVALEX_TEST_MY_* unset): run scripts/run-tests, or "
                          "`scripts/test-db start <build>` and source <build>/test-db.env");
}

QString MyConnectionString(const QString& database, const QString& password) {
    UseTestOdbc();
    const MyServer s = MyServerFacts();
    QString text = QStringLiteral("Driver={MariaDB Unicode};Server=%1;Port=%2;").arg(s.host).arg(s.port);
    // An empty database name leaves the connection without a default database, which the create
    // and drop statements need.
    if (!database.isEmpty()) text += QStringLiteral("Database=%1;").arg(platform::ado::odbc::quoteValue(database));
    return text + QStringLiteral("Uid=%1;Pwd=%2").arg(s.user, password.isNull() ? s.password : password);
}

// namePrefix leads the name, e.g. "p_4321_1_000a3f"; the name is quoted with backticks in the SQL.
MyDatabase::MyDatabase(const QString& sqlText, const QString& namePrefix) {
    if (!MyConfigured()) throw std::runtime_error(MySkipMessage().toStdString());
    static std::atomic<int> counter{0};
    m_name = QStringLiteral("%1_%2_%3_%4")
                 .arg(namePrefix)
                 .arg(QCoreApplication::applicationPid())
                 .arg(++counter)
                 .arg(QRandomGenerator::global()->generate() & 0xffffff, 6, 16, QLatin1Char('0'));
    try {
        runOn(MyConnectionString(QString()),
              {QStringLiteral("CREATE DATABASE `%1` CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci").arg(m_name)});
        if (!sqlText.isEmpty()) exec(sqlText);
    } catch (const platform::RuntimeError& e) {
        throw std::runtime_error("MariaDB fixture failed: " + e.description().toStdString());
    }
}

MyDatabase::~MyDatabase() {
    try {
        runOn(MyConnectionString(QString()), {QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(m_name)});
    } catch (...) {
        // The server may be gone already; its data folder is thrown away after the run.
    }
}

QString MyDatabase::connectionString() const { return MyConnectionString(m_name); }

void MyDatabase::exec(const QString& sqlText) const { runOn(connectionString(), SplitStatements(sqlText)); }

// Splits on semicolons outside quotes and dollar-quoted bodies, drops comments, trims each piece
// and skips empty ones. E.g. "a';'b; -- x\n c" gives ["a';'b", "c"].
QStringList SplitStatements(const QString& sqlText) {
    QStringList statements;
    QString current;
    const qsizetype n = sqlText.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sqlText[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')) {
            const qsizetype start = i++;
            while (i < n) {
                if (sqlText[i] == c) {
                    // A doubled quote character is an escape and stays inside the literal.
                    if (i + 1 < n && sqlText[i + 1] == c) {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            // An unterminated quote runs to the end of the text.
            current += sqlText.mid(start, i - start);
        } else if (c == QLatin1Char('-') && i + 1 < n && sqlText[i + 1] == QLatin1Char('-')) {
            while (i < n && sqlText[i] != QLatin1Char('\n')) ++i;
        } else if (c == QLatin1Char('/') && i + 1 < n && sqlText[i + 1] == QLatin1Char('*')) {
            // Comments are dropped. A line comment stops before its newline, which is then kept as
            // whitespace, and an unclosed block comment swallows the rest.
            const qsizetype end = sqlText.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else if (c == QLatin1Char('$')) {
            // $tag$ ... $tag$
            qsizetype j = i + 1;
            while (j < n && (sqlText[j].isLetterOrNumber() || sqlText[j] == QLatin1Char('_'))) ++j;
            // Only a closing '$' makes a tag, so "$$" and "$body$" open bodies while "$1" stays
            // literal text.
            if (j < n && sqlText[j] == QLatin1Char('$')) {
                const QString tag = sqlText.mid(i, j - i + 1);
                const qsizetype end = sqlText.indexOf(tag, j + 1);
                // With no closing tag the body runs to the end of the text.
                const qsizetype stop = end < 0 ? n : end + tag.size();
                current += sqlText.mid(i, stop - i);
                i = stop;
            } else {
                current += c;
                ++i;
            }
        } else if (c == QLatin1Char(';')) {
            if (!current.trimmed().isEmpty()) statements << current.trimmed();
            current.clear();
            ++i;
        } else {
            current += c;
            ++i;
        }
    }
    // Keeps a last statement that has no trailing semicolon.
    if (!current.trimmed().isEmpty()) statements << current.trimmed();
    return statements;
}

}  // namespace testdb
