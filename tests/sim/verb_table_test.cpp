// The verb table that the parser, the runner and the help read: every row can be
// parsed, run and (when it acts) told, and every word is in the help.

#include <gtest/gtest.h>

#include <string>

#include "verbs/language_help.h"
#include "verbs/verb_table.h"

namespace sim::verbs {
namespace {

TEST(VerbTable, EachWordIsReadByItsFirstRowAndEveryRowRuns) {
    std::string previous_word;
    for (const VerbRow& row : verb_rows()) {
        SCOPED_TRACE(row.word);
        EXPECT_EQ(&verb_row(row.verb), &row);
        ASSERT_NE(row.handlers, nullptr);
        bool first_of_word = row.word != previous_word;
        EXPECT_EQ(row.handlers->parse != nullptr, first_of_word) << "only a word's first row reads its arguments";
        if (first_of_word) {
            EXPECT_EQ(find_verb(row.word), &row);
        }
        EXPECT_NE(row.handlers->run, nullptr);
        bool told = row.effect == Effect::acts || row.effect == Effect::boots;
        EXPECT_EQ(row.handlers->tell != nullptr, told) << "the summary tells what acts, and only that";
        previous_word = row.word;
    }
    EXPECT_EQ(find_verb("jump"), nullptr);
}

TEST(VerbTable, EveryWordHasAHelpLine) {
    const std::string help = language_help();
    for (const VerbRow& row : verb_rows()) {
        std::string word = row.word;
        bool at_line_start =
            help.find("\n  " + word + " ") != std::string::npos || help.find("\n  " + word + "\n") != std::string::npos;
        bool after_bar = help.find("| " + word) != std::string::npos;
        EXPECT_TRUE(at_line_start || after_bar) << word;
    }
}

}  // namespace
}  // namespace sim::verbs
