/*
 * Runs SQL through unixODBC and turns what the driver returns into Qt values. For each driver it
 * uses either the wide (W) or the narrow entry points: driverHasWideCalls probes the driver's
 * library, and connect stores that choice with the connection handle. Every statement call,
 * diagnostic read and text conversion then follows the choice. run and catalogue allocate a
 * Statement and register it as running, so cancel can reach it from another thread under the
 * connection's mutex. readResult then describes the columns and fetches rows, converting each
 * value with readValue. Errors are thrown as Failure, carrying every diagnostic record read from
 * the handle.
 */
#include "platform/ado/Odbc.h"

#include "platform/ado/Ado.h"

#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QTime>

#include <dlfcn.h>
#include <odbcinst.h>

#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace platform::ado::odbc {

namespace {

// Returns a pointer into the QString's own UTF-16 storage, so it is valid only while 'text' lives
// unchanged; the const_cast is there because the ODBC parameters are not const.
SQLWCHAR* wideText(const QString& text) {
    // Reading QString's UTF-16 units as SQLWCHAR only holds for 2-byte SQLWCHAR; a 4-byte build
    // stops compiling here.
    static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "unixODBC must use 2-byte SQLWCHAR");
    return reinterpret_cast<SQLWCHAR*>(const_cast<char16_t*>(reinterpret_cast<const char16_t*>(text.utf16())));
}

// Text the driver wrote: UTF-16 from the wide calls, UTF-8 from the narrow ones;
// 'length' in characters of the type.
QString fromWide(const SQLWCHAR* text, qsizetype length) {
    // Negative lengths, such as SQL_NULL_DATA or SQL_NO_TOTAL, clamp to an empty string.
    return QString(reinterpret_cast<const QChar*>(text), qMax<qsizetype>(0, length));
}

QString fromNarrow(const SQLCHAR* text, qsizetype length) {
    return QString::fromUtf8(reinterpret_cast<const char*>(text), qMax<qsizetype>(0, length));
}

// These overloads let the templates below choose the decoding from their buffer's character type.
QString fromDriver(const SQLWCHAR* text, qsizetype length) { return fromWide(text, length); }
QString fromDriver(const SQLCHAR* text, qsizetype length) { return fromNarrow(text, length); }

// The text 'call' writes into a buffer; it is given the buffer, the buffer's size in
// bytes and where to put the length it wrote, in bytes. UTF-16 when 'wide', UTF-8
// otherwise; a null string when the call fails.
QString bufferText(bool wide, const std::function<SQLRETURN(SQLPOINTER, SQLSMALLINT, SQLSMALLINT*)>& call) {
    // 512 SQLWCHARs are 1024 bytes; narrow calls use the same bytes as a char buffer.
    SQLWCHAR buffer[512] = {};
    SQLSMALLINT length = 0;
    // A truncated result (SQL_SUCCESS_WITH_INFO) still counts as success, and the reported length
    // may then exceed the buffer, hence the clamps below.
    if (!SQL_SUCCEEDED(call(buffer, SQLSMALLINT(sizeof buffer), &length))) return QString();
    if (wide)
        return fromWide(buffer, qMin<qsizetype>(length / qsizetype(sizeof(SQLWCHAR)), qsizetype(sizeof buffer / sizeof(SQLWCHAR)) - 1));
    // Narrow text is clamped to 1023 bytes for the same reason.
    return fromNarrow(reinterpret_cast<const SQLCHAR*>(buffer), qMin<qsizetype>(length, qsizetype(sizeof buffer) - 1));
}

// Hands a statement text to SQLExecDirect or SQLPrepare (the wide or the narrow form).
SQLRETURN withStatementText(SQLHSTMT stmt, const QString& sql, bool wide, SQLRETURN (*wideCall)(SQLHSTMT, SQLWCHAR*, SQLINTEGER),
                            SQLRETURN (*narrowCall)(SQLHSTMT, SQLCHAR*, SQLINTEGER)) {
    if (wide) {
        // wideText points into this local copy, which lives through the call; the length is given
        // in UTF-16 units, so no terminator is needed.
        const QString text = sql;
        return wideCall(stmt, wideText(text), SQLINTEGER(text.size()));
    }
    // Passes the UTF-8 byte count as the length, so no terminator is needed.
    QByteArray text = sql.toUtf8();
    return narrowCall(stmt, reinterpret_cast<SQLCHAR*>(text.data()), SQLINTEGER(text.size()));
}

// A statement handle for one call; freed when it goes out of scope.
class Statement {
public:
    // Throws with the connection's diagnostics, because no statement handle exists yet to read
    // them from.
    Statement(SQLHDBC dbc, bool wide) : m_wide(wide) {
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &m_stmt)))
            throw Failure{diagnostics(SQL_HANDLE_DBC, dbc, wide), QStringLiteral("allocating a statement")};
    }
    ~Statement() {
        if (m_stmt) {
            // SQL_CLOSE drops any pending results before the handle is freed; this also runs while
            // a Failure unwinds, so each path out of a call frees its statement.
            SQLFreeStmt(m_stmt, SQL_CLOSE);
            SQLFreeHandle(SQL_HANDLE_STMT, m_stmt);
        }
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    SQLHSTMT get() const { return m_stmt; }
    bool wide() const { return m_wide; }
    // Reads the statement's diagnostics before the throw, since the destructor frees the handle
    // they live on.
    [[noreturn]] void fail(const QString& context) const {
        throw Failure{diagnostics(SQL_HANDLE_STMT, m_stmt, m_wide), context};
    }

private:
    SQLHSTMT m_stmt = nullptr;
    bool m_wide;
};

}  // namespace

// Marks a statement as the one a connection is running while it lives.
class RunningStatement {
public:
    // Sets m_running under the same mutex cancel takes, so cancel sees either this handle or null.
    RunningStatement(Connection& c, SQLHSTMT stmt) : m_c(c) {
        std::lock_guard<std::mutex> lock(m_c.m_runningMutex);
        m_c.m_running = stmt;
    }
    // Clearing under the lock means that, once this returns, cancel can no longer pick up the
    // handle.
    ~RunningStatement() {
        std::lock_guard<std::mutex> lock(m_c.m_runningMutex);
        m_c.m_running = nullptr;
    }
    RunningStatement(const RunningStatement&) = delete;
    RunningStatement& operator=(const RunningStatement&) = delete;

private:
    Connection& m_c;
};

namespace {

// Used by the free functions below, which have only the raw statement handle.
[[noreturn]] void failOn(SQLHSTMT stmt, const char* context, bool wide) {
    throw Failure{diagnostics(SQL_HANDLE_STMT, stmt, wide), QString::fromLatin1(context)};
}

// Reads a value of any length in pieces as C type 'cType', appending it to 'bytes';
// false for NULL. Each text piece ends in a terminator of 'terminator' bytes that is
// not part of the value.
bool readPieces(SQLHSTMT stmt, SQLUSMALLINT column, SQLSMALLINT cType, SQLLEN terminator, bool wide, QByteArray& bytes) {
    // Aligned for SQLWCHAR so that wide pieces can be read as UTF-16 in place.
    alignas(SQLWCHAR) char buffer[8192];
    // Bytes of value a full piece holds without its terminator: 8190 wide, 8191 narrow, 8192
    // binary.
    const SQLLEN capacity = SQLLEN(sizeof buffer) - terminator;
    for (;;) {
        SQLLEN indicator = 0;
        const SQLRETURN rc = SQLGetData(stmt, column, cType, buffer, sizeof buffer, &indicator);
        // SQL_NO_DATA means the previous piece was the last one.
        if (rc == SQL_NO_DATA) break;
        if (!SQL_SUCCEEDED(rc)) failOn(stmt, "reading a value", wide);
        if (indicator == SQL_NULL_DATA) return false;
        // Worked example, a narrow value with 20000 bytes left: 8191 bytes are appended, then
        // 8191, then 3618, which fits, and the loop stops.
        const bool partial = indicator == SQL_NO_TOTAL || indicator > capacity;
        bytes.append(buffer, partial ? capacity : indicator);
        if (!partial) break;
    }
    return true;
}

// Reads a text value. A null QVariant for NULL; an empty, non-null QString for an
// empty value. A narrow piece may end inside a UTF-8 character, so the bytes are
// decoded once at the end. A value that fits the first piece (nearly every catalogue
// value) is decoded straight from the stack, with the text's one allocation.
QVariant readText(SQLHSTMT stmt, SQLUSMALLINT column, bool wide) {
    const SQLSMALLINT cType = wide ? SQL_C_WCHAR : SQL_C_CHAR;
    const SQLLEN terminator = wide ? SQLLEN(sizeof(SQLWCHAR)) : 1;
    // One 512-byte piece on the stack, which covers short values without any heap buffer.
    alignas(SQLWCHAR) char first[512];
    SQLLEN indicator = 0;
    const SQLRETURN rc = SQLGetData(stmt, column, cType, first, sizeof first, &indicator);
    // SQL_NO_DATA means the column was already read on this row; the result is an empty string,
    // not NULL.
    if (rc == SQL_NO_DATA) return QString(QLatin1String(""));
    if (!SQL_SUCCEEDED(rc)) failOn(stmt, "reading a value", wide);
    if (indicator == SQL_NULL_DATA) return QVariant();
    const SQLLEN capacity = SQLLEN(sizeof first) - terminator;
    // A value fits when the driver knows its size and it is at most 511 bytes narrow or 510 bytes
    // wide; for example, 300 wide bytes decode to 150 characters.
    if (indicator != SQL_NO_TOTAL && indicator >= 0 && indicator <= capacity) {
        // QString(QLatin1String("")) is empty but not null, which keeps an empty value apart from
        // the NULL QVariant.
        if (indicator == 0) return QString(QLatin1String(""));
        return wide ? fromWide(reinterpret_cast<const SQLWCHAR*>(first), qsizetype(indicator) / qsizetype(sizeof(SQLWCHAR)))
                    : QString::fromUtf8(first, qsizetype(indicator));
    }
    // Longer: the first piece, then the rest in pieces.
    QByteArray bytes(first, capacity);
    // Later SQLGetData calls continue where the first one stopped.
    if (!readPieces(stmt, column, cType, terminator, wide, bytes)) return QVariant();
    QString text = wide ? fromWide(reinterpret_cast<const SQLWCHAR*>(bytes.constData()), bytes.size() / qsizetype(sizeof(SQLWCHAR)))
                        : QString::fromUtf8(bytes);
    // Decoding may yield a null QString; it is replaced so that the value still reads as non-NULL.
    if (text.isNull()) text = QLatin1String("");
    return text;
}

// Binary data has no terminator, so readPieces uses full 8192-byte pieces.
QVariant readBinary(SQLHSTMT stmt, SQLUSMALLINT column, bool wide) {
    QByteArray data(0, '\0');
    if (!readPieces(stmt, column, SQL_C_BINARY, 0, wide, data)) return QVariant();
    return data;
}

// Reads a fixed-size value as C type 'cType' into a T and makes its QVariant with
// 'make'; nothing when the driver could not convert it (the caller falls back to
// text), a thrown Failure for any other error.
template <typename T, typename Make>
std::optional<QVariant> readFixed(SQLHSTMT stmt, SQLUSMALLINT column, SQLSMALLINT cType, bool wide, Make make) {
    // Zero-initialised, so a short write by the driver leaves no stray bytes.
    T value{};
    SQLLEN indicator = 0;
    const SQLRETURN rc = SQLGetData(stmt, column, cType, &value, sizeof value, &indicator);
    if (!SQL_SUCCEEDED(rc)) {
        // Diagnostics are read at once, before another call on the statement replaces them.
        const auto diags = diagnostics(SQL_HANDLE_STMT, stmt, wide);
        // 07006 restricted data type, 22xxx conversion errors: read it as text instead.
        if (!diags.isEmpty() && (diags.first().state == QLatin1String("07006") || diags.first().state.startsWith(QLatin1String("22"))))
            return std::nullopt;
        throw Failure{diags, QStringLiteral("reading a value")};
    }
    // The NULL check comes only after success, since the indicator is meaningful only then.
    if (indicator == SQL_NULL_DATA) return QVariant();
    return QVariant(make(value));
}

// Chooses a C type from the column's SQL type; for example, an unsigned INTEGER holding 4000000000
// does not fit SQLINTEGER and is read as SQLBIGINT into a qint64.
QVariant readValue(SQLHSTMT stmt, SQLUSMALLINT column, int sqlType, bool isUnsigned, bool wide) {
    const auto asInt = [](SQLINTEGER v) { return int(v); };
    const auto asInt64 = [](SQLBIGINT v) { return qint64(v); };
    const auto asDate = [](const auto& v) { return QDate(v.year, v.month, v.day); };
    std::optional<QVariant> value;
    switch (sqlType) {
    case SQL_BIT:
        // SQL_C_BIT fills one byte, and any non-zero value becomes true.
        value = readFixed<unsigned char>(stmt, column, SQL_C_BIT, wide, [](unsigned char v) { return v != 0; });
        break;
    case SQL_TINYINT: case SQL_SMALLINT:
        // TINYINT and SMALLINT widen to 32 bits, so unsigned 255 or 65535 fit without checking the
        // unsigned flag.
        value = readFixed<SQLINTEGER>(stmt, column, SQL_C_SLONG, wide, asInt);
        break;
    case SQL_INTEGER:
        value = isUnsigned ? readFixed<SQLBIGINT>(stmt, column, SQL_C_SBIGINT, wide, asInt64)
                           : readFixed<SQLINTEGER>(stmt, column, SQL_C_SLONG, wide, asInt);
        break;
    case SQL_BIGINT:
        // Unsigned BIGINT goes into quint64, keeping values above 2^63-1.
        value = isUnsigned ? readFixed<SQLUBIGINT>(stmt, column, SQL_C_UBIGINT, wide, [](SQLUBIGINT v) { return quint64(v); })
                           : readFixed<SQLBIGINT>(stmt, column, SQL_C_SBIGINT, wide, asInt64);
        break;
    case SQL_REAL: case SQL_FLOAT: case SQL_DOUBLE:
        // REAL is read as double too, so a QVariant float never appears.
        value = readFixed<double>(stmt, column, SQL_C_DOUBLE, wide, [](double v) { return v; });
        break;
    case SQL_TYPE_DATE: case SQL_DATE:
        value = readFixed<SQL_DATE_STRUCT>(stmt, column, SQL_C_TYPE_DATE, wide, asDate);
        break;
    case SQL_TYPE_TIME: case SQL_TIME:
        value = readFixed<SQL_TIME_STRUCT>(stmt, column, SQL_C_TYPE_TIME, wide,
                                           [](const SQL_TIME_STRUCT& v) { return QTime(v.hour, v.minute, v.second); });
        break;
    case SQL_TYPE_TIMESTAMP: case SQL_TIMESTAMP:
        value = readFixed<SQL_TIMESTAMP_STRUCT>(stmt, column, SQL_C_TYPE_TIMESTAMP, wide, [&](const SQL_TIMESTAMP_STRUCT& v) {
            // The fraction is in nanoseconds; dividing by 1000000 gives milliseconds, so 123456789
            // becomes 123 ms and the finer digits are dropped.
            return QDateTime(asDate(v), QTime(v.hour, v.minute, v.second, int(v.fraction / 1000000)));
        });
        break;
    case SQL_BINARY: case SQL_VARBINARY: case SQL_LONGVARBINARY:
        // Returns directly: binary data has no text fallback.
        return readBinary(stmt, column, wide);
    default:
        break;
    }
    // Numerics and decimals keep every digit as text; anything else, and a value the
    // driver could not convert, is read as text.
    return value ? *value : readText(stmt, column, wide);
}

// The parts of SQLDescribeCol that readResult uses: the name and the SQL data type.
struct ColumnInfo {
    QString name;
    SQLSMALLINT type = 0;
};

// SQLDescribeColW or SQLDescribeCol; Char is the character type of its name buffer.
template <typename Char>
using DescribeCol = SQLRETURN (*)(SQLHSTMT, SQLUSMALLINT, Char*, SQLSMALLINT, SQLSMALLINT*, SQLSMALLINT*, SQLULEN*,
                                  SQLSMALLINT*, SQLSMALLINT*);

template <typename Char>
ColumnInfo describeColumnWith(DescribeCol<Char> describe, SQLHSTMT stmt, SQLUSMALLINT column, bool wide) {
    ColumnInfo info;
    SQLSMALLINT nameLength = 0, digits = 0, nullable = 0;
    SQLULEN size = 0;
    // 1024 bytes in both forms: 512 SQLWCHARs or 1024 SQLCHARs.
    Char name[1024 / sizeof(Char)];
    const qsizetype capacity = qsizetype(sizeof name / sizeof(Char));
    if (!SQL_SUCCEEDED(describe(stmt, column, name, SQLSMALLINT(capacity), &nameLength, &info.type, &size, &digits, &nullable)))
        failOn(stmt, "describing the result", wide);
    // nameLength counts characters, and a truncated name may report more than fits, hence the
    // clamp to capacity - 1.
    info.name = fromDriver(name, qMin<qsizetype>(nameLength, capacity - 1));
    return info;
}

ColumnInfo describeColumn(SQLHSTMT stmt, SQLUSMALLINT column, bool wide) {
    return wide ? describeColumnWith<SQLWCHAR>(SQLDescribeColW, stmt, column, wide)
                : describeColumnWith<SQLCHAR>(SQLDescribeCol, stmt, column, wide);
}

// Text column attributes go through bufferText; the numeric result pointer is unused here, so it
// is null.
QString columnAttributeText(SQLHSTMT stmt, SQLUSMALLINT column, SQLUSMALLINT field, bool wide) {
    return bufferText(wide, [&](SQLPOINTER buffer, SQLSMALLINT size, SQLSMALLINT* length) {
        return wide ? SQLColAttributeW(stmt, column, field, buffer, size, length, nullptr)
                    : SQLColAttribute(stmt, column, field, buffer, size, length, nullptr);
    });
}

// Reads the first result set that has columns. With a sink, rows go to it in batches
// of at most batchSize as they are fetched and the Result keeps none.
Result readResult(SQLHSTMT stmt, bool wide, int batchSize = 0, const RowSink* sink = nullptr) {
    Result result;
    SQLLEN rowCount = -1;
    // The row count is taken before any SQLMoreResults call, so it is the first result's count;
    // the field is assigned only when the driver reports one.
    if (SQL_SUCCEEDED(SQLRowCount(stmt, &rowCount))) result.rowCount = long(rowCount);

    SQLSMALLINT columns = 0;
    // Skips results without columns, such as row counts of earlier statements in a batch; if none
    // has columns, the Result returns with hasColumns unset.
    for (;;) {
        if (!SQL_SUCCEEDED(SQLNumResultCols(stmt, &columns))) failOn(stmt, "reading the result", wide);
        if (columns > 0) break;
        const SQLRETURN more = SQLMoreResults(stmt);
        if (more == SQL_NO_DATA) return result;
        if (!SQL_SUCCEEDED(more)) failOn(stmt, "reading the result", wide);
    }

    result.hasColumns = true;
    std::vector<bool> isUnsigned(size_t(columns), false);
    for (SQLUSMALLINT c = 1; c <= SQLUSMALLINT(columns); ++c) {
        const ColumnInfo info = describeColumn(stmt, c, wide);
        SQLLEN unsignedFlag = SQL_FALSE;
        // SQL_DESC_UNSIGNED is numeric, so it arrives through the last argument; a failure counts
        // as signed.
        if (!SQL_SUCCEEDED(SQLColAttribute(stmt, c, SQL_DESC_UNSIGNED, nullptr, 0, nullptr, &unsignedFlag)))
            unsignedFlag = SQL_FALSE;
        // Integer-like types only: some drivers call every non-numeric type unsigned.
        const int type = info.type;
        const bool isInteger = type == SQL_TINYINT || type == SQL_SMALLINT || type == SQL_INTEGER || type == SQL_BIGINT;
        isUnsigned[c - 1] = isInteger && unsignedFlag == SQL_TRUE;
        result.names << info.name;
        result.sqlTypes << type;
        result.adoTypes << adoTypeForSqlType(type, isUnsigned[c - 1]);
    }

    // The sink gets an empty first call so it can see the names and types before any row.
    if (sink) (*sink)(result, {});
    for (;;) {
        const SQLRETURN rc = SQLFetch(stmt);
        if (rc == SQL_NO_DATA) break;
        if (!SQL_SUCCEEDED(rc)) failOn(stmt, "fetching a row", wide);
        QVariantList row;
        row.reserve(columns);
        for (SQLUSMALLINT c = 1; c <= SQLUSMALLINT(columns); ++c)
            row << readValue(stmt, c, result.sqlTypes[c - 1], isUnsigned[c - 1], wide);
        result.rows << std::move(row);
        // With batchSize 100 and 250 rows, the sink receives 100, 100 and then 50 at the final
        // flush below; std::exchange leaves result.rows empty each time.
        if (sink && result.rows.size() >= batchSize) (*sink)(result, std::exchange(result.rows, {}));
    }
    if (sink && !result.rows.isEmpty()) (*sink)(result, std::exchange(result.rows, {}));
    // Only the first result set with columns is read; anything after it is discarded when the
    // Statement closes.
    return result;
}

// The value of 'key' in an ODBC connection string, braces removed.
QString keyValue(const QString& connectionString, const char* key) { return attribute(connectionString, key); }

}  // namespace

// Reads 'key' from 'section' of the named ODBC ini file, with an empty default; n is the number of
// bytes copied, and nothing found gives a null QString.
QString profileString(const QString& section, const char* key, const char* file) {
    char buffer[1024] = {};
    const QByteArray s = section.toUtf8();
    const int n = SQLGetPrivateProfileString(s.constData(), key, "", buffer, int(sizeof buffer), file);
    return n > 0 ? QString::fromUtf8(buffer, n).trimmed() : QString();
}

// HY001 is the ODBC 3 memory-allocation state and S1001 its ODBC 2 form; the message text is also
// checked, and for SQLite its native error code.
bool outOfMemory(const Failure& failure, bool sqlite) {
    constexpr long kSqliteNoMemory = 7;  // SQLITE_NOMEM
    for (const Diagnostic& d : failure.diagnostics)
        if (d.state == QLatin1String("HY001") || d.state == QLatin1String("S1001") ||
            d.message.contains(QLatin1String("out of memory"), Qt::CaseInsensitive) || (sqlite && d.native == kSqliteNoMemory))
            return true;
    return false;
}

SQLHENV environment() {
    // Created once, on first use, through thread-safe static initialisation; a failed allocation
    // is cached too, so every later call throws.
    static SQLHENV env = [] {
        SQLHENV handle = nullptr;
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &handle))) return SQLHENV(nullptr);
        // ODBC 3 behaviour is set before any connection is allocated from this environment.
        SQLSetEnvAttr(handle, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        return handle;
    }();
    if (!env) throw Failure{{}, QStringLiteral("creating the ODBC environment")};
    return env;
}

QStringList installedDrivers() {
    QStringList names;
    SQLHENV env = environment();
    static std::mutex mutex;  // SQLDrivers walks a cursor that lives in the environment
    std::lock_guard<std::mutex> lock(mutex);
    // SQL_FETCH_FIRST restarts the enumeration; the loop stops at SQL_NO_DATA or any error and
    // keeps the names it has read so far.
    SQLUSMALLINT direction = SQL_FETCH_FIRST;
    for (;;) {
        SQLCHAR name[512];
        SQLCHAR attributes[2048];
        SQLSMALLINT nameLength = 0, attributesLength = 0;
        const SQLRETURN rc = SQLDrivers(env, direction, name, SQLSMALLINT(sizeof name), &nameLength, attributes,
                                        SQLSMALLINT(sizeof attributes), &attributesLength);
        if (!SQL_SUCCEEDED(rc)) break;
        // A driver name longer than the buffer is cut at 511 bytes.
        names << fromNarrow(name, qMin<qsizetype>(nameLength, qsizetype(sizeof name) - 1));
        direction = SQL_FETCH_NEXT;
    }
    return names;
}

namespace {

// SQLGetDiagRecW or SQLGetDiagRec; Char is the character type of its text buffers.
template <typename Char>
using GetDiagRec = SQLRETURN (*)(SQLSMALLINT, SQLHANDLE, SQLSMALLINT, Char*, SQLINTEGER*, Char*, SQLSMALLINT, SQLSMALLINT*);

// Reads diagnostic record 'record' into 'd'; false when there is no such record.
template <typename Char>
bool readDiagnostic(GetDiagRec<Char> get, SQLSMALLINT handleType, SQLHANDLE handle, SQLSMALLINT record, Diagnostic& d) {
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    Char state[6] = {};
    Char probe[1];
    // Ask for the length first so long messages come back whole.
    SQLRETURN rc = get(handleType, handle, record, state, &native, probe, 0, &length);
    // With a zero-length message buffer, SQL_SUCCESS_WITH_INFO is expected here, so only hard
    // failures end the loop.
    if (rc == SQL_NO_DATA || rc == SQL_ERROR || rc == SQL_INVALID_HANDLE) return false;
    // 'length' counts characters; one more is added for the terminator, so a 300-character message
    // takes 301 elements.
    std::vector<Char> message(size_t(length) + 1, 0);
    rc = get(handleType, handle, record, state, &native, message.data(), SQLSMALLINT(message.size()), &length);
    if (!SQL_SUCCEEDED(rc)) return false;
    // A SQLSTATE is always five characters.
    d.state = fromDriver(state, 5);
    d.message = fromDriver(message.data(), qMin<qsizetype>(length, qsizetype(message.size()) - 1)).trimmed();
    d.native = long(native);
    return true;
}

}  // namespace

// Records are numbered from 1 and read until one is missing; a null handle, such as an environment
// that could not be created, gives an empty list.
QList<Diagnostic> diagnostics(SQLSMALLINT handleType, SQLHANDLE handle, bool wide) {
    QList<Diagnostic> list;
    if (!handle) return list;
    for (SQLSMALLINT record = 1;; ++record) {
        Diagnostic d;
        const bool found = wide ? readDiagnostic<SQLWCHAR>(SQLGetDiagRecW, handleType, handle, record, d)
                                : readDiagnostic<SQLCHAR>(SQLGetDiagRec, handleType, handle, record, d);
        if (!found) break;
        list << d;
    }
    return list;
}

// Maps an ODBC SQL type to the ADO type constant reported for the column; the unsigned flag
// selects the unsigned integer variants.
int adoTypeForSqlType(int sqlType, bool isUnsigned) {
    switch (sqlType) {
    case SQL_CHAR: return adChar;
    case SQL_VARCHAR: return adVarChar;
    case SQL_LONGVARCHAR: return adLongVarChar;
    case SQL_WCHAR: return adWChar;
    case SQL_WVARCHAR: return adVarWChar;
    case SQL_WLONGVARCHAR: return adLongVarWChar;
    // Decimals report adNumeric even though readValue keeps their value as text.
    case SQL_DECIMAL: case SQL_NUMERIC: return adNumeric;
    case SQL_SMALLINT: return isUnsigned ? adUnsignedSmallInt : adSmallInt;
    case SQL_INTEGER: return isUnsigned ? adUnsignedInt : adInteger;
    case SQL_REAL: return adSingle;
    case SQL_FLOAT: case SQL_DOUBLE: return adDouble;
    case SQL_BIT: return adBoolean;
    case SQL_TINYINT: return isUnsigned ? adUnsignedTinyInt : adTinyInt;
    case SQL_BIGINT: return isUnsigned ? adUnsignedBigInt : adBigInt;
    case SQL_BINARY: return adBinary;
    case SQL_VARBINARY: return adVarBinary;
    case SQL_LONGVARBINARY: return adLongVarBinary;
    case SQL_TYPE_DATE: case SQL_DATE: return adDBDate;
    case SQL_TYPE_TIME: case SQL_TIME: return adDBTime;
    case SQL_TYPE_TIMESTAMP: case SQL_TIMESTAMP: return adDBTimeStamp;
    case SQL_GUID: return adGUID;
    default: return adVarWChar;  // read as text
    }
}

// The driver comes from the Driver key, or else from the DSN's entry in odbc.ini; whenever
// something cannot be resolved, the answer is true.
bool driverHasWideCalls(const QString& connectionString) {
    QString driver = keyValue(connectionString, "Driver");
    if (driver.isEmpty()) {
        const QString dsn = keyValue(connectionString, "DSN");
        if (dsn.isEmpty()) return true;
        driver = profileString(dsn, "Driver", "odbc.ini");
        if (driver.isEmpty()) return true;
    }
    // A value containing '/' is used as the library path itself; a name is looked up in
    // odbcinst.ini.
    QString library = driver.contains(QLatin1Char('/')) ? driver : profileString(driver, "Driver", "odbcinst.ini");
    if (library.isEmpty()) return true;

    static std::mutex mutex;
    // Each library string is probed at most once, because lookup, probe and insert all happen
    // under one lock.
    static QHash<QString, bool> known;  // library -> has the wide calls
    std::lock_guard<std::mutex> lock(mutex);
    const auto it = known.constFind(library);
    if (it != known.constEnd()) return it.value();

    // A bare file name is looked for the way the driver manager does: on the library
    // path, then in the "odbc" folder beside the driver manager's own library.
    QStringList candidates{library};
    if (!library.contains(QLatin1Char('/'))) {
        Dl_info self{};
        // dladdr on SQLAllocHandle finds the file of the loaded driver manager library.
        if (dladdr(reinterpret_cast<void*>(&SQLAllocHandle), &self) && self.dli_fname)
            candidates << QFileInfo(QString::fromLocal8Bit(self.dli_fname)).absolutePath() + QStringLiteral("/odbc/") + library;
    }
    // Stays true when no candidate can be loaded.
    bool wide = true;
    for (const QString& candidate : candidates) {
        void* handle = dlopen(candidate.toLocal8Bit().constData(), RTLD_LAZY | RTLD_LOCAL);
        if (!handle) continue;
        // Both wide functions must be exported for the driver to count as wide.
        wide = dlsym(handle, "SQLDriverConnectW") != nullptr && dlsym(handle, "SQLExecDirectW") != nullptr;
        dlclose(handle);
        // The first candidate that loads decides, and later ones are not tried.
        break;
    }
    // The result is cached even when no candidate loaded.
    known.insert(library, wide);
    return wide;
}

// Both encodings are built up front; nullness comes from the QVariant, whose string form is then
// empty.
TextArg::TextArg(const QVariant& value, bool wide)
    : m_null(value.isNull()), m_wide(wide), m_utf16(value.toString()), m_utf8(m_utf16.toUtf8()) {}

// Points into m_utf16, so it stays valid only while this TextArg does.
SQLWCHAR* TextArg::wide() { return m_null ? nullptr : wideText(m_utf16); }

SQLCHAR* TextArg::narrow() { return m_null ? nullptr : reinterpret_cast<SQLCHAR*>(m_utf8.data()); }

SQLSMALLINT TextArg::length() const {
    if (m_null) return 0;
    const qsizetype size = m_wide ? m_utf16.size() : m_utf8.size();
    // A length that does not fit 16 bits is not cut: the text ends in a null character.
    return size > 32767 ? SQLSMALLINT(SQL_NTS) : SQLSMALLINT(size);
}

Connection::~Connection() { close(); }

// Closes any earlier connection first; on failure m_dbc stays null.
void Connection::connect(const QString& connectionString, int loginTimeout) {
    close();
    const bool wide = driverHasWideCalls(connectionString);
    // The length argument is 16 bits wide. A longer string is refused rather than cut
    // (a cut string connects to whatever its first characters name), and drivers do not
    // take it as a null-terminated string either (the PostgreSQL driver crashes on it).
    const qsizetype length = wide ? connectionString.size() : connectionString.toUtf8().size();
    if (length > kMaxConnectionStringLength)
        throw Failure{{}, QStringLiteral("opening a connection string of %1 characters; drivers take at most %2")
                              .arg(length)
                              .arg(kMaxConnectionStringLength)};
    SQLHDBC dbc = nullptr;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, environment(), &dbc)))
        throw Failure{diagnostics(SQL_HANDLE_ENV, environment()), QStringLiteral("allocating a connection")};
    // Only a positive timeout is set, in seconds; otherwise the driver's default applies, and the
    // call's result is not checked.
    if (loginTimeout > 0)
        SQLSetConnectAttr(dbc, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(SQLULEN(loginTimeout)), 0);
    SQLRETURN rc;
    SQLSMALLINT outLength = 0;
    if (wide) {
        // Receives the completed connection string, which is not used afterwards.
        SQLWCHAR out[2048];
        const QString text = connectionString;
        rc = SQLDriverConnectW(dbc, nullptr, wideText(text), SQLSMALLINT(text.size()), out, SQLSMALLINT(sizeof out / sizeof(SQLWCHAR)),
                               &outLength, SQL_DRIVER_NOPROMPT);
    } else {
        SQLCHAR out[4096];
        QByteArray text = connectionString.toUtf8();
        rc = SQLDriverConnect(dbc, nullptr, reinterpret_cast<SQLCHAR*>(text.data()), SQLSMALLINT(text.size()), out,
                              SQLSMALLINT(sizeof out), &outLength, SQL_DRIVER_NOPROMPT);
    }
    // Diagnostics are read from the connection handle before it is freed.
    if (!SQL_SUCCEEDED(rc)) {
        Failure failure{diagnostics(SQL_HANDLE_DBC, dbc, wide), QStringLiteral("connecting")};
        SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        throw failure;
    }
    // The handle and the wide flag are stored only after success.
    m_dbc = dbc;
    m_wide = wide;
}

// Returns at once when not connected, so calling it again is harmless; m_wide is left as it is.
void Connection::close() {
    if (!m_dbc) return;
    SQLDisconnect(m_dbc);
    SQLFreeHandle(SQL_HANDLE_DBC, m_dbc);
    m_dbc = nullptr;
}

Result Connection::execute(const QString& sql, int queryTimeout) { return run(sql, {}, queryTimeout, 0, nullptr); }

Result Connection::execute(const QString& sql, const QVariantList& parameters, int queryTimeout) {
    return run(sql, parameters, queryTimeout, 0, nullptr);
}

Result Connection::executeInBatches(const QString& sql, int queryTimeout, int batchSize, const RowSink& sink) {
    // A batch size of 0 or less becomes 1, so every row still reaches the sink.
    return run(sql, {}, queryTimeout, qMax(1, batchSize), &sink);
}

Result Connection::executeInBatches(const QString& sql, const QVariantList& parameters, int queryTimeout, int batchSize,
                                    const RowSink& sink) {
    return run(sql, parameters, queryTimeout, qMax(1, batchSize), &sink);
}

Result Connection::run(const QString& sql, const QVariantList& parameters, int queryTimeout, int batchSize, const RowSink* sink) {
    Statement stmt(m_dbc, m_wide);
    // Declared after stmt, so it is destroyed first: m_running is cleared before the handle is
    // freed, and cancel cannot reach a freed handle.
    const RunningStatement running(*this, stmt.get());
    // The query timeout is in seconds and is set only when positive.
    if (queryTimeout > 0)
        SQLSetStmtAttr(stmt.get(), SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(SQLULEN(queryTimeout)), 0);
    SQLRETURN rc;
    if (parameters.isEmpty()) {
        rc = withStatementText(stmt.get(), sql, m_wide, SQLExecDirectW, SQLExecDirect);
    } else {
        if (!SQL_SUCCEEDED(withStatementText(stmt.get(), sql, m_wide, SQLPrepareW, SQLPrepare)))
            stmt.fail(QStringLiteral("preparing the statement"));
        // The values and their lengths stay in place until the statement has run.
        std::vector<TextArg> values;
        // SQLBindParameter keeps a pointer to each element, so this vector is sized once and never
        // grows.
        std::vector<SQLLEN> lengths(size_t(parameters.size()));
        // Reserving means emplace_back never reallocates, which would move TextArgs whose buffers
        // are already bound.
        values.reserve(size_t(parameters.size()));
        for (qsizetype i = 0; i < parameters.size(); ++i) {
            TextArg& value = values.emplace_back(parameters[i], m_wide);
            const bool null = parameters[i].isNull();
            // Byte length of the text: "abc" is 6 bytes wide and 3 narrow.
            const SQLLEN bytes = m_wide ? SQLLEN(parameters[i].toString().size() * qsizetype(sizeof(SQLWCHAR)))
                                        : SQLLEN(parameters[i].toString().toUtf8().size());
            lengths[size_t(i)] = null ? SQL_NULL_DATA : bytes;
            // A column size of at least 1: some drivers refuse 0 for an empty text.
            const SQLULEN size = SQLULEN(qMax<SQLLEN>(1, m_wide ? bytes / SQLLEN(sizeof(SQLWCHAR)) : bytes));
            // Every parameter is bound as VARCHAR or WVARCHAR text, whatever the QVariant's type,
            // and the driver converts it.
            const SQLRETURN bound =
                SQLBindParameter(stmt.get(), SQLUSMALLINT(i + 1), SQL_PARAM_INPUT, m_wide ? SQL_C_WCHAR : SQL_C_CHAR,
                                 m_wide ? SQL_WVARCHAR : SQL_VARCHAR, size, 0,
                                 null ? nullptr : (m_wide ? static_cast<SQLPOINTER>(value.wide()) : static_cast<SQLPOINTER>(value.narrow())),
                                 null ? 0 : bytes, &lengths[size_t(i)]);
            if (!SQL_SUCCEEDED(bound)) stmt.fail(QStringLiteral("binding a parameter"));
        }
        rc = SQLExecute(stmt.get());
    }
    // SQL_NO_DATA: a searched UPDATE or DELETE that touched no row.
    if (rc == SQL_NO_DATA) {
        // A Result with rowCount 0 and no columns.
        Result none;
        none.rowCount = 0;
        return none;
    }
    if (!SQL_SUCCEEDED(rc)) stmt.fail(QStringLiteral("running the statement"));
    return readResult(stmt.get(), m_wide, batchSize, sink);
}

// 'start' runs a catalogue function on a fresh statement; SQL_NO_DATA gives an empty Result, and
// otherwise every row is read without a sink.
Result Connection::catalogue(const std::function<SQLRETURN(SQLHSTMT)>& start) {
    Statement stmt(m_dbc, m_wide);
    const RunningStatement running(*this, stmt.get());
    const SQLRETURN rc = start(stmt.get());
    if (rc == SQL_NO_DATA) return Result{};
    if (!SQL_SUCCEEDED(rc)) stmt.fail(QStringLiteral("reading the catalogue"));
    return readResult(stmt.get(), m_wide);
}

// Prepares without executing and asks, for each result column, for its base table and base column
// name; an attribute the driver cannot give comes back as a null string.
QList<QPair<QString, QString>> Connection::baseColumns(const QString& sql) {
    QList<QPair<QString, QString>> list;
    // The statement is not registered as running, so cancel does not reach it.
    Statement stmt(m_dbc, m_wide);
    const SQLRETURN rc = withStatementText(stmt.get(), sql, m_wide, SQLPrepareW, SQLPrepare);
    if (!SQL_SUCCEEDED(rc)) stmt.fail(QStringLiteral("preparing the statement"));
    SQLSMALLINT columns = 0;
    if (!SQL_SUCCEEDED(SQLNumResultCols(stmt.get(), &columns))) stmt.fail(QStringLiteral("describing the result"));
    for (SQLUSMALLINT c = 1; c <= SQLUSMALLINT(columns); ++c)
        list << qMakePair(columnAttributeText(stmt.get(), c, SQL_DESC_BASE_TABLE_NAME, m_wide),
                          columnAttributeText(stmt.get(), c, SQL_DESC_BASE_COLUMN_NAME, m_wide));
    return list;
}

// May be called from another thread; only a statement inside run or catalogue is cancelled.
void Connection::cancel() {
    std::lock_guard<std::mutex> lock(m_runningMutex);
    if (m_running) SQLCancel(m_running);
}

// A null string when there is no connection or the call fails.
QString Connection::infoText(SQLUSMALLINT item) const {
    if (!m_dbc) return QString();
    return bufferText(m_wide, [&](SQLPOINTER buffer, SQLSMALLINT size, SQLSMALLINT* length) {
        return m_wide ? SQLGetInfoW(m_dbc, item, buffer, size, length) : SQLGetInfo(m_dbc, item, buffer, size, length);
    });
}

QString Connection::currentCatalog() const {
    // SQL_CATALOG_NAME is "Y" when the driver supports catalogues; otherwise nothing is queried.
    if (!m_dbc || infoText(SQL_CATALOG_NAME) != QLatin1String("Y")) return QString();
    SQLWCHAR buffer[512] = {};
    SQLINTEGER length = 0;
    // The length arrives in bytes, and the buffer is 1024 bytes.
    const SQLRETURN rc = m_wide ? SQLGetConnectAttrW(m_dbc, SQL_ATTR_CURRENT_CATALOG, buffer, SQLINTEGER(sizeof buffer), &length)
                                : SQLGetConnectAttr(m_dbc, SQL_ATTR_CURRENT_CATALOG, buffer, SQLINTEGER(sizeof buffer), &length);
    if (!SQL_SUCCEEDED(rc) || length <= 0) return QString();
    const QString name =
        m_wide ? fromWide(buffer, qMin<qsizetype>(length / qsizetype(sizeof(SQLWCHAR)), qsizetype(sizeof buffer / sizeof(SQLWCHAR)) - 1))
               : fromNarrow(reinterpret_cast<const SQLCHAR*>(buffer), qMin<qsizetype>(length, qsizetype(sizeof buffer) - 1));
    // An empty name becomes a null QString, as on every other failure path.
    return name.isEmpty() ? QString() : name;
}

// Resolves the connection string's driver the way driverHasWideCalls does, but returns the
// driver's name or path, not its library.
QString driverName(const QString& connectionString) {
    const QString driver = attribute(connectionString, "Driver");
    if (!driver.isEmpty()) return driver;
    const QString dsn = attribute(connectionString, "DSN");
    return dsn.isEmpty() ? QString() : profileString(dsn, "Driver", "odbc.ini");
}

QString quoteValue(const QString& value) {
    // A value passes unchanged unless it contains ';', '{' or '}', or has leading or trailing
    // whitespace.
    if (!value.contains(QLatin1Char(';')) && !value.contains(QLatin1Char('{')) && !value.contains(QLatin1Char('}'))
        && value.trimmed() == value)
        return value;
    QString quoted = value;
    quoted.replace(QLatin1String("}"), QLatin1String("}}"));
    // "a;b}" becomes "{a;b}}}": each '}' is doubled, then the whole value is wrapped in braces.
    return QLatin1Char('{') + quoted + QLatin1Char('}');
}

}  // namespace platform::ado::odbc
