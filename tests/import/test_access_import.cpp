// Access imports through cADODB as the wizard runs them, on copies of real Access
// files: the structure and tree documents against golden files and against the
// mdbtools programs, the Access type names, cancelling, and files that cannot be read.

#include "adox/AccessFiles.h"
#include "ado/support/TestDatabases.h"
#include "core/bGlobal.h"
#include "core/cXML.h"
#include "import/cADODB.h"
#include "platform/adox/Adox.h"
#include "support/ImportSupport.h"
#include "support/TestSupport.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace bGlobal;
using namespace importtest;
using accesstest::AccessFiles;

namespace {

// Builds a Jet connection string for a file with no password property; the password cases write
// their own strings instead.
QString jet(const QString& path) { return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + path; }

// Counts the structure-document nodes that match the path. oStructureXML is dereferenced here, so
// an import must have run first.
int count(const QString& path) { return int(oStructureXML->GetNodes(path).size()); }

// Returns <no node> when the path matches nothing. This lets a missing column fail differently
// from an attribute that is present but empty, such as CustomerID's Primary_Key "".
QString attribute(const QString& path, const char* name) {
    const XmlNode node = oStructureXML->FindNode(path);
    return node ? node.attribute(QLatin1String(name)) : QStringLiteral("<no node>");
}

// Like ImportTest, but it owns an AccessFiles for the copied files and drops no databases at
// teardown.
struct AccessImport : ::testing::Test {
    testsupport::AppFolder folder;
    platform::ui::ScopedScriptedHost host;
    AccessFiles files;
    void SetUp() override {
        testdb::UseTestOdbc();
        testsupport::StartProgram();
        NewTreeDocument();
    }
};

}  // namespace

TEST_F(AccessImport, NwindMatchesGoldenAndTheMdbtoolsPrograms) {
    // Each test imports a copy that AccessFiles provides, not the stored file.
    const QString path = files.copy(QStringLiteral("nwind.mdb"));
    ASSERT_TRUE(RunImport(jet(path), dbAccessXP, QStringLiteral("nwind")));
    // If any host message was shown, the failure prints all of them, one per line.
    EXPECT_TRUE(host->messages().isEmpty()) << qPrintable(host->messages().join(QLatin1Char('\n')));
    EXPECT_FALSE(gErrorOccurred);
    // Both documents go through the masking printers, so CreatedOn and the other run-dependent
    // values do not break the golden comparison.
    ExpectGolden(NormalizedStructure(), QStringLiteral("access-nwind.golden"));
    ExpectGolden(NormalizedTree(), QStringLiteral("access-nwind-tree.golden"));

    // The tables mdb-tables lists, in its order, the one with a non-ASCII name too.
    const QString tables = accesstest::RunMdbTool(QStringLiteral("mdb-tables"), {QStringLiteral("-1"), path});
    // A null result is taken to mean that mdb-tables could not run, and the test stops there with
    // the install hint.
    MORVALEX_REQUIRE(!tables.isNull(), "the mdbtools programs are not installed (scripts/install-deps)");
    QStringList names;
    // The names are collected in document order and must equal the -1 output line for line, with
    // empty lines dropped. So the import keeps the file's table order, including the non-ASCII
    // name.
    for (const XmlNode& t : oStructureXML->GetNodes(QStringLiteral("DATABASE/TABLE"))) names << t.attribute(QStringLiteral("Name"));
    EXPECT_EQ(names, tables.split(QLatin1Char('\n'), Qt::SkipEmptyParts));
    EXPECT_EQ(names.size(), 9);
    EXPECT_TRUE(names.contains(QStringLiteral("Umsätze")));
    // Checks only that CreatedOn is filled, since its value is masked in the golden text.
    EXPECT_FALSE(attribute(QStringLiteral("DATABASE/TABLE[0]"), "CreatedOn").isEmpty());

    // Columns with Access's type names, lengths, null flags, keys and properties.
    const struct {
        // Each case names a table, a column, one attribute of that column's node and the exact
        // text that attribute must hold.
        const char *table, *column, *attributeName, *value;
    } columns[] = {
        {"Orders", "OrderID", "Datatype", "AutoNumber"},
        {"Orders", "OrderID", "Null_Allowed", "False"},
        {"Orders", "OrderID", "Primary_Key", "PrimaryKey"},
        {"Orders", "OrderID", "Length", "10"},
        {"Orders", "OrderID", "Serial_Number", "1"},
        {"Orders", "OrderID", "Description", "Unique order number."},
        {"Orders", "CustomerID", "Datatype", "Text"},
        {"Orders", "CustomerID", "Length", "5"},
        // Text columns: whether they take Null, not whether they take an empty text
        // (Allow Zero Length is No for all of nwind's).
        {"Orders", "CustomerID", "Null_Allowed", "True"},
        {"Products", "ProductName", "Null_Allowed", "False"},  // required
        {"Employees", "Notes", "Null_Allowed", "True"},
        {"Orders", "CustomerID", "Primary_Key", ""},
        {"Orders", "ShipCountry", "Serial_Number", "14"},
        {"Order Details", "OrderID", "Primary_Key", "PrimaryKey"},
        {"Order Details", "ProductID", "Primary_Key", "PrimaryKey"},
        {"Order Details", "Quantity", "Datatype", "Integer"},
        {"Order Details", "Quantity", "Column_Default", "1"},
        {"Order Details", "Quantity", "Check_Constraint", ">0"},
        {"Order Details", "Discount", "Datatype", "Single"},
        {"Order Details", "UnitPrice", "Datatype", "Currency"},
        {"Order Details", "UnitPrice", "Null_Allowed", "False"},
        {"Products", "Discontinued", "Datatype", "Yes/No"},
        {"Products", "Discontinued", "Null_Allowed", "False"},
        {"Products", "SupplierID", "Null_Allowed", "True"},
        {"Employees", "BirthDate", "Datatype", "Date"},
        {"Employees", "Notes", "Datatype", "Memo"},
        {"Employees", "Notes", "Length", "0"},
        {"Employees", "Photo", "Datatype", "OLE Object"},
        {"Employees", "Photo", "Null_Allowed", "True"},
        // Each type as Access shows it: a text's field size, no size for the others.
        {"Orders", "CustomerID", "DeclaredType", "Text(5)"},
        {"Orders", "OrderID", "DeclaredType", "AutoNumber"},
        {"Order Details", "Quantity", "DeclaredType", "Integer"},
        {"Order Details", "UnitPrice", "DeclaredType", "Currency"},
        {"Employees", "Notes", "DeclaredType", "Memo"},
    };
    // SCOPED_TRACE names the table, column and attribute, so a failing case is identifiable among
    // the many that share a column.
    for (const auto& c : columns) {
        SCOPED_TRACE(std::string(c.table) + "." + c.column + " " + c.attributeName);
        // The column is found by XPath on the table and column names; a missing column compares
        // <no node> against the expected text.
        EXPECT_EQ(attribute(QStringLiteral("DATABASE/TABLE[@Name='%1']/COLUMN[@Name='%2']").arg(QLatin1String(c.table), QLatin1String(c.column)),
                            c.attributeName),
                  QString::fromUtf8(c.value));
    }

    // Indexes and relationships from the file's own data; the relationships sit with
    // the table they refer to.
    EXPECT_EQ(count(QStringLiteral("DATABASE/TABLE[@Name='Orders']/INDEX")), 6);
    // A composite key lists its columns joined by commas in key order, with no spaces.
    EXPECT_EQ(attribute(QStringLiteral("DATABASE/TABLE[@Name='Order Details']/INDEX[@Name='PrimaryKey']"), "Column_Name"),
              QStringLiteral("OrderID,ProductID"));
    EXPECT_EQ(attribute(QStringLiteral("DATABASE/TABLE[@Name='Categories']/INDEX[@Name='CategoryName']"), "Description"),
              QStringLiteral("Unique"));
    // Seven relationships in total, counted across every table.
    EXPECT_EQ(count(QStringLiteral("DATABASE/TABLE/FOREIGNKEY")), 7);
    // CustomersOrders is placed under Customers, the table it refers to, while ForeignKeyTable
    // names Orders.
    const QString key = QStringLiteral("DATABASE/TABLE[@Name='Customers']/FOREIGNKEY[@Name='CustomersOrders']");
    EXPECT_EQ(attribute(key, "ForeignKeyTable"), QStringLiteral("Orders"));
    EXPECT_EQ(attribute(key, "RelatedColumn"), QStringLiteral("CustomerID"));
    EXPECT_EQ(attribute(key, "UpdateRule"), QStringLiteral("CASCADE"));
    EXPECT_EQ(attribute(key, "DeleteRule"), QStringLiteral("NO ACTION"));

    // The saved queries as views; their text on one line but for the carriage returns.
    EXPECT_EQ(count(QStringLiteral("DATABASE/VIEW")), 22);
    // The saved query's clauses stay separated by bare carriage returns and a space, with no
    // newlines.
    const QString script = oStructureXML->FindNode(QStringLiteral("DATABASE/VIEW[@Name='Order Subtotals']/SQLSCRIPT")).text();
    EXPECT_EQ(script, QStringLiteral("SELECT DISTINCTROW [Order Details].OrderID, Sum(CCur([UnitPrice]*[Quantity]*(1-[Discount])/100)*100) "
                                     "AS Subtotal\r FROM [Order Details]\r GROUP BY [Order Details].OrderID;"));
    QStringList viewAttributes;
    // Attribute names are collected in stored order, so the first view must carry exactly these
    // four, in this order.
    for (const auto& [name, value] : oStructureXML->FindNode(QStringLiteral("DATABASE/VIEW[0]")).attributes()) viewAttributes << name;
    EXPECT_EQ(viewAttributes, (QStringList{QStringLiteral("Name"), QStringLiteral("CreatedOn"), QStringLiteral("Report"),
                                           QStringLiteral("Migrate")}));
}

TEST_F(AccessImport, GetAccessDataTypeNamesEveryType) {
    // The type mapper is called directly; no connection or import is needed.
    cADODB reader;
    const struct {
        // The arguments of GetAccessDataType in call order, followed by the name it must return.
        int type, length;
        bool fixed, autoIncrement, hyperlink;
        const char* name;
    } cases[] = {
        {3, 10, false, true, false, "AutoNumber"},   {3, 10, false, false, false, "Long Integer"},
        {2, 5, false, false, false, "Integer"},      {4, 7, false, false, false, "Single"},
        {5, 15, false, false, false, "Double"},      {6, 19, false, false, false, "Currency"},
        {7, 0, false, false, false, "Date"},         {11, 0, false, false, false, "Yes/No"},
        {17, 3, false, false, false, "Byte"},        {72, 16, false, false, false, "GUID"},
        {128, 50, false, false, false, "Binary"},    {131, 18, false, false, false, "Decimal"},
        {202, 50, false, false, false, "Text"},      {202, 254, false, false, false, "Text"},
        {202, 255, false, false, false, "Long Text"}, {130, 300, false, false, false, "Long Text"},
        {129, 10, false, false, false, "Text"},      {200, 10, true, false, false, "Memo"},
        {201, 0, false, false, false, "Memo"},       {203, 0, false, false, false, "Memo"},
        {203, 0, false, false, true, "HyperLink"},   {201, 0, false, false, true, "HyperLink"},
        {205, 0, false, false, false, "OLE Object"}, {20, 19, false, false, false, ""},
        {0, 0, false, false, false, ""},
    };
    // Examples from the table: 202 with length 254 gives Text but 255 gives Long Text, and 203
    // gives HyperLink only with the hyperlink flag set. Types 20 and 0 give an empty name.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(reader.GetAccessDataType(c.type, c.length, c.fixed, c.autoIncrement, c.hyperlink), QString::fromUtf8(c.name));
    }
}

TEST_F(AccessImport, ADatabaseWithoutSavedQueriesGetsNoViewsFolder) {
    // This file has one table and no saved queries.
    ASSERT_TRUE(RunImport(jet(files.copy(QStringLiteral("DateTestDatabase.mdb"))), dbAccess2000, QStringLiteral("dates")));
    EXPECT_TRUE(host->messages().isEmpty()) << qPrintable(host->messages().join(QLatin1Char('\n')));
    const QString connection = QStringLiteral("DATABASESTRUCTURES/DATABASEGROUP[0]/DATABASECONNECTION[0]");
    // With no views, the tree gets no VIEWS folder at all, not an empty one.
    EXPECT_TRUE(oLHXML->GetNodes(connection + QStringLiteral("/VIEWS")).isEmpty());
    EXPECT_EQ(oLHXML->GetNodes(connection + QStringLiteral("/TABLES/TABLE")).size(), 1);
    EXPECT_EQ(count(QStringLiteral("DATABASE/VIEW")), 0);
    // A text column of length 255 reads as Long Text, the same boundary the mapper table shows for
    // type 202.
    EXPECT_EQ(attribute(QStringLiteral("DATABASE/TABLE[0]/COLUMN[@Name='ShortTextCol']"), "Datatype"), QStringLiteral("Long Text"));
    EXPECT_EQ(attribute(QStringLiteral("DATABASE/TABLE[0]/COLUMN[@Name='ShortTextCol']"), "Length"), QStringLiteral("255"));
    EXPECT_EQ(attribute(QStringLiteral("DATABASE/TABLE[0]/COLUMN[@Name='ShortTextCol']"), "Null_Allowed"), QStringLiteral("True"));
    EXPECT_EQ(attribute(QStringLiteral("DATABASE/TABLE[0]/COLUMN[@Name='LongTextCol']"), "Datatype"), QStringLiteral("Memo"));
}

TEST_F(AccessImport, CancelDuringTheThirdTableKeepsTheTablesBeforeIt) {
    // tables is captured by reference, so it counts Table events across every call of the
    // predicate.
    int tables = 0;
    EXPECT_FALSE(RunImport(jet(files.copy(QStringLiteral("nwind.mdb"))), dbAccess97, QStringLiteral("nwind"),
                           [&](const QString&, const QString& type, int) {
                               if (type == QLatin1String("Table")) ++tables;
                               // Cancels at the first primary key event of the third table, and
                               // only once that table has its two columns, so the import stops
                               // between columns and keys.
                               return tables == 3 && type == QLatin1String("primary key")
                                      && oStructureXML->GetNodes(QStringLiteral("DATABASE/TABLE[2]/COLUMN")).size() == 2;
                           }));
    // The first two tables stay whole, with 5 and 14 columns and indexes present. The third keeps
    // only its two columns, and the import never reaches the views.
    EXPECT_EQ(count(QStringLiteral("DATABASE/TABLE")), 3);
    EXPECT_EQ(count(QStringLiteral("DATABASE/TABLE[0]/COLUMN")), 5);
    EXPECT_EQ(count(QStringLiteral("DATABASE/TABLE[1]/COLUMN")), 14);
    EXPECT_FALSE(oStructureXML->GetNodes(QStringLiteral("DATABASE/TABLE[1]/INDEX")).isEmpty());
    EXPECT_EQ(count(QStringLiteral("DATABASE/TABLE[2]/COLUMN")), 2);
    // Matches any child of the third table other than COLUMN, so no index or key was written after
    // the cancel.
    EXPECT_TRUE(oStructureXML->GetNodes(QStringLiteral("DATABASE/TABLE[2]/*[name() != 'COLUMN']")).isEmpty());
    EXPECT_EQ(count(QStringLiteral("DATABASE/VIEW")), 0);
    // The tree lists all three tables that were started, the partial one among them.
    EXPECT_EQ(oLHXML->GetNodes(QStringLiteral("DATABASESTRUCTURES/DATABASEGROUP[0]/DATABASECONNECTION[0]/TABLES/TABLE")).size(), 3);
}

TEST_F(AccessImport, FilesThatCannotBeReadShowTheReasonAndChangeNothing) {
    const QString nwind = files.copy(QStringLiteral("nwind.mdb"));
    QFile source(nwind);
    // The intact bytes are read once, to build the truncated and password-protected variants.
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray bytes = source.readAll();
    // Writes the data under the AccessFiles folder and returns the full file name. A failed open
    // records a failure but still returns the name.
    const auto write = [this](const char* name, const QByteArray& data) {
        QFile f(files.path(QLatin1String(name)));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
        return f.fileName();
    };
    const QString text = write("notes.mdb", "not a database\n");
    const QString empty = write("empty.mdb", QByteArray());
    // Keeps only the first third of the bytes, e.g. 300 of 900.
    const QString truncated = write("truncated.mdb", bytes.left(bytes.size() / 3));
    // The same bytes with a stored password set, so the file stays a valid database that needs
    // s3cret.
    const QString locked = write("locked.mdb", platform::adox::WithStoredPassword(bytes, QStringLiteral("s3cret")));
    const struct {
        const char* name;
        QString connectionString;
        QString message;
    } cases[] = {
        {"a text file renamed .mdb", jet(text), QStringLiteral("Unrecognized database format '%1'.").arg(text)},
        {"an empty file", jet(empty), QStringLiteral("Unrecognized database format '%1'.").arg(empty)},
        {"a truncated copy", jet(truncated), QStringLiteral("Unrecognized database format '%1'.").arg(truncated)},
        {"a password not given", jet(locked), QStringLiteral("Not a valid password.")},
        {"a wrong password",
         QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Jet OLEDB:Database Password=guess;Data Source=") + locked,
         QStringLiteral("Not a valid password.")},
    };
    // The tree text before the failing runs; each failure must leave it exactly the same.
    const QString tree = oLHXML->GetXMLContent();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Prompts are cleared for each case, so messages() holds only this run's text.
        host->prompts.clear();
        EXPECT_FALSE(RunImport(c.connectionString, dbAccessXP, QStringLiteral("bad")));
        // Exactly one message per failure. The format errors quote the full path; the password
        // errors do not.
        EXPECT_EQ(host->messages(), QStringList{c.message});
        EXPECT_EQ(oLHXML->GetXMLContent(), tree);
    }
    // Failures reported through messages do not set gErrorOccurred.
    EXPECT_FALSE(gErrorOccurred);

    // The right password opens it.
    host->prompts.clear();
    // The same locked file opens when the stored password is given, and it yields nwind's nine
    // tables.
    EXPECT_TRUE(RunImport(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Jet OLEDB:Database Password=s3cret;Data Source=") + locked,
                          dbAccessXP, QStringLiteral("locked")));
    EXPECT_EQ(count(QStringLiteral("DATABASE/TABLE")), 9);
}
