// The calls on files, processes and the clock whose form differs between
// the systems the program runs on, Linux and Windows: each system has its
// own file of them (posix/SystemCalls.cpp, windows/SystemCalls.cpp), so that
// the code above is the same on both. A call that fails leaves the reason in
// errno.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "FileHandle.h"

// Reads at most size bytes from offset; the count, 0 at the end, -1 on a
// failure. Linux leaves the file's own offset alone, Windows moves it: a
// reader that goes on from there seeks first.
std::int64_t ReadAt(int fd, void* data, std::size_t size, std::uint64_t offset);
// The file's offset, where the next write goes; -1 on a failure.
std::int64_t FileOffset(int fd);
// Cuts or extends the file to size bytes.
bool TruncateFile(int fd, std::uint64_t size);
// Writes the file's content and what the system keeps of it to the disk.
bool SyncFile(int fd);
// The same for the content and its size alone, which is cheaper.
bool SyncFileData(int fd);
// Writes the folder's entries to the disk, where the system lets a program
// do that; true where it does that itself.
bool SyncFolder(const std::filesystem::path& folder);

// An advisory lock on the whole file, taken without waiting: exclusive or
// shared. False, errno EWOULDBLOCK, when another open file holds one that
// conflicts. The lock goes with the file's close and with the process.
bool TryLockFile(int fd, bool exclusive);
void UnlockFile(int fd);

// Opens the file at path for appending, made (only for the user) when create
// is set; a link at its name is refused.
TFileHandle OpenForAppend(const std::filesystem::path& path, bool create);

// This process's id, and whether a process of that id runs.
long ProcessId();
bool ProcessRuns(long pid);

// Asks for huge pages for the memory, where the system gives them without
// privileges.
void AdviseHugePages(void* memory, std::size_t bytes);

// What a program of the project does first: a write past the file-size
// limit fails, to be reported and undone, rather than killing the process
// (Linux's SIGXFSZ ignored); the standard streams carry bytes as they are
// (Windows' text mode off).
void PrepareProcess();

// The program's arguments in UTF-8, its name first: on Linux argv as it is;
// on Windows the wide command line, as argv holds the arguments in the code
// page and loses what lies outside it.
std::vector<std::string> ProgramArguments(int argc, char** argv);

// The local time of t, broken down.
std::tm LocalTime(std::time_t t);
