// Schema rowset definitions and the per-connection rowset cache.

#include "platform/ado/SchemaRowsets.h"

#include "platform/Error.h"

#include <QSet>
#include <QVarLengthArray>
#include <QtAlgorithms>

#include <algorithm>
#include <numeric>
#include <utility>
#include <vector>

namespace platform::ado::schema {

namespace {

// Defines the fixed column layouts of the ADO schema rowsets and the helpers that turn catalogue
// query results into rows of those layouts. It also holds a stable multi-column sort, a packed row
// form that stores only present values behind a 64-bit presence mask, and a cache that answers
// restricted requests. A loader fills a Rowset; Cache::answer packs it once per schema with
// Rowset::packAll, keeps the packed rows behind a shared pointer, and builds one hash index per
// set of restricted columns. Each answer is a Recordset over those shared rows plus a list of
// matching row indices, so rows are never copied per request.
QStringList split(const char* names) {
    return QString::fromLatin1(names).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// Built once from the function-local static in definition(). Each add pairs space-separated names
// with types by position and asserts the counts match in debug builds. The restriction list maps
// restriction position i, as passed to Cache::answer, to the column it filters. A second add for
// the same schema would replace the first.
std::map<int, Definition> makeDefinitions() {
    std::map<int, Definition> defs;
    auto add = [&](int schema, const char* names, QList<int> types, QList<int> restrictions) {
        Definition d;
        d.schema = schema;
        d.names = split(names);
        d.types = std::move(types);
        d.restrictionColumns = std::move(restrictions);
        Q_ASSERT(d.names.size() == d.types.size());
        defs[schema] = d;
    };
    // One- and two-letter aliases keep each type list short enough to read against its names;
    // every list needs exactly one entry per name.
    const int S = adVarWChar, L = adLongVarWChar, G = adGUID, U = adUnsignedInt, B = adBoolean, D = adDate,
              US = adUnsignedSmallInt, I = adInteger, SI = adSmallInt, UB = adUnsignedBigInt;

    add(adSchemaTables,
        "TABLE_CATALOG TABLE_SCHEMA TABLE_NAME TABLE_TYPE TABLE_GUID DESCRIPTION TABLE_PROPID DATE_CREATED DATE_MODIFIED "
        "PARTITION_KEY PARENT_SCHEMA PARENT_NAME PARTITION_BOUND",
        {S, S, S, S, G, S, U, D, D, S, S, S, L}, {tables::TABLE_CATALOG, tables::TABLE_SCHEMA, tables::TABLE_NAME, tables::TABLE_TYPE});

    add(adSchemaColumns,
        "TABLE_CATALOG TABLE_SCHEMA TABLE_NAME COLUMN_NAME COLUMN_GUID COLUMN_PROPID ORDINAL_POSITION COLUMN_HASDEFAULT "
        "COLUMN_DEFAULT COLUMN_FLAGS IS_NULLABLE DATA_TYPE TYPE_GUID CHARACTER_MAXIMUM_LENGTH CHARACTER_OCTET_LENGTH "
        "NUMERIC_PRECISION NUMERIC_SCALE DATETIME_PRECISION CHARACTER_SET_CATALOG CHARACTER_SET_SCHEMA "
        "CHARACTER_SET_NAME COLLATION_CATALOG COLLATION_SCHEMA COLLATION_NAME DOMAIN_CATALOG DOMAIN_SCHEMA DOMAIN_NAME "
        "DESCRIPTION TYPE_NAME IDENTITY_GENERATION GENERATION_EXPRESSION GENERATION_STORAGE DECLARED_TYPE",
        {S, S, S, S, G, U, U, B, S, U, B, US, G, U, U, US, SI, U, S, S, S, S, S, S, S, S, S, S, S, S, L, S, S},
        {columns::TABLE_CATALOG, columns::TABLE_SCHEMA, columns::TABLE_NAME, columns::COLUMN_NAME});

    add(adSchemaPrimaryKeys, "TABLE_CATALOG TABLE_SCHEMA TABLE_NAME COLUMN_NAME COLUMN_GUID COLUMN_PROPID ORDINAL PK_NAME",
        {S, S, S, S, G, U, U, S}, {primarykeys::TABLE_CATALOG, primarykeys::TABLE_SCHEMA, primarykeys::TABLE_NAME});

    add(adSchemaViews,
        "TABLE_CATALOG TABLE_SCHEMA TABLE_NAME VIEW_DEFINITION CHECK_OPTION IS_UPDATABLE DESCRIPTION DATE_CREATED "
        "DATE_MODIFIED MATERIALIZED",
        {S, S, S, L, B, B, S, D, D, B}, {views::TABLE_CATALOG, views::TABLE_SCHEMA, views::TABLE_NAME});

    add(adSchemaViewColumnUsage,
        "VIEW_CATALOG VIEW_SCHEMA VIEW_NAME TABLE_CATALOG TABLE_SCHEMA TABLE_NAME COLUMN_NAME COLUMN_GUID COLUMN_PROPID",
        {S, S, S, S, S, S, S, G, U}, {viewcolumns::VIEW_CATALOG, viewcolumns::VIEW_SCHEMA, viewcolumns::VIEW_NAME});

    // Restriction order here differs from column order: the fifth restriction filters TABLE_NAME,
    // and INDEX_NAME and TYPE come before it.
    add(adSchemaIndexes,
        "TABLE_CATALOG TABLE_SCHEMA TABLE_NAME INDEX_CATALOG INDEX_SCHEMA INDEX_NAME PRIMARY_KEY UNIQUE CLUSTERED TYPE "
        "FILL_FACTOR INITIAL_SIZE NULLS SORT_BOOKMARKS AUTO_UPDATE NULL_COLLATION ORDINAL_POSITION COLUMN_NAME "
        "COLUMN_GUID COLUMN_PROPID COLLATION CARDINALITY PAGES FILTER_CONDITION INTEGRATED INDEX_METHOD INCLUDED_COLUMNS INDEX_KIND "
        "PREFIX_LENGTH",
        {S, S, S, S, S, S, B, B, B, US, I, I, I, B, B, I, U, S, G, U, SI, UB, I, S, B, S, S, S, U},
        {indexes::TABLE_CATALOG, indexes::TABLE_SCHEMA, indexes::INDEX_NAME, indexes::TYPE, indexes::TABLE_NAME});

    // Six restrictions: the three parts of the referenced table's name, then the three parts of
    // the referencing table's name.
    add(adSchemaForeignKeys,
        "PK_TABLE_CATALOG PK_TABLE_SCHEMA PK_TABLE_NAME PK_COLUMN_NAME PK_COLUMN_GUID PK_COLUMN_PROPID FK_TABLE_CATALOG "
        "FK_TABLE_SCHEMA FK_TABLE_NAME FK_COLUMN_NAME FK_COLUMN_GUID FK_COLUMN_PROPID ORDINAL UPDATE_RULE DELETE_RULE "
        "PK_NAME FK_NAME DEFERRABILITY",
        {S, S, S, S, G, U, S, S, S, S, G, U, U, S, S, S, S, SI},
        {foreignkeys::PK_TABLE_CATALOG, foreignkeys::PK_TABLE_SCHEMA, foreignkeys::PK_TABLE_NAME,
         foreignkeys::FK_TABLE_CATALOG, foreignkeys::FK_TABLE_SCHEMA, foreignkeys::FK_TABLE_NAME});

    add(adSchemaCheckConstraints, "CONSTRAINT_CATALOG CONSTRAINT_SCHEMA CONSTRAINT_NAME CHECK_CLAUSE DESCRIPTION TABLE_NAME",
        {S, S, S, L, S, S}, {checks::CONSTRAINT_CATALOG, checks::CONSTRAINT_SCHEMA, checks::CONSTRAINT_NAME, checks::TABLE_NAME});

    add(adSchemaConstraintColumnUsage,
        "TABLE_CATALOG TABLE_SCHEMA TABLE_NAME COLUMN_NAME COLUMN_GUID COLUMN_PROPID CONSTRAINT_CATALOG "
        "CONSTRAINT_SCHEMA CONSTRAINT_NAME",
        {S, S, S, S, G, U, S, S, S},
        {constraintcolumns::TABLE_CATALOG, constraintcolumns::TABLE_SCHEMA, constraintcolumns::TABLE_NAME,
         constraintcolumns::COLUMN_NAME, constraintcolumns::CONSTRAINT_CATALOG, constraintcolumns::CONSTRAINT_SCHEMA,
         constraintcolumns::CONSTRAINT_NAME});

    add(adSchemaProcedures,
        "PROCEDURE_CATALOG PROCEDURE_SCHEMA PROCEDURE_NAME PROCEDURE_TYPE PROCEDURE_DEFINITION DESCRIPTION DATE_CREATED "
        "DATE_MODIFIED ROUTINE_TYPE ARGUMENT_TYPES",
        {S, S, S, SI, L, S, D, D, S, S},
        {procedures::PROCEDURE_CATALOG, procedures::PROCEDURE_SCHEMA, procedures::PROCEDURE_NAME, procedures::PROCEDURE_TYPE});

    add(adSchemaTriggers, "TRIGGER_CATALOG TRIGGER_SCHEMA TRIGGER_NAME TABLE_CATALOG TABLE_SCHEMA TABLE_NAME TRIGGER_DEFINITION",
        {S, S, S, S, S, S, L}, {triggers::TABLE_CATALOG, triggers::TABLE_SCHEMA, triggers::TABLE_NAME, triggers::TRIGGER_NAME});

    // Provider types can be narrowed only by DATA_TYPE and by the BEST_MATCH flag.
    add(adSchemaProviderTypes,
        "TYPE_NAME DATA_TYPE COLUMN_SIZE LITERAL_PREFIX LITERAL_SUFFIX CREATE_PARAMS IS_NULLABLE CASE_SENSITIVE "
        "SEARCHABLE UNSIGNED_ATTRIBUTE FIXED_PREC_SCALE AUTO_UNIQUE_VALUE LOCAL_TYPE_NAME MINIMUM_SCALE MAXIMUM_SCALE "
        "GUID TYPELIB VERSION IS_LONG BEST_MATCH IS_FIXEDLENGTH",
        {S, US, U, S, S, S, B, B, U, B, B, B, S, SI, SI, G, S, S, B, B, B},
        {providertypes::DATA_TYPE, providertypes::BEST_MATCH});
    return defs;
}

}  // namespace

// The map is initialised on the first call, which C++ makes thread-safe, and lives for the whole
// program, so returned pointers stay valid. Schemas without a layout give nullptr.
const Definition* definition(int schema) {
    static const std::map<int, Definition> defs = makeDefinitions();
    const auto it = defs.find(schema);
    return it == defs.end() ? nullptr : &it->second;
}

// Case-insensitive prefix match on the reported product name, so "postgresql 16" gives PostgreSQL;
// MySQL is treated as MariaDB, and anything unrecognised, including an empty name, gives Other.
Engine engineFor(const QString& dbmsName) {
    if (dbmsName.startsWith(QLatin1String("PostgreSQL"), Qt::CaseInsensitive)) return Engine::PostgreSQL;
    if (dbmsName.startsWith(QLatin1String("SQLite"), Qt::CaseInsensitive)) return Engine::SQLite;
    if (dbmsName.startsWith(QLatin1String("MariaDB"), Qt::CaseInsensitive)
        || dbmsName.startsWith(QLatin1String("MySQL"), Qt::CaseInsensitive))
        return Engine::MariaDB;
    return Engine::Other;
}

// Never returns; answer calls it when a restriction is given in a position the layout has no
// column for.
void notSupported() {
    throw RuntimeError(adErrNotSupported, QStringLiteral("Object or provider is not capable of performing requested operation."));
}

// Only the variable-width text and binary types and adBSTR count as variable; every other code,
// including one not known here, counts as fixed-length.
bool isFixedLengthType(int adoType) {
    switch (adoType) {
    case adVarChar: case adLongVarChar: case adVarWChar: case adLongVarWChar: case adVarBinary: case adLongVarBinary:
    case adBSTR:
        return false;
    default:
        return true;
    }
}

bool isLongType(int adoType) {
    return adoType == adLongVarChar || adoType == adLongVarWChar || adoType == adLongVarBinary;
}

// Writes by index, so the row must already be columns::Count wide. Flags always include
// WRITEUNKNOWN; for example, a nullable adVarWChar gets WRITEUNKNOWN|ISNULLABLE|MAYBENULL and no
// ISFIXEDLENGTH, while a non-nullable adInteger gets WRITEUNKNOWN|ISFIXEDLENGTH.
void setColumnType(QVariantList& row, const ColumnType& type, bool nullable) {
    row[columns::IS_NULLABLE] = nullable;
    row[columns::DATA_TYPE] = type.ado;
    row[columns::CHARACTER_MAXIMUM_LENGTH] = type.length;
    row[columns::CHARACTER_OCTET_LENGTH] = type.octets;
    row[columns::NUMERIC_PRECISION] = type.precision;
    row[columns::NUMERIC_SCALE] = type.scale;
    row[columns::DATETIME_PRECISION] = type.datetime;
    int flags = DBCOLUMNFLAGS_WRITEUNKNOWN;
    if (nullable) flags |= DBCOLUMNFLAGS_ISNULLABLE | DBCOLUMNFLAGS_MAYBENULL;
    if (isFixedLengthType(type.ado)) flags |= DBCOLUMNFLAGS_ISFIXEDLENGTH;
    if (isLongType(type.ado)) flags |= DBCOLUMNFLAGS_ISLONG;
    row[columns::COLUMN_FLAGS] = flags;
}

// Gives one text for values that should match whatever integer width they arrive in: a short 5 and
// a qlonglong 5 both give "5", and true gives "1", so it matches an integer 1. Other types fall
// back to QVariant::toString.
QString matchKey(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Long: case QMetaType::ULong:
    case QMetaType::Char: case QMetaType::SChar: case QMetaType::UChar:
        return QString::number(value.toLongLong());
    default:
        return value.toString();
    }
}

// An invalid, null or empty-string restriction leaves that position open; any other value, even 0
// or false, restricts.
bool isNoRestriction(const QVariant& value) {
    if (!value.isValid() || value.isNull()) return true;
    if (value.typeId() == QMetaType::QString) return value.toString().isEmpty();
    return false;
}

namespace {

// A value as the sort compares it, worked out once per value rather than once per
// comparison: Nulls first, numbers by value, everything else (and a number beside a
// text) by its text in code-point order. A number's text is made only where its
// column holds texts as well (sortBy).
struct SortKey {
    bool null = false;
    bool number = false;
    double value = 0;
    QString text;
};

// The null test comes first, so a null of any type sorts as null. Bool counts as a number (false
// 0, true 1). Integer types not listed here, such as Long or Char, take the default branch and
// compare by their text. A QString is read straight from the variant's storage rather than
// converted.
SortKey sortKey(const QVariant& v) {
    SortKey k;
    if (v.isNull()) {
        k.null = true;
        return k;
    }
    switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Bool: case QMetaType::Double:
        k.number = true;
        k.value = v.toDouble();
        break;
    case QMetaType::QString:
        k.text = *static_cast<const QString*>(v.constData());
        break;
    default:
        k.text = v.toString();
        break;
    }
    return k;
}

// Three-way result: two nulls are equal and a null precedes everything; two numbers compare by
// value; any other pair compares texts by code point. For example, 10 beside "9" compares "10"
// with "9", and "10" comes first.
int compareKeys(const SortKey& a, const SortKey& b) {
    if (a.null || b.null) return a.null == b.null ? 0 : (a.null ? -1 : 1);
    if (a.number && b.number) return a.value < b.value ? -1 : (a.value > b.value ? 1 : 0);
    return QString::compare(a.text, b.text, Qt::CaseSensitive);
}

// Sorts 'rows' by the values valueOf(row, column) gives for 'columns', each key worked
// out once; rows equal on every column keep their order. Rows already in order (as an
// engine may send them) are left as they are after one pass.
template <typename Row, typename ValueOf>
void sortBy(QList<Row>& rows, const QList<int>& columns, ValueOf valueOf) {
    // Nothing to do for fewer than two rows or no key columns.
    const qsizetype n = rows.size(), width = columns.size();
    if (n < 2 || width == 0) return;
    // Keys sit in one flat array, row r and column c at r*width+c; numbers and texts record, per
    // column, whether any non-null value was numeric or textual.
    std::vector<SortKey> keys(static_cast<size_t>(n * width));
    std::vector<char> numbers(size_t(width), 0), texts(size_t(width), 0);
    for (qsizetype r = 0; r < n; ++r)
        for (qsizetype c = 0; c < width; ++c) {
            SortKey& k = keys[size_t(r * width + c)];
            k = sortKey(valueOf(rows[r], columns[c]));
            (k.number ? numbers : texts)[size_t(c)] |= !k.null;
        }
    // Only columns that hold both kinds need a number's text, because compareKeys falls back to
    // text whenever one side is not a number; without this a number would compare as an empty
    // string.
    for (qsizetype c = 0; c < width; ++c)
        if (numbers[size_t(c)] && texts[size_t(c)])
            for (qsizetype r = 0; r < n; ++r)
                if (SortKey& k = keys[size_t(r * width + c)]; k.number) k.text = valueOf(rows[r], columns[c]).toString();
    // Lexicographic over the key columns; it returns false on a full tie, which lets stable_sort
    // keep the input order of equal rows.
    const auto less = [&](qsizetype x, qsizetype y) {
        for (qsizetype c = 0; c < width; ++c) {
            const int d = compareKeys(keys[size_t(x * width + c)], keys[size_t(y * width + c)]);
            if (d != 0) return d < 0;
        }
        return false;
    };
    // Finds the first row that sorts before its predecessor; for keys 1, 2, 2, 3 none does, r
    // reaches n, and the rows are left untouched with no further allocation.
    qsizetype r = 1;
    while (r < n && !less(r, r - 1)) ++r;
    if (r == n) return;
    // Indices are sorted instead of rows because the keys are addressed by each row's original
    // position; rows are then moved once into the new order.
    std::vector<qsizetype> order(static_cast<size_t>(n));
    for (qsizetype i = 0; i < n; ++i) order[size_t(i)] = i;
    std::stable_sort(order.begin(), order.end(), less);
    QList<Row> sorted;
    sorted.reserve(n);
    for (qsizetype i : order) sorted << std::move(rows[i]);
    rows = std::move(sorted);
}

}  // namespace

// Each row needs an entry for every listed column, since row[c] is indexed directly.
void sortRows(QList<QVariantList>& rows, const QList<int>& columns) {
    sortBy(rows, columns, [](const QVariantList& row, int c) -> const QVariant& { return row[c]; });
}

// Source value i goes to column targets[i]; columns not in targets keep whatever 'into' already
// held.
void place(QVariantList& into, const QVariantList& row, const QList<int>& targets) {
    for (int i = 0; i < targets.size(); ++i) into[targets[i]] = at(row, i);
}

QVariantList placed(const QVariantList& row, int count, const QList<int>& targets) {
    QVariantList o = emptyRow(count);
    place(o, row, targets);
    return o;
}

// One buffer serves every row: add moves each kept value out of it, so the next row starts from a
// cleared buffer instead of a fresh emptyRow. Rows are packed as they arrive and sorted once at
// the end.
Rowset placedRows(const QList<QVariantList>& rows, int count, const QList<int>& targets, const QList<int>& order) {
    Rowset out;
    QVariantList o = emptyRow(count);
    for (const QVariantList& row : rows) {
        place(o, row, targets);
        out.add(o);
    }
    out.sortPacked(order);
    return out;
}

// Source rows give catalog, schema, name, type and description in that order; output is sorted by
// type first, then by the three name parts.
Rowset tablesFromCatalogue(const QList<QVariantList>& rows) {
    return placedRows(rows, tables::Count,
                      {tables::TABLE_CATALOG, tables::TABLE_SCHEMA, tables::TABLE_NAME, tables::TABLE_TYPE, tables::DESCRIPTION},
                      {tables::TABLE_TYPE, tables::TABLE_CATALOG, tables::TABLE_SCHEMA, tables::TABLE_NAME});
}

// Source rows give catalog, schema, table, column, ordinal and key name in that order.
Rowset primaryKeysFromCatalogue(const QList<QVariantList>& rows) {
    Rowset out;
    QVariantList o = emptyRow(primarykeys::Count);
    for (const QVariantList& row : rows) {
        place(o, row,
              {primarykeys::TABLE_CATALOG, primarykeys::TABLE_SCHEMA, primarykeys::TABLE_NAME, primarykeys::COLUMN_NAME,
               primarykeys::ORDINAL, primarykeys::PK_NAME});
        o[primarykeys::ORDINAL] = o[primarykeys::ORDINAL].toInt();  // a number whatever type the driver gave
        out.add(o);
    }
    // The integer ORDINAL sorts by value within each table, so 9 precedes 10, where the texts "9"
    // and "10" would sort the other way. A value toInt cannot read becomes 0.
    out.sortPacked({primarykeys::TABLE_CATALOG, primarykeys::TABLE_SCHEMA, primarykeys::TABLE_NAME, primarykeys::ORDINAL});
    return out;
}

// Unlike the other converters this handles one row of nine source values and leaves collecting and
// sorting to the caller.
QVariantList foreignKeyFromCatalogue(const QVariantList& row) {
    QVariantList o = placed(row, foreignkeys::Count,
                            {foreignkeys::PK_TABLE_CATALOG, foreignkeys::PK_TABLE_SCHEMA, foreignkeys::PK_TABLE_NAME,
                             foreignkeys::PK_COLUMN_NAME, foreignkeys::FK_TABLE_CATALOG, foreignkeys::FK_TABLE_SCHEMA,
                             foreignkeys::FK_TABLE_NAME, foreignkeys::FK_COLUMN_NAME, foreignkeys::ORDINAL});
    o[foreignkeys::ORDINAL] = o[foreignkeys::ORDINAL].toInt();  // a number whatever type the driver gave
    return o;
}

// A fresh row filled by setIndexRow; columns it does not set keep emptyRow's values.
QVariantList indexRow(const IndexColumnFacts& facts) {
    QVariantList o = emptyRow(indexes::Count);
    setIndexRow(o, facts);
    return o;
}

// Overwrites only the columns listed, so a reused row keeps its other columns. The index's catalog
// and schema are taken from its table's; primary-key indexes report nulls as disallowed and all
// others as allowed; descending columns get DB_COLLATION_DESC.
void setIndexRow(QVariantList& o, const IndexColumnFacts& facts) {
    o[indexes::TABLE_CATALOG] = facts.catalog;
    o[indexes::TABLE_SCHEMA] = facts.schema;
    o[indexes::TABLE_NAME] = facts.table;
    o[indexes::INDEX_CATALOG] = facts.catalog;
    o[indexes::INDEX_SCHEMA] = facts.schema;
    o[indexes::INDEX_NAME] = facts.index;
    o[indexes::PRIMARY_KEY] = facts.primary;
    o[indexes::UNIQUE] = facts.unique;
    o[indexes::CLUSTERED] = facts.clustered;
    o[indexes::TYPE] = facts.type;
    o[indexes::NULLS] = facts.primary ? DBPROPVAL_IN_DISALLOWNULL : DBPROPVAL_IN_ALLOWNULL;
    o[indexes::ORDINAL_POSITION] = facts.ordinal;
    o[indexes::COLUMN_NAME] = facts.column;
    o[indexes::COLLATION] = facts.descending ? DB_COLLATION_DESC : DB_COLLATION_ASC;
    o[indexes::INTEGRATED] = facts.integrated;
}

// BEST_MATCH is true only for the first entry of each ADO type in input order; the later stable
// sort by DATA_TYPE keeps that entry first among its equals. For example, two adVarWChar entries
// give true then false. A negative size or scale leaves that column as emptyRow made it. Rows go
// into 'rows' unpacked; packAll packs them later.
Rowset providerTypesFromList(const QList<ProviderType>& types) {
    Rowset out;
    QList<int> seen;
    for (const ProviderType& t : types) {
        QVariantList r = emptyRow(providertypes::Count);
        const auto text = [](const char* s) { return s ? QVariant(QString::fromLatin1(s)) : QVariant(); };
        r[providertypes::TYPE_NAME] = QString::fromLatin1(t.name);
        r[providertypes::DATA_TYPE] = t.adoType;
        if (t.columnSize >= 0) r[providertypes::COLUMN_SIZE] = t.columnSize;
        r[providertypes::LITERAL_PREFIX] = text(t.literalPrefix);
        r[providertypes::LITERAL_SUFFIX] = text(t.literalSuffix);
        r[providertypes::CREATE_PARAMS] = text(t.createParams);
        r[providertypes::IS_NULLABLE] = true;
        r[providertypes::CASE_SENSITIVE] = t.caseSensitive;
        r[providertypes::SEARCHABLE] = t.caseSensitive ? 4 : 3;  // DB_SEARCHABLE, DB_ALL_EXCEPT_LIKE
        r[providertypes::UNSIGNED_ATTRIBUTE] = false;
        r[providertypes::FIXED_PREC_SCALE] = t.adoType == adCurrency;
        r[providertypes::AUTO_UNIQUE_VALUE] = false;
        r[providertypes::LOCAL_TYPE_NAME] = QString::fromLatin1(t.name);
        if (t.minimumScale >= 0) r[providertypes::MINIMUM_SCALE] = t.minimumScale;
        if (t.maximumScale >= 0) r[providertypes::MAXIMUM_SCALE] = t.maximumScale;
        r[providertypes::IS_LONG] = isLongType(t.adoType);
        r[providertypes::BEST_MATCH] = !seen.contains(t.adoType);
        r[providertypes::IS_FIXEDLENGTH] = isFixedLengthType(t.adoType);
        seen << t.adoType;
        out.rows << r;
    }
    sortRows(out.rows, {providertypes::DATA_TYPE});
    return out;
}

namespace {
// Width in bits of PackedRow::present.
constexpr int kPackedColumns = 64;
}  // namespace

// A row up to 64 columns wide stores only its present values, in column order; for example, width
// 4, present 0b1010 and values [a, b] unpack to [invalid, a, invalid, b]. Wider rows store every
// value.
QVariantList unpack(const PackedRow& p) {
    if (p.width > kPackedColumns) return p.values;
    QVariantList row(p.width);
    qsizetype next = 0;
    for (int c = 0; c < p.width; ++c)
        if (p.present & (quint64(1) << c)) row[c] = p.values[next++];
    return row;
}

// Column c of a packed row; Null when absent.
QVariant packedValue(const PackedRow& p, int c) {
    // A present column's slot is the number of present columns below it: for present 0b1011 and c
    // = 3, the bits below give popcount(0b0011) = 2, so values[2].
    if (c < 0 || c >= p.width) return QVariant();
    if (p.width > kPackedColumns) return p.values[c];
    const quint64 bit = quint64(1) << c;
    if (!(p.present & bit)) return QVariant();
    return p.values[qPopulationCount(p.present & (bit - 1))];
}

// A row wider than the mask is kept whole (no rowset has one).
void Rowset::add(QVariantList& row) {
    // Moves values out of 'row', leaving each kept column invalid. Only invalid values count as
    // absent; a valid null variant is stored. Non-empty texts are interned in m_texts so equal
    // texts share one buffer; m_last remembers each column's last text so an unchanged value skips
    // the hash look-up.
    PackedRow p;
    p.width = int(row.size());
    const bool whole = row.size() > kPackedColumns;
    p.values.reserve(whole ? row.size() : std::count_if(row.cbegin(), row.cend(), [](const QVariant& v) { return v.isValid(); }));
    for (qsizetype c = 0; c < row.size(); ++c) {
        QVariant& v = row[c];
        if (!whole && !v.isValid()) continue;
        // An empty text equals a null one in a QSet; both stay as they were. Most
        // repeats stand in the same column of the row before (a table's name on each
        // of its columns) and share that copy without a look-up.
        if (v.typeId() == QMetaType::QString) {
            const QString& text = *static_cast<const QString*>(v.constData());
            if (!text.isEmpty()) {
                if (m_last.size() <= c) m_last.resize(c + 1);
                QString& last = m_last[c];
                // QSet::insert returns the element already stored when an equal text is present,
                // so 'last' becomes the shared copy.
                if (text != last) last = *m_texts.insert(text);
                if (!text.isSharedWith(last)) v = last;
            }
        }
        if (!whole) p.present |= quint64(1) << c;
        p.values << std::exchange(v, QVariant());
    }
    // A row kept whole marks every bit present.
    if (whole) p.present = ~quint64(0);
    packed << std::move(p);
}

// packedValue returns by value; sortBy copies each value into a SortKey, so no reference outlives
// the call.
void Rowset::sortPacked(const QList<int>& columns) { sortBy(packed, columns, packedValue); }

// After this 'rows' is empty and the interning tables are gone; packed values keep sharing their
// texts through Qt's implicit sharing.
void Rowset::packAll() {
    packed.reserve(packed.size() + rows.size());
    for (QVariantList& row : rows) {
        add(row);
        row = QVariantList();  // the whole row goes as soon as its packed copy is made
    }
    rows.clear();
    m_texts.clear();
    m_last.clear();
}

// Restricted columns must be below 64, since each one is a bit in keyColumns.
RecordsetPtr Cache::answer(const Definition& def, const QVariantList& restrictions, const Loader& load) {
    // Which columns are restricted, and to what. An import asks this many times per
    // table, so nothing here allocates but the key text.
    QVarLengthArray<QPair<int, QString>, 8> wanted;
    quint64 keyColumns = 0;  // bit c: column c is restricted
    // An open position beyond the layout's restrictions is ignored, but a real value there throws.
    // For example, indexes restrictions [null, null, "ix"] restrict INDEX_NAME to "ix".
    for (int i = 0; i < restrictions.size(); ++i) {
        if (isNoRestriction(restrictions[i])) continue;
        if (i >= def.restrictionColumns.size()) notSupported();
        wanted.append(qMakePair(def.restrictionColumns[i], matchKey(restrictions[i])));
        keyColumns |= quint64(1) << def.restrictionColumns[i];
    }

    // The loader runs once per schema; if it throws, nothing is stored. The packed rows go behind
    // a shared pointer to const so every Recordset shares them.
    auto it = m_entries.find(def.schema);
    if (it == m_entries.end()) {
        Rowset loaded = load(def.schema);
        loaded.packAll();
        it = m_entries.emplace(def.schema, Entry{std::make_shared<const QList<PackedRow>>(std::move(loaded.packed)), {}, {}}).first;
    }
    Entry& entry = it->second;
    const QList<PackedRow>& all = *entry.rows;

    // Unrestricted requests get the identity list 0..n-1, built once and reused.
    if (wanted.isEmpty()) {
        if (entry.everyRow.size() != all.size()) {
            entry.everyRow.resize(all.size());
            std::iota(entry.everyRow.begin(), entry.everyRow.end(), 0);
        }
        return std::make_shared<Recordset>(def.names, def.types, entry.rows, entry.everyRow);
    }

    // One index per set of restricted columns, keyed by their values together in
    // column order.
    std::sort(wanted.begin(), wanted.end());
    // Sorting by column number makes the key independent of restriction order; each value is
    // followed by U+001F, so schema "public" and table "t" give "public", U+001F, "t", U+001F.
    qsizetype length = 0;
    for (const auto& w : wanted) length += w.second.size() + 1;
    QString key;
    key.reserve(length);
    for (const auto& w : wanted) {
        key += w.second;
        key += QChar(0x1f);
    }
    // The index for a set of restricted columns is built on its first use by one pass over all
    // rows; later requests on the same columns with other values cost one hash look-up.
    auto indexIt = entry.index.find(keyColumns);
    if (indexIt == entry.index.end()) {
        QHash<QString, QList<int>> index;
        // One buffer for the keys: a key already in the index (the rows of one table
        // follow one another) costs no allocation.
        QString rowKey;
        // Each row key is built in the same layout as the request key. Texts are used as they are,
        // which makes matching exact and case-sensitive; other types go through matchKey, so a
        // restriction of 3 matches a short 3. A row whose restricted column is absent or null goes
        // into no entry and never matches.
        for (int r = 0; r < all.size(); ++r) {
            rowKey.resize(0);
            bool complete = true;
            for (const auto& w : wanted) {
                const QVariant v = packedValue(all[r], w.first);
                if (v.isNull()) {
                    complete = false;
                    break;
                }
                if (v.typeId() == QMetaType::QString) rowKey += *static_cast<const QString*>(v.constData());
                else rowKey += matchKey(v);
                rowKey += QChar(0x1f);
            }
            if (complete) index[rowKey] << r;
        }
        indexIt = entry.index.insert(keyColumns, index);
    }
    // QHash::value gives an empty list for a key with no rows, so an unmatched restriction yields
    // an empty Recordset.
    return std::make_shared<Recordset>(def.names, def.types, entry.rows, indexIt->value(key));
}

}  // namespace platform::ado::schema
