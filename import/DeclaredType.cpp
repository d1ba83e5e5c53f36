/*
 * Chooses how a column type's DDL gives its size, either from an ADO type code or from a
 * catalogue's type name, and writes the name with that size. OfAdoType or OfTypeName picks the
 * Size, and Compose then uses it.
 */
#include "import/DeclaredType.h"

#include "platform/ado/Ado.h"

namespace DeclaredType {

Size OfAdoType(int adoType) {
    using namespace platform::ado;
    switch (adoType) {
    case adChar: case adWChar: case adVarChar: case adVarWChar: case adBinary: case adVarBinary: return Size::Length;
    case adNumeric: case adDecimal: return Size::PrecisionScale;
    default: return Size::None;
    }
}

Size OfTypeName(const QString& name) {
    // simplified() trims and collapses inner runs of blanks, and toLower() ignores case, so
    // "National  CHAR" matches "national char".
    const QString n = name.simplified().toLower();
    for (const char* sized : {"char", "character", "nchar", "national char", "national character", "varchar", "nvarchar",
                              "varchar2", "nvarchar2", "character varying", "char varying", "binary", "varbinary", "raw",
                              "graphic", "vargraphic"})
        if (n == QLatin1String(sized)) return Size::Length;
    // Only whole names match, so a name that already carries a size, such as "decimal(8,2)", gets
    // None.
    for (const char* exact : {"decimal", "dec", "numeric", "number"})
        if (n == QLatin1String(exact)) return Size::PrecisionScale;
    return Size::None;
}

QString Compose(const QString& name, Size size, qint64 length, qint64 precision, const QString& scale) {
    switch (size) {
    case Size::Length:
        // For example, "varchar" with length 40 gives "varchar(40)"; a length of 0 or below falls
        // through to the bare name.
        if (length > 0) return name + QLatin1Char('(') + QString::number(length) + QLatin1Char(')');
        break;
    case Size::PrecisionScale:
        // For example, "decimal" with precision 8 and scale "2" gives "decimal(8,2)"; an empty
        // scale gives "decimal(8)".
        if (precision > 0)
            return name + QLatin1Char('(') + QString::number(precision) +
                   (scale.isEmpty() ? QString() : QLatin1Char(',') + scale) + QLatin1Char(')');
        break;
    case Size::None: break;
    }
    return name;
}

}  // namespace DeclaredType
