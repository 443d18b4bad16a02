// Windows' rules for names and its long path form are plain text work, so
// they are tested on every platform, not only where they are applied.
#include "base/windows_path.h"

#include <gtest/gtest.h>

namespace zolvane::base {
namespace {

std::string shown(std::wstring_view text)
{
    std::string out;
    for (const wchar_t c : text) {
        if (c >= 0x20 && c < 0x7f) {
            out += static_cast<char>(c);
        } else {
            out += "\\u" + std::to_string(static_cast<unsigned long>(c));
        }
    }
    return out;
}

TEST(WindowsCanHold, RefusesDeviceNamesReservedCharactersAndTrailingDotsOrSpaces)
{
    struct Row {
        std::wstring_view name;
        bool holds;
    } rows[] = {
        {L"photo.jpg", true},
        {L"中文名.txt", true},
        {L".hidden", true},
        {L"x.(1)", true},
        // Device names, with any letter case, extension or spaces before it.
        {L"CON", false},
        {L"con", false},
        {L"PRN", false},
        {L"Aux", false},
        {L"NUL", false},
        {L"NUL.txt", false},
        {L"con.tar.gz", false},
        {L"nul .txt", false},
        {L"NUL  ", false},
        {L"COM1", false},
        {L"com9.log", false},
        {L"LPT1", false},
        {L"lpt9.txt", false},
        {L"COM\u00B9", false},
        {L"COM\u00B2.txt", false},
        {L"lpt\u00B3", false},
        // Near misses are ordinary names.
        {L"COM0", true},
        {L"LPT10", true},
        {L"COM\u2074", true},
        {L"CONSOLE", true},
        {L"NULL.txt", true},
        {L"x.nul", true},
        {L"nul(1).txt", true},
        {L" NUL.txt", true},
        {L"auxiliary.txt", true},
        // Characters no name may hold.
        {L"a<b", false},
        {L"a>b", false},
        {L"a:b.txt", false},
        {L"say \"hi\"", false},
        {L"a/b", false},
        {L"a\\b", false},
        {L"a|b", false},
        {L"what?", false},
        {L"*.txt", false},
        {L"tab\there", false},
        {L"\u0001start", false},
        {L"end\u001F", false},
        {L"del\u007F", true},
        // A trailing dot or space, which the system would drop.
        {L"x.", false},
        {L"x ", false},
        {L"notes..", false},
        {L"a b", true},
        {L"", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(shown(row.name));
        EXPECT_EQ(windows_can_hold(row.name), row.holds);
    }
}

TEST(LongPathForm, PrefixesFullyQualifiedPathsAndResolvesDotsByText)
{
    struct Row {
        std::wstring_view path;
        std::wstring_view form;
    } rows[] = {
        {L"C:\\photos\\a.jpg", L"\\\\?\\C:\\photos\\a.jpg"},
        {L"c:/photos/a.jpg", L"\\\\?\\c:\\photos\\a.jpg"},
        {L"C:\\", L"\\\\?\\C:\\"},
        {L"C:\\photos\\", L"\\\\?\\C:\\photos"},
        {L"C:\\a\\.\\b\\..\\c", L"\\\\?\\C:\\a\\c"},
        {L"C:\\..\\..\\a", L"\\\\?\\C:\\a"},
        {L"C:\\a\\\\b", L"\\\\?\\C:\\a\\b"},
        // Names are taken as they stand: no dot or space trimmed.
        {L"C:\\d\\x.", L"\\\\?\\C:\\d\\x."},
        {L"C:\\d\\x ", L"\\\\?\\C:\\d\\x "},
        {L"C:\\d\\NUL.txt", L"\\\\?\\C:\\d\\NUL.txt"},
        {L"C:\\d.\\...\\f", L"\\\\?\\C:\\d.\\...\\f"},
        {L"\\\\server\\share\\d\\a.jpg", L"\\\\?\\UNC\\server\\share\\d\\a.jpg"},
        {L"//server/share/d/../a.jpg", L"\\\\?\\UNC\\server\\share\\a.jpg"},
        {L"\\\\server\\share\\..\\..\\a", L"\\\\?\\UNC\\server\\share\\a"},
        {L"\\\\server\\share", L"\\\\?\\UNC\\server\\share\\"},
        // Already in the form, or a device's: unchanged.
        {L"\\\\?\\C:\\d\\..\\x.", L"\\\\?\\C:\\d\\..\\x."},
        {L"\\\\?\\UNC\\server\\share\\a", L"\\\\?\\UNC\\server\\share\\a"},
        {L"\\\\.\\pipe\\p", L"\\\\.\\pipe\\p"},
        // Not fully qualified: nothing to prefix.
        {L"photos\\a.jpg", L"photos\\a.jpg"},
        {L"C:a.jpg", L"C:a.jpg"},
        {L"\\photos", L"\\photos"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(shown(row.path));
        EXPECT_EQ(shown(long_path_form(row.path)), shown(row.form));
    }
}

}  // namespace
}  // namespace zolvane::base
