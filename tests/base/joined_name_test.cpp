// A folder and a name joined, as every library joins them.
#include "base/joined_name.h"

#include <string>

#include <gtest/gtest.h>

namespace zolvane::base {
namespace {

TEST(JoinedName, PutsTheNameInTheFolderWhateverItHolds)
{
    struct Row {
        std::filesystem::path::string_type folder;
        std::string name;  // UTF-8
        std::filesystem::path::string_type joined;
    };
#ifdef _WIN32
    // As texts: the path operator would take 'a:b.txt' for a path on drive A:
    // and drop the folder.
    const Row rows[] = {
        {L"C:\\photos", "a.jpg", L"C:\\photos\\a.jpg"},
        {L"C:\\photos\\", "a.jpg", L"C:\\photos\\a.jpg"},
        {L"C:/photos/", "a.jpg", L"C:/photos/a.jpg"},
        {L"C:\\photos", "a:b.txt", L"C:\\photos\\a:b.txt"},
        {L"C:", "a.jpg", L"C:\\a.jpg"},
        {L"\\\\server\\share\\x", "中文.txt", L"\\\\server\\share\\x\\中文.txt"},
        {L"", "a.jpg", L"a.jpg"},
    };
#else
    const Row rows[] = {
        {"/photos", "a.jpg", "/photos/a.jpg"},
        {"/photos/", "a.jpg", "/photos/a.jpg"},
        {"/", "a.jpg", "/a.jpg"},
        {"photos", "a:b.txt", "photos/a:b.txt"},
        {"/photos", "\xff\xfe.jpg", "/photos/\xff\xfe.jpg"},  // bytes that are not UTF-8 stay as they are
        {"", "a.jpg", "a.jpg"},
    };
#endif
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::filesystem::path joined = joined_name(std::filesystem::path(row.folder), row.name);
        EXPECT_EQ(joined.native(), row.joined);
        // The plan keeps the folder's text and the name apart; together they
        // give the same path.
        std::filesystem::path::string_type text = folder_head(std::filesystem::path(row.folder));
        text += native_name(row.name);
        EXPECT_EQ(text, row.joined);
    }
}

}  // namespace
}  // namespace zolvane::base
