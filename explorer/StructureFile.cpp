/*
 * Writes and reads enciphered structure files, and loads the source document of a file connection.
 * Write takes a cXML document's text, enciphers it and writes it atomically. ReadText checks the
 * file's size before reading anything, then deciphers the text. LoadSource chooses plain XML or
 * ReadText by the file's suffix, parses the result and checks it with IsStructure. Only then does
 * it mark the root as imported. LoadSource reports every RuntimeError as a null result, never as
 * an exception.
 */
#include "explorer/StructureFile.h"

#include "core/FileUtil.h"
#include "core/ObjectMarks.h"
#include "core/bGlobal.h"
#include "core/cXML.h"
#include "platform/Error.h"

#include <QDir>
#include <QFileInfo>

using namespace bGlobal;

namespace StructureFile {

void Write(const QString& path, cXML& structure) {
    const QString cipher = EncryptText(structure.GetXMLContent(), gPassPhrase3);
    // An empty cipher and a failure code of EncryptText both stop here, before anything is
    // written.
    if (cipher.isEmpty() || IsFailureCode(cipher))
        throw platform::RuntimeError(5, QStringLiteral("The structure could not be enciphered"));
    WriteTextFileAtomic(path, cipher);
}

QString ReadText(const QString& path) {
    const qint64 size = QFileInfo(path).size();
    // A file of exactly kMaxFileBytes still passes. The sizes are rounded up to whole MB:
    // 536870913 bytes is reported as 513 MB, of at most 512 MB.
    if (size > kMaxFileBytes) {
        constexpr qint64 MB = 1024 * 1024;
        throw platform::RuntimeError(platform::err::InvalidFileFormat,
                                     QDir::toNativeSeparators(path) +
                                         QStringLiteral("\r\nThe file is too large to open as a structure file: %1 MB, of "
                                                        "at most %2 MB.")
                                             .arg((size + MB - 1) / MB)
                                             .arg(kMaxFileBytes / MB));
    }
    return DecryptText(ReadTextFile(path), gPassPhrase3);
}

bool IsStructure(cXML& document) {
    return document.HasDocument() && document.FindNode(QStringLiteral("/DATABASE"));
}

std::shared_ptr<cXML> LoadSource(const QString& path) {
    auto document = std::make_shared<cXML>();
    try {
        // A missing path and a folder both give null, not an exception.
        if (!QFileInfo(path).isFile()) return nullptr;
        if (QFileInfo(path).suffix() == QLatin1String("xml")) {
            if (!document->LoadXMLFile(path)) return nullptr;
        } else {
            const QString text = ReadText(path);
            if (IsFailureCode(text) || !document->LoadXMLContent(text)) return nullptr;
        }
    } catch (const platform::RuntimeError&) {
        return nullptr;
    }
    if (!IsStructure(*document)) return nullptr;
    ObjectMarks::MarkAsImported(document->DocumentElement());
    return document;
}

}  // namespace StructureFile
