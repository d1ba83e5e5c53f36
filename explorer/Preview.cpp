/*
 * Builds and writes the preview of a structure path. Build copies reported objects into a new
 * document, keeping at most kShownObjects of them, at most kShownText bytes of text per element
 * and kShownTexts bytes in all. Prepare saves that document to XmlFile and reads the saved text
 * back. Only then does it add the CSSFile, SourceXPath and LeftOut attributes to the in-memory
 * root, so they reach the style sheet transform but not the saved text. Finish rewrites XmlFile as
 * indented text with a note on objects left out, and writes the transformed page to HtmlFile.
 * FinishTelling turns only a failed transform into a message and an empty page.
 */
#include "explorer/Preview.h"

#include "core/FileUtil.h"
#include "core/bGlobal.h"
#include "core/cXML.h"
#include "explorer/TreeDocument.h"
#include "platform/Error.h"
#include "platform/ui/Host.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <algorithm>
#include <cstring>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlsave.h>

using namespace bGlobal;

namespace Preview {

namespace {

// Report, read as a number, is 1.
bool reported(const XmlNode& node) {
    if (!node.hasAttribute(QStringLiteral("Report"))) return false;
    bool ok = false;
    // The value is trimmed and read as a number, so " 1 " and "1.0" count as reported, while "yes"
    // or an empty value do not.
    const double value = node.attribute(QStringLiteral("Report")).trimmed().toDouble(&ok);
    return ok && value == 1;
}

[[noreturn]] void outOfMemory() { throw platform::OutOfMemoryError(); }

// CDATA sections count as text just like plain text nodes.
bool isText(xmlNodePtr node) { return node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE; }

// Byte length of the UTF-8 content; a text without content counts 0.
size_t length(xmlNodePtr text) { return text->content ? strlen(reinterpret_cast<const char*>(text->content)) : 0; }

// True when every text of the subtree is within kShownText and all of them together
// within left; counts them into used.
bool textsFit(xmlNodePtr node, size_t left, size_t& used) {
    // own sums only this element's direct texts, so the kShownText limit applies per element. used
    // also gathers the texts of the descendants, checked against left overall. On failure used is
    // partial, and copyBounded ignores it.
    size_t own = 0;
    for (xmlNodePtr child = node->children; child; child = child->next) {
        if (isText(child)) {
            own += length(child);
            if (own > size_t(kShownText)) return false;
        } else if (child->type == XML_ELEMENT_NODE && !textsFit(child, left, used)) {
            return false;
        }
    }
    used += own;
    return used <= left;
}

// Where a text of UTF-8 bytes is cut to at most room bytes: never inside a character,
// nor inside the line-break marker "<BR/>".
size_t cutAt(const xmlChar* text, size_t room) {
    // Called only when the text is longer than room, so text[room] exists. Continuation bytes
    // (10xxxxxx) step the cut back to a character's first byte. For example, room 5 in "abcdé",
    // where é takes bytes 4 and 5, gives 4.
    size_t at = room;
    while (at > 0 && (text[at] & 0xC0) == 0x80) --at;
    static constexpr char kMarker[] = "<BR/>";
    // Only the nearest "<" within the last four bytes is tested. For example, "ab<BR/>cd" with
    // room 4 finds "<B" at byte 2, which matches the marker's start, so the cut moves to 2 and
    // keeps "ab".
    for (size_t back = 1; back < sizeof kMarker - 1 && back <= at; ++back)
        if (text[at - back] == '<') {
            if (strncmp(reinterpret_cast<const char*>(text + at - back), kMarker, back) == 0) at -= back;
            break;
        }
    return at;
}

// A copy of source for doc, each element's text (its text and CDATA children together)
// cut to kShownText bytes and all texts together to what left allows; left is reduced
// by what the copy holds. An object whose texts fit is copied whole.
xmlNodePtr copyBounded(xmlNodePtr source, xmlDocPtr doc, size_t& left) {
    size_t used = 0;
    // When every text fits, the whole subtree is copied in one step and left shrinks by the bytes
    // it holds.
    if (textsFit(source, left, used)) {
        xmlNodePtr copy = xmlDocCopyNode(source, doc, 1);
        if (!copy) outOfMemory();
        left -= used;
        return copy;
    }
    // Copy mode 2 copies the element with its attributes and namespaces but no children; the
    // children are added one by one below.
    xmlNodePtr copy = xmlDocCopyNode(source, doc, 2);  // the element and its attributes
    if (!copy) outOfMemory();
    size_t room = size_t(kShownText);
    bool cut = false;
    for (xmlNodePtr child = source->children; child; child = child->next) {
        xmlNodePtr part = nullptr;
        if (child->type == XML_ELEMENT_NODE) {
            part = copyBounded(child, doc, left);
        } else if (!isText(child)) {
            // Comments and other non-text, non-element children are copied whole and count toward
            // no limit.
            part = xmlDocCopyNode(child, doc, 1);
        } else if (cut) {
            continue;  // past the cut: left out
        } else if (const size_t size = length(child); size <= std::min(room, left)) {
            part = xmlDocCopyNode(child, doc, 1);
            room -= size;
            left -= size;
        } else {
            // The marker and the kTextCut notice follow the kept bytes. Only the kept bytes reduce
            // left, so the notice itself is not counted. When nothing is kept, only the notice
            // appears, without the line breaks.
            const size_t keep = cutAt(child->content, std::min(room, left));
            QByteArray text(reinterpret_cast<const char*>(child->content), qsizetype(keep));
            if (keep > 0) text += "<BR/><BR/>";
            text += kTextCut;
            const auto* bytes = reinterpret_cast<const xmlChar*>(text.constData());
            part = child->type == XML_CDATA_SECTION_NODE ? xmlNewCDataBlock(doc, bytes, int(text.size()))
                                                         : xmlNewDocTextLen(doc, bytes, int(text.size()));
            left -= keep;
            cut = true;
        }
        // The partial copy is freed before the error is raised, since it is not yet attached to
        // any document.
        if (!part) {
            xmlFreeNode(copy);
            outOfMemory();
        }
        xmlAddChild(copy, part);
    }
    return copy;
}

}  // namespace

QString XmlFile() { return DataPath() + QStringLiteral("/temp1.xml"); }
QString HtmlFile() { return DataPath() + QStringLiteral("/temp2.html"); }
QString StyleSheet() { return AppPath() + QStringLiteral("/styles/preview.xsl"); }

QString CSSLink() {
    QString setting = gReportCSSFile;
    setting.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (setting.trimmed().isEmpty()) return QString();
    // Backslashes become slashes first. A relative setting is taken under AppPath, so
    // "styles\a.css" becomes AppPath + "/styles/a.css" and then an encoded file URL. A blank
    // setting gives no link.
    const QString path = QDir::isAbsolutePath(setting) ? setting : AppPath() + QLatin1Char('/') + setting;
    return QUrl::fromLocalFile(QDir::cleanPath(path)).toString(QUrl::FullyEncoded);
}

std::unique_ptr<cXML> Build(cXML& structure, const QString& sPreviewXPath, int* leftOut) {
    auto preview = std::make_unique<cXML>();
    int left = 0;
    size_t textLeft = size_t(kShownTexts);
    // Copies an object under the preview's DATABASE element, its texts bounded.
    const auto show = [&](const XmlNode& object) {
        const XmlNode database = preview->DocumentElement();
        xmlAddChild(database.raw(), copyBounded(object.raw(), database.raw()->doc, textLeft));
    };
    // A path with "/" selects a set of objects under a new DATABASE root described by the current
    // connection. A path without one names a single element whose own children are listed.
    if (sPreviewXPath.contains(QLatin1Char('/'))) {
        // A database type outside the known names leaves the engine empty.
        const QString engine = gDatabaseType >= 0 && gDatabaseType < gDBTypeNames.size() ? gDBTypeNames.at(gDatabaseType) : QString();
        preview->InitXMLFile(QStringLiteral("DATABASE"),
                             {QStringLiteral("Name=") + gDatabaseName, QStringLiteral("DatabaseEngine=") + engine,
                              QStringLiteral("ServerName=") + gServerName, QStringLiteral("Time=") + TreeDocument::NowText()});
        int shown = 0;
        for (const XmlNode& node : structure.GetNodes(sPreviewXPath)) {
            // Objects not marked for the report are neither shown nor counted as left out.
            if (!reported(node)) continue;
            if (shown < kShownObjects) {
                show(node);
                ++shown;
            } else {
                ++left;
            }
        }
    } else if (const XmlNode node = structure.FindNode(sPreviewXPath)) {
        // The element with its attributes, then its objects (the first kShownObjects
        // of them).
        const std::unique_ptr<xmlNode, decltype(&xmlFreeNode)> shell(xmlDocCopyNode(node.raw(), nullptr, 2), &xmlFreeNode);
        if (!shell) outOfMemory();
        preview->AppendRootNode(XmlNode(nullptr, shell.get()), StyleSheet());
        int shown = 0;
        for (const XmlNode& child : node.childNodes()) {
            // Non-element children are copied whole: a text node has no children, so copyBounded's
            // fit test passes. They do not count toward kShownObjects, and element children here
            // are not filtered by Report.
            if (!child.isElement()) {
                show(child);
            } else if (shown < kShownObjects) {
                show(child);
                ++shown;
            } else {
                ++left;
            }
        }
    } else {
        preview->AppendRootNode(node, StyleSheet());  // no such node: the append fails as it always has
    }
    // leftOut is optional; it counts the objects past kShownObjects.
    if (leftOut) *leftOut = left;
    return preview;
}

Job::Job() = default;
Job::~Job() = default;

std::unique_ptr<Job> Prepare(cXML& structure, const QString& sPreviewXPath) {
    auto job = std::make_unique<Job>();
    job->preview = Build(structure, sPreviewXPath, &job->leftOut);

    // The last preview's file goes first, so that its absence tells a write that failed.
    DeleteFileIfExists(XmlFile());
    job->preview->SaveXML(XmlFile(), false);
    if (!QFileInfo::exists(XmlFile())) return nullptr;
    // The saved text is read before the attributes below are set, so XmlFile never holds CSSFile,
    // SourceXPath or LeftOut.
    job->savedXml = ReadTextFile(XmlFile());

    if (XmlNode root = job->preview->DocumentElement()) {
        // Counts every element child of the root, that is, the objects actually shown.
        job->objects = int(root.childElements().size());
        root.setAttribute(QStringLiteral("CSSFile"), CSSLink());
        root.setAttribute(QStringLiteral("SourceXPath"), sPreviewXPath);
        if (job->leftOut > 0) root.setAttribute(QStringLiteral("LeftOut"), QString::number(job->leftOut));
    }
    // The style sheet is loaded on every call, so edits to it apply to the next preview.
    job->xsl = std::make_unique<cXML>();
    job->xsl->LoadXMLFile(StyleSheet());
    return job;
}

void Finish(const Job& job) {
    QString text = Indented(job.savedXml);
    if (job.leftOut > 0)
        text += QStringLiteral("<!-- This preview shows the first %1 objects; %2 more are left out. A report holds them all. -->\n")
                    .arg(kShownObjects)
                    .arg(job.leftOut);
    WriteTextFileAtomic(XmlFile(), text);
    bool ok = false;
    const QString page = job.preview->Transformed(*job.xsl, ok);
    // The dedicated error number lets FinishTelling tell a failed transform apart from other
    // errors, such as a failed file write.
    if (!ok) throw platform::RuntimeError(kTransformFailed, QStringLiteral("The preview style sheet could not be applied."));
    WriteTextFileAtomic(HtmlFile(), page);
}

void FinishTelling(const Job& job) {
    try {
        Finish(job);
    } catch (const platform::RuntimeError& e) {
        // Every error other than a failed transform passes on to the caller.
        if (e.number() != kTransformFailed) throw;
        TransformFailed();
    }
}

bool Write(cXML& structure, const QString& sPreviewXPath) {
    const std::unique_ptr<Job> job = Prepare(structure, sPreviewXPath);
    if (!job) return false;
    FinishTelling(*job);
    // False only when the preview XML file could not be written; a failed transform still returns
    // true after the message.
    return true;
}

void TransformFailed() {
    platform::ui::host().message(QStringLiteral("Please check the xsl that you have chosen to apply. Try again with the default xsl."),
                                 platform::ui::Icon::Critical, platform::ui::Buttons::Ok, kAppTitle);
    // The HTML file is emptied so that no earlier page stays shown.
    WriteTextFileAtomic(HtmlFile(), QString());
}

QString Indented(const QString& xml) {
    const QByteArray bytes = xml.toUtf8();
    // NOBLANKS drops whitespace-only text so XML_SAVE_FORMAT can re-indent, and NONET keeps the
    // parser off the network.
    xmlDocPtr doc = xmlReadMemory(bytes.constData(), int(bytes.size()), nullptr, "UTF-8",
                                  XML_PARSE_NONET | XML_PARSE_NOBLANKS | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    // Text that does not parse is returned unchanged.
    if (!doc) return xml;
    // Documents with a DOCTYPE are also returned unchanged.
    if (doc->intSubset || doc->extSubset) {
        xmlFreeDoc(doc);
        return xml;
    }
    xmlBufferPtr buffer = xmlBufferCreate();
    // The output carries no XML declaration; the rest of the document is kept, re-indented.
    xmlSaveCtxtPtr save = xmlSaveToBuffer(buffer, "UTF-8", XML_SAVE_FORMAT | XML_SAVE_NO_DECL);
    xmlSaveDoc(save, doc);
    xmlSaveClose(save);
    const QString out = QString::fromUtf8(reinterpret_cast<const char*>(xmlBufferContent(buffer)), xmlBufferLength(buffer));
    xmlBufferFree(buffer);
    xmlFreeDoc(doc);
    return out;
}

}  // namespace Preview
