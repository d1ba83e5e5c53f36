// Column types as each engine declares them, through real imports of a SQLite file and
// of PostgreSQL and MariaDB databases on the test servers: the preview, the HTML
// report and the Details list show every type as the engine writes it in its own DDL,
// with a length or precision only where the type takes one and the column declares
// it.

#include "ExplorerImport.h"
#include "explorer/NodeSelection.h"
#include "explorer/Preview.h"
#include "support/Prerequisite.h"

#include <QRegularExpression>
#include <QTextDocumentFragment>

#include <string>
#include <vector>

using namespace bGlobal;
using explorertest::WithImport;

namespace {

struct Column {
    const char* declared;  // as the CREATE TABLE statement declares it
    const char* shown;     // as the documents show it
};

// The texts of the cells of a page whose class is 'cellClass', in order.
QStringList Cells(const QString& html, const QString& cellClass) {
    static const QRegularExpression cell(QStringLiteral("<td class=\"([^\"]*)\"[^>]*>(.*?)</td>"),
                                         QRegularExpression::DotMatchesEverythingOption);
    QStringList texts;
    for (auto it = cell.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.captured(1) == cellClass) texts << QTextDocumentFragment::fromHtml(m.captured(2)).toPlainText().simplified();
    }
    return texts;
}

// A list as one text, for readable comparisons.
std::string Joined(const QStringList& texts) { return texts.join(QStringLiteral(" | ")).toStdString(); }

struct DeclaredTypes : WithImport {
    std::vector<Column> columns;

    // CREATE TABLE typed with one column (c1, c2, ...) of each declared type.
    QString TableSql() const {
        QStringList parts;
        for (size_t i = 0; i < columns.size(); ++i)
            parts << QStringLiteral("c%1 %2").arg(i + 1).arg(QLatin1String(columns[i].declared));
        return QStringLiteral("CREATE TABLE typed (") + parts.join(QStringLiteral(", ")) + QStringLiteral(");");
    }

    // Imports the database and compares what each document shows of its table.
    void ExpectShown(const QString& connectionString) {
        Import(connectionString, QStringLiteral("typed"));
        QStringList shown;
        for (const Column& c : columns) shown << QLatin1String(c.shown);

        w->PreviewHTML(QStringLiteral("DATABASE/TABLE[0]"));
        EXPECT_EQ(Joined(Cells(testsupport::ReadFile(Preview::HtmlFile()), QStringLiteral("pv-type"))), Joined(shown)) << "preview";

        gMultiplePages = false;
        const QString report = folder.file(QStringLiteral("report.html"));
        host->paths.enqueue(report);
        w->mnuSubReport_Click(1);
        const QString page = testsupport::ReadFile(report);
        EXPECT_EQ(Joined(Cells(page, QStringLiteral("type"))), Joined(shown)) << "report";
        EXPECT_FALSE(page.contains(QStringLiteral(">Length<"))) << "report";

        const NodeSelection::ObjectDetails details = NodeSelection::DetailsOf(*oStructureXML, QStringLiteral("DATABASE/TABLE[0]"));
        QStringList keys, listed;
        for (const auto& c : details.list.columns) keys << c.key;
        EXPECT_FALSE(keys.contains(QStringLiteral("Length"))) << "details";
        const qsizetype type = keys.indexOf(QStringLiteral("Datatype"));
        ASSERT_GT(type, 0);
        for (const auto& row : details.list.rows) listed << row.cells.value(type - 1);
        EXPECT_EQ(Joined(listed), Joined(shown)) << "details";
        EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join(QLatin1Char('\n')));
    }
};

TEST_F(DeclaredTypes, SqliteTypesAsWritten) {
    columns = {{"INTEGER", "INTEGER"},
               {"int", "int"},
               {"VARCHAR(80)", "VARCHAR(80)"},
               {"NUMERIC(8,2)", "NUMERIC(8,2)"},
               {"TEXT", "TEXT"},
               {"double precision", "double precision"},
               {"", ""},
               {"DATETIME", "DATETIME"},
               {"character varying(12)", "character varying(12)"},
               {"unsigned big int", "unsigned big int"}};
    const testdb::SqliteFile db(TableSql());
    ExpectShown(db.connectionString());
}

TEST_F(DeclaredTypes, PostgresqlTypesAsPgDumpWritesThem) {
    MORVALEX_REQUIRE_TEST_PG();
    columns = {{"integer", "integer"},
               {"int2", "smallint"},
               {"bigint", "bigint"},
               {"char(5)", "character(5)"},
               {"varchar(40)", "character varying(40)"},
               {"varchar", "character varying"},
               {"text", "text"},
               {"numeric(10,2)", "numeric(10,2)"},
               {"numeric", "numeric"},
               {"timestamp", "timestamp without time zone"},
               {"timestamptz(3)", "timestamp(3) with time zone"},
               {"bool", "boolean"},
               {"float4", "real"},
               {"double precision", "double precision"},
               {"mood", "mood"},
               {"short_text", "short_text"},
               {"int[]", "integer[]"},
               {"bit(3)", "bit(3)"},
               {"interval", "interval"},
               {"bytea", "bytea"}};
    const testdb::PgDatabase db(QStringLiteral("CREATE TYPE mood AS ENUM ('sad', 'ok');"
                                               "CREATE DOMAIN short_text AS varchar(20);") + TableSql());
    ExpectShown(db.connectionString());
}

TEST_F(DeclaredTypes, MariadbTypesAsTheServerWritesThem) {
    MORVALEX_REQUIRE_TEST_MY();
    columns = {{"INT", "int(11)"},
               {"SMALLINT UNSIGNED", "smallint(5) unsigned"},
               {"BIGINT", "bigint(20)"},
               {"TINYINT(1)", "tinyint(1)"},
               {"TEXT", "text"},
               {"LONGTEXT", "longtext"},
               {"VARCHAR(40)", "varchar(40)"},
               {"CHAR(3)", "char(3)"},
               {"DECIMAL(10,2)", "decimal(10,2)"},
               {"FLOAT(8,2)", "float(8,2)"},
               {"DOUBLE(16,4)", "double(16,4)"},
               {"FLOAT", "float"},
               {"DOUBLE", "double"},
               {"ENUM('calm','wild')", "enum('calm','wild')"},
               {"SET('a','b')", "set('a','b')"},
               {"DATETIME(6)", "datetime(6)"},
               {"DATE", "date"},
               {"BIT(1)", "bit(1)"},
               {"BLOB", "blob"}};
    const testdb::MyDatabase db(TableSql());
    ExpectShown(db.connectionString());
}

}  // namespace
