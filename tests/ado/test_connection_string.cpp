// OLE DB connection strings translated for the installed ODBC drivers.

#include "platform/Error.h"
#include "platform/ado/Ado.h"
#include "tests/ado/support/TestDatabases.h"

#include <gtest/gtest.h>

using namespace platform::ado;

namespace {

// Every driver name the provider cases below expect, passed to TranslateConnectionString directly
// so that the first test's results do not depend on which drivers this machine has registered.
const QStringList kAllDrivers = {QStringLiteral("SQLite3"), QStringLiteral("PostgreSQL Unicode"), QStringLiteral("FreeTDS"),
                                 QStringLiteral("MDBTools"), QStringLiteral("Oracle 19 ODBC driver"),
                                 QStringLiteral("IBM DB2 ODBC DRIVER")};

// One case: an OLE DB string and the exact ODBC string it must become. Both are compared as whole
// strings, so key order and spelling matter.
struct Translation {
    const char* oledb;
    const char* odbc;
};

TEST(ConnectionStringTest, TranslatesEveryProviderForInstalledDrivers) {
    // The expected strings show the rules the translator keeps. Keys come out as Driver, then
    // Server or DBQ, then Database, then UID and PWD (or Trusted_Connection=Yes for SSPI),
    // whatever order they came in. Persist Security Info, ChunkSize and the Jet password and
    // workgroup keys are dropped. "(local)" becomes "localhost", a quoted value holding ";" is
    // rewritten in braces, and an empty Data Source still yields "DBQ=". A space after "Provider="
    // is ignored. Strings naming Driver, DSN or the MSDASQL provider pass unchanged.
    const Translation cases[] = {
        // SQL Server through FreeTDS
        {"Provider=SQLOLEDB;User Id=sa;password=secret;Initial Catalog=Sales;Data Source=dbhost",
         "Driver={FreeTDS};Server=dbhost;Database=Sales;UID=sa;PWD=secret"},
        {"Provider=SQLOLEDB;Persist Security Info=False;Integrated Security=SSPI;Initial Catalog=Sales;Data Source=dbhost\\SQL2000",
         "Driver={FreeTDS};Server=dbhost\\SQL2000;Database=Sales;Trusted_Connection=Yes"},
        {"Provider=SQLOLEDB;User Id=sa;password=;Initial Catalog=master;Data Source=(local)",
         "Driver={FreeTDS};Server=localhost;Database=master;UID=sa;PWD="},
        // a value holding ";" stays one value
        {"Provider=SQLOLEDB;User Id=sa;password='a;b';Initial Catalog=x;Data Source=h",
         "Driver={FreeTDS};Server=h;Database=x;UID=sa;PWD={a;b}"},
        // Oracle, both providers
        {"Provider=OraOLEDB.Oracle;User Id=scott;password=tiger;Persist Security Info=False;Data Source=orcl;ChunkSize=150000",
         "Driver={Oracle 19 ODBC driver};DBQ=orcl;UID=scott;PWD=tiger"},
        {"Provider=MSDAORA.1;User Id=scott;password=tiger;Persist Security Info=False;ChunkSize=150000",
         "Driver={Oracle 19 ODBC driver};UID=scott;PWD=tiger"},
        {"Provider=OraOLEDB.Oracle;Integrated Security=SSPI;Persist Security Info=False;Data Source=;ChunkSize=150000",
         "Driver={Oracle 19 ODBC driver};DBQ="},
        // Access through mdbtools, with or without passwords and a workgroup file
        {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/data/nwind.mdb", "Driver={MDBTools};DBQ=/data/nwind.mdb"},
        {"Provider= Microsoft.Jet.OLEDB.4.0;Jet OLEDB:Database Password=pw;Jet OLEDB:System Database=/data/s.mdw;"
         "User ID=admin;Password=x;Data Source=/data/nwind.mdb",
         "Driver={MDBTools};DBQ=/data/nwind.mdb"},
        // DB2
        {"Provider=IBMDADB2.1;User ID=db2inst1;Password=pw;Data Source=SAMPLE;Persist Security Info=False",
         "Driver={IBM DB2 ODBC DRIVER};Database=SAMPLE;UID=db2inst1;PWD=pw"},
        // ODBC strings pass unchanged
        {"Driver=SQLite3;Database=/tmp/x.db;NoCreat=1", "Driver=SQLite3;Database=/tmp/x.db;NoCreat=1"},
        {"dsn=Sales;uid=a;pwd=b", "dsn=Sales;uid=a;pwd=b"},
        {"Provider=MSDASQL;DSN=Sales", "Provider=MSDASQL;DSN=Sales"},
    };
    for (const Translation& c : cases) {
        // Labels any failure in this iteration with its input string, since all cases share one
        // EXPECT_EQ.
        SCOPED_TRACE(c.oledb);
        EXPECT_EQ(TranslateConnectionString(QString::fromUtf8(c.oledb), kAllDrivers), QString::fromUtf8(c.odbc));
    }
}

// With only SQLite3 and PostgreSQL in the list, every case must throw. That covers an unknown
// provider, no provider, an empty string, and each known provider whose ODBC driver is absent
// (Oracle, DB2, FreeTDS, MDBTools).
TEST(ConnectionStringTest, UnknownProviderOrMissingDriverIs3706) {
    const QStringList fewDrivers = {QStringLiteral("SQLite3"), QStringLiteral("PostgreSQL Unicode")};
    const char* const cases[] = {
        "Provider=NoSuchProvider.1;Data Source=x",
        "Data Source=x;User Id=a",  // no provider at all
        "",
        "Provider=OraOLEDB.Oracle;User Id=scott;password=tiger;Data Source=orcl",
        "Provider=MSDAORA.1;User Id=scott;password=tiger",
        "Provider=IBMDADB2.1;User ID=a;Password=b;Data Source=SAMPLE",
        "Provider=SQLOLEDB;Data Source=h;Initial Catalog=x",
        "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/data/nwind.mdb",
    };
    for (const char* c : cases) {
        SCOPED_TRACE(c);
        // Reaching ADD_FAILURE means no exception came. An exception of a type other than
        // platform::RuntimeError leaves the loop and gtest reports it as a failure.
        try {
            TranslateConnectionString(QString::fromUtf8(c), fewDrivers);
            ADD_FAILURE() << "no error";
        } catch (const platform::RuntimeError& e) {
            EXPECT_EQ(e.number(), adErrProviderNotFound);
        }
    }
}

// Without a driver list, TranslateConnectionString uses the drivers of the registry, here the
// private one UseTestOdbc sets up. The MDBTools case runs only where that driver is registered.
TEST(ConnectionStringTest, UsesTheDriversTheRegistryHolds) {
    // Must run before the first translation, so that ODBCSYSINI and ODBCINI already point at the
    // private registry.
    testdb::UseTestOdbc();
    const QStringList registered = testdb::RegisteredDrivers();
    ASSERT_TRUE(registered.contains(QStringLiteral("SQLite3")));
    if (registered.contains(QStringLiteral("MDBTools"))) {
        EXPECT_EQ(TranslateConnectionString(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/d/a.mdb")),
                  QStringLiteral("Driver={MDBTools};DBQ=/d/a.mdb"));
    }
    // No Oracle driver is installed here.
    try {
        TranslateConnectionString(QStringLiteral("Provider=OraOLEDB.Oracle;Data Source=orcl"));
        ADD_FAILURE() << "no error";
    } catch (const platform::RuntimeError& e) {
        EXPECT_EQ(e.number(), adErrProviderNotFound);
    }
}

}  // namespace

// Two strings lead to the same database when driver, server, port and database agree,
// whatever the login, the options, the order or the case of the keys (the case of a
// database name counts where the engine's names are case sensitive, as PostgreSQL's).
TEST(ConnectionStringTest, TheAddressOfADatabaseIsItsDriverServerPortAndDatabase) {
    // Each pair compares the AddressOf results of both strings. Host names, driver names and key
    // case are ignored (h against H, {postgresql unicode}), and login and extra options such as
    // sslmode do not count; a different port, server, driver or database does. For SQL Server,
    // "dbhost,1433" in Data Source equals Server=DBHOST;Port=1433, and "Sales" equals "sales". A
    // DSN name compares regardless of case but never equals a Driver of the same name. Two SQLite
    // paths sharing a file name stay apart.
    const struct {
        const char* a;
        const char* b;
        bool same;
    } cases[] = {
        {"Driver={PostgreSQL Unicode};Server=h;Port=5432;Database=shop;UID=a;PWD=x",
         "pwd=y;uid=b;database=shop;port=5432;server=H;driver={postgresql unicode};sslmode=require", true},
        {"Driver={PostgreSQL Unicode};Server=h;Port=5432;Database=shop", "Driver={PostgreSQL Unicode};Server=h;Port=5433;Database=shop", false},
        {"Driver={PostgreSQL Unicode};Server=h;Port=5432;Database=shop", "Driver={PostgreSQL Unicode};Server=g;Port=5432;Database=shop", false},
        {"Driver={PostgreSQL Unicode};Server=h;Port=5432;Database=shop", "Driver={MariaDB Unicode};Server=h;Port=5432;Database=shop", false},
        {"Driver={PostgreSQL Unicode};Server=h;Port=5432;Database=shop", "Driver={PostgreSQL Unicode};Server=h;Port=5432;Database=shop2", false},
        // SQL Server names its port after the server.
        {"Provider=SQLOLEDB;Data Source=dbhost,1433;Initial Catalog=Sales;User Id=sa", "Provider=sqloledb;Server=DBHOST;Port=1433;Database=sales", true},
        {"Provider=SQLOLEDB;Data Source=dbhost,1433;Initial Catalog=Sales", "Provider=SQLOLEDB;Data Source=dbhost,1434;Initial Catalog=Sales", false},
        // A data source is a driver of its own.
        {"DSN=shop;UID=a", "DSN=SHOP;UID=b", true},
        {"DSN=shop", "Driver=shop", false},
        {"Driver=SQLite3;Database=/x/shop.db", "Driver=SQLite3;Database=/y/shop.db", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " | " + c.b);
        // QLatin1String is enough because every case is plain ASCII. The test checks the result of
        // == between the two addresses, not either address on its own.
        EXPECT_EQ(AddressOf(QLatin1String(c.a)) == AddressOf(QLatin1String(c.b)), c.same);
    }
}
