/*
 * Tests natural_compare, natural_positions and name_compare against hand-made cases and against
 * thousands of random names. The pair table fixes the natural order's rules under both name rules
 * and checks each pair both ways round. The random tests check two things: that the comparison is
 * a strict total order, and that the positions natural_positions returns give the same order as
 * sorting with natural_compare directly. Random names are built from fixed parts chosen to hit
 * digit runs, fullwidth digits, case pairs and bytes that are not UTF-8. Fixed seeds make any
 * failure repeat.
 */
#include "planning/natural_order.h"

#include <algorithm>
#include <numeric>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace zolvane::planning {
namespace {

// Reduces a three-way result to -1, 0 or 1, so it can be compared with the table's ints and
// negated for the reversed pair.
int sign(std::strong_ordering order) { return order < 0 ? -1 : order > 0 ? 1 : 0; }

// Shows a name's bytes that are not printable ASCII as \xHH.
std::string shown(const std::string& name)
{
    std::string out;
    for (const char c : name) {
        const auto b = static_cast<unsigned char>(c);
        // Keeps printable ASCII, 0x20 up to 0x7E, as it is. Everything else is escaped, so failure
        // messages stay readable.
        if (b >= 0x20 && b < 0x7F) {
            out += c;
        } else {
            const char* hex = "0123456789ABCDEF";
            out += "\\x";
            // High nibble, then low nibble: the byte 0xC3 is shown as \xC3.
            out += hex[b >> 4];
            out += hex[b & 15];
        }
    }
    return out;
}

TEST(NaturalOrder, ComparesPairs)
{
    // `exact` and `lower` are how `a` compares with `b` under each name rule:
    // -1 before, 1 after.
    struct Case {
        const char* what;
        std::string a, b;
        // The two columns differ only in the b1 and B１ row, where the rule that lower-cases
        // decides the tie differently.
        int exact, lower;
    } cases[] = {
        {"numbers by value", "file9.txt", "file10.txt", -1, -1},
        {"numbers by value, not by first digit", "a2", "a10", -1, -1},
        {"digits before text", "1", "a", -1, -1},
        {"digits before text mid-name", "a1.txt", "a.txt", -1, -1},
        {"digits before an upper-case letter", "x9", "xZ", -1, -1},
        {"the name that ends first", "a", "a1", -1, -1},
        {"the name that ends first, text", "a", "ab", -1, -1},
        {"text decides before a later number", "a9", "b1", -1, -1},
        {"fewer leading zeros first", "a1", "a01", -1, -1},
        {"leading zeros do not outweigh the value", "a01", "a2", -1, -1},
        {"zeros: the first run that differs decides", "a01b02", "a001b2", -1, -1},
        {"zeros: only after everything else", "a01b", "a1c", -1, -1},
        {"more than 20 digits", "x123456789012345678901234", "x123456789012345678901235", -1, -1},
        {"20 nines before 21 digits", "x99999999999999999999", "x100000000000000000000", -1, -1},
        {"long run of zeros is small", "x00000000000000000000000000001", "x2", -1, -1},
        {"long runs equal but for zeros", "000000000000000000000000000012345678901234567890", "12345678901234567890", 1,
         1},
        {"fullwidth counts as its value", "第１０章", "第9章", 1, 1},
        {"fullwidth and ASCII in one run", "第１0章", "第9章", 1, 1},
        {"fullwidth and ASCII equal: code points decide", "1", "１", -1, -1},
        {"fullwidth zero is a leading zero", "a０１", "a1", 1, 1},
        {"fullwidth colon is text", "a：", "a9", 1, 1},
        {"case aside", "apple", "Banana", -1, -1},
        {"case aside, reversed", "Banana", "apple", 1, 1},
        {"equal but for case", "A.txt", "a.txt", -1, -1},
        {"equal but for case, non-ASCII", "Ä", "ä", -1, -1},
        {"case aside, the name rule decides", "b1", "B１", 1, -1},
        {"all digits", "123", "45", 1, 1},
        {"all digits, zeros", "007", "7", 1, 1},
        {"zero against nothing", "0", "", 1, 1},
        {"number then text", "123", "123a", -1, -1},
        {"empty extension", "report", "report.txt", -1, -1},
        {"dot alone as extension", "report.", "report.txt", -1, -1},
        {"dot before digits of the stem's end", "report.", "report1", 1, 1},
        {"not UTF-8 after text", "a\xFF", "a\xFE", 1, 1},
        {"not UTF-8 after a letter", "\xFF", "z", 1, 1},
        {"not UTF-8, numbers first", "1\xFF", "2", -1, -1},
        {"cut-off fullwidth digit is text", "\xEF\xBC", "\xEF\xBC\x91", 1, 1},
        {"same name", "a01.txt", "a01.txt", 0, 0},
        {"same bytes, not UTF-8", "\xC0\x80", "\xC0\x80", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.what) + ": " + shown(c.a) + " against " + shown(c.b));
        // Each row is checked both ways round, so every pair must give opposite signs when
        // swapped.
        EXPECT_EQ(sign(natural_compare(c.a, c.b, NameRule::exact)), c.exact);
        EXPECT_EQ(sign(natural_compare(c.b, c.a, NameRule::exact)), -c.exact);
        EXPECT_EQ(sign(natural_compare(c.a, c.b, NameRule::lower_cased)), c.lower);
        EXPECT_EQ(sign(natural_compare(c.b, c.a, NameRule::lower_cased)), -c.lower);
    }
}

std::string random_name(std::mt19937& rng)
{
    static const std::vector<std::string> parts = {
        "a",
        "A",
        "b",
        "B",
        "z",
        "ä",
        "Ä",
        "ß",
        "ss",
        "ſ",
        "s",
        ".",
        ".txt",
        " ",
        "_",
        "中",
        "0",
        "00",
        "1",
        "01",
        "2",
        "9",
        "10",
        "１",
        "０",
        "９",
        "１0",
        "99999999999999999999",
        "100000000000000000000",
        "0000000000000000000000001",
        "\xFF",
        "\xFE",
        "\xEF\xBC",
        "\xEF\xBC\x9A",
        "\x01",
    };
    std::string name;
    // Zero to five parts, so the empty name occurs and adjacent parts join into longer runs, such
    // as '0' then '1' giving "01".
    const int n = std::uniform_int_distribution<int>(0, 5)(rng);
    for (int i = 0; i < n; ++i) name += parts[rng() % parts.size()];
    return name;
}

std::vector<std::string> random_names(std::size_t count)
{
    // A fixed seed gives the same names on every run, so both random tests see one set.
    std::mt19937 rng(20260421);
    // The set drops duplicates, so the loop runs until count distinct names exist. They come out
    // in std::string's order, not the natural one.
    std::set<std::string> names;
    while (names.size() < count) names.insert(random_name(rng));
    return {names.begin(), names.end()};
}

TEST(NaturalOrder, IsATotalOrder)
{
    const std::vector<std::string> names = random_names(3000);
    for (NameRule rule : {NameRule::exact, NameRule::lower_cased}) {
        SCOPED_TRACE(rule == NameRule::exact ? "exact" : "lower-cased");
        const auto less = [&](const std::string& a, const std::string& b) { return natural_compare(a, b, rule) < 0; };
        std::vector<std::string> sorted = names;
        // std::sort needs a strict weak ordering. The checks below confirm that the comparison
        // gave one.
        std::sort(sorted.begin(), sorted.end(), less);
        // Sorted, every name strictly before the next: only a name equals itself.
        for (std::size_t k = 0; k + 1 < sorted.size(); ++k) {
            // Each name strictly before the next means that no two distinct names compare equal.
            ASSERT_EQ(sign(natural_compare(sorted[k], sorted[k + 1], rule)), -1)
                << shown(sorted[k]) << " against " << shown(sorted[k + 1]);
        }
        // Each name must compare equal to itself.
        for (const auto& name : names) ASSERT_EQ(sign(natural_compare(name, name, rule)), 0) << shown(name);
        // Every triple of a sample, in every arrangement: no cycle, and each
        // pair compares the same both ways round.
        std::mt19937 rng(7);
        // Random triples check that swapping a pair flips its sign, and that a < b and b < c imply
        // a < c.
        for (int round = 0; round < 20000; ++round) {
            const std::string& a = names[rng() % names.size()];
            const std::string& b = names[rng() % names.size()];
            const std::string& c = names[rng() % names.size()];
            const auto ab = natural_compare(a, b, rule);
            ASSERT_EQ(sign(natural_compare(b, a, rule)), -sign(ab)) << shown(a) << " against " << shown(b);
            if (ab < 0 && natural_compare(b, c, rule) < 0) {
                ASSERT_EQ(sign(natural_compare(a, c, rule)), -1) << shown(a) << " < " << shown(b) << " < " << shown(c);
            }
        }
    }
}

// The keys the listing sorts by against the comparison they stand for.
TEST(NaturalOrder, KeysSortAsTheComparison)
{
    const std::vector<std::string> names = random_names(3000);
    for (NameRule rule : {NameRule::exact, NameRule::lower_cased}) {
        SCOPED_TRACE(rule == NameRule::exact ? "exact" : "lower-cased");
        // In an order of their own, as a folder lists them.
        std::vector<std::string> shuffled = names;
        // The names arrive from the set in byte order. Shuffling keeps natural_positions from
        // gaining anything from input that is already ordered.
        std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(11));
        const std::vector<std::string_view> views(shuffled.begin(), shuffled.end());
        // Each position is an index into the shuffled input, listed in the order the keys sort.
        const std::vector<std::size_t> positions = natural_positions(views, rule);
        ASSERT_EQ(positions.size(), shuffled.size());
        std::vector<std::string> by_keys;
        for (const std::size_t k : positions) by_keys.push_back(shuffled[k]);

        std::vector<std::string> expected = names;
        std::sort(expected.begin(), expected.end(),
                  [&](const std::string& a, const std::string& b) { return natural_compare(a, b, rule) < 0; });
        for (std::size_t k = 0; k < expected.size(); ++k) {
            // Compared through shown(), so a mismatch prints names that are not UTF-8 readably.
            ASSERT_EQ(shown(by_keys[k]), shown(expected[k])) << "at " << k;
        }
    }
}

// The plain name order: "B.txt" against "a.txt" is -1 exact, since 'B' comes before 'a', but 1
// lower-cased, since 'b' comes after 'a'. "a" against "A" is 1 under both rules, so a lower-cased
// tie falls back on the exact order.
TEST(NameOrder, ComparesAsTheListingSorts)
{
    struct Case {
        std::string a, b;
        int exact, lower;
    } cases[] = {
        {"B.txt", "a.txt", -1, 1},
        {"a", "A", 1, 1},
        {"file10", "file2", -1, -1},
        {"z", "\xFF", -1, -1},
        // U+E000 after the byte 0xFF (U+DCFF), although 0xEE is the smaller byte.
        {"\xFF", "\xEE\x80\x80", -1, -1},
        {"Ä", "z", 1, 1},
        {"abc", "ab", 1, 1},
        {"ab", "ab", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(shown(c.a) + " against " + shown(c.b));
        EXPECT_EQ(sign(name_compare(c.a, c.b, NameRule::exact)), c.exact);
        EXPECT_EQ(sign(name_compare(c.a, c.b, NameRule::lower_cased)), c.lower);
    }
}

}  // namespace
}  // namespace zolvane::planning
