#include <QApplication>
#include <gtest/gtest.h>

#ifdef _WIN32
#include <string>
#endif

int main(int argc, char* argv[])
{
    // gtest_discover_tests runs this binary at build time without the test
    // environment, and a QApplication without a display aborts.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
#ifdef _WIN32
    // Tests written for POSIX that cannot run on Windows (under Wine) as they
    // stand; left out before the tests are listed, so they are not run.
    const char* const not_on_windows[] = {
        // They expect the POSIX failure texts ("File exists", "No such file
        // or directory"); Windows gives its own.
        "UndoTest.WhatChangedSinceTheRunStaysAndIsListed",
        "RunTest.SourceRemovedBeforeRunFailsAndTheOthersAreDone",
        "RunTest.TwentyFiveFailuresCountInFullAndListTwenty",
        // They make symbolic links, which Windows grants only with a
        // privilege and Wine does not implement.
        "RunTest.EntryThatAppearedAtATargetFailsAndIsLeftAlone",
        "PreviewTest.FolderWithoutVisibleFilesShowsNoFilesTextWithoutDialog",
        "JournalWindowTest.BadJournalsAreSkippedWithoutADialog",
        // They make the listing fail through POSIX permission bits, which
        // deny nothing on Windows.
        "PreviewTest.FileSystemFailureIsShownAsItComes",
        "BusyWindow.WorkRunsUnderTheBusyPointerAndNoDialogAppearsUnderIt",
        // A name of bytes that are not UTF-8: Windows names are UTF-16 text.
        "RunTest.NameThatIsNotUtf8KeepsItsBytes",
        // Paths longer than 260 characters, which need the carrier's \\?\ paths
        // on Windows.
        "RunTest.LongNamesAndPathsAreShownElided",
        // Wine's CopyFileExW never reports its chunks, so a stop there lands
        // after the copy in hand, not inside it (the carrier's own test
        // accepts either there).
        "WorkTest.StopDuringACopyOfLargeFilesKeepsTheDoneOnesAndLeavesNothingElse",
        // Between its rows it removes the state folder while the window still
        // holds its last Run's journal open, which Windows refuses.
        "JournalWindowTest.ButtonAndMessageAtStartFollowTheNewestJournal",
    };
    std::string filter = "-";
    for (const char* name : not_on_windows) {
        filter += name;
        filter += ':';
    }
    GTEST_FLAG_SET(filter, filter);
#endif
    testing::InitGoogleTest(&argc, argv);
    int qt_argc = 1;
    QApplication app(qt_argc, argv);
    return RUN_ALL_TESTS();
}
