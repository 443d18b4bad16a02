#include "carry/file_identity.h"

#ifdef __linux__
#include <fcntl.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include "carry_fixture.h"

namespace zolvane {
namespace {

FileIdentity base_identity()
{
    FileIdentity identity;
    identity.device = 7;
    identity.file = 42;
    identity.size = 100;
    identity.modified_seconds = 1'700'000'000;
    identity.modified_nanoseconds = 5;
    return identity;
}

FileIdentity with_birth(FileIdentity identity, std::int64_t seconds, std::int64_t nanoseconds = 0)
{
    identity.born_seconds = seconds;
    identity.born_nanoseconds = nanoseconds;
    identity.details |= FileIdentity::birth_time;
    return identity;
}

FileIdentity with_generation(FileIdentity identity, std::uint64_t generation)
{
    identity.generation = generation;
    identity.details |= FileIdentity::generation_number;
    return identity;
}

FileIdentity edited(FileIdentity identity)
{
    identity.size += 1;
    identity.modified_seconds += 60;
    return identity;
}

// What a later look at a name may find against what a run recorded: the
// details known to both decide, and where none is, only an unchanged size
// and time can vouch for the file.
TEST(FileIdentity, DetailsKnownToBothTellANewcomerUnderAReusedNumberApart)
{
    const FileIdentity plain = base_identity();
    const FileIdentity born = with_birth(plain, 1'600'000'000, 1);
    const FileIdentity numbered = with_generation(plain, 1234);
    FileIdentity other_file = plain;
    other_file.file = 43;
    FileIdentity other_volume_half = plain;
    other_volume_half.file_high = 1;
#ifdef _WIN32
    // A creation time may be handed on to a newcomer under the same name.
    constexpr bool birth_proves = false;
#else
    constexpr bool birth_proves = true;
#endif
    struct Row {
        const char* label;
        FileIdentity recorded;
        FileIdentity now;
        bool same;
        bool surely;
        bool unchanged;
    };
    const Row rows[] = {
        {"nothing more than the number, unchanged", plain, plain, true, false, true},
        {"nothing more than the number, edited since", plain, edited(plain), true, false, false},
        {"another number", plain, other_file, false, false, false},
        {"another upper half of a 128-bit id", plain, other_volume_half, false, false, false},
        {"same birth time", born, edited(born), true, birth_proves, false},
        {"another birth time", born, with_birth(plain, 1'600'000'000, 2), false, false, false},
        {"birth time known to one side only", born, plain, true, false, true},
        {"same generation", numbered, edited(numbered), true, true, false},
        {"another generation", numbered, with_generation(plain, 1235), false, false, false},
        {"generation known to one side only", numbered, born, true, false, true},
        {"same birth, another generation", with_generation(born, 1), with_generation(born, 2), false, false, false},
        {"lasting id on both",
         [] {
             FileIdentity id = base_identity();
             id.details = FileIdentity::lasting_id;
             return id;
         }(),
         [] {
             FileIdentity id = edited(base_identity());
             id.details = FileIdentity::lasting_id;
             return id;
         }(),
         true,
#ifdef _WIN32
         true,
#else
         false,
#endif
         false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        EXPECT_EQ(same_file(row.recorded, row.now), row.same);
        EXPECT_EQ(same_file(row.now, row.recorded), row.same);
        EXPECT_EQ(surely_same_file(row.recorded, row.now), row.surely);
        EXPECT_EQ(unchanged_file(row.recorded, row.now), row.unchanged);
    }
}

#ifdef __linux__
// Where the file system has them (ext4 has both, tmpfs a birth time), a
// file's identity carries them, and an open descriptor gives the same as
// its name.
TEST(FileIdentity, TakesBirthTimeAndGenerationWhereTheFileSystemHasThem)
{
    testing::TempFolder dir;
    dir.write("a.txt", "a\n");
    FileIdentity by_name;
    ASSERT_FALSE(identify(dir / "a.txt", by_name));
    EXPECT_NE(by_name.details & FileIdentity::birth_time, 0) << "no birth time on this file system";

    const int fd = ::open((dir / "a.txt").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    FileIdentity by_descriptor;
    ASSERT_FALSE(carry_detail::identify_descriptor(fd, by_descriptor));
    ::close(fd);
    EXPECT_EQ(by_descriptor, by_name);
}
#endif

}  // namespace
}  // namespace zolvane
