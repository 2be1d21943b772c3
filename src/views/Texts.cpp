/*
 * Collapses each run of line breaks in a text into one space and keeps every other character as it
 * is.
 */
#include "views/Texts.h"

namespace brimlark {

namespace {

bool isLineBreak(QChar c)
{
    switch (c.unicode()) {
    case u'\n':
    case u'\v':
    case u'\f':
    case u'\r':
    case 0x0085:
    case QChar::LineSeparator:
    case QChar::ParagraphSeparator:
        return true;
    default:
        return false;
    }
}

} // namespace

QString Texts::oneLine(const QString &text)
{
    QString out;
    out.reserve(text.size());
    bool inBreak = false;
    for (const QChar c : text) {
        if (isLineBreak(c)) {
            // Only the first break of a run adds the space: "a\r\n\nb" gives "a b", and a leading
            // or trailing run leaves one space at that end.
            if (!inBreak) {
                out += u' ';
            }
            inBreak = true;
        } else {
            out += c;
            inBreak = false;
        }
    }
    return out;
}

} // namespace brimlark
