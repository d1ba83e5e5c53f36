#pragma once
// A column's type as its engine would write it in DDL ("varchar(40)", "decimal(8,2)",
// "integer"), made from a type name and the sizes a catalogue gives, for the engines
// whose catalogue gives no such text of its own. The structure document keeps it in
// COLUMN/@DeclaredType beside Datatype and Length, which the data-type map reads.

#include <QString>

namespace DeclaredType {

// The attribute of COLUMN that holds the text.
inline constexpr char kAttribute[] = "DeclaredType";

// How a type's DDL gives its size.
enum class Size {
    None,            // no size: "integer", "text", "date"
    Length,          // a length: "varchar(40)", "binary(16)"
    PrecisionScale,  // a precision and a scale: "decimal(8,2)"
};

// By ADO type code: the fixed and varying character and binary types take a length,
// the exact numerics a precision and scale; the long types and all others none.
Size OfAdoType(int adoType);
// By the name a catalogue gives (any case): the character and binary type names of
// SQL Server, Oracle and DB2 take a length, their exact numerics a precision and
// scale; any other name none.
Size OfTypeName(const QString& name);

// The name followed by its size where the type takes one and the catalogue gave it:
// the length (above 0), or the precision (above 0) with the scale when there is one.
QString Compose(const QString& name, Size size, qint64 length, qint64 precision, const QString& scale);

}  // namespace DeclaredType
