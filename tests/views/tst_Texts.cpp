/*
 * Checks Texts::oneLine with a table of cases: each run of line breaks (LF, CRLF, VT, FF, NEL, LS,
 * PS) becomes one space, while other whitespace stays. For example, "\nName \n b\r" becomes " Name
 * b ": the leading break becomes a space, the break between "Name " and " b" leaves three spaces,
 * and the trailing CR becomes a space.
 */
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
        { "no break: spaces and tabs stay", u"Quarterly  \tplanning"_qs, u"Quarterly  \tplanning"_qs },
        { "empty", QString(), QString() },
        { "every Unicode line break, carriage return and line feed as one",
            u"a\nb\r\nc\vd\fe\u0085f\u2028g\u2029h"_qs, u"a b c d e f g h"_qs },
        { "blank lines, as of a pasted block", u"New\n\nDocument\r\n\r\n\r\nDraft"_qs,
            u"New Document Draft"_qs },
        { "breaks at the ends, spaces beside a break stay", u"\nName \n b\r"_qs, u" Name   b "_qs },
    };
    // The case name is printed with a failure, so the failing case can be identified.
    for (const auto &row : rows) {
        EXPECT_EQ(Texts::oneLine(row.text), row.shown) << row.name;
    }
}

} // namespace
