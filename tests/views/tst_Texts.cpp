#include "views/Texts.h"

#include <gtest/gtest.h>

using brimlark::Texts;

namespace {

TEST(Texts, OneLineMakesEachRunOfLineBreaksOneSpace)
{
    const struct
    {
        const char *name;
        QString text;
        QString shown;
    } rows[] = {
        { "no break", u"Quarterly planning"_qs, u"Quarterly planning"_qs },
        { "empty", QString(), QString() },
        { "line feed", u"New\nDocument"_qs, u"New Document"_qs },
        { "carriage return and line feed", u"New\r\nDocument"_qs, u"New Document"_qs },
        { "a blank line", u"New\n\nDocument"_qs, u"New Document"_qs },
        { "blank lines of a pasted block", u"New\r\n\r\n\r\nDocument"_qs, u"New Document"_qs },
        { "every Unicode line break", u"a\vb\fc\u0085d\u2028e\u2029f"_qs, u"a b c d e f"_qs },
        { "breaks at the ends", u"\nName\r"_qs, u" Name "_qs },
        { "spaces and tabs stay", u"a  \tb"_qs, u"a  \tb"_qs },
        { "a space beside a break stays", u"a \n b"_qs, u"a   b"_qs },
    };
    for (const auto &row : rows) {
        EXPECT_EQ(Texts::oneLine(row.text), row.shown) << row.name;
    }
}

} // namespace
