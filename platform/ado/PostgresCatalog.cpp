// Schema rowsets of a PostgreSQL database, read from pg_catalog in one query per
// rowset. User schemas only: pg_catalog, information_schema and the pg_toast and
// pg_temp schemas are left out, and so are the tables and views an extension owns
// (pg_dump leaves them out too: the extension makes them).

#include "platform/ado/SchemaRowsets.h"

namespace platform::ado::schema {

namespace {

// Every schema name starting "pg_" is reserved for the system.
const char* const kUserSchema = "n.nspname <> 'information_schema' AND left(n.nspname, 3) <> 'pg_'";
// The relation c is no member of an extension.
const char* const kOwnRelation =
    "NOT EXISTS (SELECT 1 FROM pg_depend e WHERE e.classid = 'pg_class'::regclass AND e.objid = c.oid AND e.deptype = 'e')";

// Fills in the two shared filters. The inserted text names n as the namespace and c as the
// relation, so every query that uses $USER_SCHEMA must alias the namespace it filters as n, and
// one that uses $OWN_RELATION must alias the relation as c.
QString sql(const char* text) {
    QString s = QString::fromLatin1(text);
    s.replace(QLatin1String("$USER_SCHEMA"), QLatin1String(kUserSchema));
    s.replace(QLatin1String("$OWN_RELATION"), QLatin1String(kOwnRelation));
    return s;
}

// The server's number is the major version times 10000 plus the minor, so the callers' tests
// against 100000, 110000 and the like ask for version 10, 11 and later. With no row the result is
// 0, and every feature tied to a version is left out.
int serverVersion(odbc::Connection& connection) {
    const odbc::Result r = connection.execute(QStringLiteral("SELECT current_setting('server_version_num')"));
    return r.rows.isEmpty() ? 0 : r.rows.first().value(0).toString().toInt();
}

// The queries give truth values as ::int casts or 1/0 CASEs, and either kind reads as the text "1"
// when true. A null reads as false.
bool flag(const QVariantList& row, int i) { return at(row, i).toString() == QLatin1String("1"); }

// The ADO view of a column of the built-in type 'name' (pg_type.typname of the base
// type) with the type modifier 'mod' (-1 when none).
ColumnType pgType(const QString& name, int mod, const QString& category) {
    ColumnType t;  // text (adVarWChar) unless the name says otherwise
    // Sets the ADO type and, when a length is known, the length in characters and the octets at
    // four bytes each. For example, varchar(40) gives length 40 and octets 160. A length of -1, as
    // for varchar with no limit, leaves both as they were. bpchar with no modifier is one
    // character long.
    auto text = [&](int ado, int length) {
        t.ado = ado;
        if (length >= 0) {
            t.length = qint64(length);
            t.octets = qint64(length) * 4;  // UTF-8: up to four bytes a character
        }
    };
    // Category A is an array type. Its element type is not mapped, so the column keeps the text
    // type.
    if (category == QLatin1String("A")) return t;  // arrays: read as text
    // Precision counts the decimal digits of the type's range. For example, int2 reaches 32767,
    // which has five digits.
    if (name == QLatin1String("int2")) { t.ado = adSmallInt; t.precision = 5; }
    else if (name == QLatin1String("int4")) { t.ado = adInteger; t.precision = 10; }
    else if (name == QLatin1String("int8")) { t.ado = adBigInt; t.precision = 19; }
    else if (name == QLatin1String("float4")) { t.ado = adSingle; t.precision = 7; }
    else if (name == QLatin1String("float8")) { t.ado = adDouble; t.precision = 15; }
    else if (name == QLatin1String("money")) { t.ado = adCurrency; t.precision = 19; }
    else if (name == QLatin1String("numeric")) {
        t.ado = adNumeric;
        // A modifier below 4, such as -1 for numeric with no precision, leaves precision and scale
        // unset.
        if (mod >= 4) {
            // The modifier is ((precision << 16) | scale) + 4. For example, numeric(10,2) stores
            // 655366. Subtracting 4 gives 655362, shifting that right by 16 gives precision 10,
            // and the low 16 bits give scale 2.
            t.precision = ((mod - 4) >> 16) & 0xffff;
            t.scale = (mod - 4) & 0xffff;
        }
    }
    else if (name == QLatin1String("bool")) t.ado = adBoolean;
    else if (name == QLatin1String("bpchar")) text(adWChar, mod >= 4 ? mod - 4 : 1);
    else if (name == QLatin1String("char")) text(adWChar, 1);
    else if (name == QLatin1String("varchar")) text(adVarWChar, mod >= 4 ? mod - 4 : -1);
    else if (name == QLatin1String("name")) text(adVarWChar, 63);
    else if (name == QLatin1String("text") || name == QLatin1String("xml") || name == QLatin1String("json")
             || name == QLatin1String("jsonb") || name == QLatin1String("citext"))
        t.ado = adLongVarWChar;
    else if (name == QLatin1String("bytea")) t.ado = adLongVarBinary;
    else if (name == QLatin1String("uuid")) t.ado = adGUID;
    else if (name == QLatin1String("date")) { t.ado = adDBDate; t.datetime = 0; }
    else if (name == QLatin1String("time") || name == QLatin1String("timetz")) { t.ado = adDBTime; t.datetime = mod >= 0 ? mod : 6; }
    else if (name == QLatin1String("timestamp") || name == QLatin1String("timestamptz")) {
        // The modifier of a time or timestamp is its number of fractional-second digits. -1 means
        // none was given, which stands for the server's default of 6.
        t.ado = adDBTimeStamp;
        t.datetime = mod >= 0 ? mod : 6;
    }
    else if ((name == QLatin1String("bit") || name == QLatin1String("varbit")) && mod >= 0) text(adVarWChar, mod);
    // A name not matched here stays adVarWChar with no length. That covers enums, ranges, bit and
    // varbit with no modifier, and the other types. A domain arrives here under its base type's
    // name, because the columns query passes that name.
    return t;
}

// The query gives its columns in SQLTables order, then the partitioning facts.
Rowset tablesOf(odbc::Connection& c) {
    // The relkind letters are ordinary, partitioned and foreign tables, views and materialized
    // views. Both kinds of view report as VIEW. $PARTITIONS is not known to sql(), so it is filled
    // in below, and that must happen before the query runs.
    QString query = sql(
        "SELECT current_database(), n.nspname, c.relname, "
        "  CASE WHEN c.relkind IN ('v','m') THEN 'VIEW' ELSE 'TABLE' END, obj_description(c.oid, 'pg_class') $PARTITIONS "
        "FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
        "WHERE c.relkind IN ('r','p','f','v','m') AND $USER_SCHEMA AND $OWN_RELATION");
    // Declarative partitioning: the key of a partitioned table, a partition's parent
    // and bounds.
    query.replace(QLatin1String("$PARTITIONS"),
                  serverVersion(c) < 100000
                      ? QLatin1String(", NULL, NULL, NULL, NULL")
                      : QLatin1String(", CASE WHEN c.relkind = 'p' THEN pg_get_partkeydef(c.oid) END, "
                                      "  (SELECT pn.nspname FROM pg_inherits h JOIN pg_class p ON p.oid = h.inhparent "
                                      "   JOIN pg_namespace pn ON pn.oid = p.relnamespace WHERE c.relispartition AND h.inhrelid = c.oid), "
                                      "  (SELECT p.relname FROM pg_inherits h JOIN pg_class p ON p.oid = h.inhparent "
                                      "   WHERE c.relispartition AND h.inhrelid = c.oid), "
                                      "  CASE WHEN c.relispartition THEN pg_get_expr(c.relpartbound, c.oid) END"));
    // The first list gives, in order, the rowset column each query column goes to. The second list
    // is the sort key. Before version 10 the four partition columns are NULLs, so there are still
    // nine query columns for the nine places.
    return placedRows(c.execute(query).rows, tables::Count,
                      {tables::TABLE_CATALOG, tables::TABLE_SCHEMA, tables::TABLE_NAME, tables::TABLE_TYPE, tables::DESCRIPTION,
                       tables::PARTITION_KEY, tables::PARENT_SCHEMA, tables::PARENT_NAME, tables::PARTITION_BOUND},
                      {tables::TABLE_TYPE, tables::TABLE_CATALOG, tables::TABLE_SCHEMA, tables::TABLE_NAME});
}

// The columns query joins what it reads once per row (a column's comment, whether a
// type lies in pg_catalog or the current schema) rather than calling functions per
// row. The session's facts it needs come first, in a query of their own: the server's
// version, the database (every row's catalog) and the namespaces whose types go
// unqualified.
Rowset columnsOf(odbc::Connection& c) {
    // One row of three values: the version, the database name, and a comma-separated list of the
    // oids of pg_catalog and the current schema, ready to stand inside IN (...). rows.value(0)
    // gives an empty list if no row comes back.
    const QVariantList facts = c.execute(QStringLiteral(
        "SELECT current_setting('server_version_num'), current_database(), "
        "  (SELECT string_agg(oid::text, ',') FROM pg_namespace WHERE nspname IN ('pg_catalog', current_schema()))")).rows.value(0);
    const int version = at(facts, 0).toString().toInt();
    const QVariant database = at(facts, 1);
    // Generated columns and attgenerated are only tested from version 12 on.
    const bool generated = version >= 120000;
    // The query gives 17 columns. t is the column's type, and bt is its base type when t is a
    // domain (typtype 'd'). For a domain, columns 6 to 8 describe the base type but use the
    // domain's own modifier, and the domain's NOT NULL makes the column not nullable. attnum > 0
    // drops the system columns.
    QString query = sql(
        "SELECT n.nspname, c.relname, a.attname, a.attnum::int, "
        "  CASE WHEN ad.adbin IS NOT NULL $PLAIN THEN pg_get_expr(ad.adbin, ad.adrelid) END, "
        "  CASE WHEN a.attnotnull OR (t.typtype = 'd' AND t.typnotnull) THEN 1 ELSE 0 END, "
        "  COALESCE(bt.typname, t.typname)::text, "
        "  (CASE WHEN t.typtype = 'd' THEN t.typtypmod ELSE a.atttypmod END)::int, "
        "  COALESCE(bt.typcategory, t.typcategory)::text, "
        "  CASE WHEN t.typtype = 'd' THEN tn.nspname END, "
        "  CASE WHEN t.typtype = 'd' THEN t.typname::text END, "
        "  d.description, "
        // The type by its own name: an array by its element's name and "[]", a type
        // outside pg_catalog and the current schema with its schema.
        "  CASE WHEN et.oid IS NOT NULL "
        "    THEN CASE WHEN et.typnamespace IN ($UNQUALIFIED) THEN '' ELSE etn.nspname || '.' END "
        "         || et.typname || '[]' "
        "    ELSE CASE WHEN t.typnamespace IN ($UNQUALIFIED) THEN '' ELSE tn.nspname || '.' END "
        "         || t.typname END, "
        "  $IDENTITY, $GENERATED, "
        // The type as pg_dump writes it: "character varying(40)", "integer".
        "  format_type(a.atttypid, a.atttypmod) "
        "FROM pg_attribute a "
        "JOIN pg_class c ON c.oid = a.attrelid "
        "JOIN pg_namespace n ON n.oid = c.relnamespace "
        "JOIN pg_type t ON t.oid = a.atttypid "
        "JOIN pg_namespace tn ON tn.oid = t.typnamespace "
        "LEFT JOIN pg_type bt ON t.typtype = 'd' AND bt.oid = t.typbasetype "
        "LEFT JOIN pg_type et ON t.typcategory = 'A' AND t.typelem <> 0 AND et.oid = t.typelem "
        "LEFT JOIN pg_namespace etn ON etn.oid = et.typnamespace "
        "LEFT JOIN pg_attrdef ad ON ad.adrelid = a.attrelid AND ad.adnum = a.attnum "
        "LEFT JOIN pg_description d ON d.objoid = a.attrelid AND d.classoid = 'pg_class'::regclass AND d.objsubid = a.attnum "
        "WHERE a.attnum > 0 AND NOT a.attisdropped AND c.relkind IN ('r','p','f','v','m') AND $USER_SCHEMA");
    // Namespace numbers, written by the server itself (pg_catalog's at least).
    const QString unqualified = at(facts, 2).toString();
    // If no oid came back, 0 keeps "IN (0)" valid SQL. It matches no namespace, so every type name
    // then gets its schema.
    query.replace(QLatin1String("$UNQUALIFIED"), unqualified.isEmpty() ? QStringLiteral("0") : unqualified);
    // A generated column's expression is not a default.
    query.replace(QLatin1String("$PLAIN"), generated ? QLatin1String("AND a.attgenerated = ''") : QLatin1String(""));
    // Identity columns exist from version 10 on. attidentity is 'a' for ALWAYS and 'd' for BY
    // DEFAULT, and other values give NULL.
    query.replace(QLatin1String("$IDENTITY"),
                  version >= 100000
                      ? QLatin1String("CASE a.attidentity WHEN 'a' THEN 'ALWAYS' WHEN 'd' THEN 'BY DEFAULT' END")
                      : QLatin1String("NULL"));
    // Both branches fill two columns, 14 and 15, so the indexes that the row code reads stay fixed
    // whatever the version.
    query.replace(QLatin1String("$GENERATED"),
                  generated ? QLatin1String("CASE WHEN a.attgenerated = 's' THEN pg_get_expr(ad.adbin, ad.adrelid) END, "
                                            "CASE WHEN a.attgenerated = 's' THEN 'STORED' END")
                            : QLatin1String("NULL, NULL"));
    Rowset out;
    // One list is reused for every row, and each field the lambda writes is set again for each
    // row.
    QVariantList o = emptyRow(columns::Count);
    const QList<int> named = {columns::TABLE_SCHEMA, columns::TABLE_NAME, columns::COLUMN_NAME};
    // Read in batches: a large database's result is never held whole beside its rows.
    eachRow(c, query, [&](const QVariantList& row) {
        // The catalog comes from the facts query, so the columns query does not have to return it
        // on every row.
        o[columns::TABLE_CATALOG] = database;
        place(o, row, named);
        o[columns::ORDINAL_POSITION] = at(row, 3).toInt();
        o[columns::COLUMN_DEFAULT] = at(row, 4);
        // Column 4 is null when there is no default. From version 12 on it is also null for a
        // generated column, because $PLAIN leaves that column's expression out. So the default
        // flag follows it.
        o[columns::COLUMN_HASDEFAULT] = !at(row, 4).isNull();
        // Column 5 is 1 for NOT NULL, so the last argument is true when the column takes nulls.
        setColumnType(o, pgType(at(row, 6).toString(), at(row, 7).toInt(), at(row, 8).toString()), !flag(row, 5));
        o[columns::DOMAIN_SCHEMA] = at(row, 9);
        o[columns::DOMAIN_NAME] = at(row, 10);
        // The domain's catalog is set only when there is a domain name, and it is the database's
        // name.
        o[columns::DOMAIN_CATALOG] = at(row, 10).isNull() ? QVariant() : database;
        o[columns::DESCRIPTION] = at(row, 11);
        o[columns::TYPE_NAME] = at(row, 12);
        o[columns::IDENTITY_GENERATION] = at(row, 13);
        o[columns::GENERATION_EXPRESSION] = at(row, 14);
        o[columns::GENERATION_STORAGE] = at(row, 15);
        o[columns::DECLARED_TYPE] = at(row, 16);
        out.add(o);
    });
    // Within a table the rows stand in column order, by attnum.
    out.sortPacked({columns::TABLE_CATALOG, columns::TABLE_SCHEMA, columns::TABLE_NAME, columns::ORDINAL_POSITION});
    return out;
}

// The query gives its columns in SQLPrimaryKeys order.
Rowset primaryKeys(odbc::Connection& c) {
    // unnest WITH ORDINALITY gives each key column with its position in the key, counted from 1.
    // For example, a key on (a, b) gives two rows, with ord 1 for a and 2 for b.
    return primaryKeysFromCatalogue(c.execute(sql(
        "SELECT current_database(), n.nspname, c.relname, a.attname, k.ord::int, con.conname "
        "FROM pg_constraint con "
        "JOIN pg_class c ON c.oid = con.conrelid "
        "JOIN pg_namespace n ON n.oid = c.relnamespace "
        "CROSS JOIN LATERAL unnest(con.conkey) WITH ORDINALITY AS k(attnum, ord) "
        "JOIN pg_attribute a ON a.attrelid = c.oid AND a.attnum = k.attnum "
        "WHERE con.contype = 'p' AND $USER_SCHEMA")).rows);
}

Rowset viewsOf(odbc::Connection& c) {
    // The check option is found as an entry in reloptions, such as check_option=local. A
    // materialized view always gets 0 for the check option and for updatable, because both CASEs
    // require relkind 'v'.
    const odbc::Result r = c.execute(sql(
        "SELECT current_database(), n.nspname, c.relname, pg_get_viewdef(c.oid), "
        "  CASE WHEN c.relkind = 'v' AND array_to_string(c.reloptions, ',') LIKE '%check_option=%' THEN 1 ELSE 0 END, "
        "  CASE WHEN c.relkind = 'v' AND (pg_relation_is_updatable(c.oid::regclass, false) & 20) = 20 THEN 1 ELSE 0 END, "
        "  obj_description(c.oid, 'pg_class'), (c.relkind = 'm')::int "
        "FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
        "WHERE c.relkind IN ('v','m') AND $USER_SCHEMA AND $OWN_RELATION"));
    Rowset out;
    for (const QVariantList& row : r.rows) {
        QVariantList o =
            placed(row, views::Count, {views::TABLE_CATALOG, views::TABLE_SCHEMA, views::TABLE_NAME, views::VIEW_DEFINITION});
        // Query columns 0 to 3 went to their places through placed. Columns 4 to 7 are set here
        // one by one.
        o[views::CHECK_OPTION] = flag(row, 4);
        o[views::IS_UPDATABLE] = flag(row, 5);
        o[views::DESCRIPTION] = at(row, 6);
        o[views::MATERIALIZED] = flag(row, 7);
        out.rows << o;
    }
    sortRows(out.rows, {views::TABLE_CATALOG, views::TABLE_SCHEMA, views::TABLE_NAME});
    return out;
}

Rowset viewColumnUsage(odbc::Connection& c) {
    // The columns a view's rewrite rule depends on.
    const odbc::Result r = c.execute(sql(
        "SELECT DISTINCT current_database(), n.nspname, v.relname, current_database(), tn.nspname, t.relname, "
        "  a.attname, a.attnum::int "
        "FROM pg_class v "
        "JOIN pg_namespace n ON n.oid = v.relnamespace "
        "JOIN pg_rewrite r ON r.ev_class = v.oid "
        "JOIN pg_depend d ON d.classid = 'pg_rewrite'::regclass AND d.objid = r.oid "
        "  AND d.refclassid = 'pg_class'::regclass AND d.refobjsubid > 0 "
        "JOIN pg_class t ON t.oid = d.refobjid AND t.oid <> v.oid "
        "JOIN pg_namespace tn ON tn.oid = t.relnamespace "
        "JOIN pg_attribute a ON a.attrelid = t.oid AND a.attnum = d.refobjsubid "
        "WHERE v.relkind IN ('v','m') AND $USER_SCHEMA"));
    Rowset out;
    QList<QVariantList> keyed;
    for (const QVariantList& row : r.rows) {
        // One slot past the rowset's last column carries attnum. The sort then puts a table's
        // columns in table order rather than by name, and the slot is removed once the rows are
        // sorted.
        QVariantList o = placed(row, viewcolumns::Count + 1,
                                {viewcolumns::VIEW_CATALOG, viewcolumns::VIEW_SCHEMA, viewcolumns::VIEW_NAME,
                                 viewcolumns::TABLE_CATALOG, viewcolumns::TABLE_SCHEMA, viewcolumns::TABLE_NAME,
                                 viewcolumns::COLUMN_NAME});
        o[viewcolumns::Count] = at(row, 7).toInt();  // ordering only
        keyed << o;
    }
    sortRows(keyed, {viewcolumns::VIEW_CATALOG, viewcolumns::VIEW_SCHEMA, viewcolumns::VIEW_NAME, viewcolumns::TABLE_SCHEMA,
                     viewcolumns::TABLE_NAME, viewcolumns::Count});
    for (QVariantList& o : keyed) {
        // Drops the attnum slot, so each row has exactly the rowset's columns.
        o.removeLast();
        out.rows << o;
    }
    return out;
}

Rowset indexesOf(odbc::Connection& c) {
    // The query gives one row for each column of an index: indkey is cast to int2[] and unnested
    // with its positions. A key number of 0 stands for an expression, and pg_get_indexdef gives
    // the text at that position. indoption counts from 0 while ord counts from 1, hence ord - 1.
    QString query = sql(
        "SELECT current_database(), n.nspname, c.relname, ic.relname, "
        "  i.indisprimary::int, i.indisunique::int, i.indisclustered::int, am.amname::text, k.ord::int, "
        "  CASE WHEN k.attnum > 0 THEN a.attname::text ELSE pg_get_indexdef(i.indexrelid, k.ord::int, false) END, "
        "  i.indoption[k.ord - 1]::int, ic.relpages::int, pg_get_expr(i.indpred, i.indrelid), "
        "  array_to_string(ic.reloptions, ','), $INCLUDED "
        "FROM pg_index i "
        "JOIN pg_class ic ON ic.oid = i.indexrelid "
        "JOIN pg_class c ON c.oid = i.indrelid "
        "JOIN pg_namespace n ON n.oid = c.relnamespace "
        "JOIN pg_am am ON am.oid = ic.relam "
        "CROSS JOIN LATERAL unnest(i.indkey::int2[]) WITH ORDINALITY AS k(attnum, ord) "
        "LEFT JOIN pg_attribute a ON a.attrelid = c.oid AND a.attnum = k.attnum "
        "WHERE $USER_SCHEMA $KEYS");
    // Columns added by INCLUDE are not key columns.
    const bool covering = serverVersion(c) >= 110000;
    // From version 11, indkey also lists the INCLUDE columns after the first indnkeyatts key
    // columns. $KEYS keeps only the key columns as rows. $INCLUDED gives the rest as one
    // comma-separated text on each of the index's rows.
    query.replace(QLatin1String("$KEYS"), covering ? QLatin1String("AND k.ord <= i.indnkeyatts") : QLatin1String(""));
    query.replace(QLatin1String("$INCLUDED"),
                  covering ? QLatin1String("(SELECT string_agg(ia.attname, ',' ORDER BY x.ord) "
                                           " FROM unnest(i.indkey::int2[]) WITH ORDINALITY AS x(attnum, ord) "
                                           " JOIN pg_attribute ia ON ia.attrelid = i.indrelid AND ia.attnum = x.attnum "
                                           " WHERE x.ord > i.indnkeyatts)")
                           : QLatin1String("NULL"));
    Rowset out;
    // One row list is reused for every index column.
    QVariantList o = emptyRow(indexes::Count);
    eachRow(c, query, [&](const QVariantList& row) {
        const QString method = at(row, 7).toString();
        const int order = at(row, 10).toInt();  // pg_index.indoption: 1 descending, 2 nulls first
        // The indoption bits are worked out from the number. For example, 3 means descending with
        // nulls first, and 0 means ascending with nulls last.
        const bool descending = order & 1, nullsFirst = order & 2;
        setIndexRow(o, {.catalog = at(row, 0),
                        .schema = at(row, 1),
                        .table = at(row, 2),
                        .index = at(row, 3),
                        .primary = flag(row, 4),
                        .unique = flag(row, 5),
                        .clustered = flag(row, 6),
                        .type = method == QLatin1String("btree") ? DBPROPVAL_IT_BTREE
                                : method == QLatin1String("hash") ? DBPROPVAL_IT_HASH
                                                                  : DBPROPVAL_IT_OTHER,
                        .ordinal = at(row, 8).toInt(),
                        .column = at(row, 9),
                        .descending = descending});
        // reloptions arrive joined by commas, as in "fillfactor=70,deduplicate_items=off". mid(11)
        // skips the eleven characters of "fillfactor=", which gives 70.
        const QStringList options = at(row, 13).toString().split(QLatin1Char(','), Qt::SkipEmptyParts);
        for (const QString& option : options)
            if (option.startsWith(QLatin1String("fillfactor="))) o[indexes::FILL_FACTOR] = option.mid(11).toInt();
        o[indexes::SORT_BOOKMARKS] = false;
        o[indexes::AUTO_UPDATE] = true;
        // Nulls sort low when they come first in ascending order or last in descending order. For
        // example, ascending with nulls last (0) gives NC_HIGH, and descending with nulls first
        // (3) also gives NC_HIGH.
        o[indexes::NULL_COLLATION] = (descending != nullsFirst) ? DBPROPVAL_NC_LOW : DBPROPVAL_NC_HIGH;
        o[indexes::PAGES] = at(row, 11);
        o[indexes::FILTER_CONDITION] = at(row, 12);
        o[indexes::INDEX_METHOD] = method;
        o[indexes::INCLUDED_COLUMNS] = at(row, 14);
        out.add(o);
    });
    // Rows group by index and then by the key position.
    out.sortPacked({indexes::TABLE_CATALOG, indexes::TABLE_SCHEMA, indexes::TABLE_NAME, indexes::INDEX_NAME,
                        indexes::ORDINAL_POSITION});
    return out;
}

// Maps the one-letter action of pg_constraint. 'a' and any other letter report as NO ACTION.
QVariant rule(const QVariant& code) {
    const QString c = code.toString();
    if (c == QLatin1String("c")) return QStringLiteral("CASCADE");
    if (c == QLatin1String("n")) return QStringLiteral("SET NULL");
    if (c == QLatin1String("d")) return QStringLiteral("SET DEFAULT");
    if (c == QLatin1String("r")) return QStringLiteral("RESTRICT");
    return QStringLiteral("NO ACTION");
}

Rowset foreignKeys(odbc::Connection& c) {
    // fc and n are the referencing table, and pc and pn the referenced one. unnest over the two
    // key arrays at once pairs each referencing column with the column it refers to, by position.
    // The PK name is that of the primary or unique constraint on the referenced table that owns
    // the index the key uses, or failing that the index's own name.
    QString query = sql(
        "SELECT current_database(), pn.nspname, pc.relname, pa.attname, "
        "  current_database(), n.nspname, fc.relname, fa.attname, k.ord::int, "
        "  con.confupdtype::text, con.confdeltype::text, "
        "  COALESCE((SELECT u.conname FROM pg_constraint u WHERE u.conindid = con.conindid AND u.conrelid = con.confrelid "
        "            AND u.contype IN ('p','u') LIMIT 1), ic.relname), "
        "  con.conname, con.condeferrable::int, con.condeferred::int "
        "FROM pg_constraint con "
        "JOIN pg_class fc ON fc.oid = con.conrelid "
        "JOIN pg_namespace n ON n.oid = fc.relnamespace "
        "JOIN pg_class pc ON pc.oid = con.confrelid "
        "JOIN pg_namespace pn ON pn.oid = pc.relnamespace "
        "CROSS JOIN LATERAL unnest(con.conkey, con.confkey) WITH ORDINALITY AS k(fk_att, pk_att, ord) "
        "JOIN pg_attribute fa ON fa.attrelid = fc.oid AND fa.attnum = k.fk_att "
        "JOIN pg_attribute pa ON pa.attrelid = pc.oid AND pa.attnum = k.pk_att "
        "LEFT JOIN pg_class ic ON ic.oid = con.conindid "
        "WHERE con.contype = 'f' AND $USER_SCHEMA $PARENT");
    // Partitions carry copies of their parent's keys; list each key once.
    query.replace(QLatin1String("$PARENT"), serverVersion(c) >= 110000 ? QLatin1String("AND con.conparentid = 0") : QLatin1String(""));
    // Each row carries 15 columns. The first nine go through foreignKeyFromCatalogue, and the rest
    // are placed below.
    const odbc::Result r = c.execute(query);
    Rowset out;
    for (const QVariantList& row : r.rows) {
        QVariantList o = foreignKeyFromCatalogue(row);  // the first nine columns in SQLForeignKeys order
        o[foreignkeys::UPDATE_RULE] = rule(at(row, 9));
        o[foreignkeys::DELETE_RULE] = rule(at(row, 10));
        o[foreignkeys::PK_NAME] = at(row, 11);
        o[foreignkeys::FK_NAME] = at(row, 12);
        // Deferrability comes from two flags. For example, condeferrable 1 with condeferred 0
        // gives INITIALLY_IMMEDIATE, and condeferrable 0 gives NOT_DEFERRABLE whatever condeferred
        // holds.
        o[foreignkeys::DEFERRABILITY] = !flag(row, 13) ? DBPROPVAL_DF_NOT_DEFERRABLE
                                        : flag(row, 14) ? DBPROPVAL_DF_INITIALLY_DEFERRED : DBPROPVAL_DF_INITIALLY_IMMEDIATE;
        out.rows << o;
    }
    // The columns of one key stand together, in key order.
    sortRows(out.rows, {foreignkeys::FK_TABLE_CATALOG, foreignkeys::FK_TABLE_SCHEMA, foreignkeys::FK_TABLE_NAME,
                        foreignkeys::FK_NAME, foreignkeys::ORDINAL});
    return out;
}

Rowset checkConstraints(odbc::Connection& c) {
    // conrelid <> 0 leaves out the checks that belong to a domain rather than a table. Here n is
    // the constraint's namespace, which the schema filter tests.
    const odbc::Result r = c.execute(sql(
        "SELECT current_database(), n.nspname, con.conname, pg_get_expr(con.conbin, con.conrelid), "
        "  obj_description(con.oid, 'pg_constraint'), tc.relname "
        "FROM pg_constraint con JOIN pg_namespace n ON n.oid = con.connamespace "
        "JOIN pg_class tc ON tc.oid = con.conrelid "
        "WHERE con.contype = 'c' AND con.conrelid <> 0 AND $USER_SCHEMA"));
    // Checks of one name on several tables stand in the order of their tables.
    return placedRows(r.rows, checks::Count,
                      {checks::CONSTRAINT_CATALOG, checks::CONSTRAINT_SCHEMA, checks::CONSTRAINT_NAME, checks::CHECK_CLAUSE,
                       checks::DESCRIPTION, checks::TABLE_NAME},
                      {checks::CONSTRAINT_CATALOG, checks::CONSTRAINT_SCHEMA, checks::CONSTRAINT_NAME, checks::TABLE_NAME});
}

Rowset constraintColumnUsage(odbc::Connection& c) {
    // contype covers check, primary key, unique, foreign key and exclusion constraints. There is
    // one row for each column the constraint names in conkey. "= ANY" does not keep the key's
    // order, so the rows stand in the order of the named sort.
    const odbc::Result r = c.execute(sql(
        "SELECT current_database(), n.nspname, c.relname, a.attname, current_database(), cn.nspname, con.conname "
        "FROM pg_constraint con "
        "JOIN pg_class c ON c.oid = con.conrelid "
        "JOIN pg_namespace n ON n.oid = c.relnamespace "
        "JOIN pg_namespace cn ON cn.oid = con.connamespace "
        "JOIN pg_attribute a ON a.attrelid = c.oid AND a.attnum = ANY (con.conkey) "
        "WHERE con.contype IN ('c','p','u','f','x') AND $USER_SCHEMA"));
    // Placed in these columns and sorted by them.
    const QList<int> named = {constraintcolumns::TABLE_CATALOG, constraintcolumns::TABLE_SCHEMA, constraintcolumns::TABLE_NAME,
                              constraintcolumns::COLUMN_NAME, constraintcolumns::CONSTRAINT_CATALOG,
                              constraintcolumns::CONSTRAINT_SCHEMA, constraintcolumns::CONSTRAINT_NAME};
    return placedRows(r.rows, constraintcolumns::Count, named, named);
}

// The built-in types the columns rowset reports, best match of each code first.
Rowset providerTypes() {
    // The list is built once, on first call, and each later call reads the same list.
    static const QList<ProviderType> types = {
        {"int2", adSmallInt, 5, nullptr, nullptr, nullptr, false, -1, -1},
        {"int4", adInteger, 10, nullptr, nullptr, nullptr, false, -1, -1},
        {"float4", adSingle, 7, nullptr, nullptr, nullptr, false, -1, -1},
        {"float8", adDouble, 15, nullptr, nullptr, nullptr, false, -1, -1},
        {"money", adCurrency, 19, "'", "'", nullptr, false, 2, 2},
        {"bool", adBoolean, 1, "'", "'", nullptr, false, -1, -1},
        {"int8", adBigInt, 19, nullptr, nullptr, nullptr, false, -1, -1},
        {"uuid", adGUID, 36, "'", "'", nullptr, false, -1, -1},
        {"char", adWChar, 10485760, "'", "'", "max. length", true, -1, -1},
        {"numeric", adNumeric, 1000, nullptr, nullptr, "precision, scale", false, 0, 1000},
        {"date", adDBDate, 10, "'", "'", nullptr, false, -1, -1},
        {"time", adDBTime, 15, "'", "'", nullptr, false, 0, 6},
        {"timetz", adDBTime, 21, "'", "'", nullptr, false, 0, 6},
        {"timestamp", adDBTimeStamp, 26, "'", "'", nullptr, false, 0, 6},
        {"timestamptz", adDBTimeStamp, 32, "'", "'", nullptr, false, 0, 6},
        {"varchar", adVarWChar, 10485760, "'", "'", "max. length", true, -1, -1},
        {"text", adLongVarWChar, 1073741823, "'", "'", nullptr, true, -1, -1},
        {"bytea", adLongVarBinary, 1073741823, "'", "'", nullptr, false, -1, -1},
    };
    return providerTypesFromList(types);
}

// The user triggers: none of those behind foreign keys (internal), and a trigger the
// engine copies onto each partition (its clone has a parent trigger) once, on the
// partitioned table; each with its CREATE TRIGGER statement as the engine prints it.
Rowset triggersOf(odbc::Connection& c) {
    // A trigger has no schema of its own, so the query gives its table's schema as both the
    // trigger schema and the table schema.
    QString query = sql(
        "SELECT current_database(), n.nspname, t.tgname::text, current_database(), n.nspname, c.relname::text, "
        "  pg_get_triggerdef(t.oid) "
        "FROM pg_trigger t JOIN pg_class c ON c.oid = t.tgrelid JOIN pg_namespace n ON n.oid = c.relnamespace "
        "WHERE NOT t.tgisinternal AND $USER_SCHEMA $CLONES");
    // Before 13 a clone is internal.
    query.replace(QLatin1String("$CLONES"), serverVersion(c) >= 130000 ? QLatin1String("AND t.tgparentid = 0") : QLatin1String(""));
    // The seven query columns are placed in these rowset columns in order, and the sort key
    // differs from them: by table, then by trigger name.
    const QList<int> named = {triggers::TRIGGER_CATALOG, triggers::TRIGGER_SCHEMA, triggers::TRIGGER_NAME, triggers::TABLE_CATALOG,
                              triggers::TABLE_SCHEMA, triggers::TABLE_NAME, triggers::TRIGGER_DEFINITION};
    return placedRows(c.execute(query).rows, triggers::Count, named,
                      {triggers::TABLE_CATALOG, triggers::TABLE_SCHEMA, triggers::TABLE_NAME, triggers::TRIGGER_NAME});
}

// The columns of the procedures query after the rowset's own: what an aggregate's
// CREATE AGGREGATE statement is made of (Null for any other routine).
enum AggregateColumn {
    // The enumerators start at 7 because columns 0 to 6 fill the rowset itself. Each later
    // enumerator is the next column of the procedures query, from the quoted name to proparallel,
    // so the SELECT list and this order must change together.
    aggName = 7, aggArguments, aggKind, aggSfunc, aggStype, aggSspace, aggFinalfunc, aggFinalExtra, aggFinalModify,
    aggCombinefunc, aggSerialfunc, aggDeserialfunc, aggInitcond, aggMsfunc, aggMinvfunc, aggMstype, aggMsspace,
    aggMfinalfunc, aggMfinalExtra, aggMfinalModify, aggMinitcond, aggSortop, aggParallel
};

// An aggregate has no text of its own in the catalogue (pg_get_functiondef refuses
// it): the statement that makes it again, its options in the order pg_dump writes
// them, those at their defaults left out.
QString aggregateText(const QVariantList& row) {
    const auto value = [&](int i) { return at(row, i).toString(); };
    // An aggregate with no arguments prints "*", as count(*) does.
    QString text = QStringLiteral("CREATE AGGREGATE %1(%2) (\n    SFUNC = %3,\n    STYPE = %4")
                       .arg(value(aggName), value(aggArguments).isEmpty() ? QStringLiteral("*") : value(aggArguments),
                            value(aggSfunc), value(aggStype));
    // Writes an option only when its value is not null. The query turns absent functions (oid 0)
    // into NULL, and quote_literal of a null initial value stays null, so unset options leave no
    // line.
    const auto option = [&](const char* name, int i) {
        if (!at(row, i).isNull()) text += QStringLiteral(",\n    %1 = %2").arg(QLatin1String(name), value(i));
    };
    // Writes the bare word only when the flag reads as "1".
    const auto word = [&](const char* name, int i) {
        if (flag(row, i)) text += QStringLiteral(",\n    ") + QLatin1String(name);
    };
    // The final function may change the state of an ordered-set aggregate by default.
    const QString defaultModify = value(aggKind) == QLatin1String("n") ? QStringLiteral("r") : QStringLiteral("w");
    // Writes the mode only when it is not the default for the aggregate's kind. For example, a
    // normal aggregate ('n') with mode 'r' writes nothing, and with 'w' writes READ_WRITE. Before
    // version 11 the column is NULL and nothing is written. The same default serves
    // MFINALFUNC_MODIFY.
    const auto modify = [&](const char* name, int i) {
        static const QHash<QString, QString> words = {{QStringLiteral("r"), QStringLiteral("READ_ONLY")},
                                                      {QStringLiteral("s"), QStringLiteral("SHAREABLE")},
                                                      {QStringLiteral("w"), QStringLiteral("READ_WRITE")}};
        if (!at(row, i).isNull() && value(i) != defaultModify && words.contains(value(i)))
            text += QStringLiteral(",\n    %1 = %2").arg(QLatin1String(name), words.value(value(i)));
    };
    // A transition space of 0 means no size is given, so SSPACE appears only for a positive size.
    // MSSPACE below is handled the same way.
    if (at(row, aggSspace).toInt() > 0) option("SSPACE", aggSspace);
    option("FINALFUNC", aggFinalfunc);
    word("FINALFUNC_EXTRA", aggFinalExtra);
    modify("FINALFUNC_MODIFY", aggFinalModify);
    option("COMBINEFUNC", aggCombinefunc);
    option("SERIALFUNC", aggSerialfunc);
    option("DESERIALFUNC", aggDeserialfunc);
    option("INITCOND", aggInitcond);
    // The moving-aggregate options are written only when there is a moving transition function.
    // Without one, all of them are left out.
    if (!at(row, aggMsfunc).isNull()) {
        option("MSFUNC", aggMsfunc);
        option("MINVFUNC", aggMinvfunc);
        option("MSTYPE", aggMstype);
        if (at(row, aggMsspace).toInt() > 0) option("MSSPACE", aggMsspace);
        option("MFINALFUNC", aggMfinalfunc);
        word("MFINALFUNC_EXTRA", aggMfinalExtra);
        modify("MFINALFUNC_MODIFY", aggMfinalModify);
        option("MINITCOND", aggMinitcond);
    }
    option("SORTOP", aggSortop);
    // Kind 'h' marks a hypothetical-set aggregate.
    if (value(aggKind) == QLatin1String("h")) text += QStringLiteral(",\n    HYPOTHETICAL");
    // Parallel 'u' (unsafe) is the default and is written as nothing.
    if (value(aggParallel) == QLatin1String("s")) text += QStringLiteral(",\n    PARALLEL = SAFE");
    else if (value(aggParallel) == QLatin1String("r")) text += QStringLiteral(",\n    PARALLEL = RESTRICTED");
    return text + QStringLiteral("\n)\n");
}

// The functions, procedures and aggregates of the user schemas, but those an extension
// owns, each with its complete CREATE statement.
Rowset proceduresOf(odbc::Connection& c) {
    // The version is read once and serves all three substitutions below.
    const int version = serverVersion(c);
    // $KIND stands twice in the text, and replace changes both. Column 4 is NULL for an aggregate,
    // so pg_get_functiondef is not called for it. Column 7 is the schema-qualified, quoted name
    // that aggregateText prints.
    QString query = sql(
        "SELECT current_database(), n.nspname, p.proname::text, $KIND, "
        "  CASE WHEN $KIND <> 'a' THEN pg_get_functiondef(p.oid) END, obj_description(p.oid, 'pg_proc'), "
        "  oidvectortypes(p.proargtypes), "
        "  quote_ident(n.nspname) || '.' || quote_ident(p.proname), pg_get_function_arguments(p.oid), a.aggkind::text, "
        "  a.aggtransfn::text, format_type(a.aggtranstype, NULL), a.aggtransspace, "
        "  CASE WHEN a.aggfinalfn::oid <> 0 THEN a.aggfinalfn::text END, a.aggfinalextra::int, $FINALMODIFY, "
        "  CASE WHEN a.aggcombinefn::oid <> 0 THEN a.aggcombinefn::text END, "
        "  CASE WHEN a.aggserialfn::oid <> 0 THEN a.aggserialfn::text END, "
        "  CASE WHEN a.aggdeserialfn::oid <> 0 THEN a.aggdeserialfn::text END, quote_literal(a.agginitval), "
        "  CASE WHEN a.aggmtransfn::oid <> 0 THEN a.aggmtransfn::text END, "
        "  CASE WHEN a.aggminvtransfn::oid <> 0 THEN a.aggminvtransfn::text END, "
        "  CASE WHEN a.aggmtranstype <> 0 THEN format_type(a.aggmtranstype, NULL) END, a.aggmtransspace, "
        "  CASE WHEN a.aggmfinalfn::oid <> 0 THEN a.aggmfinalfn::text END, a.aggmfinalextra::int, $MFINALMODIFY, "
        "  quote_literal(a.aggminitval), (SELECT o.oprname::text FROM pg_operator o WHERE o.oid = a.aggsortop), "
        "  p.proparallel::text "
        "FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace "
        "LEFT JOIN pg_aggregate a ON a.aggfnoid = p.oid "
        "WHERE $USER_SCHEMA AND NOT EXISTS (SELECT 1 FROM pg_depend d "
        "  WHERE d.classid = 'pg_proc'::regclass AND d.objid = p.oid AND d.deptype = 'e')");
    // Procedures came with 11, and with them prokind and the final functions' modes.
    const bool kinds = version >= 110000;
    // Before version 11 there are no procedures, so each routine reads as 'a' or 'f'.
    query.replace(QLatin1String("$KIND"), kinds ? QLatin1String("p.prokind::text")
                                                : QLatin1String("CASE WHEN p.proisagg THEN 'a' ELSE 'f' END"));
    query.replace(QLatin1String("$FINALMODIFY"), kinds ? QLatin1String("a.aggfinalmodify::text") : QLatin1String("NULL"));
    query.replace(QLatin1String("$MFINALMODIFY"), kinds ? QLatin1String("a.aggmfinalmodify::text") : QLatin1String("NULL"));
    Rowset out;
    for (const QVariantList& row : c.execute(query).rows) {
        QVariantList o = placed(row, procedures::Count,
                                {procedures::PROCEDURE_CATALOG, procedures::PROCEDURE_SCHEMA, procedures::PROCEDURE_NAME});
        const QString kind = at(row, 3).toString();
        // Every kind but 'p' reports as a function, including aggregates and window functions.
        o[procedures::PROCEDURE_TYPE] = kind == QLatin1String("p") ? DB_PT_PROCEDURE : DB_PT_FUNCTION;
        o[procedures::ROUTINE_TYPE] = kind == QLatin1String("p")   ? QStringLiteral("PROCEDURE")
                                      : kind == QLatin1String("a") ? QStringLiteral("AGGREGATE")
                                                                   : QStringLiteral("FUNCTION");
        // An aggregate gets the statement rebuilt from its pg_aggregate columns. Any other routine
        // gets pg_get_functiondef's text from column 4.
        o[procedures::PROCEDURE_DEFINITION] = kind == QLatin1String("a") ? QVariant(aggregateText(row)) : at(row, 4);
        o[procedures::DESCRIPTION] = at(row, 5);
        o[procedures::ARGUMENT_TYPES] = at(row, 6);
        out.rows << o;
    }
    // Overloads of one name stand apart by kind and then by their argument types.
    sortRows(out.rows, {procedures::PROCEDURE_CATALOG, procedures::PROCEDURE_SCHEMA, procedures::PROCEDURE_NAME,
                        procedures::ROUTINE_TYPE, procedures::ARGUMENT_TYPES});
    return out;
}

// Turns the server's JIT compiler off for the session. Catalogue queries are short,
// but a large catalogue raises their estimated cost past the point where the server
// compiles them, and compiling takes longer than running them. Only a connection
// that reads schema rowsets (an import's) sends this. A server older than JIT has no
// such setting (42704, an undefined object) and reads as before.
void withoutJit(odbc::Connection& c) {
    try {
        c.execute(QStringLiteral("SET jit = off"));
    } catch (const odbc::Failure& failure) {
        // Only an undefined-object state on the first diagnostic is swallowed. Any other failure,
        // or one with no diagnostics, is thrown again.
        if (failure.diagnostics.isEmpty() || failure.diagnostics.first().state != QLatin1String("42704")) throw;
    }
}

}  // namespace

Rowset readPostgres(odbc::Connection& connection, int schemaId) {
    // JIT is turned off on each call, before the reader for schemaId runs. The setting holds for
    // the session, so the later queries run without it too.
    withoutJit(connection);
    // The table is built once. Provider types need no query, so their lambda ignores the
    // connection in order to fit the reader's signature.
    static const RowsetReader<odbc::Connection> readers[] = {
        {adSchemaTables, tablesOf},
        {adSchemaColumns, columnsOf},
        {adSchemaPrimaryKeys, primaryKeys},
        {adSchemaViews, viewsOf},
        {adSchemaViewColumnUsage, viewColumnUsage},
        {adSchemaIndexes, indexesOf},
        {adSchemaForeignKeys, foreignKeys},
        {adSchemaCheckConstraints, checkConstraints},
        {adSchemaConstraintColumnUsage, constraintColumnUsage},
        {adSchemaProviderTypes, [](odbc::Connection&) { return providerTypes(); }},
        {adSchemaTriggers, triggersOf},
        {adSchemaProcedures, proceduresOf},
    };
    return readRowset(readers, schemaId, connection);
}

}  // namespace platform::ado::schema
