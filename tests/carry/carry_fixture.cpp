/*
 * Shared helpers for the carry tests: whole-file binary writes and reads, an existence check that
 * does not follow links, and plant and expect_untouched, which put one of four kinds of occupant
 * at a target and later check it down to its contents or link text. expect_refuses_taken_targets
 * ties them together: for each occupant case it writes a fresh source, plants the occupant at the
 * target, runs the given carrier and expects a file_exists error with both entries left as they
 * were.
 */
#include "carry_fixture.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

#include <gtest/gtest.h>

namespace zolvane::testing {

namespace fs = std::filesystem;

void write_file(const fs::path& file, std::string_view contents)
{
    // Binary mode keeps the bytes exactly, with no newline translation on Windows, and trunc drops
    // whatever the file held before.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
    // A failed open or write leaves the stream failed, so it ends in an exception rather than a
    // silently short file.
    if (!out.flush()) {
        throw std::runtime_error("cannot write " + file.string());
    }
}

std::string read_file(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    // A missing or unreadable file gives an empty string and no error, so callers that must tell
    // these apart check existence first.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool entry_exists(const fs::path& path)
{
    std::error_code ec;
    // symlink_status does not follow the link, so a dangling link counts as present; the
    // error_code overload makes a missing path give false instead of throwing.
    return fs::exists(fs::symlink_status(path, ec));
}

namespace {
constexpr std::string_view occupant_contents = "someone else's file\n";
constexpr std::string_view linked_contents = "the linked file\n";
}  // namespace

void plant(Occupant occupant, const fs::path& at)
{
    switch (occupant) {
    case Occupant::file: write_file(at, occupant_contents); break;
    case Occupant::folder:
        fs::create_directory(at);
        write_file(at / "inner.txt", occupant_contents);
        break;
    // The link text names nothing that is ever created, so the link stays dangling.
    case Occupant::dangling_link: fs::create_symlink("nowhere.txt", at); break;
    case Occupant::link_to_file: {
        // The linked file sits beside the target, named as the target plus ".linked".
        fs::path linked = at;
        linked += ".linked";
        write_file(linked, linked_contents);
        // Only the file name is written as link text, a relative link that resolves in the folder
        // holding the link.
        fs::create_symlink(linked.filename(), at);
        break;
    }
    }
}

void expect_untouched(Occupant occupant, const fs::path& at)
{
    const fs::file_status status = fs::symlink_status(at);
    switch (occupant) {
    case Occupant::file:
        EXPECT_TRUE(fs::is_regular_file(status));
        EXPECT_EQ(read_file(at), occupant_contents);
        break;
    case Occupant::folder:
        EXPECT_TRUE(fs::is_directory(status));
        EXPECT_EQ(read_file(at / "inner.txt"), occupant_contents);
        break;
    case Occupant::dangling_link:
        EXPECT_TRUE(fs::is_symlink(status));
        EXPECT_EQ(fs::read_symlink(at), "nowhere.txt");
        // exists follows the link, so the far end must still be absent.
        EXPECT_FALSE(fs::exists(at));
        break;
    case Occupant::link_to_file: {
        fs::path linked = at;
        linked += ".linked";
        EXPECT_TRUE(fs::is_symlink(status));
        EXPECT_EQ(fs::read_symlink(at), linked.filename());
        EXPECT_EQ(read_file(linked), linked_contents);
        break;
    }
    }
}

void expect_refuses_taken_targets(const fs::path& dir,
                                  const std::function<std::error_code(const fs::path&, const fs::path&)>& carry)
{
    for (const OccupantCase& row : occupant_cases) {
        SCOPED_TRACE(row.label);
        // Each occupant gets its own source and target names from its label, so the cases never
        // meet in the shared folder.
        const fs::path src = dir / (std::string("src ") + row.label);
        const fs::path dst = dir / (std::string("taken ") + row.label);
        write_file(src, "mine\n");
        plant(row.occupant, dst);

        const std::error_code ec = carry(src, dst);

        EXPECT_EQ(ec, std::errc::file_exists);
        // The message is checked as well, pinning the text a report would show and not just an
        // error that compares equal to file_exists.
        EXPECT_EQ(ec.message(), "File exists");
        // The source must keep its contents, so a refusal may not have moved or truncated it.
        EXPECT_EQ(read_file(src), "mine\n");
        expect_untouched(row.occupant, dst);
    }
}

}  // namespace zolvane::testing
