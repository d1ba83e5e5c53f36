#include "explorer/QueryResultModel.h"

#include <QDateTime>
#include <QStringEncoder>

#include <algorithm>
#include <cstring>

namespace {

// Writes 'value' as 'width' decimal digits at 'p'; returns the end.
char* digits(char* p, int value, int width) {
    for (int i = width - 1; i >= 0; --i) {
        p[i] = char('0' + value % 10);
        value /= 10;
    }
    return p + width;
}

char* isoDate(char* p, const QDate& date) {
    p = digits(p, date.year(), 4);
    *p++ = '-';
    p = digits(p, date.month(), 2);
    *p++ = '-';
    return digits(p, date.day(), 2);
}

char* isoTime(char* p, const QTime& time) {
    p = digits(p, time.hour(), 2);
    *p++ = ':';
    p = digits(p, time.minute(), 2);
    *p++ = ':';
    p = digits(p, time.second(), 2);
    *p++ = '.';
    return digits(p, time.msec(), 3);
}

bool isoYear(const QDate& date) { return date.isValid() && date.year() >= 0 && date.year() <= 9999; }

// The text QVariant::toString gives a date, a time or a date and time in local time
// (ISO 8601: "2020-01-01T00:00:01.000"), written at 'out' (room for 23 bytes) without
// the printf that QDate and QTime format with; the end, or nullptr for any other value
// and for one those functions write otherwise (a year outside 0-9999, an offset).
char* isoText(const QVariant& value, char* out) {
    switch (value.typeId()) {
    case QMetaType::QDate: {
        const QDate date = value.toDate();
        return isoYear(date) ? isoDate(out, date) : nullptr;
    }
    case QMetaType::QTime: {
        const QTime time = value.toTime();
        return time.isValid() ? isoTime(out, time) : nullptr;
    }
    case QMetaType::QDateTime: {
        const QDateTime stamp = value.toDateTime();
        if (stamp.timeSpec() != Qt::LocalTime || !stamp.isValid()) return nullptr;
        const QDate date = stamp.date();
        if (!isoYear(date)) return nullptr;
        char* p = isoDate(out, date);
        *p++ = 'T';
        return isoTime(p, stamp.time());
    }
    default:
        return nullptr;
    }
}

}  // namespace

PackedRows PackRows(const QList<QVariantList>& rows) {
    PackedRows packed;
    packed.starts.reserve(rows.size());
    // Each value's UTF-8 text goes straight into the buffer, behind its length.
    QStringEncoder utf8(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    const auto append = [&](const qint32 length, const char* text) {
        packed.data.append(reinterpret_cast<const char*>(&length), sizeof length);
        if (length > 0) packed.data.append(text, length);
    };
    for (const QVariantList& row : rows) {
        packed.starts << packed.data.size();
        for (const QVariant& value : row) {
            if (value.isNull()) {
                append(-1, nullptr);
                continue;
            }
            char iso[32];
            if (const char* end = isoText(value, iso)) {
                append(qint32(end - iso), iso);
                continue;
            }
            const QString text = value.toString();
            const qsizetype at = packed.data.size();
            packed.data.resize(at + qsizetype(sizeof(qint32)) + utf8.requiredSpace(text.size()));
            char* start = packed.data.data() + at + sizeof(qint32);
            qint32 length = qint32(utf8.appendToBuffer(start, text) - start);
            if (utf8.hasError()) {
                // A lone surrogate: written as toUtf8 writes it.
                utf8.resetState();
                const QByteArray bytes = text.toUtf8();
                memcpy(start, bytes.constData(), size_t(bytes.size()));
                length = qint32(bytes.size());
            }
            memcpy(packed.data.data() + at, &length, sizeof length);
            packed.data.resize(at + qsizetype(sizeof(qint32)) + length);
        }
        // The first row tells about how much the batch needs: one block, not a
        // growing one copied again and again.
        if (packed.starts.size() == 1) packed.data.reserve(packed.data.size() * rows.size() * 5 / 4);
    }
    packed.data.squeeze();
    return packed;
}

QueryResultModel::QueryResultModel(QStringList names, QObject* parent)
    : QAbstractTableModel(parent), m_names(std::move(names)) {}

void QueryResultModel::AppendRows(PackedRows rows) {
    if (rows.size() == 0) return;
    m_firstRow << m_total;
    m_total += rows.size();
    m_batches << std::move(rows);
    // The first rows show at once; the rest when the view asks for them.
    if (m_shown < kBatch) fetchMore(QModelIndex());
}

QVariantList QueryResultModel::Row(int r) const {
    QVariantList values;
    if (r < 0 || r >= m_total) return values;
    const auto it = std::upper_bound(m_firstRow.cbegin(), m_firstRow.cend(), r);
    const qsizetype b = (it - m_firstRow.cbegin()) - 1;
    const PackedRows& batch = m_batches.at(b);
    const int i = r - m_firstRow.at(b);
    const char* p = batch.data.constData() + batch.starts.at(i);
    values.reserve(m_names.size());
    for (qsizetype c = 0; c < m_names.size(); ++c) {
        qint32 length = 0;
        memcpy(&length, p, sizeof length);
        p += sizeof length;
        if (length < 0) {
            values << QVariant();
        } else {
            values << QString::fromUtf8(p, length);
            p += length;
        }
    }
    return values;
}

int QueryResultModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_shown; }

int QueryResultModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_names.size()); }

QVariant QueryResultModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_shown || (role != Qt::DisplayRole && role != Qt::ToolTipRole)) return {};
    return Row(index.row()).value(index.column());
}

QVariant QueryResultModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Vertical) return section + 1;
    return m_names.value(section);
}

bool QueryResultModel::canFetchMore(const QModelIndex& parent) const { return !parent.isValid() && m_shown < m_total; }

void QueryResultModel::fetchMore(const QModelIndex& parent) {
    if (parent.isValid()) return;
    const int more = qMin(kBatch, m_total - m_shown);
    if (more <= 0) return;
    beginInsertRows(QModelIndex(), m_shown, m_shown + more - 1);
    m_shown += more;
    endInsertRows();
}
