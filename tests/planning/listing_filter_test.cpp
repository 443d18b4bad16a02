/*
 * Checks FileFilter against tables of filter texts and names: which names keeps() lets through,
 * and which filter texts the constructor refuses with a PlanError. The cases fix these rules.
 * Patterns are split at ';', with blanks trimmed and empty pieces skipped. '*' and '?' stand for
 * whole characters. Letter case is ignored beyond ASCII. A pattern must match the whole name. A
 * leading '!' excludes.
 */
#include "planning/listing_filter.h"

#include <string>

#include <gtest/gtest.h>

#include "planning/plan_error.h"

namespace zolvane::planning {
namespace {

// When an exclusion and an inclusion are both present, a name must match an inclusion and no
// exclusion, in either order: "!IMG_*;*.jpg" keeps DSC_1.jpg but not DSC_1.png. A filter of
// exclusions alone keeps every name it does not exclude.
TEST(FileFilter, KeepsTheNamesItsPatternsMatch)
{
    // filter is the whole filter text, name one file name, and kept whether keeps() must let that
    // name through.
    struct Case {
        const char* filter;
        const char* name;
        bool kept;
    } cases[] = {
        {"", "anything.jpg", true},
        {" ; ;", "anything.jpg", true},
        {"*.jpg", "a.jpg", true},
        {"*.jpg", "a.JPG", true},
        {"*.JPG", "a.jpg", true},
        {"*.jpg", "a.jpg.xmp", false},
        {"*.jpg", "a.jpeg", false},
        {"*.jpg;*.heic", "b.HEIC", true},
        {" *.jpg ;  *.heic ", "b.heic", true},
        {"*.jpg;;*.heic", "b.heic", true},
        {"IMG_????.*", "IMG_0412.JPG", true},
        {"IMG_????.*", "IMG_412.JPG", false},
        {"?", "", false},
        {"*", "", true},
        {"a*b*c", "aXbYbZc", true},
        {"a*b*c", "aXbYbZ", false},
        {"**.jpg", "x.jpg", true},
        {"jpg", "a.jpg", false},  // the whole name, not a part of it
        {"!*.xmp", "a.jpg", true},
        {"!*.xmp", "a.XMP", false},
        {"! *.xmp", "a.xmp", false},
        {"*.jpg;!IMG_*", "IMG_1.jpg", false},
        {"!IMG_*;*.jpg", "DSC_1.jpg", true},
        {"!IMG_*;*.jpg", "DSC_1.png", false},
        {"ÄPFEL*", "äpfel.txt", true},
        {"Σ?", "σς", true},
        {"straße.*", "STRASSE.txt", false},  // a character matches one character
        {"straße.*", "STRAẞE.txt", true},
        {"?.txt", "é.txt", true},           // '?' is one character, not one byte
        {"é.txt", "e\xcc\x81.txt", false},  // names are matched as written, not normalised
    };
    for (const Case& c : cases) {
        // Tags each expectation with its filter and name, so a failing row of the table can be
        // found.
        SCOPED_TRACE(std::string(c.filter) + " on " + c.name);
        EXPECT_EQ(FileFilter(c.filter).keeps(c.name), c.kept);
    }
}

// A '!' with nothing after it must be refused, whether it stands alone, follows other patterns, or
// has blanks around it. "!!" is accepted instead.
TEST(FileFilter, RefusesAnExclusionOfNothing)
{
    struct Case {
        const char* filter;
        const char* pattern;  // as the failure quotes it
    } cases[] = {
        {"!", "!"},
        {"*.jpg;!", "!"},
        {"*.jpg; !  ;*.png", "!"},
        {"!!", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        // An empty quoted pattern marks a row the constructor accepts, checked by what it keeps
        // rather than by a failure.
        if (std::string(c.pattern).empty()) {
            // '!' behind the '!' is a name's own character: it excludes names that begin with it.
            EXPECT_FALSE(FileFilter(c.filter).keeps("!"));
            EXPECT_TRUE(FileFilter(c.filter).keeps("a"));
            continue;
        }
        // The failure must carry bad_filter, the trimmed offending pattern as its name, and that
        // pattern again in what(). For "*.jpg; !  ;*.png" only "!" is quoted.
        try {
            (void)FileFilter(c.filter);
            // Reached only when the constructor returned instead of throwing.
            ADD_FAILURE() << "accepted";
        } catch (const PlanError& e) {
            EXPECT_EQ(e.code(), PlanFailure::bad_filter);
            EXPECT_EQ(e.name(), c.pattern);
            EXPECT_EQ(std::string(e.what()), std::string("bad_filter:") + c.pattern);
        }
    }
}

}  // namespace
}  // namespace zolvane::planning
