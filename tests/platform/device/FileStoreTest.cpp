// Whole-file reads, atomic whole-file writes and setting unreadable files aside.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/device/FileStore.h"
#include "support/TestRuntime.h"

namespace {

using hr::FileRead;
using hr::FileStore;

TEST(FileStore, ReadTells) {
    hrtest::TempDir dir;
    EXPECT_EQ(FileStore::ReadText(dir.File("none")).status, FileRead::Status::Missing);
    // The explicit length keeps the zero byte; built from the literal alone, the string would end
    // after "a".
    const std::string bytes("a\0b\n", 4);
    hrtest::WriteFile(dir.File("f"), bytes);
    const FileRead ok = FileStore::ReadText(dir.File("f"));
    EXPECT_EQ(ok.status, FileRead::Status::Ok);
    EXPECT_EQ(ok.text, bytes);
    // A directory exists but cannot be read as text, so it is an error and not a missing file.
    const FileRead d = FileStore::ReadText(dir.path());
    EXPECT_EQ(d.status, FileRead::Status::Error);
    EXPECT_NE(d.error.find("is a directory"), std::string::npos);
}

TEST(FileStore, WriteReplacesWholeAndLeavesNoTemporary) {
    hrtest::TempDir dir;
    const std::string path = dir.File("GameData.json");
    std::string error;
    // The long text goes first, so that leftover bytes would show if the second write did not
    // replace the whole file.
    ASSERT_TRUE(FileStore::WriteAtomically(path, std::string(10000, 'x'), &error)) << error;
    ASSERT_TRUE(FileStore::WriteAtomically(path, "short", &error, false)) << error;
    EXPECT_EQ(hrtest::ReadFile(path), "short");
    // One directory entry means that only the target is left.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(FileStore, FailedWriteKeepsTheOldFile) {
    hrtest::TempDir dir;
    const std::string path = dir.File("prefs.json");
    hrtest::WriteFile(path, "old");
    // A directory already holds the temporary's name, so the write fails before it touches the
    // target.
    std::filesystem::create_directory(path + ".tmp");  // the temporary cannot be made
    std::string error;
    EXPECT_FALSE(FileStore::WriteAtomically(path, "new", &error));
    EXPECT_NE(error.find("cannot create " + path + ".tmp"), std::string::npos) << error;
    EXPECT_EQ(hrtest::ReadFile(path), "old");
    // Missing parent directories are not created; the write fails.
    EXPECT_FALSE(FileStore::WriteAtomically(dir.File("no/such/dir/f"), "x", &error));
}

TEST(FileStore, SetAsideNumbersTheCopies) {
    hrtest::TempDir dir;
    const std::string path = dir.File("prefs.json");
    hrtest::WriteFile(path, "one");
    // Returns the path the file was moved to. The second call finds number 1 taken and uses 2, so
    // the earlier copy is not overwritten.
    EXPECT_EQ(FileStore::SetAside(path), path + ".corrupt-1");
    hrtest::WriteFile(path, "two");
    EXPECT_EQ(FileStore::SetAside(path), path + ".corrupt-2");
    EXPECT_EQ(hrtest::ReadFile(path + ".corrupt-1"), "one");
    EXPECT_EQ(hrtest::ReadFile(path + ".corrupt-2"), "two");
    EXPECT_FALSE(std::filesystem::exists(path));
    // Both files were moved away, so nothing is left at the path and the result is empty.
    EXPECT_EQ(FileStore::SetAside(path), "") << "nothing to move";
}

}  // namespace
