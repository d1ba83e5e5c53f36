/*
 * Answers tree-document questions and reads RHXPath level codes for the bGlobal routines. The
 * document routines run inside TrapValue, each with a name and a fallback value, while the
 * level-code readers throw a type mismatch themselves. All level-code readers split a code through
 * separatorOf, so they agree on where level ends and position begins.
 */
#include "core/TreeSearch.h"

#include "core/bGlobal.h"
#include "core/cXML.h"
#include "platform/Error.h"

#include <QRegularExpression>
#include <cmath>

namespace bGlobal {

namespace {

// Thrown by every level-code reader for a text it cannot read as a number.
[[noreturn]] void typeMismatch() { throw platform::RuntimeError(platform::err::TypeMismatch, QStringLiteral("Type mismatch")); }

// The separator of a level code: gDecimalSymbol, else "." or "," (a code written
// under another locale). Position -1 when the code has none.
struct Separator {
    qsizetype at = -1;
    qsizetype size = 0;
};
// gDecimalSymbol is tried first, then ".", then ","; with the symbol "." the code "12,3" still
// splits at 2, and "1,2.3" splits at the dot.
Separator separatorOf(const QString& code) {
    if (!gDecimalSymbol.isEmpty()) {
        const qsizetype at = code.indexOf(gDecimalSymbol);
        if (at >= 0) return {at, gDecimalSymbol.size()};
    }
    const qsizetype dot = code.indexOf(QLatin1Char('.'));
    const qsizetype at = dot >= 0 ? dot : code.indexOf(QLatin1Char(','));
    return at >= 0 ? Separator{at, 1} : Separator{};
}

// False for an empty view, so "2." or ".5" is no level code.
bool isDigits(QStringView s) {
    if (s.isEmpty()) return false;
    for (QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

// Digits too many for an int fail here too and become a type mismatch.
int toInt(QStringView digits) {
    bool ok = false;
    const int v = digits.toInt(&ok);
    if (!ok) typeMismatch();
    return v;
}

}  // namespace

// gTableIndex goes into the path as it stands: with 2, level 5 gives "/DATABASE/TABLE[2]/INDEX".
// Only level 3 has no leading slash.
QString GetXPath(qint16 level) {
    return TrapValue(QStringLiteral("bGlobal.GetXPath"), [&] {
        const QString table = QStringLiteral("/DATABASE/TABLE[") + QString::number(gTableIndex) + QLatin1Char(']');
        switch (level) {
        case 3: return QStringLiteral("DATABASE");
        case 4: return QStringLiteral("/DATABASE/TABLE");
        case 5: return table + QStringLiteral("/INDEX");
        case 6: return table + QStringLiteral("/TRIGGER");
        case 7: return table + QStringLiteral("/FOREIGNKEY");
        case 8: return QStringLiteral("/DATABASE/VIEW");
        case 9: return QStringLiteral("/DATABASE/STOREDPROCEDURE");
        default: return QString();
        }
    }, QString());
}

int SearchInLHXML(const QString& name) {
    return TrapValue(QStringLiteral("SearchInLHXML"), [&]() -> int {
        // Without a document or root element the count is 0 and nothing is searched.
        if (!oLHXML || !oLHXML->HasDocument() || !oLHXML->DocumentElement()) return 0;
        int count = 0;
        for (const XmlNode& c : oLHXML->GetNodes(QStringLiteral("DATABASESTRUCTURES/DATABASEGROUP/DATABASECONNECTION"))) {
            if (!c.hasAttribute(QStringLiteral("Key"))) continue;
            const QString key = c.attribute(QStringLiteral("Key"));
            // Key "Prod|east" is compared as "Prod"; a Key without "|" is compared whole.
            const qsizetype bar = key.indexOf(QLatin1Char('|'));
            const QString part = bar < 0 ? key : key.left(bar);
            if (part.compare(name, Qt::CaseInsensitive) == 0) ++count;
        }
        return count;
    }, 0);
}

int Occurs(QString& text, const QString& pattern, int start) {
    return TrapValue(QStringLiteral("bGlobal.Occurs"), [&]() -> int {
        // Checked before start, so an empty text gives -1 even for a negative start.
        if (text.isEmpty()) return -1;
        if (start != 0) {
            if (start < 0) throw platform::RuntimeError(platform::err::InvalidArgument, QStringLiteral("Invalid procedure call or argument"));
            // start 3 on "abcdef" leaves "cdef"; start 1 keeps the whole text.
            text = text.mid(start - 1);
        }
        const QRegularExpression re(pattern, QRegularExpression::CaseInsensitiveOption);
        if (!re.isValid())
            throw platform::RuntimeError(5017, QStringLiteral("Syntax error in regular expression: ") + re.errorString());
        int count = 0;
        auto it = re.globalMatch(text);
        while (it.hasNext()) {
            it.next();
            ++count;
        }
        return count;
    }, 0);
}

int CountShownName(const QString& shownNames, const QString& name) {
    const QString token = QLatin1Char('<') + name + QLatin1Char('>');
    int count = 0;
    // Each search resumes after the whole token, so matches never overlap.
    for (qsizetype at = shownNames.indexOf(token, 0, Qt::CaseInsensitive); at >= 0;
         at = shownNames.indexOf(token, at + token.size(), Qt::CaseInsensitive))
        ++count;
    return count;
}

bool IsLevelCode(const QString& rhxpath) {
    const Separator sep = separatorOf(rhxpath);
    // Without a separator the whole text must be digits; "1.2.3" fails because "2.3" is not all
    // digits.
    if (sep.at < 0) return isDigits(rhxpath);
    return isDigits(QStringView(rhxpath).left(sep.at)) && isDigits(QStringView(rhxpath).mid(sep.at + sep.size));
}

int LevelCodeValue(const QString& rhxpath) {
    if (!IsLevelCode(rhxpath)) typeMismatch();
    const Separator sep = separatorOf(rhxpath);
    if (sep.at < 0) return toInt(rhxpath);
    const QString number = rhxpath.left(sep.at) + QLatin1Char('.') + rhxpath.mid(sep.at + sep.size);
    // Taken as a decimal number is: halves go to the even neighbour.
    return int(std::nearbyint(number.toDouble()));
}

int LevelOf(const QString& rhxpath) {
    const Separator sep = separatorOf(rhxpath);
    // No IsLevelCode check here: "2x.1" or "x" reach toInt and throw the type mismatch.
    return toInt(sep.at < 0 ? QStringView(rhxpath) : QStringView(rhxpath).left(sep.at));
}

int PositionOf(const QString& rhxpath) {
    const Separator sep = separatorOf(rhxpath);
    // "2.15" gives 15; "7" gives 7.
    return toInt(sep.at < 0 ? QStringView(rhxpath) : QStringView(rhxpath).mid(sep.at + sep.size));
}

}  // namespace bGlobal
