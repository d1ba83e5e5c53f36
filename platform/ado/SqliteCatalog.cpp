// Schema rowsets of a SQLite database, read from sqlite_master and the pragmas
// (table_xinfo, index_list, index_xinfo, foreign_key_list) in one query each.
// Constraint names and check clauses are taken from the stored CREATE TABLE text; a
// constraint the text leaves unnamed gets a name made from its table (PK_<table>,
// FK_<table>_<referenced table>, CK_<table>_<column>, CK_<table>, UQ_<table>), made
// unique within the table by a number.

#include "platform/ado/SchemaRowsets.h"
#include "platform/ado/SqlText.h"

#include <QSet>

namespace platform::ado::schema {

namespace {

struct Column {
    QString name;
    QString declaredType;
    bool notNull = false;
    QVariant defaultValue;
    int pk = 0;  // position in the primary key, 0 when not part of it
    int hidden = 0;  // pragma table_xinfo: 2 a virtual generated column, 3 a stored one
};

struct IndexColumn {
    int cid = -1;
    QString name;
    bool descending = false;
};

struct Index {
    QString name;
    bool unique = false;
    QString origin;  // "c" CREATE INDEX, "u" UNIQUE constraint, "pk" PRIMARY KEY
    bool partial = false;
    QString sql;
    QList<IndexColumn> columns;
};

struct ForeignKeyRow {
    int id = 0;
    QString table;
    QString from;
    QVariant to;
    QString onUpdate, onDelete;
};

// Everything read about one table or view. A table fills definition from its parsed CREATE TABLE
// text and leaves sql empty. A view keeps its text in sql and a default definition, so every
// definition-based rule treats a view as having no constraints.
struct Relation {
    QString name;
    bool isView = false;
    QString sql;  // a view's CREATE VIEW text; empty for a table
    QList<Column> columns;
    sqltext::TableDefinition definition;
    QList<Index> indexes;
    QList<ForeignKeyRow> foreignKeys;

    QString primaryKeyName() const {
        // An unnamed key is named after its table, so table Orders gives "PK_Orders". This name
        // does not go through uniqueName.
        return definition.primaryKeyName.isEmpty() ? QStringLiteral("PK_") + name : definition.primaryKeyName;
    }
    QStringList primaryKeyColumns() const {
        // Pointers into 'columns' stay valid because the list is not touched while they are
        // sorted.
        QList<const Column*> keys;
        for (const Column& c : columns)
            if (c.pk > 0) keys << &c;
        // Orders by key position, not declaration order. "PRIMARY KEY (b, a)" with a declared
        // first gives b, then a. A table without a key gives an empty list.
        std::sort(keys.begin(), keys.end(), [](const Column* a, const Column* b) { return a->pk < b->pk; });
        QStringList names;
        for (const Column* c : keys) names << c->name;
        return names;
    }
    // The one INTEGER PRIMARY KEY column of a rowid table, which stands for the rowid.
    bool isRowidAlias(const Column& c) const {
        // A WITHOUT ROWID table has no rowid to alias. Only the first key column can qualify.
        if (definition.withoutRowid || c.pk != 1) return false;
        int keys = 0;
        for (const Column& k : columns) keys += k.pk > 0 ? 1 : 0;
        // The key must be this one column, and its declared type must be exactly INTEGER (ignoring
        // case and surrounding blanks). "id INT PRIMARY KEY" or a two-column key does not qualify.
        // columnsOf treats a qualifying column as not nullable.
        return keys == 1 && c.declaredType.trimmed().compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0;
    }
    // Returns the table's own spelling of a column found ignoring case, or an empty string when
    // there is none. Foreign-key rows use it to show names as the table declares them.
    QString columnNamed(const QString& wanted) const {
        for (const Column& c : columns)
            if (c.name.compare(wanted, Qt::CaseInsensitive) == 0) return c.name;
        return QString();
    }
};

// Order-sensitive and case-insensitive: ("A","b") matches ("a","B"), but ("a","b") does not match
// ("b","a").
bool sameNames(const QStringList& a, const QStringList& b) {
    if (a.size() != b.size()) return false;
    for (int i = 0; i < a.size(); ++i)
        if (a[i].compare(b[i], Qt::CaseInsensitive) != 0) return false;
    return true;
}

// Gives 'base' a number when the table already uses it.
QString uniqueName(const QString& base, QSet<QString>& used) {
    // 'used' holds lower-case names, so the test ignores case. With "CK_t" and "CK_t_2" already
    // used, the base "CK_t" becomes "CK_t_3".
    QString name = base;
    for (int n = 2; used.contains(name.toLower()); ++n) name = base + QLatin1Char('_') + QString::number(n);
    // The result is recorded so that the next call for the same base moves past it.
    used.insert(name.toLower());
    return name;
}

}  // namespace

// What one connection has read of the database: the relations with their columns,
// and their indexes and foreign keys once a rowset needs them. Built on the first
// rowset request and kept until the connection's rowset cache is dropped (a statement
// that may change the catalogue, or Close), so sqlite_master and the pragmas are read
// and every CREATE text parsed once per import rather than once per rowset.
class SqliteCatalogue {
public:
    // Holds a reference: the connection must outlive the catalogue.
    explicit SqliteCatalogue(odbc::Connection& c) : m_c(c) {}

    // What a reader needs read: the relations with their columns, or their indexes and
    // foreign keys as well.
    enum Needs { Columns, Details };
    // Which relations a reader walks.
    enum Kind { Relations, Tables, Views };

    // Reads what 'needs' asks for (once), then calls each(const Relation&) for every
    // relation of 'kind', by name.
    template <typename Each>
    void forEach(Needs needs, Kind kind, Each each) {
        // Loads before walking. A Details request after Columns adds only the indexes and foreign
        // keys.
        load(needs == Details);
        // Relations passes every relation, Tables passes the non-views, and Views the views.
        // m_relations is sorted by name, so 'each' sees them in that order.
        for (const Relation& r : m_relations)
            if (kind == Relations || r.isView == (kind == Views)) each(r);
    }

private:
    // Relations and columns are read on the first call. Indexes and foreign keys are read on the
    // first call that asks for details. The flags make every later call cost nothing.
    void load(bool details) {
        if (!m_loaded) {
            loadRelations();
            m_loaded = true;
        }
        if (details && !m_detailed) {
            loadIndexes();
            loadForeignKeys();
            m_detailed = true;
        }
    }

    void loadRelations() {
        // Only tables and views become relations. Index texts are read in loadIndexes and triggers
        // in forEachTrigger.
        const odbc::Result objects = m_c.execute(QStringLiteral(
            "SELECT type, name, sql FROM sqlite_master WHERE type IN ('table','view')"));
        for (const QVariantList& row : objects.rows) {
            Relation r;
            r.isView = at(row, 0).toString() == QLatin1String("view");
            r.name = at(row, 1).toString();
            // A table's text is needed only parsed; a view's is shown as it stands.
            if (r.isView) r.sql = at(row, 2).toString();
            else r.definition = sqltext::parseCreateTable(at(row, 2).toString());
            m_relations << r;
        }
        // Case-sensitive QString order. m_byName, built next, stores positions in this sorted
        // list, so the sort must come first.
        std::sort(m_relations.begin(), m_relations.end(), [](const Relation& a, const Relation& b) { return a.name < b.name; });
        // Keyed by the lower-cased name, so find and relation match names ignoring case.
        for (int i = 0; i < m_relations.size(); ++i) m_byName.insert(m_relations[i].name.toLower(), i);

        // Runs after m_byName is built, because each column row is routed to its relation through
        // relation().
        loadColumns();
    }

public:
    // Calls each(name, table, text) for every trigger of the database: its table named
    // as the relation is, whatever case the trigger's own text spells it in.
    template <typename Each>
    void forEachTrigger(Each each) {
        // The relations are loaded so find can resolve each trigger's table. The trigger query
        // itself is run again on each call, not kept.
        load(false);
        for (const QVariantList& row :
             m_c.execute(QStringLiteral("SELECT name, tbl_name, sql FROM sqlite_master WHERE type = 'trigger'")).rows) {
            const Relation* table = find(at(row, 1).toString());
            // When tbl_name matches a relation ignoring case, the relation's spelling is shown;
            // otherwise the stored value passes through unchanged.
            each(at(row, 0), table ? QVariant(table->name) : at(row, 1), at(row, 2));
        }
    }

    // Case-insensitive lookup that returns nullptr when absent. The pointer refers into
    // m_relations, which keeps its elements once loading is done.
    const Relation* find(const QString& name) const {
        const auto it = m_byName.constFind(name.toLower());
        return it == m_byName.constEnd() ? nullptr : &m_relations[it.value()];
    }

    // The name of the index (or primary key) of 'table' whose key is exactly 'columns'.
    QVariant keyNamed(const Relation& table, const QStringList& columns) const {
        // The primary key is tried before any unique index. The columns must match in order.
        if (sameNames(table.primaryKeyColumns(), columns)) return table.primaryKeyName();
        for (const Index& index : table.indexes) {
            // Only unique indexes can be the target of a key; they are tried in the order
            // loadIndexes stored them. A Null QVariant comes back when nothing matches, and
            // foreignKeysOf shows that as PK_NAME.
            if (!index.unique) continue;
            QStringList names;
            for (const IndexColumn& c : index.columns) names << c.name;
            if (sameNames(names, columns)) return indexName(table, index);
        }
        return QVariant();
    }

    // The name a row of the indexes rowset shows: the primary key's index takes the
    // primary key's name, a UNIQUE constraint's index the constraint's name.
    QString indexName(const Relation& table, const Index& index) const {
        // An index SQLite made for the primary key shows the same name as the primary-key rowset,
        // so the two rowsets agree.
        if (index.origin == QLatin1String("pk")) return table.primaryKeyName();
        if (index.origin == QLatin1String("u")) {
            QStringList names;
            for (const IndexColumn& c : index.columns) names << c.name;
            // The first named UNIQUE constraint whose columns equal the index's columns, in order,
            // lends its name. Unnamed constraints and all other indexes keep SQLite's index name.
            for (const auto& u : table.definition.uniques)
                if (!u.name.isEmpty() && sameNames(u.columns, names)) return u.name;
        }
        return index.name;
    }

private:
    // A bulk query over every relation; when one relation makes it fail (a view whose
    // text no longer compiles, say), the relations are read one by one and the
    // failing ones skipped. Running out of memory is no such failure: it ends the read.
    template <typename PerRow>
    void eachRow(const QString& bulk, const QString& single, bool tablesOnly, PerRow perRow) {
        try {
            // The bulk query puts the relation's name in column 0 and orders its rows by relation.
            for (const QVariantList& row : m_c.execute(bulk).rows) perRow(row);
            return;
        } catch (const odbc::Failure& failure) {
            // A failure that odbc::outOfMemory reports is rethrown, so the one-by-one fallback
            // does not run after it.
            if (odbc::outOfMemory(failure, true)) throw;
        }
        for (const Relation& r : m_relations) {
            // Skips views when the bulk query is limited to tables, so both paths read the same
            // relations.
            if (tablesOnly && r.isView) continue;
            QString name = r.name;
            // Doubles single quotes so the name fits inside the '$NAME' literal: O'Brien becomes
            // 'O''Brien'.
            name.replace(QLatin1String("'"), QLatin1String("''"));
            try {
                for (QVariantList row : m_c.execute(QString(single).replace(QLatin1String("$NAME"), name)).rows) {
                    // The single query has no name column. Prepending the name gives its rows the
                    // bulk layout, so one perRow serves both paths.
                    row.prepend(r.name);
                    perRow(row);
                }
            } catch (const odbc::Failure& failure) {
                // Other failures drop just this relation and the loop moves on to the next one.
                if (odbc::outOfMemory(failure, true)) throw;
            }
        }
    }

    // The bulk queries give the rows of one relation together: the relation of the row
    // before is tried first, by its exact name, before the lookup that ignores case.
    Relation* relation(const QVariant& name) {
        // Reads the QString inside the variant without a conversion copy. A variant that holds no
        // string gives an empty text, which sends the call to the hashed lookup.
        const QString& text = name.typeId() == QMetaType::QString ? *static_cast<const QString*>(name.constData()) : QString();
        // Consecutive rows of one relation hit this exact-name test and skip the lower-casing and
        // hashing.
        if (m_last && !text.isEmpty() && m_last->name == text) return m_last;
        const auto it = m_byName.constFind(name.toString().toLower());
        // m_last follows the lookup, including becoming nullptr when the name is unknown.
        m_last = it == m_byName.constEnd() ? nullptr : &m_relations[it.value()];
        return m_last;
    }

    void loadColumns() {
        // Columns arrive in cid order, grouped by relation, which is what relation()'s cache
        // expects. After the name come cid (unused), name, type, notnull, dflt_value, pk and
        // hidden, at 1 to 7.
        eachRow(QStringLiteral("SELECT m.name, p.cid, p.name, p.type, p.\"notnull\", p.dflt_value, p.pk, p.hidden "
                               "FROM sqlite_master m JOIN pragma_table_xinfo(m.name) p "
                               "WHERE m.type IN ('table','view') ORDER BY m.name, p.cid"),
                QStringLiteral("SELECT cid, name, type, \"notnull\", dflt_value, pk, hidden FROM pragma_table_xinfo('$NAME') "
                               "ORDER BY cid"),
                false, [this](const QVariantList& row) {
                    Relation* r = relation(at(row, 0));
                    // Rows of unknown relations are dropped. Hidden 2 and 3 (generated columns)
                    // are kept.
                    if (!r || at(row, 7).toInt() == 1) return;  // hidden columns of virtual tables
                    Column c;
                    c.name = at(row, 2).toString();
                    c.declaredType = at(row, 3).toString();
                    c.notNull = at(row, 4).toInt() != 0;
                    c.defaultValue = at(row, 5);
                    c.pk = at(row, 6).toInt();
                    c.hidden = at(row, 7).toInt();
                    // Ordinals in columnsOf count only the columns kept here.
                    r->columns << c;
                });
    }

    void loadIndexes() {
        // Maps each index name to its stored text. Expression key items and partial-index
        // conditions are read from that text.
        QHash<QString, QString> sqlOf;
        for (const QVariantList& row : m_c.execute(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'index'")).rows)
            sqlOf.insert(at(row, 0).toString(), at(row, 1).toString());
        // x."key" = 1 keeps the key columns and drops the extra columns index_xinfo lists after
        // them. Ordering by index name and seqno keeps each index's items together and in key
        // order.
        eachRow(QStringLiteral("SELECT m.name, l.seq, l.name, l.\"unique\", l.origin, l.partial, x.seqno, x.cid, x.name, x.\"desc\" "
                               "FROM sqlite_master m JOIN pragma_index_list(m.name) l JOIN pragma_index_xinfo(l.name) x "
                               "WHERE m.type = 'table' AND x.\"key\" = 1 ORDER BY m.name, l.name, x.seqno"),
                QStringLiteral("SELECT l.seq, l.name, l.\"unique\", l.origin, l.partial, x.seqno, x.cid, x.name, x.\"desc\" "
                               "FROM pragma_index_list('$NAME') l JOIN pragma_index_xinfo(l.name) x "
                               "WHERE x.\"key\" = 1 ORDER BY l.name, x.seqno"),
                true, [&](const QVariantList& row) {
                    Relation* r = relation(at(row, 0));
                    if (!r) return;
                    const QString name = at(row, 2).toString();
                    // Because of the ORDER BY, a new index begins exactly when the name differs
                    // from the last one appended to this relation.
                    if (r->indexes.isEmpty() || r->indexes.last().name != name) {
                        Index index;
                        index.name = name;
                        index.unique = at(row, 3).toInt() != 0;
                        index.origin = at(row, 4).toString();
                        index.partial = at(row, 5).toInt() != 0;
                        index.sql = sqlOf.value(name);
                        r->indexes << index;
                    }
                    Index& index = r->indexes.last();
                    IndexColumn c;
                    c.cid = at(row, 7).toInt();
                    c.name = at(row, 8).toString();
                    c.descending = at(row, 9).toInt() != 0;
                    if (c.cid == -2) {  // an expression: take its text from the CREATE INDEX statement
                        const QStringList items = sqltext::parseCreateIndex(index.sql).columns;
                        const int position = at(row, 6).toInt();
                        if (position < items.size()) c.name = items[position];
                    } else if (c.cid == -1) {
                        c.name = QStringLiteral("rowid");
                    }
                    index.columns << c;
                });
    }

    void loadForeignKeys() {
        // Ordered by id and then seq, so the rows of one key are adjacent and in column order.
        // Column 2 (seq) is not stored.
        eachRow(QStringLiteral("SELECT m.name, f.id, f.seq, f.\"table\", f.\"from\", f.\"to\", f.on_update, f.on_delete "
                               "FROM sqlite_master m JOIN pragma_foreign_key_list(m.name) f "
                               "WHERE m.type = 'table' ORDER BY m.name, f.id, f.seq"),
                QStringLiteral("SELECT id, seq, \"table\", \"from\", \"to\", on_update, on_delete "
                               "FROM pragma_foreign_key_list('$NAME') ORDER BY id, seq"),
                true, [this](const QVariantList& row) {
                    Relation* r = relation(at(row, 0));
                    if (!r) return;
                    ForeignKeyRow fk;
                    fk.id = at(row, 1).toInt();
                    fk.table = at(row, 3).toString();
                    fk.from = at(row, 4).toString();
                    fk.to = at(row, 5);
                    fk.onUpdate = at(row, 6).toString();
                    fk.onDelete = at(row, 7).toString();
                    r->foreignKeys << fk;
                });
    }

    // The connection every query of this catalogue runs on.
    odbc::Connection& m_c;
    QList<Relation> m_relations;
    // Maps the lower-cased relation name to its position in m_relations.
    QHash<QString, int> m_byName;
    Relation* m_last = nullptr;  // what relation() found last; m_relations does not change after loading
    // m_loaded covers relations and columns; m_detailed covers indexes and foreign keys.
    bool m_loaded = false, m_detailed = false;
};

// Defined after the class so that delete sees SqliteCatalogue as a complete type.
void SqliteCatalogueDeleter::operator()(SqliteCatalogue* catalogue) const { delete catalogue; }

namespace {

using Model = SqliteCatalogue;

// The ADO view of a declared column type: the common type names first, then SQLite's
// own affinity rules.
ColumnType sqliteType(const QString& declared) {
    // Any declared type that no rule below matches keeps this default of adVarChar.
    ColumnType t;
    t.ado = adVarChar;
    QString base = declared.trimmed().toLower();
    QList<int> args;
    const qsizetype open = base.indexOf(QLatin1Char('('));
    if (open >= 0) {
        const qsizetype close = base.indexOf(QLatin1Char(')'), open);
        // Takes the integers between the parentheses, or up to the end when ')' is missing.
        // Non-numeric arguments are dropped. "DECIMAL(10, 2)" gives base "decimal" and args [10,
        // 2].
        for (const QString& a : base.mid(open + 1, (close < 0 ? base.size() : close) - open - 1).split(QLatin1Char(','))) {
            bool ok = false;
            const int n = a.trimmed().toInt(&ok);
            if (ok) args << n;
        }
        base = base.left(open).trimmed();
    }
    // Collapses inner blanks, so "double   precision" matches the name "double precision".
    base = base.simplified();
    auto is = [&](std::initializer_list<const char*> names) {
        for (const char* n : names)
            if (base == QLatin1String(n)) return true;
        return false;
    };
    auto characters = [&](int ado) {
        t.ado = ado;
        // The first argument sets both length and octets: "CHAR(10)" gives 10 and 10.
        if (!args.isEmpty()) t.length = t.octets = qint64(args[0]);
    };
    auto numeric = [&] {
        t.ado = adNumeric;
        if (!args.isEmpty()) {
            t.precision = args[0];
            // "NUMERIC(10,2)" gives precision 10 and scale 2. "NUMERIC(8)" gives scale 0. Without
            // arguments, precision and scale keep their defaults.
            t.scale = args.size() > 1 ? args[1] : 0;
        }
    };
    // Exact names are tried first; after them come substring tests in SQLite's affinity order:
    // int, then char/clob/text, then blob, then real/floa/doub, else numeric.
    if (is({"integer", "int", "mediumint", "int4"})) { t.ado = adInteger; t.precision = 10; }
    else if (is({"smallint", "int2"})) { t.ado = adSmallInt; t.precision = 5; }
    else if (is({"tinyint"})) { t.ado = adTinyInt; t.precision = 3; }
    else if (is({"bigint", "int8", "unsigned big int"})) { t.ado = adBigInt; t.precision = 19; }
    else if (is({"real", "double", "double precision", "float", "float8"})) { t.ado = adDouble; t.precision = 15; }
    else if (is({"numeric", "decimal", "number"})) numeric();
    else if (is({"money", "currency", "smallmoney"})) { t.ado = adCurrency; t.precision = 19; }
    else if (is({"boolean", "bool", "bit"})) t.ado = adBoolean;
    else if (is({"char", "character", "nchar", "native character"})) characters(adChar);
    else if (is({"varchar", "nvarchar", "varchar2", "nvarchar2", "varying character", "character varying"})) characters(adVarChar);
    else if (is({"text", "clob", "ntext", "longtext", "mediumtext", "memo"})) characters(adLongVarChar);
    else if (is({"binary"})) characters(adBinary);
    else if (is({"varbinary"})) characters(adVarBinary);
    else if (is({"blob", "image", "longblob"})) t.ado = adLongVarBinary;
    else if (is({"date"})) { t.ado = adDBDate; t.datetime = 0; }
    else if (is({"time"})) { t.ado = adDBTime; t.datetime = args.isEmpty() ? 0 : args[0]; }
    else if (is({"datetime", "timestamp", "smalldatetime", "datetime2"})) { t.ado = adDBTimeStamp; t.datetime = args.isEmpty() ? 0 : args[0]; }
    else if (is({"guid", "uuid", "uniqueidentifier"})) t.ado = adGUID;
    else if (base.isEmpty()) t.ado = adVarChar;
    else if (base.contains(QLatin1String("int"))) { t.ado = adInteger; t.precision = 10; }
    else if (base.contains(QLatin1String("char")) || base.contains(QLatin1String("clob")) || base.contains(QLatin1String("text")))
        characters(args.isEmpty() ? adLongVarChar : adVarChar);
    else if (base.contains(QLatin1String("blob"))) t.ado = adLongVarBinary;
    else if (base.contains(QLatin1String("real")) || base.contains(QLatin1String("floa")) || base.contains(QLatin1String("doub"))) {
        t.ado = adDouble;
        t.precision = 15;
    } else {
        // Names that match nothing, such as "string", fall through to adNumeric.
        numeric();
    }
    return t;
}

// The declared type's name without its arguments, in lower case as SQLite compares
// it ("VARCHAR(80)" is "varchar"); Null for a column declared without a type.
QVariant declaredTypeName(const QString& declared) {
    // "  Unsigned   Big Int(8)" gives "unsigned big int".
    QString base = declared;
    const qsizetype open = base.indexOf(QLatin1Char('('));
    if (open >= 0) base.truncate(open);
    base = base.simplified().toLower();
    // A type that is empty after trimming gives Null, not an empty string.
    return base.isEmpty() ? QVariant() : QVariant(base);
}

QVariant ruleText(const QString& rule) {
    // Compared in upper case. Anything outside the four named actions, including an empty rule,
    // reads as "NO ACTION".
    const QString r = rule.toUpper();
    if (r == QLatin1String("CASCADE") || r == QLatin1String("SET NULL") || r == QLatin1String("SET DEFAULT")
        || r == QLatin1String("RESTRICT"))
        return r;
    return QStringLiteral("NO ACTION");
}

Rowset tablesOf(Model& m) {
    Rowset out;
    // One row buffer is reused for every relation, and each call overwrites both fields it sets.
    QVariantList o = emptyRow(tables::Count);
    m.forEach(Model::Columns, Model::Relations, [&](const Relation& r) {
        o[tables::TABLE_NAME] = r.name;
        // Names starting with "sqlite_" (ignoring case) are reported as system tables.
        o[tables::TABLE_TYPE] = r.isView ? QStringLiteral("VIEW")
                                : r.name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive) ? QStringLiteral("SYSTEM TABLE")
                                                                                                     : QStringLiteral("TABLE");
        out.add(o);
    });
    // Ordered by type and then name, so tables, system tables and views each come as a group.
    out.sortPacked({tables::TABLE_TYPE, tables::TABLE_NAME});
    return out;
}

Rowset columnsOf(Model& m) {
    Rowset out;
    // A database declares few distinct types over many columns: each is worked out once.
    struct Declared {
        ColumnType type;
        QVariant name;
    };
    QHash<QString, Declared> declared;
    QVariantList o = emptyRow(columns::Count);
    m.forEach(Model::Columns, Model::Relations, [&](const Relation& r) {
        int ordinal = 0;
        for (const Column& col : r.columns) {
            // A column is not nullable when it is declared NOT NULL, when it is a rowid alias, or
            // when it is a key column of a WITHOUT ROWID table. So "id INTEGER PRIMARY KEY" reads
            // as not nullable even without NOT NULL.
            const bool nullable = !(col.notNull || r.isRowidAlias(col) || (r.definition.withoutRowid && col.pk > 0));
            o[columns::TABLE_NAME] = r.name;
            o[columns::COLUMN_NAME] = col.name;
            o[columns::ORDINAL_POSITION] = ++ordinal;
            o[columns::COLUMN_HASDEFAULT] = !col.defaultValue.isNull();
            o[columns::COLUMN_DEFAULT] = col.defaultValue;
            auto type = declared.constFind(col.declaredType);
            if (type == declared.constEnd())
                type = declared.insert(col.declaredType, {sqliteType(col.declaredType), declaredTypeName(col.declaredType)});
            setColumnType(o, type->type, nullable);
            o[columns::TYPE_NAME] = type->name;
            // As the CREATE TABLE statement writes it (the pragma gives the types SQLite
            // knows by name in capitals), also when empty: a column declared without a
            // type has none.
            o[columns::DECLARED_TYPE] = r.definition.columnTypes.value(col.name.toLower(), col.declaredType);
            // Both generation fields are cleared for every column, because the row buffer carries
            // values over from the previous column.
            o[columns::GENERATION_EXPRESSION] = QVariant();
            o[columns::GENERATION_STORAGE] = QVariant();
            if (col.hidden == 2 || col.hidden == 3) {
                for (const sqltext::GeneratedColumn& g : r.definition.generated)
                    if (g.column.compare(col.name, Qt::CaseInsensitive) == 0) o[columns::GENERATION_EXPRESSION] = g.expression;
                o[columns::GENERATION_STORAGE] = col.hidden == 3 ? QStringLiteral("STORED") : QStringLiteral("VIRTUAL");
            }
            out.add(o);
        }
    });
    return out;  // relations by name, columns in table order
}

Rowset primaryKeys(Model& m) {
    Rowset out;
    QVariantList o = emptyRow(primarykeys::Count);
    // Tables only. A table without a primary key adds no rows.
    m.forEach(Model::Columns, Model::Tables, [&](const Relation& r) {
        const QStringList keys = r.primaryKeyColumns();
        for (int i = 0; i < keys.size(); ++i) {
            o[primarykeys::TABLE_NAME] = r.name;
            o[primarykeys::COLUMN_NAME] = keys[i];
            // 1-based position in the key, following the order primaryKeyColumns returns.
            o[primarykeys::ORDINAL] = i + 1;
            o[primarykeys::PK_NAME] = r.primaryKeyName();
            out.add(o);
        }
    });
    return out;
}

Rowset viewsOf(Model& m) {
    Rowset out;
    m.forEach(Model::Columns, Model::Views, [&](const Relation& r) {
        // A fresh row for each view, appended straight to out.rows.
        QVariantList o = emptyRow(views::Count);
        o[views::TABLE_NAME] = r.name;
        o[views::VIEW_DEFINITION] = r.sql;
        o[views::CHECK_OPTION] = false;
        o[views::IS_UPDATABLE] = false;  // SQLite views are read-only
        out.rows << o;
    });
    return out;
}

Rowset viewColumnUsage(Model& m) {
    // The relations that viewColumnUsage resolves names against: every table and view with its
    // columns, keyed by lower-cased name as that function expects.
    QHash<QString, sqltext::Relation> relations;
    m.forEach(Model::Columns, Model::Relations, [&](const Relation& r) {
        sqltext::Relation rel;
        rel.name = r.name;
        for (const Column& col : r.columns) rel.columns << col.name;
        relations.insert(r.name.toLower(), rel);
    });
    Rowset out;
    m.forEach(Model::Columns, Model::Views, [&](const Relation& r) {
        for (const sqltext::ColumnUse& use : sqltext::viewColumnUsage(r.sql, relations)) {
            // A view's uses of its own name are left out.
            if (use.table.compare(r.name, Qt::CaseInsensitive) == 0) continue;
            QVariantList o = emptyRow(viewcolumns::Count);
            o[viewcolumns::VIEW_NAME] = r.name;
            o[viewcolumns::TABLE_NAME] = use.table;
            o[viewcolumns::COLUMN_NAME] = use.column;
            out.rows << o;
        }
    });
    return out;
}

Rowset indexesOf(Model& m) {
    Rowset out;
    QVariantList o = emptyRow(indexes::Count);
    // Details are needed here, because only they load the indexes.
    m.forEach(Model::Details, Model::Relations, [&](const Relation& r) {
        for (const Index& index : r.indexes) {
            const bool primary = index.origin == QLatin1String("pk");
            // The primary-key index of a WITHOUT ROWID table holds the table's rows, so it is
            // reported as clustered and integrated. Other indexes are reported as neither.
            const bool clustered = primary && r.definition.withoutRowid;
            const QString name = m.indexName(r, index);
            // The partial-index condition is parsed once per index, and only for partial ones.
            const QString condition = index.partial ? sqltext::parseCreateIndex(index.sql).condition : QString();
            // One row per key column, with a 1-based ordinal in key order.
            for (int i = 0; i < index.columns.size(); ++i) {
                setIndexRow(o, {.table = r.name,
                                .index = name,
                                .primary = primary,
                                .unique = index.unique,
                                .clustered = clustered,
                                .ordinal = int(i + 1),
                                .column = index.columns[i].name,
                                .descending = index.columns[i].descending,
                                .integrated = clustered});
                o[indexes::SORT_BOOKMARKS] = false;
                o[indexes::AUTO_UPDATE] = true;
                o[indexes::NULL_COLLATION] = DBPROPVAL_NC_LOW;  // SQLite sorts Null below every value
                if (!condition.isEmpty()) o[indexes::FILTER_CONDITION] = condition;
                out.add(o);
            }
        }
    });
    // Sorted by table, index name and ordinal, so each index's columns come together.
    out.sortPacked({indexes::TABLE_NAME, indexes::INDEX_NAME, indexes::ORDINAL_POSITION});
    return out;
}

// Names for the foreign keys of one table, by pragma key id: the name the CREATE
// TABLE text gives, or one made from the tables.
QHash<int, QPair<QString, int>> foreignKeyNames(const Relation& r) {
    // Group the pragma rows by key id.
    QMap<int, QPair<QString, QStringList>> keys;  // id -> (referenced table, columns)
    // keys is a QMap, so the ids come back in ascending order, and each id keeps its columns in
    // seq order.
    for (const ForeignKeyRow& fk : r.foreignKeys) {
        keys[fk.id].first = fk.table;
        keys[fk.id].second << fk.from;
    }
    QSet<QString> used;
    // The names written in the text are reserved first, so a made-up name never collides with one
    // of them.
    for (const auto& fk : r.definition.foreignKeys)
        if (!fk.name.isEmpty()) used.insert(fk.name.toLower());
    const auto madeName = [&](const QString& referencedTable) {
        return uniqueName(QStringLiteral("FK_") + r.name + QLatin1Char('_') + referencedTable, used);
    };
    // Parsed keys in declaration order, each given its name first.
    QList<QString> parsedNames;
    // Made-up names are given in declaration order, before any matching. Two unnamed keys of table
    // t that both reference p become FK_t_p and FK_t_p_2.
    for (const auto& fk : r.definition.foreignKeys) parsedNames << (fk.name.isEmpty() ? madeName(fk.referencedTable) : fk.name);
    QHash<int, QPair<QString, int>> names;  // id -> (name, deferrability)
    QList<bool> taken(r.definition.foreignKeys.size(), false);
    for (auto it = keys.constBegin(); it != keys.constEnd(); ++it) {
        int match = -1;
        for (int p = 0; p < r.definition.foreignKeys.size() && match < 0; ++p) {
            const auto& fk = r.definition.foreignKeys[p];
            if (!taken[p] && fk.referencedTable.compare(it.value().first, Qt::CaseInsensitive) == 0
                && sameNames(fk.columns, it.value().second))
                match = p;
        }
        if (match >= 0) {
            // Marking the parsed key as taken lets two identical keys match two different parsed
            // entries.
            taken[match] = true;
            const auto& fk = r.definition.foreignKeys[match];
            const int deferrability = !fk.deferrable         ? DBPROPVAL_DF_NOT_DEFERRABLE
                                      : fk.initiallyDeferred ? DBPROPVAL_DF_INITIALLY_DEFERRED
                                                             : DBPROPVAL_DF_INITIALLY_IMMEDIATE;
            names.insert(it.key(), qMakePair(parsedNames[match], deferrability));
        } else {
            names.insert(it.key(), qMakePair(madeName(it.value().first), int(DBPROPVAL_DF_NOT_DEFERRABLE)));
        }
    }
    return names;
}

Rowset foreignKeysOf(Model& m) {
    Rowset out;
    QVariantList o = emptyRow(foreignkeys::Count);
    m.forEach(Model::Details, Model::Tables, [&](const Relation& r) {
        // Tables without foreign keys are skipped before any name work is done.
        if (r.foreignKeys.isEmpty()) return;
        const QHash<int, QPair<QString, int>> names = foreignKeyNames(r);
        // Rows of one key share its referenced columns; a key without "to" columns
        // refers to the referenced table's primary key.
        QMap<int, QList<const ForeignKeyRow*>> byId;
        // Groups the rows by key id; they stay in seq order, as loadForeignKeys read them.
        for (const ForeignKeyRow& fk : r.foreignKeys) byId[fk.id] << &fk;
        for (auto it = byId.constBegin(); it != byId.constEnd(); ++it) {
            const QList<const ForeignKeyRow*>& rows = it.value();
            const Relation* referenced = m.find(rows.first()->table);
            QStringList to;
            for (const ForeignKeyRow* fk : rows) to << fk->to.toString();
            // A key written as "REFERENCES p", where p's primary key is (id), gets the referenced
            // columns ["id"].
            if (rows.first()->to.isNull() && referenced) to = referenced->primaryKeyColumns();
            // The name of the referenced table's key or unique index with exactly these columns.
            // It stays Null when the referenced table is unknown or nothing matches.
            const QVariant pkName = referenced ? m.keyNamed(*referenced, to) : QVariant();
            for (int i = 0; i < rows.size(); ++i) {
                const ForeignKeyRow& fk = *rows[i];
                o[foreignkeys::PK_TABLE_NAME] = referenced ? referenced->name : fk.table;
                // PK_COLUMN_NAME is set only while the position has a referenced column. It shows
                // the referenced table's spelling of that column when the column is found.
                if (i < to.size()) {
                    const QString name = referenced ? referenced->columnNamed(to[i]) : QString();
                    o[foreignkeys::PK_COLUMN_NAME] = name.isEmpty() ? to[i] : name;
                }
                o[foreignkeys::FK_TABLE_NAME] = r.name;
                o[foreignkeys::FK_COLUMN_NAME] = fk.from;
                o[foreignkeys::ORDINAL] = i + 1;
                o[foreignkeys::UPDATE_RULE] = ruleText(fk.onUpdate);
                o[foreignkeys::DELETE_RULE] = ruleText(fk.onDelete);
                o[foreignkeys::PK_NAME] = pkName;
                o[foreignkeys::FK_NAME] = names.value(fk.id).first;
                o[foreignkeys::DEFERRABILITY] = names.value(fk.id).second;
                out.add(o);
            }
        }
    });
    out.sortPacked({foreignkeys::FK_TABLE_NAME, foreignkeys::FK_NAME, foreignkeys::ORDINAL});
    return out;
}

// One CHECK constraint together with the name every rowset shows for it.
struct NamedCheck {
    QString table;
    QString name;
    QString clause;
    QStringList columns;  // the table's columns the check uses
};

QList<NamedCheck> checksOf(Model& m) {
    QList<NamedCheck> list;
    m.forEach(Model::Columns, Model::Tables, [&](const Relation& r) {
        // Names are made per table, so "used" starts empty for each one. Written names are
        // reserved before any name is made.
        QSet<QString> used;
        for (const auto& check : r.definition.checks)
            if (!check.name.isEmpty()) used.insert(check.name.toLower());
        for (const auto& check : r.definition.checks) {
            NamedCheck n;
            n.table = r.name;
            n.clause = check.clause;
            // An unnamed check written on a column is named CK_<table>_<column>; an unnamed table
            // check is named CK_<table>. uniqueName numbers repeats: CK_t, CK_t_2.
            n.name = !check.name.isEmpty()      ? check.name
                     : !check.column.isEmpty() ? uniqueName(QStringLiteral("CK_") + r.name + QLatin1Char('_') + check.column, used)
                                               : uniqueName(QStringLiteral("CK_") + r.name, used);
            QStringList names = check.identifiers;
            if (!check.column.isEmpty()) names.prepend(check.column);
            // Keeps the table's columns that the check names (ignoring case), each once and in
            // table order. "CHECK (a < b)" on a table declared (b, a) gives [b, a].
            for (const Column& col : r.columns)
                for (const QString& id : names)
                    if (col.name.compare(id, Qt::CaseInsensitive) == 0 && !n.columns.contains(col.name)) n.columns << col.name;
            list << n;
        }
    });
    return list;
}

Rowset checkConstraints(Model& m) {
    Rowset out;
    // checksOf is worked out again for each caller. It is deterministic, so both rowsets agree on
    // the names.
    for (const NamedCheck& n : checksOf(m)) {
        QVariantList o = emptyRow(checks::Count);
        o[checks::CONSTRAINT_NAME] = n.name;
        o[checks::CHECK_CLAUSE] = n.clause;
        o[checks::TABLE_NAME] = n.table;
        out.rows << o;
    }
    sortRows(out.rows, {checks::CONSTRAINT_NAME, checks::TABLE_NAME});
    return out;
}

Rowset constraintColumnUsage(Model& m) {
    Rowset out;
    QVariantList o = emptyRow(constraintcolumns::Count);
    auto add = [&](const QString& table, const QString& column, const QVariant& constraint) {
        o[constraintcolumns::TABLE_NAME] = table;
        o[constraintcolumns::COLUMN_NAME] = column;
        o[constraintcolumns::CONSTRAINT_NAME] = constraint;
        out.add(o);
    };
    // Details are needed for the indexes and foreign keys. Each table contributes its primary-key
    // columns, the columns of its UNIQUE-constraint indexes, and its foreign-key columns.
    m.forEach(Model::Details, Model::Tables, [&](const Relation& r) {
        for (const QString& key : r.primaryKeyColumns()) add(r.name, key, r.primaryKeyName());
        for (const Index& index : r.indexes) {
            // Only indexes created for UNIQUE constraints count. Indexes made by CREATE UNIQUE
            // INDEX and primary-key indexes are skipped; the primary key was added just above.
            if (index.origin != QLatin1String("u")) continue;
            for (const IndexColumn& col : index.columns) add(r.name, col.name, m.indexName(r, index));
        }
        // The same naming as foreignKeysOf, so the two rowsets name each key alike.
        const QHash<int, QPair<QString, int>> names = foreignKeyNames(r);
        for (const ForeignKeyRow& fk : r.foreignKeys) add(r.name, r.columnNamed(fk.from).isEmpty() ? fk.from : r.columnNamed(fk.from), names.value(fk.id).first);
    });
    // Check constraints come last, one row for each column the check uses.
    for (const NamedCheck& n : checksOf(m))
        for (const QString& col : n.columns) add(n.table, col, n.name);
    out.sortPacked({constraintcolumns::TABLE_NAME, constraintcolumns::COLUMN_NAME, constraintcolumns::CONSTRAINT_NAME});
    return out;
}

// The type names the columns rowset's codes stand for, best match of each code first.
Rowset providerTypes() {
    // Built once. Within each code, order decides the best match: "integer" comes before "int", so
    // adInteger is matched to "integer" first.
    static const QList<ProviderType> types = {
        {"smallint", adSmallInt, 5, nullptr, nullptr, nullptr, false, -1, -1},
        {"integer", adInteger, 10, nullptr, nullptr, nullptr, false, -1, -1},
        {"int", adInteger, 10, nullptr, nullptr, nullptr, false, -1, -1},
        {"real", adDouble, 15, nullptr, nullptr, nullptr, false, -1, -1},
        {"double", adDouble, 15, nullptr, nullptr, nullptr, false, -1, -1},
        {"float", adDouble, 15, nullptr, nullptr, nullptr, false, -1, -1},
        {"money", adCurrency, 19, nullptr, nullptr, nullptr, false, 4, 4},
        {"boolean", adBoolean, 1, nullptr, nullptr, nullptr, false, -1, -1},
        {"tinyint", adTinyInt, 3, nullptr, nullptr, nullptr, false, -1, -1},
        {"bigint", adBigInt, 19, nullptr, nullptr, nullptr, false, -1, -1},
        {"guid", adGUID, 36, "'", "'", nullptr, false, -1, -1},
        {"binary", adBinary, 1000000000, "X'", "'", "length", false, -1, -1},
        {"char", adChar, 1000000000, "'", "'", "length", true, -1, -1},
        {"numeric", adNumeric, 1000, nullptr, nullptr, "precision,scale", false, 0, 1000},
        {"decimal", adNumeric, 1000, nullptr, nullptr, "precision,scale", false, 0, 1000},
        {"date", adDBDate, 10, "'", "'", nullptr, false, -1, -1},
        {"time", adDBTime, 12, "'", "'", nullptr, false, 0, 3},
        {"datetime", adDBTimeStamp, 23, "'", "'", nullptr, false, 0, 3},
        {"timestamp", adDBTimeStamp, 23, "'", "'", nullptr, false, 0, 3},
        {"varchar", adVarChar, 1000000000, "'", "'", "length", true, -1, -1},
        {"text", adLongVarChar, 1000000000, "'", "'", nullptr, true, -1, -1},
        {"clob", adLongVarChar, 1000000000, "'", "'", nullptr, true, -1, -1},
        {"varbinary", adVarBinary, 1000000000, "X'", "'", "length", false, -1, -1},
        {"blob", adLongVarBinary, 1000000000, "X'", "'", nullptr, false, -1, -1},
    };
    return providerTypesFromList(types);
}

// The triggers with their CREATE TRIGGER text.
Rowset triggersOf(Model& m) {
    Rowset out;
    // forEachTrigger has already resolved each trigger's table to the relation's spelling.
    m.forEachTrigger([&](const QVariant& name, const QVariant& table, const QVariant& text) {
        QVariantList o = emptyRow(triggers::Count);
        o[triggers::TRIGGER_NAME] = name;
        o[triggers::TABLE_NAME] = table;
        o[triggers::TRIGGER_DEFINITION] = text;
        out.rows << o;
    });
    // Sorted by table and then by trigger name.
    sortRows(out.rows, {triggers::TABLE_NAME, triggers::TRIGGER_NAME});
    return out;
}

}  // namespace

Rowset readSqlite(odbc::Connection& connection, int schemaId, SqliteCataloguePtr& catalogue) {
    // Maps each supported schema id to its reader. Every reader walks the same catalogue.
    static const RowsetReader<Model> readers[] = {
        {adSchemaTables, tablesOf},
        {adSchemaColumns, columnsOf},
        {adSchemaPrimaryKeys, primaryKeys},
        {adSchemaViews, viewsOf},
        {adSchemaViewColumnUsage, viewColumnUsage},
        {adSchemaIndexes, indexesOf},
        {adSchemaForeignKeys, foreignKeysOf},
        {adSchemaCheckConstraints, checkConstraints},
        {adSchemaConstraintColumnUsage, constraintColumnUsage},
        {adSchemaProviderTypes, [](Model&) { return providerTypes(); }},
        {adSchemaTriggers, triggersOf},
        // SQLite has no stored procedures: the rowset is read, and empty.
        {adSchemaProcedures, [](Model&) { return Rowset(); }},
    };
    // The catalogue is made on the first request and kept in the caller's pointer across calls. An
    // existing catalogue keeps the connection it was made with.
    if (!catalogue) catalogue.reset(new SqliteCatalogue(connection));
    return readRowset(readers, schemaId, *catalogue);
}

}  // namespace platform::ado::schema
