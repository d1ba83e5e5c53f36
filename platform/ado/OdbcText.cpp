#include "platform/ado/OdbcText.h"

namespace platform::ado::odbc {

QList<QPair<QString, QString>> attributes(const QString& connectionString) {
    QList<QPair<QString, QString>> list;
    const QString& t = connectionString;
    qsizetype i = 0;
    while (i < t.size()) {
        const qsizetype eq = t.indexOf(QLatin1Char('='), i);
        const qsizetype semi = t.indexOf(QLatin1Char(';'), i);
        if (eq < 0 || (semi >= 0 && semi < eq)) {
            if (semi < 0) break;
            i = semi + 1;
            continue;
        }
        const QString key = t.mid(i, eq - i).trimmed();
        i = eq + 1;
        while (i < t.size() && t[i] == QLatin1Char(' ')) ++i;
        QString value;
        if (i < t.size() && t[i] == QLatin1Char('{')) {
            // {...}: everything up to the first "}" not doubled, ";" included.
            for (++i; i < t.size(); ++i) {
                if (t[i] == QLatin1Char('}')) {
                    if (i + 1 < t.size() && t[i + 1] == QLatin1Char('}')) {
                        value += QLatin1Char('}');
                        ++i;
                        continue;
                    }
                    ++i;
                    break;
                }
                value += t[i];
            }
            const qsizetype next = t.indexOf(QLatin1Char(';'), i);
            i = next < 0 ? t.size() : next + 1;
        } else {
            const qsizetype next = t.indexOf(QLatin1Char(';'), i);
            value = t.mid(i, (next < 0 ? t.size() : next) - i).trimmed();
            i = next < 0 ? t.size() : next + 1;
        }
        if (!key.isEmpty()) list.append({key, value});
    }
    return list;
}

QString attribute(const QString& connectionString, const char* key, bool* found) {
    for (const auto& [k, v] : attributes(connectionString))
        if (k.compare(QLatin1String(key), Qt::CaseInsensitive) == 0) {
            if (found) *found = true;
            return v;
        }
    if (found) *found = false;
    return QString();
}

}  // namespace platform::ado::odbc
