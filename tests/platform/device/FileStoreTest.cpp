// Whole-file reads, atomic whole-file writes and setting unreadable files aside.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/device/FileStore.h"
#include "support/FileSizeLimit.h"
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

// What is not a regular file, or larger than the limit, is refused at once and whole.
TEST(FileStore, ReadRefusesWhatIsNoFileOrTooLarge) {
    hrtest::TempDir dir;
    hrtest::WriteFile(dir.File("five"), "12345");
    ASSERT_EQ(::mkfifo(dir.File("fifo").c_str(), 0644), 0);  // no writer: a read would wait
    const struct {
        std::string path;
        std::size_t maxBytes;
        FileRead::Status status;
        const char* error;
    } rows[] = {
        {dir.File("five"), 5, FileRead::Status::Ok, ""},
        {dir.File("five"), 4, FileRead::Status::Error, "is larger than 4 bytes"},
        {dir.File("fifo"), hr::kMaxFileBytes, FileRead::Status::Error, "is not a regular file"},
        {"/dev/zero", hr::kMaxFileBytes, FileRead::Status::Error, "is not a regular file"},
        {dir.File("none/deeper"), hr::kMaxFileBytes, FileRead::Status::Missing, ""},
    };
    for (const auto& r : rows) {
        const FileRead read = hr::ReadFileText(r.path, r.maxBytes);
        EXPECT_EQ(read.status, r.status) << r.path << " " << r.maxBytes;
        EXPECT_NE(read.error.find(r.error), std::string::npos) << read.error;
        EXPECT_EQ(read.text, r.status == FileRead::Status::Ok ? "12345" : "") << r.path;
    }
    // The limit every reader uses, on a sparse file one byte past it.
    const std::string big = dir.File("big");
    hrtest::WriteFile(big, "{}");
    std::filesystem::resize_file(big, hr::kMaxFileBytes + 1);
    EXPECT_EQ(FileStore::ReadText(big).status, FileRead::Status::Error);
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

TEST(FileStore, FailedWriteKeepsTheOldFileAndLeavesNoTemporary) {
    hrtest::TempDir dir;
    const std::string path = dir.File("prefs.json");
    hrtest::WriteFile(path, "old");
    std::string error;
    {
        const hrtest::FileSizeLimit limit(4);  // the temporary is made; its text does not fit
        EXPECT_FALSE(FileStore::WriteAtomically(path, "a new text", &error));
    }
    EXPECT_NE(error.find("cannot write " + path + ".tmp-"), std::string::npos) << error;
    EXPECT_EQ(hrtest::ReadFile(path), "old");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
    // Nothing to replace: a directory stands where the file goes.
    std::filesystem::create_directories(dir.File("taken/inside"));
    EXPECT_FALSE(FileStore::WriteAtomically(dir.File("taken"), "x", &error));
    EXPECT_NE(error.find("cannot replace"), std::string::npos) << error;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);
    EXPECT_FALSE(FileStore::WriteAtomically(dir.File("no/such/dir/f"), "x", &error));
}

// Writers of one file, each with its own temporary: one writer's temporary is never emptied or
// renamed by another, so every write succeeds and the file holds one whole text.
TEST(FileStore, WritersOfOneFileKeepTheirOwnTemporaries) {
    hrtest::TempDir dir;
    const std::string path = dir.File("GameData.json");
    // A temporary of the fixed name another writer would be filling right now.
    hrtest::WriteFile(path + ".tmp", "another writer's half");
    std::string error;
    ASSERT_TRUE(FileStore::WriteAtomically(path, "mine", &error, false)) << error;
    EXPECT_EQ(hrtest::ReadFile(path), "mine");
    EXPECT_EQ(hrtest::ReadFile(path + ".tmp"), "another writer's half");
    std::filesystem::remove(path + ".tmp");

    const std::string texts[] = {std::string(20000, 'a'), std::string(30000, 'b')};
    std::atomic<int> failures{0};
    std::vector<std::thread> writers;
    for (const std::string& text : texts)
        writers.emplace_back([&path, &text, &failures] {
            std::string e;
            for (int i = 0; i < 100; ++i)
                if (!FileStore::WriteAtomically(path, text, &e, false)) ++failures;
        });
    for (std::thread& w : writers)
        w.join();
    EXPECT_EQ(failures, 0);
    const std::string now = hrtest::ReadFile(path);
    EXPECT_TRUE(now == texts[0] || now == texts[1]) << now.size() << " bytes";
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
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
