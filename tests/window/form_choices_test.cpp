/*
 * Checks the tables that fill the form's drop-downs against the catalogue and a live window. Each
 * table must give every setting value once, each under a distinct catalogue key. Each mode row's
 * key must have exactly one catalogue entry, with non-empty English and Chinese texts. In both
 * languages, choosing each entry by its shown text must set the matching form setting and show or
 * hide the mode's frames and new-name field as its row says.
 */
#include "window/form_choices.h"

#include <set>
#include <string>

#include <QLabel>
#include <gtest/gtest.h>

#include "planning/mode_table.h"
#include "tests/window/window_fixture.h"
#include "window/catalogue.h"
#include "window/path_text.h"

namespace zolvane::testing {
namespace {

using planning::ListingOrder;

// Each setting has one entry, so that a choice made in one language is the
// same choice in the other.
TEST(FormChoices, EveryValueHasOneEntry)
{
    // A value or key seen twice makes insert report false and fails the test. values is how many
    // distinct values the table must cover; scope_entries, for example, must give 4.
    const auto check = [](const auto& entries, std::size_t values) {
        std::set<int> seen;
        std::set<std::string_view> keys;
        for (const auto& entry : entries) {
            SCOPED_TRACE(std::string(entry.catalogue_key));
            EXPECT_TRUE(seen.insert(static_cast<int>(choice_value(entry))).second);
            EXPECT_TRUE(keys.insert(entry.catalogue_key).second);
        }
        EXPECT_EQ(seen.size(), values);
    };
    // The mode table is held to its own size, so this catches only duplicates, not a missing mode.
    check(planning::mode_rows(), planning::mode_rows().size());
    check(scope_entries, 4);
    check(order_entries, 4);
    check(name_case_entries, 4);
    check(extension_case_entries, 3);
}

// A row of the mode table is shown in the drop-down by its catalogue key.
TEST(FormChoices, EveryModeHasBothTextsInTheCatalogue)
{
    for (const planning::ModeRow& row : planning::mode_rows()) {
        SCOPED_TRACE(std::string(row.key));
        int found = 0;
        for (const CatalogueEntry& entry : catalogue_entries()) {
            // Only entries for this row's key are counted; found must end at 1, since a second
            // entry with the same key would be ambiguous.
            if (entry.key != row.catalogue_key) continue;
            ++found;
            EXPECT_FALSE(entry.english.empty());
            EXPECT_FALSE(entry.chinese.empty());
        }
        EXPECT_EQ(found, 1);
        // An unknown key would come back as itself.
        EXPECT_NE(_t(lang_english, row.catalogue_key), utf8_text(row.catalogue_key));
        EXPECT_NE(_t(lang_chinese, row.catalogue_key), utf8_text(row.catalogue_key));
    }
}

using FormChoicesWindow = WindowTest;

// Whatever the language, the entry chosen is the setting the plan is read with.
TEST_F(FormChoicesWindow, EveryEntryChoosesItsSetting)
{
    // Both languages are needed because pick matches the translated text; a clash in either one
    // would choose the wrong entry.
    for (const QString& lang : {lang_chinese, lang_english}) {
        SCOPED_TRACE(lang.toStdString());
        pick("lang_combo", lang);
        for (const planning::ModeRow& row : planning::mode_rows()) {
            SCOPED_TRACE(std::string(row.key));
            pick("mode_combo", _t(lang, row.catalogue_key));
            EXPECT_EQ(form_settings().mode, row.mode);
            // Each optional frame shows exactly when the row says the mode uses its fields.
            EXPECT_EQ(widget<QFrame>("partial_frame")->isVisible(), row.fields.old_text);
            EXPECT_EQ(widget<QFrame>("date_frame")->isVisible(), row.fields.date_format);
            EXPECT_EQ(widget<QFrame>("case_frame")->isVisible(), row.fields.letter_case);
            // The new-name label and entry both hide for modes whose new name is unused.
            EXPECT_EQ(widget<QLabel>("new_name_label")->isVisible(), row.new_name != planning::NewName::unused);
            EXPECT_EQ(widget<QWidget>("new_name_var")->isVisible(), row.new_name != planning::NewName::unused);
            // The label's text follows the row's key even when hidden.
            EXPECT_EQ(widget<QLabel>("new_name_label")->text(), _t(lang, row.new_name_key));
        }
        for (const auto& entry : scope_entries) {
            SCOPED_TRACE(std::string(entry.catalogue_key));
            pick("scope_combo", _t(lang, entry.catalogue_key));
            EXPECT_EQ(form_settings().scope, entry.value);
        }
        for (const auto& entry : order_entries) {
            SCOPED_TRACE(std::string(entry.catalogue_key));
            pick("order_combo", _t(lang, entry.catalogue_key));
            EXPECT_EQ(form_settings().order, entry.value);
        }
        // Case mode is chosen first so the case frame and its two labels are shown before they are
        // checked.
        pick("mode_combo", _t(lang, "mode_case"));
        EXPECT_EQ(widget<QLabel>("case_label")->text(), _t(lang, "case_name"));
        EXPECT_EQ(widget<QLabel>("ext_case_label")->text(), _t(lang, "case_ext"));
        for (const auto& entry : name_case_entries) {
            SCOPED_TRACE(std::string(entry.catalogue_key));
            pick("case_combo", _t(lang, entry.catalogue_key));
            EXPECT_EQ(form_settings().name_case, entry.value);
        }
        for (const auto& entry : extension_case_entries) {
            SCOPED_TRACE(std::string(entry.catalogue_key));
            pick("ext_case_combo", _t(lang, entry.catalogue_key));
            EXPECT_EQ(form_settings().extension_case, entry.value);
        }
    }
}

}  // namespace
}  // namespace zolvane::testing
