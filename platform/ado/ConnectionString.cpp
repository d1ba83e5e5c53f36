// Translation of OLE DB connection strings into ODBC ones for the installed drivers.

#include "platform/ado/Ado.h"
#include "platform/ado/Odbc.h"

#include "platform/Error.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace platform::ado {

namespace {

struct Pair {
    QString key;    // as written, trimmed
    QString value;  // unquoted, trimmed unless quoted
};

// Splits "key=value;key='value';..." as OLE DB reads it: keys compared ignoring case
// by the callers, values optionally in single or double quotes (a quote doubled
// inside stands for itself).
QList<Pair> parsePairs(const QString& text) {
    QList<Pair> pairs;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        const qsizetype eq = text.indexOf(QLatin1Char('='), i);
        const qsizetype semi = text.indexOf(QLatin1Char(';'), i);
        if (eq < 0 || (semi >= 0 && semi < eq)) {
            // A part without "=": skip it.
            if (semi < 0) break;
            i = semi + 1;
            continue;
        }
        Pair p;
        p.key = text.mid(i, eq - i).trimmed();
        i = eq + 1;
        while (i < n && text[i].isSpace()) ++i;
        if (i < n && (text[i] == QLatin1Char('\'') || text[i] == QLatin1Char('"'))) {
            const QChar quote = text[i++];
            QString value;
            while (i < n) {
                if (text[i] == quote) {
                    if (i + 1 < n && text[i + 1] == quote) {
                        value += quote;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                value += text[i++];
            }
            p.value = value;
            const qsizetype next = text.indexOf(QLatin1Char(';'), i);
            i = next < 0 ? n : next + 1;
        } else {
            const qsizetype next = text.indexOf(QLatin1Char(';'), i);
            p.value = text.mid(i, (next < 0 ? n : next) - i).trimmed();
            i = next < 0 ? n : next + 1;
        }
        if (!p.key.isEmpty()) pairs << p;
    }
    return pairs;
}

QString valueOf(const QList<Pair>& pairs, std::initializer_list<const char*> keys, bool* found = nullptr) {
    for (const Pair& p : pairs)
        for (const char* key : keys)
            if (p.key.compare(QLatin1String(key), Qt::CaseInsensitive) == 0) {
                if (found) *found = true;
                return p.value;
            }
    if (found) *found = false;
    return QString();
}

// ---- where a connection string leads ------------------------------------------------

// The key=value pairs of an ODBC string as a driver that reads it so sees them.
QList<Pair> odbcPairs(const QString& connectionString, const odbc::Reading& reading) {
    QList<Pair> pairs;
    for (const auto& [key, value] : odbc::attributes(connectionString, reading)) pairs << Pair{key, value};
    return pairs;
}

// The value of the first (or the last) key of one of the names; found tells whether
// there is one.
QString pick(const QList<Pair>& pairs, const QList<const char*>& keys, bool last, bool* found = nullptr) {
    QString value;
    bool any = false;
    for (const Pair& p : pairs)
        for (const char* key : keys)
            if (p.key.compare(QLatin1String(key), Qt::CaseInsensitive) == 0 && (last || !any)) {
                value = p.value;
                any = true;
            }
    if (found) *found = any;
    return value;
}

// The engines whose drivers' readings are known; any other driver is read as ODBC
// describes it.
enum class Engine { Other, PostgreSQL, MariaDB, SQLite, SqlServer, Oracle, DB2, Access };

QString engineName(Engine e) {
    switch (e) {
    case Engine::PostgreSQL: return QStringLiteral("postgresql");
    case Engine::MariaDB: return QStringLiteral("mariadb");
    case Engine::SQLite: return QStringLiteral("sqlite");
    case Engine::SqlServer: return QStringLiteral("sqlserver");
    case Engine::Oracle: return QStringLiteral("oracle");
    case Engine::DB2: return QStringLiteral("db2");
    case Engine::Access: return QStringLiteral("access");
    case Engine::Other: break;
    }
    return {};
}

// A driver's engine by its name or, for a name odbcinst.ini defines, its library.
Engine engineOfDriver(const QString& driver) {
    QString name = driver;
    if (driver.startsWith(QLatin1Char('{')) && driver.endsWith(QLatin1Char('}'))) name = driver.mid(1, driver.size() - 2);
    if (!name.contains(QLatin1Char('/'))) name += QLatin1Char(' ') + odbc::profileString(name, "Driver", "odbcinst.ini");
    name = name.toLower();
    const auto has = [&](std::initializer_list<const char*> parts) {
        return std::any_of(parts.begin(), parts.end(), [&](const char* part) { return name.contains(QLatin1String(part)); });
    };
    if (has({"postgres", "psqlodbc"})) return Engine::PostgreSQL;
    if (has({"mariadb", "maodbc", "mysql", "myodbc"})) return Engine::MariaDB;
    if (has({"sqlite"})) return Engine::SQLite;
    if (has({"freetds", "tdsodbc", "sql server"})) return Engine::SqlServer;
    if (has({"oracle", "sqora"})) return Engine::Oracle;
    if (has({"db2"})) return Engine::DB2;
    if (has({"mdbtools", "mdbodbc", "access"})) return Engine::Access;
    return Engine::Other;
}

Engine engineOfProvider(const QString& provider) {
    const QString p = provider.toLower();
    if (p == QLatin1String("sqloledb") || p == QLatin1String("sqloledb.1")) return Engine::SqlServer;
    if (p.startsWith(QLatin1String("oraoledb.oracle")) || p.startsWith(QLatin1String("msdaora"))) return Engine::Oracle;
    if (p == QLatin1String("microsoft.jet.oledb.4.0")) return Engine::Access;
    if (p.startsWith(QLatin1String("ibmdadb2"))) return Engine::DB2;
    return Engine::Other;
}

// Where an engine's driver finds the server, the port and the database, and how it
// reads its string (probed on the Debian 12 drivers).
struct Dialect {
    odbc::Reading reading;
    bool lastWins = false;  // of a key given twice, or under two of its names, the last counts
    QList<const char*> server, port, database;
    QString defaultPort;
    bool caseSensitiveDatabase = false;  // names that differ in case are two databases
    bool databaseIsFile = false;         // the database is a file the driver opens
    bool localServerNames = false;       // "(local)" and "." name this machine
};

Dialect dialectOf(Engine e) {
    Dialect d;
    switch (e) {
    case Engine::PostgreSQL:
        // psqlODBC: keys and values as written, braces kept with the value; database
        // names are case sensitive.
        d.reading = {true, true, false};
        d.lastWins = true;
        d.server = {"Servername", "Server"};
        d.port = {"Port"};
        d.database = {"Database"};
        d.defaultPort = QStringLiteral("5432");
        d.caseSensitiveDatabase = true;
        break;
    case Engine::MariaDB:
        // MariaDB Connector/ODBC: DB is Database; database names are case sensitive
        // where the server keeps them as folders (Linux).
        d.lastWins = true;
        d.server = {"Server", "Servername"};
        d.port = {"Port"};
        d.database = {"Database", "DB"};
        d.defaultPort = QStringLiteral("3306");
        d.caseSensitiveDatabase = true;
        break;
    case Engine::SQLite:
        // The SQLite 3 driver: no braces, values as written, the first key counts.
        d.reading = {false, false, false};
        d.database = {"Database"};
        d.caseSensitiveDatabase = d.databaseIsFile = true;
        break;
    case Engine::SqlServer:
        d.server = {"Server", "Address", "Addr", "Servername"};
        d.port = {"Port"};
        d.database = {"Database"};
        d.defaultPort = QStringLiteral("1433");
        d.localServerNames = true;
        break;
    case Engine::Oracle: d.server = {"DBQ", "Server"}; break;
    case Engine::DB2:
        d.server = {"Hostname"};
        d.port = {"Port"};
        d.database = {"Database"};
        break;
    case Engine::Access:
        d.database = {"DBQ"};
        d.caseSensitiveDatabase = d.databaseIsFile = true;
        break;
    case Engine::Other:
        d.server = {"Server", "Servername", "Host", "Hostname", "Address", "Addr", "Network Address", "Data Source"};
        d.port = {"Port"};
        d.database = {"Database", "Initial Catalog", "DBQ", "DBName"};
        break;
    }
    return d;
}

// The same for the OLE DB providers the import wizard writes.
Dialect oleDbDialectOf(Engine e) {
    Dialect d;
    d.port = {"Port"};
    switch (e) {
    case Engine::SqlServer:
        d.server = {"Data Source", "Server", "Address", "Addr", "Network Address"};
        d.database = {"Initial Catalog", "Database"};
        d.defaultPort = QStringLiteral("1433");
        d.localServerNames = true;
        break;
    case Engine::Oracle: d.server = {"Data Source"}; break;
    case Engine::Access:
        d.database = {"Data Source"};
        d.caseSensitiveDatabase = d.databaseIsFile = true;
        break;
    case Engine::DB2: d.database = {"Data Source", "Database"}; break;
    default: d = dialectOf(Engine::Other); break;
    }
    return d;
}

[[noreturn]] void providerNotFound() {
    throw RuntimeError(adErrProviderNotFound, QStringLiteral("Provider cannot be found. It may not be properly installed."));
}

// The first installed driver accepted by one of the tests, tried in order.
QString findDriver(const QStringList& installed, const QList<std::function<bool(const QString&)>>& tests) {
    for (const auto& test : tests)
        for (const QString& name : installed)
            if (test(name)) return name;
    return QString();
}

auto exactly(const char* wanted) {
    return [wanted](const QString& name) { return name.compare(QLatin1String(wanted), Qt::CaseInsensitive) == 0; };
}

auto containing(const char* part) {
    return [part](const QString& name) { return name.contains(QLatin1String(part), Qt::CaseInsensitive); };
}

auto matching(const char* pattern) {
    return [pattern](const QString& name) {
        return QRegularExpression(QLatin1String(pattern), QRegularExpression::CaseInsensitiveOption).match(name).hasMatch();
    };
}

class OdbcString {
public:
    explicit OdbcString(const QString& driver) { m_text = QStringLiteral("Driver={") + driver + QLatin1Char('}'); }
    void add(const char* key, const QString& value) {
        m_text += QLatin1Char(';') + QLatin1String(key) + QLatin1Char('=') + odbc::quoteValue(value);
    }
    void addIfSet(const char* key, const QString& value, bool set) {
        if (set) add(key, value);
    }
    // UID and PWD from the OLE DB string's user and password, each only when given.
    void addLogin(const QList<Pair>& pairs) {
        bool hasUser = false, hasPassword = false;
        const QString user = valueOf(pairs, {"User Id", "UID", "User"}, &hasUser);
        const QString password = valueOf(pairs, {"Password", "PWD"}, &hasPassword);
        addIfSet("UID", user, hasUser);
        addIfSet("PWD", password, hasPassword);
    }
    QString text() const { return m_text; }

private:
    QString m_text;
};

// The ODBC string for the first installed driver accepted by one of the tests;
// "provider not found" when none is.
OdbcString forDriver(const QStringList& installed, const QList<std::function<bool(const QString&)>>& tests) {
    const QString driver = findDriver(installed, tests);
    if (driver.isEmpty()) providerNotFound();
    return OdbcString(driver);
}

bool integratedSecurity(const QList<Pair>& pairs) {
    const QString value = valueOf(pairs, {"Integrated Security", "Trusted_Connection"});
    return value.compare(QLatin1String("SSPI"), Qt::CaseInsensitive) == 0
           || value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0
           || value.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0;
}

QString sqlServer(const QList<Pair>& pairs, const QStringList& installed) {
    OdbcString out = forDriver(installed, {exactly("FreeTDS"), containing("FreeTDS"),
                                           matching("^ODBC Driver [0-9]+ for SQL Server$"), containing("SQL Server")});
    QString server = valueOf(pairs, {"Data Source", "Server", "Address", "Addr", "Network Address"});
    if (server == QLatin1String("(local)") || server == QLatin1String(".")) server = QStringLiteral("localhost");
    out.add("Server", server);
    bool hasDatabase = false;
    const QString database = valueOf(pairs, {"Initial Catalog", "Database"}, &hasDatabase);
    out.addIfSet("Database", database, hasDatabase);
    if (integratedSecurity(pairs))
        out.add("Trusted_Connection", QStringLiteral("Yes"));
    else
        out.addLogin(pairs);
    return out.text();
}

QString oracle(const QList<Pair>& pairs, const QStringList& installed) {
    OdbcString out = forDriver(installed, {containing("Oracle")});
    bool hasServer = false;
    const QString server = valueOf(pairs, {"Data Source", "Server"}, &hasServer);
    out.addIfSet("DBQ", server, hasServer);
    if (!integratedSecurity(pairs)) out.addLogin(pairs);
    return out.text();
}

QString jet(const QList<Pair>& pairs, const QStringList& installed) {
    OdbcString out = forDriver(installed, {exactly("MDBTools"), containing("mdbtools")});
    // The mdbtools driver reads the file directly; Jet passwords and workgroup files
    // have no meaning to it.
    out.add("DBQ", valueOf(pairs, {"Data Source"}));
    return out.text();
}

QString db2(const QList<Pair>& pairs, const QStringList& installed) {
    OdbcString out = forDriver(installed, {containing("DB2")});
    out.add("Database", valueOf(pairs, {"Data Source", "Database"}));
    out.addLogin(pairs);
    return out.text();
}

}  // namespace

QString QuoteConnectionValue(const QString& value) {
    // A reader skips blanks before a value and takes a quote there as the start of a
    // quoted value.
    qsizetype first = 0;
    while (first < value.size() && value[first].isSpace()) ++first;
    const bool opensQuote = first < value.size() && (value[first] == QLatin1Char('"') || value[first] == QLatin1Char('\''));
    const bool plain = !value.contains(QLatin1Char(';')) && !opensQuote;
    if (plain) return value;
    const QChar quote = value.contains(QLatin1Char('"')) && !value.contains(QLatin1Char('\'')) ? QLatin1Char('\'') : QLatin1Char('"');
    return quote + QString(value).replace(quote, QString(2, quote)) + quote;
}

bool IsOdbcConnectionString(const QString& connectionString) {
    for (const Pair& p : parsePairs(connectionString))
        if (p.key.compare(QLatin1String("Driver"), Qt::CaseInsensitive) == 0
            || p.key.compare(QLatin1String("DSN"), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

DatabaseAddress AddressOf(const QString& connectionString) {
    DatabaseAddress a;
    Dialect dialect;
    QString server, port, database;
    if (IsOdbcConnectionString(connectionString)) {
        const QList<Pair> plain = odbcPairs(connectionString, {});
        const QString dsn = valueOf(plain, {"DSN"});
        QString driver = valueOf(plain, {"Driver"});
        if (driver.isEmpty() && !dsn.isEmpty()) driver = odbc::profileString(dsn, "Driver", "odbc.ini");
        const Engine engine = driver.isEmpty() ? Engine::Other : engineOfDriver(driver);
        dialect = dialectOf(engine);
        // A data source nothing is known of is a driver of its own.
        a.driver = engine != Engine::Other ? engineName(engine)
                   : driver.isEmpty()      ? QStringLiteral("dsn:") + dsn.toLower()
                                           : driver.toLower();
        const QList<Pair> pairs = odbcPairs(connectionString, dialect.reading);
        // What the string leaves out, its data source gives.
        const auto read = [&](const QList<const char*>& keys) {
            bool found = false;
            QString value = pick(pairs, keys, dialect.lastWins, &found);
            if (!found && !dsn.isEmpty())
                for (const char* key : keys)
                    if (value = odbc::profileString(dsn, key, "odbc.ini"); !value.isEmpty()) break;
            return value;
        };
        server = read(dialect.server);
        port = read(dialect.port);
        database = read(dialect.database);
    } else {
        const QList<Pair> pairs = parsePairs(connectionString);
        const QString provider = valueOf(pairs, {"Provider"});
        const Engine engine = engineOfProvider(provider);
        dialect = oleDbDialectOf(engine);
        a.driver = engine != Engine::Other ? engineName(engine) : provider.toLower();
        server = pick(pairs, dialect.server, false);
        port = pick(pairs, dialect.port, false);
        database = pick(pairs, dialect.database, false);
    }
    // SQL Server writes its port after the server: "host,1433".
    const qsizetype comma = server.lastIndexOf(QLatin1Char(','));
    if (comma >= 0) {
        if (port.trimmed().isEmpty()) port = server.mid(comma + 1);
        server = server.left(comma);
    }
    a.server = server.trimmed().toLower();
    if (dialect.localServerNames && (a.server == QLatin1String("(local)") || a.server == QLatin1String(".")))
        a.server = QStringLiteral("localhost");
    a.port = port.trimmed();
    if (a.port.isEmpty()) a.port = dialect.defaultPort;
    if (dialect.databaseIsFile && !database.isEmpty() && database != QLatin1String(":memory:") &&
        !database.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
        // The driver opens it from the program's working folder.
        const QFileInfo file(database);
        database = file.exists() ? file.canonicalFilePath() : QDir::cleanPath(file.absoluteFilePath());
    }
    a.database = dialect.caseSensitiveDatabase ? database : database.toLower();
    return a;
}

QString TranslateConnectionString(const QString& connectionString, const QStringList& installedDrivers) {
    if (IsOdbcConnectionString(connectionString)) return connectionString;
    const QList<Pair> pairs = parsePairs(connectionString);
    const QString provider = valueOf(pairs, {"Provider"}).toLower();
    if (provider == QLatin1String("sqloledb") || provider == QLatin1String("sqloledb.1"))
        return sqlServer(pairs, installedDrivers);
    if (provider == QLatin1String("oraoledb.oracle") || provider == QLatin1String("oraoledb.oracle.1")
        || provider == QLatin1String("msdaora") || provider == QLatin1String("msdaora.1"))
        return oracle(pairs, installedDrivers);
    if (provider == QLatin1String("microsoft.jet.oledb.4.0")) return jet(pairs, installedDrivers);
    if (provider == QLatin1String("ibmdadb2") || provider == QLatin1String("ibmdadb2.1"))
        return db2(pairs, installedDrivers);
    providerNotFound();
}

QString TranslateConnectionString(const QString& connectionString) {
    if (IsOdbcConnectionString(connectionString)) return connectionString;
    QStringList drivers;
    try {
        drivers = odbc::installedDrivers();
    } catch (const odbc::Failure&) {
        providerNotFound();
    }
    return TranslateConnectionString(connectionString, drivers);
}

}  // namespace platform::ado
