#include "migration/ColumnLists.h"

#include <algorithm>

namespace ddl {

namespace {

// Where the item that starts at 'from' ends: at the next comma outside parentheses,
// brackets and quotes, or at the end of the list.
qsizetype ItemEnd(const QString& list, qsizetype from) {
    int depth = 0;
    QChar quote;
    for (qsizetype i = from; i < list.size(); ++i) {
        const QChar c = list[i];
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();  // a doubled quote closes and opens again
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')) quote = c;
        else if (c == QLatin1Char('(') || c == QLatin1Char('[')) ++depth;
        else if ((c == QLatin1Char(')') || c == QLatin1Char(']')) && depth > 0) --depth;
        else if (c == QLatin1Char(',') && depth == 0) return i;
    }
    return list.size();
}

// The column among 'names' that 'text' names exactly, else without regard to case; ""
// when none does.
QString NamedColumn(const QStringList& names, const QString& text) {
    for (const QString& name : names)
        if (name == text) return name;
    for (const QString& name : names)
        if (name.compare(text, Qt::CaseInsensitive) == 0) return name;
    return QString();
}

}  // namespace

QList<ListItem> SplitColumnList(const QString& list, const QStringList& columns) {
    QList<ListItem> out;
    QStringList names;
    for (const QString& name : columns)
        if (!name.isEmpty()) names << name;
    if (names.isEmpty()) {
        for (qsizetype p = 0; p < list.size();) {
            const qsizetype end = ItemEnd(list, p);
            const QString item = list.mid(p, end - p).trimmed();
            if (!item.isEmpty()) out.append({item, item.contains(QLatin1Char('('))});
            p = end + 1;
        }
        return out;
    }
    // Longest first, so that of two readings that cost the same the longer name wins.
    std::stable_sort(names.begin(), names.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });

    // The cheapest reading of the list from each place an item can start (the list's
    // start and each place after a comma) to its end: a name as it stands costs
    // nothing, a name found otherwise little, an expression much.
    constexpr qint64 kLoose = 1, kExpression = qint64(1) << 20;
    struct Reading {
        qint64 cost = -1;  // -1: not worked out (no item starts here)
        qsizetype next = 0;
        ListItem item;
        bool empty = false;  // nothing between two commas
    };
    const qsizetype n = list.size();
    QList<Reading> best(n + 1);
    best[n].cost = 0;
    for (qsizetype p = n - 1; p >= 0; --p) {
        if (p > 0 && list[p - 1] != QLatin1Char(',')) continue;
        Reading here;
        // An item from p to 'end', which is the list's end or a comma.
        const auto consider = [&](qsizetype end, qint64 cost, const ListItem& item, bool empty) {
            const qsizetype next = end < n ? end + 1 : n;
            const qint64 total = cost + best[next].cost;
            if (here.cost < 0 || total < here.cost) here = {total, next, item, empty};
        };
        const QStringView rest = QStringView(list).mid(p);
        for (const Qt::CaseSensitivity sensitivity : {Qt::CaseSensitive, Qt::CaseInsensitive})
            for (const QString& name : names) {
                const qsizetype end = p + name.size();
                if ((end == n || (end < n && list[end] == QLatin1Char(','))) && rest.startsWith(name, sensitivity))
                    consider(end, sensitivity == Qt::CaseSensitive ? 0 : kLoose, {name, false}, false);
            }
        const qsizetype end = ItemEnd(list, p);
        const QString item = list.mid(p, end - p).trimmed();
        const QString column = NamedColumn(names, item);
        if (item.isEmpty()) consider(end, 0, {}, true);
        else if (!column.isEmpty()) consider(end, kLoose, {column, false}, false);
        else consider(end, kExpression, {item, true}, false);
        best[p] = here;
    }
    for (qsizetype p = 0; p < n; p = best[p].next)
        if (!best[p].empty) out.append(best[p].item);
    return out;
}

}  // namespace ddl
